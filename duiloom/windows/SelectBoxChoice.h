// SelectBoxChoice: what a select box hands to its parent when a click changes its selection.
// The skin chooser passes it on to its dialog (WM_USER+1 with 1001), which reads it before the
// call returns: the record lives with the sender.
#pragma once

#include <windows.h>

#include <cstdint>

struct SelectBoxChoice {
    enum : int32_t { KIND_PICTURE = 0, KIND_COLOR = 1 };

    int32_t nKind = KIND_PICTURE;
    uint32_t uColor = 0xFF000000;  // 0xAARRGGBB for KIND_COLOR
    int32_t nPictureIndex = 0;  // the cell for KIND_PICTURE
};
