// MFC's header name for the windowing classes: application, windows, dialogs, GDI, controls.
#pragma once

#include "afx.h"

#include "mfc/CmdTarget.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "mfc/Gdi.h"
#include "mfc/WinApp.h"
#include "mfc/WinThread.h"
#include "mfc/Wnd.h"
