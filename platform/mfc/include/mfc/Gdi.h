// The GDI wrappers: device contexts and GDI objects.
#pragma once

#include "mfc/Dc.h"
#include "mfc/GdiObject.h"
