/*
 * Wraps GDI handles in CGdiObject and its typed classes. Creation functions pass their handle to
 * Attach, which enters the wrapper in GdiMap; FromHandle looks there and makes a temporary wrapper
 * for a handle nobody attached. A wrapper owns its handle: the destructor deletes it through
 * DeleteObject, unless Detach or DeleteTempMap has cleared it before.
 */
#include "mfc/GdiObject.h"

#include <cstdlib>

#include "HandleMap.h"
#include "mfc/Dc.h"
#include "mfc/WinApp.h"

namespace {

HandleMap<HGDIOBJ, CGdiObject>& GdiMap()
{
    // Never destroyed: static wrappers may still detach their handles during exit.
    static auto* map = new HandleMap<HGDIOBJ, CGdiObject>;
    return *map;
}

// A temporary wrapper of the class that matches the handle, so that the typed
// FromHandle functions answer objects of their own class.
CGdiObject* MakeTempObject(HGDIOBJ hObject)
{
    CGdiObject* pObject;
    switch (::GetObjectType(hObject)) {
    case OBJ_BITMAP: pObject = new CBitmap; break;
    case OBJ_FONT: pObject = new CFont; break;
    case OBJ_BRUSH: pObject = new CBrush; break;
    case OBJ_PEN:
    case OBJ_EXTPEN: pObject = new CPen; break;
    case OBJ_REGION: pObject = new CRgn; break;
    default: pObject = new CGdiObject; break;
    }
    // Set directly because the map's lock is held here; Attach would lock it again and record the
    // wrapper as permanent.
    pObject->m_hObject = hObject;
    return pObject;
}

}  // namespace

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    return GdiMap().FromHandle(hObject, MakeTempObject);
}

void CGdiObject::DeleteTempMap()
{
    GdiMap().DeleteTemporaries([](CGdiObject* pObject) {
        // Makes DeleteObject in the destructor return early, so the handle, which the wrapper does
        // not own, survives.
        pObject->m_hObject = nullptr;
        delete pObject;
    });
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // Tested before the old handle is let go, so a failed creation leaves the object as it was.
    if (hObject == nullptr)
        return FALSE;
    if (m_hObject != nullptr)
        Detach();
    m_hObject = hObject;
    GdiMap().SetPermanent(hObject, this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ hObject = m_hObject;
    if (hObject != nullptr)
        GdiMap().RemovePermanent(hObject, this);
    m_hObject = nullptr;
    return hObject;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr)
        return FALSE;
    // The wrapper may itself be the temporary one. It is then only moved to the retired list, so
    // it stays valid for its caller until the cleanup.
    HGDIOBJ hObject = Detach();
    // A temporary wrapper must not stand for a new object that reuses the value.
    GdiMap().RetireTemporary(hObject);
    return ::DeleteObject(hObject);
}

// ---- CBitmap ----

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    return Attach(::LoadBitmapW(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC->GetSafeHdc(), nWidth, nHeight));
}

BOOL CBitmap::CreateDIBSection32(int nWidth, int nHeight, void** ppvBits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = nWidth;
    // A negative height makes the rows run from top to bottom, so pvBits starts at the top left
    // pixel. Each row takes nWidth * 4 bytes.
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pvBits = nullptr;
    BOOL created = Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pvBits, nullptr, 0));
    // The pixel memory belongs to the bitmap and must not be used after the bitmap is deleted.
    if (ppvBits != nullptr)
        *ppvBits = created ? pvBits : nullptr;
    return created;
}

CSize CBitmap::GetBitmapDimension() const
{
    // This is the size stored by SetBitmapDimension, not the size in pixels; it stays 0 by 0 until
    // one is set.
    SIZE size = {0, 0};
    ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &size);
    return CSize(size);
}

CSize CBitmap::SetBitmapDimension(int nWidth, int nHeight)
{
    SIZE previous = {0, 0};
    ::SetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), nWidth, nHeight, &previous);
    return CSize(previous);
}

// ---- CFont ----

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONTW logFont = {};
    logFont.lfCharSet = DEFAULT_CHARSET;
    // Still in tenths of a point, so 90 means 9 points; CreatePointFontIndirect converts it.
    logFont.lfHeight = nPointSize;
    lstrcpynW(logFont.lfFaceName, lpszFaceName, LF_FACESIZE);
    return CreatePointFontIndirect(&logFont, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
    // Without a DC the screen's is borrowed, and only that one is released below.
    HDC hDC = pDC != nullptr ? pDC->GetSafeHdc() : ::GetDC(nullptr);
    LOGFONTW logFont = *lpLogFont;
    // Tenths of a point to device pixels, then to the DC's logical units.
    POINT pt = {0, ::GetDeviceCaps(hDC, LOGPIXELSY) * logFont.lfHeight / 720};
    POINT ptOrg = {0, 0};
    ::DPtoLP(hDC, &pt, 1);
    ::DPtoLP(hDC, &ptOrg, 1);
    // Subtracting the mapped origin removes the DC's offset and leaves a pure length. At 96 dots
    // per inch, 90 gives 96 * 90 / 720 = 12 pixels, so -12 in a DC with one unit per pixel. The
    // negative sign asks for character height instead of cell height.
    logFont.lfHeight = -std::abs(static_cast<int>(pt.y - ptOrg.y));
    if (pDC == nullptr)
        ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&logFont);
}

// ---- CRgn ----

int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    // GDI writes into an existing region, so this object must already hold one; it may also be one
    // of the sources.
    return ::CombineRgn(*this, static_cast<HRGN>(pRgn1->GetSafeHandle()), static_cast<HRGN>(pRgn2->GetSafeHandle()),
                        nCombineMode);
}

int CRgn::CopyRgn(const CRgn* pRgnSrc)
{
    return ::CombineRgn(*this, static_cast<HRGN>(pRgnSrc->GetSafeHandle()), nullptr, RGN_COPY);
}
