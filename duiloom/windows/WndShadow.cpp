// CWndShadow: registration, attaching and subclassing, the parent's messages, drawing of the
// picture shadow and the computed shadow.
#include "WndShadow.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "DlgBase.h"
#include "DuiDraw.h"

namespace {

const wchar_t kShadowClass[] = L"OrvelShadowWnd";

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
UpdateLayeredWindowFn s_pfnUpdateLayeredWindow = nullptr;  // null: the system has no layered windows

// A parent the shadow procedure sits on. The object may be gone while the procedure stays
// chained (another subclass sat above it): the entry then only forwards until the parent goes.
struct ParentEntry {
    CWndShadow* pShadow = nullptr;  // not owned; null once the shadow object is gone
    WNDPROC pfnPrevious = nullptr;  // the parent's procedure before the shadow's
};

std::map<HWND, ParentEntry>& ParentMap()
{
    static std::map<HWND, ParentEntry> s_map;  // UI thread only
    return s_map;
}

// ---- Spans of the computed shadow ---------------------------------------------------------------

// Left and right end ([left, right)) of one row; an empty row has left >= right.
struct Span {
    int nLeft = 0;
    int nRight = 0;
    bool IsEmpty() const { return nLeft >= nRight; }
};

// Far beyond any bitmap, yet far from overflowing when one is added.
constexpr int kFar = 1 << 28;

// The ends an empty row counts with: it never lets a neighbour reach past it.
int LeftEnd(const Span& span) { return span.IsEmpty() ? kFar : span.nLeft; }
int RightEnd(const Span& span) { return span.IsEmpty() ? -kFar : span.nRight; }

// Per parent row, from the first to the last pixel of the window region on that row; every row
// is empty when the window has no region.
std::vector<Span> ReadRegionSpans(HWND hParent, int nWidth, int nHeight)
{
    std::vector<Span> vecSpans(static_cast<size_t>(std::max(nHeight, 0)));
    CRgn rgn;
    if (nWidth <= 0 || nHeight <= 0 || !rgn.CreateRectRgn(0, 0, 0, 0)) return vecSpans;
    const int nType = ::GetWindowRgn(hParent, rgn);
    if (nType == ERROR || nType == NULLREGION) return vecSpans;
    const DWORD dwSize = ::GetRegionData(rgn, 0, nullptr);
    if (dwSize < sizeof(RGNDATAHEADER)) return vecSpans;
    std::vector<BYTE> data(dwSize);
    auto* pData = reinterpret_cast<RGNDATA*>(data.data());
    if (::GetRegionData(rgn, dwSize, pData) == 0) return vecSpans;
    const auto* pRects = reinterpret_cast<const RECT*>(pData->Buffer);
    for (DWORD i = 0; i < pData->rdh.nCount; ++i) {
        const int nLeft = std::max(static_cast<int>(pRects[i].left), 0);
        const int nRight = std::min(static_cast<int>(pRects[i].right), nWidth);
        if (nLeft >= nRight) continue;
        const int nTop = std::max(static_cast<int>(pRects[i].top), 0);
        const int nBottom = std::min(static_cast<int>(pRects[i].bottom), nHeight);
        for (int y = nTop; y < nBottom; ++y) {
            Span& span = vecSpans[static_cast<size_t>(y)];
            span = span.IsEmpty() ? Span{nLeft, nRight}
                                  : Span{std::min(span.nLeft, nLeft), std::max(span.nRight, nRight)};
        }
    }
    return vecSpans;
}

// One entry per shadow row, with an empty guard row before the first and after the last.
// Parent rows that fall outside the shadow (a negative size) are dropped.
std::vector<Span> BuildShadowTable(const std::vector<Span>& vecParent, int nSize, int nWidth2, int nHeight2)
{
    std::vector<Span> vecTable(static_cast<size_t>(nHeight2) + 2);
    for (size_t y = 0; y < vecParent.size(); ++y) {
        const int r = static_cast<int>(y) + nSize;
        if (r < 0 || r >= nHeight2 || vecParent[y].IsEmpty()) continue;
        const Span moved{std::max(vecParent[y].nLeft + nSize, 0), std::min(vecParent[y].nRight + nSize, nWidth2)};
        if (!moved.IsEmpty()) vecTable[static_cast<size_t>(r) + 1] = moved;
    }
    return vecTable;
}

// One pass: every row keeps only what it shares with its two neighbours, less a pixel each side.
void ShrinkTable(std::vector<Span>& vecTable)
{
    const std::vector<Span> vecOld = vecTable;
    for (size_t i = 1; i + 1 < vecOld.size(); ++i) {
        const Span shrunk{std::max({LeftEnd(vecOld[i - 1]), LeftEnd(vecOld[i]), LeftEnd(vecOld[i + 1])}) + 1,
                          std::min({RightEnd(vecOld[i - 1]), RightEnd(vecOld[i]), RightEnd(vecOld[i + 1])}) - 1};
        vecTable[i] = shrunk.IsEmpty() ? Span{} : shrunk;
    }
}

// A bottom-up pixel buffer seen top-down.
class PixelRows {
public:
    PixelRows(DWORD* pBits, int nWidth, int nHeight) : m_pBits(pBits), m_nWidth(nWidth), m_nHeight(nHeight) {}

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    DWORD* Row(int r) const { return m_pBits + static_cast<size_t>(m_nHeight - 1 - r) * static_cast<size_t>(m_nWidth); }
    // [nLeft, nRight) of row r, clipped to the buffer.
    void Fill(int r, int nLeft, int nRight, DWORD dwValue) const
    {
        nLeft = std::max(nLeft, 0);
        nRight = std::min(nRight, m_nWidth);
        if (r < 0 || r >= m_nHeight || nLeft >= nRight) return;
        std::fill(Row(r) + nLeft, Row(r) + nRight, dwValue);
    }

private:
    DWORD* m_pBits;
    int m_nWidth;
    int m_nHeight;
};

// The soft edge: a square of premultiplied pixels, solid inside the centre radius and fading
// to nothing at the kernel radius.
class ShadowKernel {
public:
    ShadowKernel(int nRadius, int nCentre, int nSharpness, BYTE nDarkness, COLORREF crColor) : m_nRadius(nRadius)
    {
        const int nSide = 2 * nRadius + 1;
        m_vecValues.resize(static_cast<size_t>(nSide) * static_cast<size_t>(nSide));
        for (int dy = -nRadius; dy <= nRadius; ++dy) {
            for (int dx = -nRadius; dx <= nRadius; ++dx) {
                const double dDist = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                int nAlpha = 0;
                if (dDist < nCentre) {
                    nAlpha = nDarkness;
                } else if (dDist <= nRadius) {
                    nAlpha = static_cast<int>(nDarkness * (1.0 - (dDist - nCentre) / (nSharpness + 1)));
                }
                nAlpha = std::clamp(nAlpha, 0, 255);
                const BYTE nByte = static_cast<BYTE>(nAlpha);
                At(dx, dy) = (static_cast<DWORD>(nByte) << 24) | CWndShadow::PremultiplyColor(crColor, nByte);
            }
        }
    }

    // Centred on (x, r); each pixel keeps the larger value, so the larger alpha wins.
    void Stamp(const PixelRows& rows, int x, int r) const
    {
        for (int dy = -m_nRadius; dy <= m_nRadius; ++dy) {
            const int nRow = r + dy;
            if (nRow < 0 || nRow >= rows.Height()) continue;
            DWORD* pRow = rows.Row(nRow);
            for (int dx = -m_nRadius; dx <= m_nRadius; ++dx) {
                const int nColumn = x + dx;
                if (nColumn < 0 || nColumn >= rows.Width()) continue;
                pRow[nColumn] = std::max(pRow[nColumn], At(dx, dy));
            }
        }
    }

private:
    DWORD& At(int dx, int dy) { return m_vecValues[Index(dx, dy)]; }
    DWORD At(int dx, int dy) const { return m_vecValues[Index(dx, dy)]; }
    size_t Index(int dx, int dy) const
    {
        return static_cast<size_t>(dy + m_nRadius) * static_cast<size_t>(2 * m_nRadius + 1) +
               static_cast<size_t>(dx + m_nRadius);
    }

    int m_nRadius;
    std::vector<DWORD> m_vecValues;
};

// The kernel only on the edge pixels of the core: a row's left run up to where both neighbours
// begin, and its right run from where both neighbours end.
void StampEdges(const PixelRows& rows, const std::vector<Span>& vecTable, const ShadowKernel& kernel, int nRadius)
{
    const int nLast = std::min(rows.Height() - nRadius, static_cast<int>(vecTable.size()) - 2);
    for (int r = nRadius; r < nLast; ++r) {
        const Span& span = vecTable[static_cast<size_t>(r) + 1];
        if (span.IsEmpty()) continue;
        const Span& above = vecTable[static_cast<size_t>(r)];
        const Span& below = vecTable[static_cast<size_t>(r) + 2];
        int x = span.nLeft;
        const int nLeftLimit = std::max(LeftEnd(above), LeftEnd(below)) + 1;
        for (; x < span.nRight && x < nLeftLimit; ++x) kernel.Stamp(rows, x, r);
        x = std::max(x, std::min(RightEnd(above), RightEnd(below)) - 1);
        for (; x < span.nRight; ++x) kernel.Stamp(rows, x, r);
    }
}

// Owns a DIB section selected into a memory DC for the time of one refresh.
class ShadowCanvas {
public:
    ShadowCanvas(int nWidth, int nHeight)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = nWidth;
        info.bmiHeader.biHeight = nHeight;  // bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pBits = nullptr;
        HBITMAP hBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
        if (hBitmap == nullptr || !m_bitmap.Attach(hBitmap)) {
            if (hBitmap != nullptr) ::DeleteObject(hBitmap);
            return;
        }
        if (!m_dc.CreateCompatibleDC(nullptr)) return;
        m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
        m_pBits = static_cast<DWORD*>(pBits);
        m_size = CSize(nWidth, nHeight);
    }
    ~ShadowCanvas()
    {
        if (m_pOldBitmap != nullptr) m_dc.SelectObject(m_pOldBitmap);
    }
    ShadowCanvas(const ShadowCanvas&) = delete;
    ShadowCanvas& operator=(const ShadowCanvas&) = delete;

    BOOL IsReady() const { return m_pBits != nullptr; }
    DWORD* Bits() const { return m_pBits; }
    CDC& DC() { return m_dc; }
    CSize Size() const { return m_size; }

private:
    CBitmap m_bitmap;  // owned DIB section; declared first, so it goes after the DC
    CDC m_dc;  // owned memory DC
    CBitmap* m_pOldBitmap = nullptr;
    DWORD* m_pBits = nullptr;  // the section's pixels, owned by the bitmap
    CSize m_size;
};

}  // namespace

// ---- Construction and registration -------------------------------------------------------------

CWndShadow::CWndShadow() = default;

CWndShadow::~CWndShadow() { Detach(); }

BOOL CWndShadow::RegisterShadowClass(HINSTANCE hInstance)
{
    if (s_hInstance != nullptr) return FALSE;
    HMODULE hUser32 = ::GetModuleHandleW(L"USER32.DLL");
    if (hUser32 == nullptr) return FALSE;
    const FARPROC pfnFound = ::GetProcAddress(hUser32, "UpdateLayeredWindow");
    s_pfnUpdateLayeredWindow = reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void*>(pfnFound));
    if (s_pfnUpdateLayeredWindow == nullptr) return FALSE;

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kShadowClass;
    // A class left by an earlier registration of this module is as good as a new one.
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return FALSE;
    s_hInstance = hInstance;
    return TRUE;
}

// ---- Attaching ---------------------------------------------------------------------------------

BOOL CWndShadow::AttachToParent(HWND hParent)
{
    if (s_pfnUpdateLayeredWindow == nullptr || s_hInstance == nullptr || !::IsWindow(hParent)) return FALSE;
    if (m_hParent != nullptr) Detach();  // one parent at a time

    HWND hWnd = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, nullptr, WS_POPUPWINDOW,
                                  CW_USEDEFAULT, 0, 0, 0, hParent, nullptr, s_hInstance, nullptr);
    if (hWnd == nullptr) return FALSE;

    auto it = ParentMap().find(hParent);
    if (it != ParentMap().end()) {
        // The shadow procedure is already chained on this parent: take its place rather than
        // subclass again, which would make the procedure call itself.
        if (it->second.pShadow != nullptr) it->second.pShadow->ForgetParent();
        it->second.pShadow = this;
    } else {
        ParentEntry& entry = ParentMap()[hParent];
        entry.pShadow = this;
        entry.pfnPrevious = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndShadow::ParentWindowProc)));
    }
    m_hWnd = hWnd;
    m_hParent = hParent;
    m_bRefreshPending = false;

    const LONG_PTR lStyle = ::GetWindowLongPtrW(hParent, GWL_STYLE);
    m_nState = STATE_ENABLED;
    if (lStyle & WS_VISIBLE) {
        m_nState |= STATE_PARENT_VISIBLE;
        if (!(lStyle & (WS_MAXIMIZE | WS_MINIMIZE))) {
            ShowShadow(TRUE);
            Refresh(hParent);
        }
    }
    return TRUE;
}

BOOL CWndShadow::AttachToDialog(CDlgBase& dialog)
{
    Gdiplus::Image* pImage = dialog.GetShadowImage();
    if (pImage == nullptr && dialog.GetShadowSize() <= 0) return FALSE;
    RegisterShadowClass(AfxGetInstanceHandle());  // FALSE once registered, which is fine
    // Set before attaching, so the shadow is drawn once, already in its final look.
    if (pImage != nullptr) {
        const CRect rcBorders = dialog.GetShadowBorders();
        SetShadowImage(pImage, rcBorders.left, rcBorders.top, rcBorders.right, rcBorders.bottom);
    } else {
        SetShadowImage(nullptr, 0, 0, 0, 0);
        SetShadowSize(dialog.GetShadowSize());
    }
    SetShadowOffset(0, 0);
    return AttachToParent(dialog.GetSafeHwnd());
}

void CWndShadow::Detach()
{
    if (m_hParent != nullptr) {
        auto it = ParentMap().find(m_hParent);
        if (it != ParentMap().end() && it->second.pShadow == this) {
            const auto pfnCurrent = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hParent, GWLP_WNDPROC));
            if (!::IsWindow(m_hParent)) {
                ParentMap().erase(it);
            } else if (pfnCurrent == &CWndShadow::ParentWindowProc) {
                ::SetWindowLongPtrW(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.pfnPrevious));
                ParentMap().erase(it);
            } else {
                // Another subclass sits above: unhooking would cut it off. The entry forwards
                // to the old procedure until the parent goes.
                it->second.pShadow = nullptr;
            }
        }
    }
    ForgetParent();
}

void CWndShadow::ForgetParent()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    m_hParent = nullptr;
    m_nState = 0;
    m_bRefreshPending = false;
}

// ---- Settings ----------------------------------------------------------------------------------

BOOL CWndShadow::SetShadowImage(Gdiplus::Image* pImage, int nLeft, int nTop, int nRight, int nBottom)
{
    // A copy of its own: the owner may replace or free its picture while the shadow lives.
    m_pImage.reset(pImage != nullptr ? pImage->Clone() : nullptr);
    m_nImageLeft = nLeft;
    m_nImageTop = nTop;
    m_nImageRight = nRight;
    m_nImageBottom = nBottom;
    return pImage == nullptr || m_pImage != nullptr;
}

BOOL CWndShadow::SetShadowSize(int nSize)
{
    if (nSize < -kMaxSize || nSize > kMaxSize) return FALSE;
    m_nSize = static_cast<signed char>(nSize);
    RefreshIfShown();
    return TRUE;
}

BOOL CWndShadow::SetShadowSharpness(UINT nSharpness)
{
    if (nSharpness > kMaxSharpness) return FALSE;
    m_nSharpness = static_cast<BYTE>(nSharpness);
    RefreshIfShown();
    return TRUE;
}

BOOL CWndShadow::SetShadowDarkness(UINT nDarkness)
{
    if (nDarkness > kMaxDarkness) return FALSE;
    m_nDarkness = static_cast<BYTE>(nDarkness);
    RefreshIfShown();
    return TRUE;
}

BOOL CWndShadow::SetShadowOffset(int nX, int nY)
{
    if (nX < -kMaxSize || nX > kMaxSize || nY < -kMaxSize || nY > kMaxSize) return FALSE;
    m_nxOffset = static_cast<signed char>(nX);
    m_nyOffset = static_cast<signed char>(nY);
    RefreshIfShown();
    return TRUE;
}

BOOL CWndShadow::SetShadowColor(COLORREF crColor)
{
    m_crColor = crColor;
    RefreshIfShown();
    return TRUE;
}

void CWndShadow::RefreshIfShown()
{
    if (HasState(STATE_SHOWN) && m_hParent != nullptr) Refresh(m_hParent);
}

// ---- The parent's messages ---------------------------------------------------------------------

LRESULT CALLBACK CWndShadow::ParentWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    auto it = ParentMap().find(hWnd);
    if (it == ParentMap().end()) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    const WNDPROC pfnPrevious = it->second.pfnPrevious;
    CWndShadow* pShadow = it->second.pShadow;
    if (pShadow != nullptr) pShadow->OnParentMessage(hWnd, uMsg, wParam, lParam);
    if (uMsg == WM_NCDESTROY) {
        // Before the old procedure runs: it may delete the object that owns the shadow.
        ParentMap().erase(hWnd);
        if (pShadow != nullptr) pShadow->ForgetParent();
    }
    return ::CallWindowProcW(pfnPrevious, hWnd, uMsg, wParam, lParam);
}

void CWndShadow::OnParentMessage(HWND hParent, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_MOVE:
        if (HasState(STATE_SHOWN)) {
            CRect rcParent;
            ::GetWindowRect(hParent, &rcParent);
            const CPoint pt = GetShadowPosition(rcParent);
            ::SetWindowPos(m_hWnd, nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case WM_SIZE:
        OnParentSize(hParent, wParam, lParam);
        break;
    case WM_PAINT:
        if (m_bRefreshPending) {
            Refresh(hParent);
            m_bRefreshPending = false;
        }
        break;
    case WM_SHOWWINDOW:
        OnParentShow(hParent, static_cast<BOOL>(wParam));
        break;
    case WM_EXITSIZEMOVE:
        if (HasState(STATE_SHOWN)) Refresh(hParent);
        break;
    case WM_DESTROY:
        if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        m_nState &= static_cast<BYTE>(~STATE_SHOWN);
        break;
    default:
        break;
    }
}

void CWndShadow::OnParentSize(HWND hParent, WPARAM nType, LPARAM lSize)
{
    if (!HasState(STATE_ENABLED)) return;
    if (nType == SIZE_MINIMIZED || nType == SIZE_MAXIMIZED) {
        ShowShadow(FALSE);
    } else if (HasState(STATE_PARENT_VISIBLE)) {
        const DWORD dwSize = static_cast<DWORD>(lSize);
        // A growing parent paints its new area first; the shadow follows at that paint.
        if (LOWORD(dwSize) > LOWORD(m_dwLastParentSize) || HIWORD(dwSize) > HIWORD(m_dwLastParentSize)) {
            m_bRefreshPending = true;
        } else {
            Refresh(hParent);
        }
        if (!HasState(STATE_SHOWN)) ShowShadow(TRUE);
    }
    m_dwLastParentSize = static_cast<DWORD>(lSize);
}

void CWndShadow::OnParentShow(HWND hParent, BOOL bShown)
{
    if (!HasState(STATE_ENABLED)) return;
    if (!bShown) {
        ShowShadow(FALSE);
        m_nState &= static_cast<BYTE>(~STATE_PARENT_VISIBLE);
        return;
    }
    m_nState |= STATE_PARENT_VISIBLE;
    m_bRefreshPending = true;
    ShowShadow(FALSE);
    // A pop-up gets no WM_SIZE on being shown: one is posted, and it brings the shadow back.
    if (::GetWindowLongPtrW(hParent, GWL_STYLE) & WS_POPUP) {
        CRect rcClient;
        ::GetClientRect(hParent, &rcClient);
        ::PostMessageW(hParent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rcClient.Width(), rcClient.Height()));
    }
}

void CWndShadow::ShowShadow(BOOL bShow)
{
    if (m_hWnd == nullptr) return;
    ::ShowWindow(m_hWnd, bShow ? SW_SHOWNA : SW_HIDE);
    if (bShow) {
        m_nState |= STATE_SHOWN;
    } else {
        m_nState &= static_cast<BYTE>(~STATE_SHOWN);
    }
}

// ---- Drawing -----------------------------------------------------------------------------------

CSize CWndShadow::GetBitmapSize(const CSize& sizeParent) const
{
    if (m_pImage != nullptr)
        return CSize(sizeParent.cx + m_nImageLeft + m_nImageRight, sizeParent.cy + m_nImageTop + m_nImageBottom);
    return CSize(sizeParent.cx + 2 * m_nSize, sizeParent.cy + 2 * m_nSize);
}

CPoint CWndShadow::GetShadowPosition(const CRect& rcParent) const
{
    if (m_pImage != nullptr) return CPoint(rcParent.left - m_nImageLeft, rcParent.top - m_nImageTop);
    return CPoint(rcParent.left + m_nxOffset - m_nSize, rcParent.top + m_nyOffset - m_nSize);
}

BOOL CWndShadow::Refresh(HWND hParent)
{
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd) || !::IsWindow(hParent) || s_pfnUpdateLayeredWindow == nullptr)
        return FALSE;
    CRect rcParent;
    ::GetWindowRect(hParent, &rcParent);
    const CSize size = GetBitmapSize(rcParent.Size());
    const CPoint pt = GetShadowPosition(rcParent);
    if (size.cx <= 0 || size.cy <= 0) {
        // Nothing to draw: no bitmap can be made, and the old picture must not stay.
        ::SetWindowPos(m_hWnd, nullptr, pt.x, pt.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        return FALSE;
    }
    ShadowCanvas canvas(size.cx, size.cy);
    if (!canvas.IsReady()) return FALSE;
    if (m_pImage != nullptr) {
        // GDI+ writes premultiplied ARGB straight into the section, bottom row last.
        const int nStride = size.cx * 4;
        Gdiplus::Bitmap surface(size.cx, size.cy, -nStride, PixelFormat32bppPARGB,
                                reinterpret_cast<BYTE*>(canvas.Bits()) + static_cast<size_t>(size.cy - 1) * nStride);
        Gdiplus::Graphics graphics(&surface);
        graphics.SetPageUnit(Gdiplus::UnitPixel);
        DrawImageFrameLTRB(graphics, m_pImage.get(), CRect(0, 0, size.cx, size.cy), 0, 0,
                           static_cast<int>(m_pImage->GetWidth()), static_cast<int>(m_pImage->GetHeight()),
                           m_nImageLeft, m_nImageTop, m_nImageRight + 1, m_nImageBottom + 1);
        graphics.Flush(Gdiplus::FlushIntentionSync);
    } else {
        std::fill(canvas.Bits(), canvas.Bits() + static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy), 0u);
        ComputeShadowBits(canvas.Bits(), hParent, rcParent);
    }
    ::MoveWindow(m_hWnd, pt.x, pt.y, size.cx, size.cy, FALSE);
    POINT ptSource = {0, 0};
    SIZE sizeWindow = {size.cx, size.cy};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return s_pfnUpdateLayeredWindow(m_hWnd, nullptr, nullptr, &sizeWindow, canvas.DC().GetSafeHdc(), &ptSource, 0,
                                    &blend, ULW_ALPHA);
}

DWORD CWndShadow::PremultiplyColor(COLORREF crColor, BYTE nAlpha)
{
    const DWORD dwRed = GetRValue(crColor) * static_cast<DWORD>(nAlpha) / 255;
    const DWORD dwGreen = GetGValue(crColor) * static_cast<DWORD>(nAlpha) / 255;
    const DWORD dwBlue = GetBValue(crColor) * static_cast<DWORD>(nAlpha) / 255;
    return (dwRed << 16) | (dwGreen << 8) | dwBlue;
}

void CWndShadow::ComputeShadowBits(DWORD* pBits, HWND hParent, const CRect& rcParent) const
{
    const int nWidth = rcParent.Width();
    const int nHeight = rcParent.Height();
    const int s = m_nSize;
    const int k = m_nSharpness;
    const int nWidth2 = nWidth + 2 * s;
    const int nHeight2 = nHeight + 2 * s;
    if (pBits == nullptr || nWidth2 <= 0 || nHeight2 <= 0) return;
    const PixelRows rows(pBits, nWidth2, nHeight2);

    // 1. Region spans; 2. the solid core.
    const std::vector<Span> vecParent = ReadRegionSpans(hParent, nWidth, nHeight);
    std::vector<Span> vecTable = BuildShadowTable(vecParent, s, nWidth2, nHeight2);
    for (int nPass = 0; nPass < k - s; ++nPass) ShrinkTable(vecTable);

    // 3. The kernel; 4. stamped on the core's edges.
    const int nRadius = std::max(k, s);
    const int nCentre = s > k ? s - k : 0;
    const ShadowKernel kernel(nRadius, nCentre, k, m_nDarkness, m_crColor);
    StampEdges(rows, vecTable, kernel, nRadius);

    // 5. The core filled solid, hollow where the parent itself lies.
    const DWORD dwSolid = (static_cast<DWORD>(m_nDarkness) << 24) | PremultiplyColor(m_crColor, m_nDarkness);
    const int nParentTop = s - m_nyOffset;  // the parent's top row in shadow rows
    const int nFirst = std::max(std::min(std::max(nParentTop, 0), nRadius), 0);
    const int nEnd = std::min(std::max(nHeight2 - nRadius, std::min(nParentTop + nHeight, nHeight2)), nHeight2);
    for (int r = nFirst; r < nEnd; ++r) {
        const Span& core = vecTable[static_cast<size_t>(r) + 1];
        const int p = r - nParentTop;
        if (p < 0 || p >= nHeight || vecParent[static_cast<size_t>(p)].IsEmpty()) {
            if (!core.IsEmpty()) rows.Fill(r, core.nLeft, core.nRight, dwSolid);
            continue;
        }
        const int nHoleLeft = vecParent[static_cast<size_t>(p)].nLeft - m_nxOffset + s;
        const int nHoleRight = vecParent[static_cast<size_t>(p)].nRight - m_nxOffset + s;
        if (!core.IsEmpty()) {
            rows.Fill(r, core.nLeft, std::min(core.nRight, nHoleLeft), dwSolid);
            rows.Fill(r, std::max(core.nLeft, nHoleRight), core.nRight, dwSolid);
        }
        rows.Fill(r, nHoleLeft, nHoleRight, 0);
    }
}
