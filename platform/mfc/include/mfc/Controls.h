// The control wrappers: edit, tooltip and the file dialog.
#pragma once

#include "mfc/Edit.h"
#include "mfc/FileDialog.h"
#include "mfc/ToolTipCtrl.h"
