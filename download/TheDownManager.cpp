/*
 * Defines the engine lock ahead of the manager whose destructor takes it.
 */
#include "DownManager.h"

Poco::Mutex EngineMutex;
CDownManager theDownManager;
