// MFC's header name for the extension classes; everything the program uses is in afxwin.h.
#pragma once

#include "afxdlgs.h"
#include "afxwin.h"
