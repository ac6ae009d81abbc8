// MFC's header name for the core classes: objects, strings, geometry, collections, files.
#pragma once

// Before windows.h: it would otherwise bring the old winsock.h, which clashes
// with the winsock2.h that Poco's headers include after this one.
#include <winsock2.h>
#include <windows.h>
#include <tchar.h>

#include "mfc/Collections.h"
#include "mfc/File.h"
#include "mfc/Object.h"
#include "mfc/String.h"
#include "mfc/Types.h"
