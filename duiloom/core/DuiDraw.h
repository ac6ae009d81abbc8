// Free routines every window and control uses to load pictures and icons, draw nine-part
// frames and alpha transitions, measure text through GDI+ paths and place one box in another.
// They keep no state besides the resource module below and the blend tables of CDuiPixelMap;
// GDI and GDI+ objects passed in belong to the calling (UI) thread. GDI+ must already be started.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <climits>

// Horizontal alignment flags (anything else is left) and vertical ones (anything else is top).
enum DuiAlignFlags : UINT {
    DUI_ALIGN_CENTER = 1,
    DUI_ALIGN_RIGHT = 2,
    DUI_ALIGN_MIDDLE = 4,
    DUI_ALIGN_BOTTOM = 8,
};

// Module whose resources the resource loaders search. Null (the default) means the program's
// own module; DuiSystem sets the instance handle it was created with.
void SetDrawResourceModule(HINSTANCE hInstance);
HINSTANCE GetDrawResourceModule();

// ---- Loading -------------------------------------------------------------------------------
// Every loader reads the picture's claimed size before decoding and refuses one beyond the
// limit of DuiPictureSize.h with one log line naming it (lpszName: the name a memory picture
// is logged under; without one it is logged as in memory). Every loader walks the whole picture
// first (DuiPictureWalk.h) and hands the decoder only what the walk accepted; pullDecodedBytes,
// when given, receives the bytes the walk found the picture decodes to (every frame or page).
//
// The image loaders answer TRUE with a decoded picture; FALSE with a null image when the source
// cannot be read, is too large, or holds bytes that are no picture. The image is the caller's,
// to be deleted with delete. With bUseEcm the picture's embedded colour management is applied.
BOOL LoadImageFromResource(UINT nID, LPCTSTR lpszType, BOOL bUseEcm, Gdiplus::Image*& pImage);
BOOL LoadImageFromFile(LPCTSTR lpszFile, BOOL bUseEcm, Gdiplus::Image*& pImage, ULONGLONG* pullDecodedBytes = nullptr);
BOOL LoadImageFromMemory(const BYTE* pBytes, DWORD dwSize, BOOL bUseEcm, Gdiplus::Image*& pImage,
                         LPCTSTR lpszName = nullptr, ULONGLONG* pullDecodedBytes = nullptr);

// The bitmap loaders decode through GDI+ onto opaque black. On success the CBitmap owns the
// new handle (the handle it held before is deleted) and size is its width and height; on
// failure both are left untouched.
BOOL LoadBitmapFromResource(UINT nID, CBitmap& bitmap, CSize& size, LPCTSTR lpszType);
BOOL LoadBitmapFromFile(LPCTSTR lpszFile, CBitmap& bitmap, CSize& size, ULONGLONG* pullDecodedBytes = nullptr);
BOOL LoadBitmapFromMemory(const BYTE* pBytes, DWORD dwSize, CBitmap& bitmap, CSize& size,
                          LPCTSTR lpszName = nullptr, ULONGLONG* pullDecodedBytes = nullptr);

// Icon loaders: the icon handle is the caller's (DestroyIcon), untouched on failure.
BOOL LoadIconFromResource(UINT nID, HICON& hIcon);
BOOL LoadIconFromMemory(const BYTE* pBytes, DWORD dwSize, HICON& hIcon, LPCTSTR lpszName = nullptr);
BOOL GetFileIcon(LPCTSTR lpszFile, HICON& hIcon);  // the shell's icon for the file

// FALSE when the bitmap holds no valid handle; else its width and height.
BOOL GetBitmapSize(CBitmap& bitmap, CSize& size);

// A 32-bit bottom-up DIB section of the rectangle's size; the caller owns the handle.
HBITMAP CreateDIBSection32(const CRect& rect);

// ---- Drawing -------------------------------------------------------------------------------
// Every picture the framework draws reaches GDI+ here: the source area (nSrcX, nSrcY, nSrcWidth,
// nSrcHeight) of the image into rcDest, through the attributes when given; the second form
// draws the whole image into rcDest. What GDI+ spends on the draw is charged to the paint open
// on this thread (DuiPaintBudget.h).
Gdiplus::Status DrawPicture(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const Gdiplus::Rect& rcDest, int nSrcX,
                            int nSrcY, int nSrcWidth, int nSrcHeight,
                            const Gdiplus::ImageAttributes* pAttributes = nullptr);
Gdiplus::Status DrawPicture(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const Gdiplus::Rect& rcDest);

// Nine-part drawing of the source area (x, y, width, height) of an image into rcDest: corners
// at their size, edges and centre stretched with the graphics object's interpolation. A failing
// part leaves its status as the graphics object's last status and drawing goes on.
void DrawImageFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const CRect& rcDest,
                    int nSrcX, int nSrcY, int nSrcWidth, int nSrcHeight, int nFrameSize);
void DrawImageFrameLTRB(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const CRect& rcDest,
                        int nSrcX, int nSrcY, int nSrcWidth, int nSrcHeight,
                        int nLeft, int nTop, int nRight, int nBottom);

// Blends the source pixels (from the source rectangle's top-left) into rcDest row by row
// (column by column for the horizontal form); the opacity moves evenly from that of the begin
// transparency (per cent, 0 opaque) on the first row to that of the end transparency.
// `szDrawn` (when given) is the part of rcDest, from its top left, that is drawn at all: the
// ramp still spans the whole of rcDest.
void DrawVerticalTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, const CRect& rcSrc,
                            int nBeginTransparency, int nEndTransparency);
void DrawVerticalTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, CPoint ptSrc,
                            int nBeginTransparency, int nEndTransparency, CSize szDrawn = CSize(INT_MAX, INT_MAX));
void DrawHorizontalTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, const CRect& rcSrc,
                              int nBeginTransparency, int nEndTransparency);
void DrawHorizontalTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, CPoint ptSrc,
                              int nBeginTransparency, int nEndTransparency);
// The opacity (0..255) those give row (column) nStep of nSteps.
BYTE GetTransitionAlpha(int nBeginTransparency, int nEndTransparency, int nSteps, int nStep);
// What a BitBlt of dcUnder from ptUnder into the top left szDrawn of dcDest, then
// DrawVerticalTransition of a FillSolidRect of crWash over it, its ramp spanning nRows, make
// (a translucent area over what lies beneath it), in one pass over the pixels: a call per row
// costs 7-8 ns a pixel under Wine. The blend is looked up in tables AlphaBlend made, so the
// pixels are the same. FALSE, with nothing drawn, when either DC is no memory DC whose 32-bit
// bitmap holds its part; the caller draws the slow way.
BOOL WashVerticalTransition(CDC& dcDest, CSize szDrawn, CDC& dcUnder, CPoint ptUnder, int nRows, COLORREF crWash,
                            int nBeginTransparency, int nEndTransparency);
// What FillSolidRect of rcDest with crFill, then DrawVerticalTransition of dcSource from
// ptSource over it with one transparency top to bottom make, in one pass over the pixels, or
// one copy where the blend keeps the source as it is. FALSE, with nothing drawn, as above.
BOOL BlendOverFill(CDC& dcDest, const CRect& rcDest, COLORREF crFill, CDC& dcSource, CPoint ptSource,
                   int nTransparency);

// Fades the source in over the destination in the nSize square at the rectangle's bottom right
// (in coordinates relative to the rectangle's size): opaque at the square's top-left corner,
// transparent from distance nSize on. clrShade is not used.
void DrawCornerShade(CDC& dcDest, CDC& dcSrc, const CRect& rect, int nSize, COLORREF clrShade);

// A glassy highlight: half of the inside washed white by a vertical transition, a soft two-pixel
// border and darkened corners.
void DrawHighlightFrame(CDC& dc, const CRect& rect, BOOL bTopHalf, int nBeginTransparency,
                        int nEndTransparency);

// ---- Measuring and placing -----------------------------------------------------------------
// Text size through a GDI+ path in the font's family, style and size: width rounded up, height
// from the font's line height. pFormat may be null.
CSize GetTextBounds(const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat, LPCTSTR lpszText);
CSize GetTextBoundsInWidth(const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat, int nWidth,
                           LPCTSTR lpszText);
CSize GetSingleLineTextBounds(const Gdiplus::Font& font, LPCTSTR lpszText);
// Height of the lines GDI+ lays the text out in at that width: the layout DrawString follows.
int GetTextLayoutHeight(const Gdiplus::Font& font, const Gdiplus::StringFormat& format, int nWidth,
                        const CString& strText);

// Offset of an inner box inside an outer one, and the inner box's top-left inside a rectangle.
CPoint GetAlignOffset(const CSize& sizeOuter, const CSize& sizeInner, UINT uHAlign, UINT uVAlign);
CPoint GetAlignPoint(const CRect& rcOuter, const CSize& sizeInner, UINT uHAlign, UINT uVAlign);

// Mean colour of the bitmap's size.cx x size.cy top-left pixels; pDC null means the screen.
// FALSE, colour untouched, when the size is empty or the pixels cannot be read.
BOOL GetAverageColor(CDC* pDC, CBitmap& bitmap, const CSize& size, COLORREF& color);

// Decimal digits in groups of three joined by "," ("-1,234" for negatives); stored in strOut
// and returned.
CString FormatThousands(CString& strOut, int nNumber);
