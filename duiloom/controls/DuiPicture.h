// CDuiPicture ("img"): the control's image shown unscaled and aligned, tiled, stretched, or as
// a nine-part frame (one border size for all sides, or four). Dialogs use one as their
// background picture.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>

#include "ControlBaseFont.h"
#include "PremultipliedCopy.h"

class CDuiPicture : public CControlBaseFont {
public:
    enum ShowMode : int {
        MODE_NORMAL = 0,  // unscaled, placed by the alignments
        MODE_TILE = 1,  // repeated from the top-left corner, the last column and row cut
        MODE_EXTRUDE = 2,  // stretched over the control
        MODE_FRAME = 3,  // nine parts, one border size
        MODE_MID = 4,  // nine parts, four border sizes
    };

    // XML constructor.
    CDuiPicture(HWND hWnd, CDuiObject* pParent);
    // Code constructor (a dialog's background picture): response on, default font.
    CDuiPicture(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible = TRUE);
    ~CDuiPicture() override;

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    // FALSE, nothing stored, when the mode is the current one (and for the frame mode the
    // frame size too); otherwise stores both and repaints with a rebuilt image.
    BOOL SetDrawMode(int nMode, int nFrameSize = 3);
    // Stores the four borders and switches to the four-border mode.
    BOOL SetCornerSizes(int nLeft, int nTop, int nRight, int nBottom);

    int GetShowMode() const { return m_nShowMode; }
    int GetFrameSize() const { return m_nFrameSize; }
    CRect GetCornerSizes() const { return CRect(m_nWLT, m_nHLT, m_nWRB, m_nHRB); }

    // Factory record parts: the tag, and a new picture when asked for exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

private:
    HRESULT SetModeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameSizeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetLeftWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTopHeightAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetRightWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBottomHeightAttribute(const CString& strValue, BOOL bLoading);

    // The image's first frame, drawn into the buffer by the show mode.
    void DrawFrame(Gdiplus::Graphics& graphics, int nWidth, int nHeight);
    // Extrude and the two nine-part modes.
    void DrawStretched(Gdiplus::Graphics& graphics, int nWidth, int nHeight);
    // The current frame alone, at most as large as the control; null when none is needed or made.
    std::unique_ptr<Gdiplus::Bitmap> CopyFrame(int nWidth, int nHeight) const;
    // Normal and tile: the frame unscaled, once by the alignments or repeated.
    void DrawUnscaledCopies(Gdiplus::Graphics& graphics, int nWidth, int nHeight);
    // What the unscaled modes copy: the image and its frame, or for tiling a block of the frame
    // repeated, so that a tiny tile costs few copies.
    struct CopySource {
        std::shared_ptr<Gdiplus::Image> pImage;
        CSize sizeFrame;
    };
    CopySource UnscaledSource(int nWidth, int nHeight);
    // The frame repeated into a block of about kTileBlockSide pixels a side, no larger than the
    // control; null when one copy of the frame is that large already or it is no 32-bit ARGB bitmap.
    std::shared_ptr<Gdiplus::Image> TileBlock(int nWidth, int nHeight);
    // Where the unscaled modes put the frame: place(x, y, width, height) for each copy, the
    // source always starting at its top-left corner. Tiling stops where the buffer does
    // (sizeHeld): what lies past it never shows.
    template <class Place>
    void ForEachUnscaledCopy(int nWidth, int nHeight, const CopySource& source, CSize sizeHeld, Place place) const;
    // The unscaled modes blended from the premultiplied copy over the buffer's background (taken
    // from dc); FALSE when that cannot be done (another mode, no 32-bit ARGB image, a copy the
    // system would refuse) and GDI+ must draw.
    BOOL BlendUnscaled(CDC& dc, int nWidth, int nHeight);

public:
    // How many copies of the image (or of its tile block) the last drawing made.
    size_t GetLastCopyCount() const { return m_nLastCopies; }

private:

    // The image premultiplied: a rebuild is one AlphaBlend per copy, where DrawImage converts the
    // whole image again every time.
    CPremultipliedCopy m_premultiplied;
    std::shared_ptr<Gdiplus::Image> m_pTileBlock;  // made by TileBlock, dropped with the image
    size_t m_nLastCopies = 0;
    void OnImageDropped() override;

    int m_nShowMode = MODE_NORMAL;
    int m_nFrameSize = 3;  // "framesize"
    int m_nWLT = 0;  // "width-lt"
    int m_nHLT = 0;  // "height-lt"
    int m_nWRB = 0;  // "width-rb"
    int m_nHRB = 0;  // "height-rb"
};
