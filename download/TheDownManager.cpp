#include "DownManager.h"

CDownManager theDownManager;
