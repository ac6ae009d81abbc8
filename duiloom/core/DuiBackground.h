// The kinds of window background the framework exchanges with the first handler.
#pragma once

enum : int {
    DUI_BACKGROUND_RESOURCE = 0,  // a picture resource id of the program ("PNG")
    DUI_BACKGROUND_COLOR = 1,  // a COLORREF
    DUI_BACKGROUND_FILE = 2,  // a picture file
};

// The mark the first handler keeps beside the stored background while a start loads the user's
// picture: set before the load, cleared after it. Found set at a start, the last load never
// finished (the picture ended the program), and the picture is passed over.
enum : int {
    DUI_BACKGROUND_MARK_CLEAR = 0,
    DUI_BACKGROUND_MARK_SET = 1,
    DUI_BACKGROUND_MARK_QUERY = 2,  // answers non-zero when the mark is set
};
