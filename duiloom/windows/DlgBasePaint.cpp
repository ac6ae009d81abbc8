// CDlgBase: double-buffered painting, the background (colour, cached picture, the skin the user
// chose), incremental repaint of changed controls, and the window's shape: region, layered
// transparency, sizing hit test and size limits.
#include "DlgBase.h"

#include <algorithm>

#include "ControlBaseFont.h"
#include "DuiDraw.h"
#include "DuiSkinImage.h"
#include "DuiSystem.h"
#include "DuiWindowServices.h"
#include "DuiWorkArea.h"

namespace {

// Thickness in pixels of the band along each edge that OnNcHitTest reports as a sizing edge.
// OnSize copies it into the border members, or sets them to 0 while the dialog is maximized.
constexpr int kSizingBorder = 3;
// Widest band, in pixels, over which a picture's right or bottom edge is blended into the
// background colour.
constexpr int kMaxFade = 100;

}  // namespace

// ---- Painting -----------------------------------------------------------------------------------

void CDlgBase::OnNcPaint() {}

void CDlgBase::OnPaint()
{
    // The paint's own rectangle: asking the window for its update rectangle first is another
    // trip to the system on every paint.
    CPaintDC dc(this);
    // The CPaintDC already exists at this point, so leaving early still validates the update
    // region. Returning before it was built would make the system send WM_PAINT again and again.
    if (IsIconic()) return;
    CRect rcClient;
    GetClientRect(&rcClient);
    CDC* pBuffer = PreparePaintBuffer(&dc, rcClient.Size());
    if (pBuffer == nullptr) return;
    // Composition happens entirely in the buffer. The screen receives one finished copy of the
    // update rectangle, so no half-drawn state shows.
    ComposeChanged(rcClient);
    const CRect rcUpdate(dc.m_ps.rcPaint);
    dc.BitBlt(rcUpdate.left, rcUpdate.top, rcUpdate.Width(), rcUpdate.Height(), pBuffer, rcUpdate.left, rcUpdate.top,
              SRCCOPY);
}

void CDlgBase::InvalidateContent(LPCRECT lpRect, BOOL bErase)
{
    InvalidateChanged(lpRect, bErase);
}

void CDlgBase::DrawWindow(CDC& dc, CRect rcClient, CRect rcUpdate)
{
    // The background has to come first: it fills rcUpdate with an opaque colour and would wipe out
    // controls drawn before it.
    DrawUnderControls(dc, rcClient, rcUpdate);
    DrawControls(dc, rcUpdate);
}

void CDlgBase::DrawUnderControls(CDC& dc, const CRect&, const CRect& rcUpdate)
{
    // The colour covers the whole update rectangle because the picture may be smaller than the
    // dialog or may not be in use.
    dc.FillSolidRect(&rcUpdate, m_crBackground);
    if (m_bDrawImage) {
        // The cache is shown 1:1, without its top row and left column.
        const CRect rcImage(1, 1, m_sizeBKImage.cx, m_sizeBKImage.cy);
        CRect rcMeet;
        // An update rectangle that lies wholly outside the picture gives an empty intersection,
        // and the copy is skipped. A cache of 200 x 100 covers x 1 to 199 and y 1 to 99.
        if (rcMeet.IntersectRect(&rcUpdate, &rcImage))
            dc.BitBlt(rcMeet.left, rcMeet.top, rcMeet.Width(), rcMeet.Height(), &m_backgroundCache.dc, rcMeet.left,
                      rcMeet.top, SRCCOPY);
    }
}

// ---- Background ---------------------------------------------------------------------------------

void CDlgBase::LoadBackground()
{
    // Sources are tried in a fixed order: the dialog's own image, its own colour, then the
    // background stored by the window services. A branch that settles the matter returns; whatever
    // falls through ends at the framework picture on the last line. An image value that is neither
    // a file name nor a non-zero number falls through in this way.
    if (!m_strBkImg.IsEmpty()) {
        const CString strImage = ResolveSkinImageName(m_strBkImg);
        if (IsImageFileValue(strImage)) {
            LoadBackgroundFile(strImage);
            return;
        }
        const UINT nResourceID = static_cast<UINT>(DuiStrToInt(strImage));
        if (nResourceID != 0) {
            LoadBackgroundResource(nResourceID, L"PNG");
            return;
        }
    } else if (m_crlBack != 0) {
        SetBackgroundColor(m_crlBack);
        return;
    } else {
        int nType = -1;
        int nResourceID = 0;
        COLORREF crColor = 0;
        CString strFile;
        // Inside the switch, break and return differ: break goes on to the framework picture,
        // while return keeps what has been set. An unlisted type therefore leaves the background
        // as it is, and a resource number of 0 or a stored file that fails to load leads to the
        // framework picture.
        if (CDuiWindowServices::Get()->QueryWindowBackground(&nType, &nResourceID, &crColor, &strFile)) {
            switch (nType) {
            case DUI_BACKGROUND_RESOURCE:
                if (nResourceID == 0) break;
                LoadBackgroundResource(static_cast<UINT>(nResourceID), L"PNG");
                return;
            case DUI_BACKGROUND_COLOR:
                SetBackgroundColor(crColor);
                return;
            case DUI_BACKGROUND_FILE:
                if (LoadStoredBackgroundFile(strFile)) return;
                break;
            default:
                return;
            }
        }
    }
    LoadBackgroundFile(FrameworkSkin(L"SKIN_PIC_0"));
}

BOOL CDlgBase::LoadBackgroundFile(const CString& strFileName)
{
    if (strFileName.IsEmpty()) return FALSE;
    CBitmap bitmap;
    CSize size;
    // The picture goes into locals first, so a file that can't be loaded leaves the present size,
    // cache and colour untouched.
    if (!LoadSkinBitmapFile(strFileName, bitmap, size)) return FALSE;
    m_sizeBKImage = size;
    BuildBackgroundCache(bitmap);
    return TRUE;
}

BOOL CDlgBase::LoadBackgroundResource(UINT nResourceID, LPCTSTR lpszType)
{
    CBitmap bitmap;
    CSize size;
    const BOOL bLoaded = LoadSkinBitmapResource(nResourceID, lpszType, bitmap, size);
    if (bLoaded) m_sizeBKImage = size;
    BuildBackgroundCache(bitmap);
    return bLoaded;
}

void CDlgBase::BuildBackgroundCache(CBitmap& bitmap)
{
    // The picture is rendered once into m_backgroundCache, edges already blended, so that painting
    // needs only a plain copy. The caller must have set m_sizeBKImage to the bitmap's size
    // beforehand, since all the geometry below is taken from it.
    const int nWidth = m_sizeBKImage.cx;
    const int nHeight = m_sizeBKImage.cy;
    // Only a picture smaller than the dialog fades into the colour that fills the rest.
    m_nFadeWidth = nWidth < m_nWidth - 2 ? std::min(nWidth - 2, kMaxFade) : 0;
    // With a dialog of 800 x 600 and a picture of 400 x 598, the width fades over min(398, 100) =
    // 100 pixels, while 598 < 598 fails and the height gets 0. A picture only one or two pixels
    // across gives zero or less, which the > 0 tests below treat as no fade.
    m_nFadeHeight = nHeight < m_nHeight - 2 ? std::min(nHeight - 2, kMaxFade) : 0;
    if (bitmap.GetSafeHandle() == nullptr || nWidth <= 0 || nHeight <= 0) return;

    // Before the window exists the null argument yields a DC for the screen, so a background can
    // be prepared ahead of creation.
    CClientDC dcWindow(m_hWnd != nullptr ? this : nullptr);
    // Read while the bitmap is selected nowhere.
    GetAverageColor(&dcWindow, bitmap, m_sizeBKImage, m_crBackground);
    // Without a cache there is nothing to copy from, so painting falls back to the plain colour.
    if (!m_backgroundCache.Recreate(&dcWindow, nWidth, nHeight)) {
        m_bDrawImage = FALSE;
        return;
    }
    m_bDrawImage = TRUE;
    CDC& dcCache = m_backgroundCache.dc;
    // This is the same colour that DrawUnderControls puts around the picture, so the faded edges
    // meet it without a seam.
    dcCache.FillSolidRect(0, 0, nWidth, nHeight, m_crBackground);

    CDC dcPicture;
    dcPicture.CreateCompatibleDC(&dcWindow);
    CBitmap* pOldBitmap = dcPicture.SelectObject(&bitmap);
    const int nFadeW = m_nFadeWidth;
    const int nFadeH = m_nFadeHeight;
    if (nFadeW > 0 && nFadeH > 0) {
        // Both bands take the smaller width so that the corner where they meet is square. A
        // picture of 300 x 80 with fades of 100 and 78 uses 78: the untouched part is 222 x 2, the
        // right band starts at x = 222, the bottom band at y = 2, and the corner between them is
        // shaded separately.
        const int nFade = std::min(nFadeW, nFadeH);
        dcCache.BitBlt(0, 0, nWidth - nFade, nHeight - nFade, &dcPicture, 0, 0, SRCCOPY);
        DrawCornerShade(dcCache, dcPicture, CRect(0, 0, nWidth, nHeight), nFade, m_crBackground);
        const CRect rcRight(nWidth - nFade, 0, nWidth, nHeight - nFade);
        DrawHorizontalTransition(dcCache, dcPicture, rcRight, rcRight, 0, 100);
        const CRect rcBottom(0, nHeight - nFade, nWidth - nFade, nHeight);
        DrawVerticalTransition(dcCache, dcPicture, rcBottom, rcBottom, 0, 100);
    } else if (nFadeW > 0) {
        dcCache.BitBlt(0, 0, nWidth - nFadeW, nHeight, &dcPicture, 0, 0, SRCCOPY);
        const CRect rcRight(nWidth - nFadeW, 0, nWidth, nHeight);
        DrawHorizontalTransition(dcCache, dcPicture, rcRight, rcRight, 0, 100);
    } else if (nFadeH > 0) {
        dcCache.BitBlt(0, 0, nWidth, nHeight - nFadeH, &dcPicture, 0, 0, SRCCOPY);
        const CRect rcBottom(0, nHeight - nFadeH, nWidth, nHeight);
        DrawVerticalTransition(dcCache, dcPicture, rcBottom, rcBottom, 0, 100);
    } else {
        dcCache.BitBlt(0, 0, nWidth, nHeight, &dcPicture, 0, 0, SRCCOPY);
    }
    // GDI won't delete a bitmap that is still selected into a DC, so the old one goes back before
    // the caller's bitmap is destroyed.
    dcPicture.SelectObject(pOldBitmap);
    RefreshAllControls();
}

void CDlgBase::SetBackgroundColor(COLORREF crBackground)
{
    m_crBackground = crBackground;
    // The cache itself stays allocated; this flag alone decides whether DrawUnderControls shows
    // it.
    m_bDrawImage = FALSE;
    RefreshAllControls();
}

void CDlgBase::SetBackgroundImage(const CString& strFileName)
{
    // The search runs from the end, so the last "img" control in m_vecBaseArea is reused. A new
    // one is added only when there is none, which keeps repeated calls from piling up pictures.
    CControlBase* pPicture = nullptr;
    for (auto it = m_vecBaseArea.rbegin(); it != m_vecBaseArea.rend() && pPicture == nullptr; ++it) {
        if ((*it)->IsClass(L"img")) pPicture = *it;
    }
    if (pPicture == nullptr) {
        pPicture = CreateControl(L"img");
        if (pPicture == nullptr) return;
        CRect rcClient;
        // Before the window exists the new control starts with an empty rectangle.
        if (m_hWnd != nullptr) GetClientRect(&rcClient);
        pPicture->SetRect(rcClient);
        m_vecBaseArea.push_back(pPicture);
    }
    ConfigureFramePicture(pPicture, strFileName, FALSE);
}

// ---- Window shape -------------------------------------------------------------------------------

void CDlgBase::SetWindowRegion(const int* pWidths, int nCount)
{
    // Entry i of pWidths is the number of pixels cut from both ends of row i, and the same cut is
    // mirrored at the bottom, which shapes all four corners from one table. A null table leaves
    // the full rectangle.
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    const int nWidth = rcWindow.Width();
    const int nHeight = rcWindow.Height();
    CRgn rgnWindow;
    if (!rgnWindow.CreateRectRgn(0, 0, nWidth, nHeight)) return;
    for (int i = 0; pWidths != nullptr && i < nCount; ++i) {
        const int nCut = pWidths[i];
        if (nCut <= 0) continue;
        // For a window of 200 x 100, row i = 1 and a cut of 3, the pieces removed are x 0 to 3 and
        // 197 to 200, in row 1 and in row 98. Right and bottom are exclusive.
        const CRect rcCuts[] = {{0, i, nCut, i + 1},
                                {nWidth - nCut, i, nWidth, i + 1},
                                {0, nHeight - 1 - i, nCut, nHeight - i},
                                {nWidth - nCut, nHeight - 1 - i, nWidth, nHeight - i}};
        for (const CRect& rcCut : rcCuts) {
            CRgn rgnCut;
            if (rgnCut.CreateRectRgnIndirect(&rcCut)) rgnWindow.CombineRgn(&rgnWindow, &rgnCut, RGN_DIFF);
        }
    }
    // Once given away the region is the system's: a fresh one every time, never kept.
    if (SetWindowRgn(static_cast<HRGN>(rgnWindow.GetSafeHandle()), TRUE)) rgnWindow.Detach();
}

void CDlgBase::ApplyLayeredAttributes()
{
    // Alpha takes precedence over the colour key. 255 stands for opaque and white for no key
    // colour; with both at these values the window's style isn't touched.
    if (m_nTranslucent != 255) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_nTranslucent), LWA_ALPHA);
    } else if (m_crlTransparent != RGB(0xFF, 0xFF, 0xFF)) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        ::SetLayeredWindowAttributes(m_hWnd, m_crlTransparent, 255, LWA_COLORKEY);
    }
}

void CDlgBase::ApplyWindowPos(const WINDOWPOS& pos)
{
    // Nothing moves or changes size here: SWP_FRAMECHANGED makes the system ask for the client
    // area again through WM_NCCALCSIZE. SWP_NOSENDCHANGING keeps OnWindowPosChanging out of it.
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    SendMessage(WM_MOVE, 0, MAKELPARAM(pos.x, pos.y));
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(pos.cx, pos.cy));  // runs the size handling
}

void CDlgBase::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    const BOOL bMinimized = nType == SIZE_MINIMIZED || IsIconic();
    if (!bMinimized) {
        const BOOL bMaximized = nType == SIZE_MAXIMIZED || IsZoomed();
        // A window region doesn't grow with its window. Left at the old size, it would clip
        // whatever a larger window gains.
        SetWindowRegion(nullptr, 0);
        // Zero borders leave OnNcHitTest no edge to report, so a maximized dialog can't be sized
        // by its edges.
        m_nBorderWidth = bMaximized ? 0 : kSizingBorder;
        m_nBorderHeight = bMaximized ? 0 : kSizingBorder;
        ApplyLayeredAttributes();
        if (m_nFrameWLT == 0) {
            if (CControlBase* pFrame = GetBaseControlById(DUI_ID_FRAME_PICTURE)) pFrame->SetVisible(!bMaximized);
        }
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    CDuiObject::SetRect(rcClient);
    OnResize(rcClient);
    // Controls of a fixed-size dialog keep their places. A minimized one is skipped because its
    // client area is no basis for a layout.
    if (!m_bResize || bMinimized) return;
    for (const std::vector<CControlBase*>* pList : {&m_vecBaseArea, &m_vecBaseControl, &m_vecArea, &m_vecControl}) {
        for (CControlBase* pControl : *pList) {
            pControl->RecalcPosition();
            RefreshHover();
        }
    }
    InvalidateChanged(nullptr);
}

void CDlgBase::OnResize(CRect) {}

LRESULT CDlgBase::OnNcHitTest(CPoint point)
{
    // A fixed-size dialog reports everything as client area, which leaves the system no edge to
    // drag.
    if (!m_bResize) return HTCLIENT;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // The client area is the whole window.
    const int x = point.x - rcWindow.left;
    const int y = point.y - rcWindow.top;
    const int nWidth = rcWindow.Width();
    const int nHeight = rcWindow.Height();
    // In a window 400 wide with a border of 3, x from 0 to 2 is the left edge and 397 to 399 the
    // right one.
    const BOOL bLeft = x < m_nBorderWidth;
    const BOOL bRight = x >= nWidth - m_nBorderWidth;
    const BOOL bTop = y < m_nBorderHeight;
    const BOOL bBottom = y >= nHeight - m_nBorderHeight;
    // Corners are tested before sides; otherwise a point such as (1, 1) would count as the left
    // edge and size in one direction only.
    if (bLeft && bTop) return HTTOPLEFT;
    if (bLeft && bBottom) return HTBOTTOMLEFT;
    if (bRight && bTop) return HTTOPRIGHT;
    if (bRight && bBottom) return HTBOTTOMRIGHT;
    if (bLeft) return HTLEFT;
    if (bRight) return HTRIGHT;
    if (bTop) return HTTOP;
    if (bBottom) return HTBOTTOM;
    return HTCLIENT;
}

void CDlgBase::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp)
{
    // The proposed window rectangle comes in first (a bare RECT when bCalcValidRects is FALSE);
    // it goes back out as the client rectangle: there is no non-client area.
    const RECT rcWindow = lpncsp->rgrc[0];
    // The default handling takes the system's frame off rgrc[0]; putting the saved rectangle back
    // undoes that.
    CDialog::OnNcCalcSize(bCalcValidRects, lpncsp);
    lpncsp->rgrc[0] = rcWindow;
}

void CDlgBase::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CDialog::OnGetMinMaxInfo(lpMMI);
    // The dialog's own width and height are the smallest size the user can drag it to, and the
    // work area bounds the maximized size, so the taskbar stays uncovered.
    lpMMI->ptMinTrackSize = CPoint(m_nWidth, m_nHeight);
    const CRect rcWork = DuiWorkArea();
    lpMMI->ptMaxPosition = CPoint(rcWork.left, rcWork.top);
    lpMMI->ptMaxSize = CPoint(rcWork.right - rcWork.left, rcWork.bottom - rcWork.top);
}

void CDlgBase::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    // The base handler isn't called, so the minimum size is enforced here, for sizes set by code
    // as well. With SWP_NOSIZE the system ignores cx and cy, and there is nothing to hold.
    if (lpwndpos->flags & SWP_NOSIZE) return;
    lpwndpos->cx = std::max(lpwndpos->cx, m_nWidth);
    lpwndpos->cy = std::max(lpwndpos->cy, m_nHeight);
}
