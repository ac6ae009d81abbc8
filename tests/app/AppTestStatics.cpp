// The program's statics live in its main file; the tests have their own.
#include "DownManager.h"
#include "ShellCalls.h"

Poco::Mutex EngineMutex;
CWideText SettingFolderText;
CDownManager theDownManager;
