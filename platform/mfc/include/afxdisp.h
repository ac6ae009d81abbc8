// MFC's header name for COM and OLE automation: the system headers for BSTR and VARIANT.
#pragma once

#include <ole2.h>
#include <oleauto.h>

#include "afxwin.h"
