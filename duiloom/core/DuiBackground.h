// The kinds of window background the framework exchanges with the first handler.
#pragma once

enum : int {
    DUI_BACKGROUND_RESOURCE = 0,  // a picture resource id of the program ("PNG")
    DUI_BACKGROUND_COLOR = 1,  // a COLORREF
    DUI_BACKGROUND_FILE = 2,  // a picture file
};
