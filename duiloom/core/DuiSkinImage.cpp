/*
 * Loads skin pictures from files or resources and hands on only those GDI+ reports as sound and
 * with a width. File loads and skin names go through the running framework and come back empty
 * without one, while resource loads do not ask for it here. The value loaders choose between file
 * and resource through LoadImageValueWith.
 */
#include "DuiSkinImage.h"

#include "DuiDraw.h"
#include "DuiObject.h"
#include "DuiSystem.h"

namespace {

const wchar_t kSkinPrefix[] = L"skin:";

// The loaders hand out an image object with an error status, or without a size, for bytes
// that are no picture; such an object is dropped here.
DuiImagePtr Usable(Gdiplus::Image* pLoaded)
{
    // Owned before it is tested, so a rejected object is released by the reset.
    DuiImagePtr pImage(pLoaded);
    if (pImage != nullptr && (pImage->GetLastStatus() != Gdiplus::Ok || pImage->GetWidth() == 0)) pImage.reset();
    return pImage;
}

}  // namespace

DuiImagePtr LoadSkinImageFile(const CString& strFile, BOOL bUseEcm)
{
    DuiSystem* pSystem = LiveFramework();
    Gdiplus::Image* pImage = nullptr;
    const BOOL bLoaded = pSystem != nullptr && pSystem->LoadImageFile(strFile, bUseEcm, pImage);
    // Wrapped before bLoaded is looked at, so an object handed out along with a failure is
    // released too.
    DuiImagePtr pOwned = Usable(pImage);
    return bLoaded ? std::move(pOwned) : nullptr;
}

DuiSharedImage LoadSharedSkinImageFile(const CString& strFile, BOOL bUseEcm)
{
    DuiSystem* pSystem = LiveFramework();
    DuiSharedImage pImage;
    if (pSystem == nullptr || !pSystem->LoadSharedImageFile(strFile, bUseEcm, pImage)) return nullptr;
    // The shared holder gets the same test as Usable; reset gives up only this reference.
    if (pImage != nullptr && (pImage->GetLastStatus() != Gdiplus::Ok || pImage->GetWidth() == 0)) pImage.reset();
    return pImage;
}

DuiImagePtr LoadSkinImageResource(UINT nResourceID, LPCTSTR lpszType, BOOL bUseEcm)
{
    Gdiplus::Image* pImage = nullptr;
    const BOOL bLoaded = LoadImageFromResource(nResourceID, lpszType, bUseEcm, pImage);
    DuiImagePtr pOwned = Usable(pImage);
    return bLoaded ? std::move(pOwned) : nullptr;
}

BOOL IsImageFileValue(const CString& strValue) { return strValue.Find(L'.') >= 0 ? TRUE : FALSE; }

namespace {

template <class Holder, class FileLoad>
Holder LoadValue(const CString& strValue, BOOL bUseEcm, FileLoad loadFile)
{
    Holder pImage;
    // Each callback stores its result in pImage and reports whether it got one. A resource is
    // always loaded as a DuiImagePtr and converted when Holder is the shared kind.
    LoadImageValueWith(
        strValue, [&](const CString& strFile) { return (pImage = loadFile(strFile, bUseEcm)) != nullptr; },
        [&](UINT nID, LPCTSTR lpszType) { return (pImage = LoadSkinImageResource(nID, lpszType, bUseEcm)) != nullptr; });
    return pImage;
}

}  // namespace

DuiImagePtr LoadSkinImageValue(const CString& strValue, BOOL bUseEcm)
{
    return LoadValue<DuiImagePtr>(strValue, bUseEcm, LoadSkinImageFile);
}

DuiSharedImage LoadSharedSkinImageValue(const CString& strValue, BOOL bUseEcm)
{
    return LoadValue<DuiSharedImage>(strValue, bUseEcm, LoadSharedSkinImageFile);
}

CString ResolveSkinImageName(const CString& strValue)
{
    // The 5 is the length of kSkinPrefix and must change with it. The comparison is
    // case-sensitive, and other values pass through unchanged.
    if (strValue.Left(5) != kSkinPrefix) return strValue;
    DuiSystem* pSystem = LiveFramework();
    // GetSkin receives the whole value, prefix included.
    return pSystem != nullptr ? pSystem->GetSkin(strValue) : CString();
}

BOOL LoadSkinBitmapFile(const CString& strFile, CBitmap& bitmap, CSize& size)
{
    DuiSystem* pSystem = LiveFramework();
    return pSystem != nullptr && pSystem->LoadBitmapFile(strFile, bitmap, size);
}

BOOL LoadSkinBitmapResource(UINT nResourceID, LPCTSTR lpszType, CBitmap& bitmap, CSize& size)
{
    return LoadBitmapFromResource(nResourceID, bitmap, size, lpszType);
}
