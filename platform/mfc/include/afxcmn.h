// MFC's header name for the common controls.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "afxwin.h"
#include "mfc/ToolTipCtrl.h"
