// MFC's header name for the collection templates.
#pragma once
#include "mfc/Collections.h"
