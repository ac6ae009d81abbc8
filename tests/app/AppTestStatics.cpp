// The program's download manager lives in its main file; the tests have their own.
#include "DownManager.h"

Poco::Mutex EngineMutex;
CDownManager theDownManager;
