// CLoadedImage: a GDI+ picture a control holds, with its natural size, loaded from a skin file
// (disk, then the skin package), a program resource or an image value. Used for the bar and
// thumb pictures of the progress bar and the slider and for the pictures of a select box.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>

#include "DuiSkinImage.h"

class CLoadedImage {
public:
    CLoadedImage() = default;
    ~CLoadedImage();
    CLoadedImage(CLoadedImage&&) noexcept;
    CLoadedImage& operator=(CLoadedImage&&) noexcept;
    CLoadedImage(const CLoadedImage&) = delete;
    CLoadedImage& operator=(const CLoadedImage&) = delete;

    // Each drops the old picture first, so a failed load leaves none. Bytes that are no
    // picture count as a failure.
    BOOL LoadFile(const CString& strFile, BOOL bUseEcm);
    BOOL LoadResource(UINT nResourceID, LPCTSTR lpszType, BOOL bUseEcm);
    // An image value: "skin:" and an image-table name, a file name (holds "."), or a decimal
    // resource id tried as "PNG", then "BMP". E_FAIL when the value is empty, names no
    // table entry (the old picture then stays) or does not load; else S_FALSE while loading,
    // S_OK later.
    HRESULT LoadValue(const CString& strValue, BOOL bUseEcm, BOOL bLoading);
    void Reset();

    Gdiplus::Image* Get() const { return m_pImage.get(); }
    // The picture with its holders: what the frame cache knows it by.
    const DuiSharedImage& Shared() const { return m_pImage; }
    BOOL IsLoaded() const { return m_pImage != nullptr; }
    int Width() const { return m_size.cx; }
    int Height() const { return m_size.cy; }
    CSize Size() const { return m_size; }

private:
    BOOL Accept(DuiSharedImage pImage);

    DuiSharedImage m_pImage;  // a file's picture shared with its other holders; read-only
    CSize m_size;  // 0, 0 without a picture
};
