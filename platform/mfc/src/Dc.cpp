/*
 * Wraps device contexts in CDC objects and passes drawing calls on to GDI. Attach and Detach keep
 * the link between an HDC and its wrapper in DcMap, where FromHandle finds the wrapper or makes a
 * temporary one that DeleteTempMap frees later. The CDC destructor deletes a DC that is still
 * attached, so the paint, client and window classes must give theirs back and detach it before the
 * base destructor runs.
 */
#include "mfc/Dc.h"

#include "HandleMap.h"
#include "mfc/Wnd.h"

namespace {

HandleMap<HDC, CDC>& DcMap()
{
    // Never destroyed: static wrappers may still detach their DCs during exit.
    static auto* map = new HandleMap<HDC, CDC>;
    return *map;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC()
{
    if (m_hDC != nullptr)
        ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hDC)
{
    // The handle fields are set directly instead of through Attach: the map's lock is held while
    // this runs, and Attach would take the same non-recursive lock again as well as enter the
    // wrapper as permanent.
    return DcMap().FromHandle(hDC, [](HDC h) {
        CDC* pDC = new CDC;
        pDC->m_hDC = h;
        pDC->m_hAttribDC = h;
        return pDC;
    });
}

void CDC::DeleteTempMap()
{
    DcMap().DeleteTemporaries([](CDC* pDC) {
        // With the handle cleared, the destructor skips ::DeleteDC; the DC belongs to somebody
        // else.
        pDC->m_hDC = nullptr;
        pDC->m_hAttribDC = nullptr;
        delete pDC;
    });
}

BOOL CDC::Attach(HDC hDC)
{
    // A second handle is refused rather than swapped in, so the caller must Detach or DeleteDC
    // first.
    if (hDC == nullptr || m_hDC != nullptr)
        return FALSE;
    m_hDC = hDC;
    m_hAttribDC = hDC;
    DcMap().SetPermanent(hDC, this);
    return TRUE;
}

HDC CDC::Detach()
{
    HDC hDC = m_hDC;
    if (hDC != nullptr)
        DcMap().RemovePermanent(hDC, this);
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    return hDC;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // A failed creation gives null, which Attach turns into FALSE.
    return Attach(::CreateCompatibleDC(pDC->GetSafeHdc()));
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr)
        return FALSE;
    // Detach clears m_hDC, so the value is kept in a local for the two calls that follow.
    HDC hDC = Detach();
    // A temporary wrapper must not stand for a new DC that reuses the value.
    DcMap().RetireTemporary(hDC);
    return ::DeleteDC(hDC);
}

// ---- selection ----

CPen* CDC::SelectObject(CPen* pPen)
{
    // GDI answers the pen that was selected before. If no object owns it, the wrapper is a
    // temporary one that lasts until idle cleanup, so select it back within the same handler.
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen->GetSafeHandle())));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush->GetSafeHandle())));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont->GetSafeHandle())));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap->GetSafeHandle())));
}

int CDC::SelectObject(CRgn* pRgn)
{
    // For a region GDI answers a complexity code instead of a handle, hence the int result. The DC
    // works on a copy of the region.
    return static_cast<int>(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, pRgn->GetSafeHandle())));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->GetSafeHandle()));
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

// ---- attributes ----

CPoint CDC::SetViewportOrg(int x, int y)
{
    // Stays (0, 0) if the call fails.
    POINT previous = {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return CPoint(previous);
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    POINT previous = {0, 0};
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &previous);
    return CPoint(previous);
}

CPoint CDC::GetViewportOrg() const
{
    POINT origin = {0, 0};
    ::GetViewportOrgEx(m_hDC, &origin);
    return CPoint(origin);
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT previous = {0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &previous);
    return CPoint(previous);
}

// ---- drawing ----

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

// Leaves clr behind as the DC's background colour.
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT rect = {x, y, x + cx, y + cy};
    FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // The right and bottom edges use a negative size to reach inwards. For x=0, y=0, cx=10, cy=5
    // the top covers x 0 to 8, the left y 0 to 3, the right column x=9 and the bottom row y=4; the
    // top right and bottom left corners take clrBottomRight.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT previous = {0, 0};
    ::MoveToEx(m_hDC, x, y, &previous);
    return CPoint(previous);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(m_hDC, lpszString, nCount, &size);
    return CSize(size);
}

// ---- window DCs ----

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps(), m_hWnd(pWnd->GetSafeHwnd())
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    // Without this the base destructor would call ::DeleteDC on a DC that EndPaint has already
    // released.
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
