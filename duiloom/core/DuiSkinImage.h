// The one way a control gets a skin picture: an owning pointer, or null when nothing usable
// loads (no framework, no such file or resource, or bytes that are no picture). A thin layer
// over the loaders of DuiDraw.h and DuiSystem::LoadImageFile, which decide what a picture is;
// this layer only owns the result and drops what they could not decode.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>

#include "DuiObject.h"

using DuiImagePtr = std::unique_ptr<Gdiplus::Image>;
// A picture that holders of the same skin file may share: read it, never change it.
using DuiSharedImage = std::shared_ptr<Gdiplus::Image>;

// A skin file: beside the program, in the skin folder or in the skin package.
DuiImagePtr LoadSkinImageFile(const CString& strFile, BOOL bUseEcm);
// The same file's picture, shared with the other holders of it that only read it.
DuiSharedImage LoadSharedSkinImageFile(const CString& strFile, BOOL bUseEcm);
// A picture resource of the framework's resource module, of type lpszType ("PNG", "BMP").
DuiImagePtr LoadSkinImageResource(UINT nResourceID, LPCTSTR lpszType, BOOL bUseEcm);

// An image value after its "skin:" name is resolved: a file name (holds "."), or a decimal
// resource id tried as "PNG", then "BMP".
BOOL IsImageFileValue(const CString& strValue);
DuiImagePtr LoadSkinImageValue(const CString& strValue, BOOL bUseEcm);
// The same value, a file's picture shared with its other holders (a resource's is its own).
DuiSharedImage LoadSharedSkinImageValue(const CString& strValue, BOOL bUseEcm);
// The same choice for a holder that loads in its own way (measuring, repainting on success):
// loadFile(strValue), or loadResource(id, type) for "PNG", then "BMP".
template <typename FileLoad, typename ResourceLoad>
BOOL LoadImageValueWith(const CString& strValue, FileLoad loadFile, ResourceLoad loadResource)
{
    if (IsImageFileValue(strValue)) return loadFile(strValue) ? TRUE : FALSE;
    const UINT nResourceID = static_cast<UINT>(DuiStrToInt(strValue));
    return (loadResource(nResourceID, L"PNG") || loadResource(nResourceID, L"BMP")) ? TRUE : FALSE;
}

// A "skin:" name becomes its image-table entry; other values stay as they are. Empty when the
// name has no entry or no framework lives: callers then keep the picture they had.
CString ResolveSkinImageName(const CString& strValue);

// The bitmap twin of LoadSkinImageFile / LoadSkinImageResource: on success the CBitmap owns the
// new handle and size is its size; on failure both stay untouched.
BOOL LoadSkinBitmapFile(const CString& strFile, CBitmap& bitmap, CSize& size);
BOOL LoadSkinBitmapResource(UINT nResourceID, LPCTSTR lpszType, CBitmap& bitmap, CSize& size);
