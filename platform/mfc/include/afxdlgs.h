// MFC's header name for the common dialogs.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "afxwin.h"
#include "mfc/FileDialog.h"
