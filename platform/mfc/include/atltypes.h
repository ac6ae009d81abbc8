// MFC's header name for CPoint, CSize and CRect.
#pragma once
#include "mfc/Types.h"
