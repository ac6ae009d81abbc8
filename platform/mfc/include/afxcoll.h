// MFC's header name for the named collections.
#pragma once
#include "mfc/Collections.h"
