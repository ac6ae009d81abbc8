// MFC's header name for the string classes.
#pragma once
#include "mfc/String.h"
