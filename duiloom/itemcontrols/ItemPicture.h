// ItemPicture: a picture of a row or a cell, with its size. Records holding it are copied by
// value and the copies share the picture; only the item control that owns the record releases
// it, once, when the record goes (a copy never frees anything).
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "DuiSkinImage.h"

struct ItemPicture {
    Gdiplus::Image* pImage = nullptr;  // pHolder's, or without it owned by the item control; shared by record copies
    DuiSharedImage pHolder;  // a file's picture, shared with every other holder of that file; read-only
    int nWidth = 0;
    int nHeight = 0;

    // Loads the file through the framework (disk, then the skin package); a file that cannot be
    // loaded leaves no picture and size 0. Whatever was held before must be released first.
    void Load(const CString& strFile, BOOL bUseEcm);
    // Deletes the picture and forgets it, so a second call does nothing.
    void Release();
    // Forgets the picture without deleting it (it belongs to someone else).
    void Forget();
    BOOL IsSet() const { return pImage != nullptr; }
};
