/*
 * Draws a title as a row of equal cells cut from one strip image. SetMask needs a loaded image: it
 * stores which character each cell stands for and derives the cell size from the image. Painting
 * then walks the title, looks each character up in the mask through CellOf and copies that cell
 * into the control's buffer, which serves later paints while the cache is valid. Title, mask and
 * drawing all step by whole characters, so a surrogate pair counts as one everywhere.
 */
#include "ImageString.h"

#include <cwchar>
#include <new>

#include "DuiDraw.h"
#include "DuiTextConvert.h"

namespace {

const wchar_t kImageStringTag[] = L"imgstr";

CString NumberText(int nNumber)
{
    CString strNumber;
    // A negative number brings its minus sign into the title, so the mask needs a cell for "-" or
    // a gap appears there.
    strNumber.Format(L"%d", nNumber);
    return strNumber;
}

// The strip's cell of the character that starts at pChar: its place among the mask's characters,
// a surrogate pair being one character and one cell; -1 when the mask lacks it.
int CellOf(const CString& strMask, LPCWSTR pChar)
{
    const int nUnits = DuiCharUnits(pChar);
    int nCell = 0;
    for (LPCWSTR p = strMask.GetString(); *p != L'\0'; p += DuiCharUnits(p), ++nCell) {
        // Comparing the lengths first keeps a single unit from matching half of a surrogate pair.
        // With the mask "0123", "2" gives 2; a character listed twice gives its first cell.
        if (DuiCharUnits(p) == nUnits && wcsncmp(p, pChar, static_cast<size_t>(nUnits)) == 0) return nCell;
    }
    return -1;
}

}  // namespace

CImageString::CImageString(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) { m_strTitle = L"0"; }

CImageString::CImageString(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nNumber, UINT uAlignment,
                           UINT uVAlignment, BOOL bIsVisible, BOOL bIsDisable)
    : CImageString(hWnd, pParent, uControlID, rc, NumberText(nNumber), uAlignment, uVAlignment, bIsVisible,
                   bIsDisable)
{
}

CImageString::CImageString(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, const CString& strTitle,
                           UINT uAlignment, UINT uVAlignment, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, L"", bIsVisible, bIsDisable, FALSE, L"", 12, 0)
{
    // The alignment is in place before SetTitle, so anything the title change sets off already
    // sees the final layout.
    m_uAlignment = uAlignment;
    m_uVAlignment = uVAlignment;
    SetTitle(strTitle);
}

CImageString::~CImageString() = default;

BOOL CImageString::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kImageStringTag); }

LPCTSTR CImageString::GetClassTag() const { return kImageStringTag; }

LPCTSTR CImageString::GetBaseClassTag() const { return nullptr; }

LPCTSTR CImageString::GetControlTag() { return kImageStringTag; }

CControlBase* CImageString::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsSameTag(lpszTag, kImageStringTag)) return nullptr;
    return new (std::nothrow) CImageString(hWnd, pParent);
}

// ---- Attributes and operations -----------------------------------------------------------------

HRESULT CImageString::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base gets each attribute first; the table here is tried only for names or values the
    // base did not accept.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CImageString> kAttributes[] = {
        {L"mask", &CImageString::SetMaskAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CImageString::SetMaskAttribute(const CString& strValue, BOOL bLoading) { return SetMask(strValue, bLoading); }

HRESULT CImageString::SetMask(const CString& strMask, BOOL bLoading)
{
    // Checked before anything is stored, so a refused call leaves the old mask and cell size as
    // they were. In a skin this means the image must be loaded before the mask is applied.
    if (strMask.IsEmpty() || m_pImage == nullptr) return E_FAIL;
    m_strMask = strMask;
    const int nCells = DuiCharCount(strMask);
    SetImageCount(nCells);
    // Whole pixels only: a strip 105 wide with 10 cells gives cells of 10, and the last 5 columns
    // are not used. A strip with fewer columns than cells gives width 0, for which DrawGlyphs
    // draws nothing.
    m_sizeImage.cx = static_cast<int>(m_pImage->GetWidth() / static_cast<UINT>(nCells));
    m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight());
    UpdateControl(TRUE);
    return LoadingResult(bLoading);
}

void CImageString::SetNumber(int nNumber) { SetTitle(NumberText(nNumber)); }

int CImageString::GetMaskIndex(int nIndex) const
{
    if (nIndex < 0) return -1;
    LPCWSTR p = m_strTitle.GetString();
    // Steps by characters, not by UTF-16 units, and stops at the terminator, so an index past the
    // end falls into the -1 case below.
    for (int i = 0; i < nIndex && *p != L'\0'; ++i) p += DuiCharUnits(p);
    return *p == L'\0' ? -1 : CellOf(m_strMask, p);
}

// ---- Drawing -----------------------------------------------------------------------------------

CPoint CImageString::GetStartPoint(int nWidth, int nHeight) const
{
    // Every title character takes a cell, even one the mask lacks. With "123", 10-pixel cells and
    // a control 100 wide, the text is 30 wide and starts at 35 when centred, at 70 when
    // right-aligned. A title wider than the control gets a negative start and loses its beginning.
    const int nTextWidth = m_sizeImage.cx * DuiCharCount(m_strTitle);
    CPoint point(0, 0);
    if (m_uAlignment == DUI_HALIGN_CENTER) {
        point.x = (nWidth - nTextWidth) / 2;
    } else if (m_uAlignment == DUI_HALIGN_RIGHT) {
        point.x = nWidth - nTextWidth;
    }
    if (m_uVAlignment == DUI_VALIGN_MIDDLE) {
        point.y = (nHeight - m_sizeImage.cy) / 2;
    } else if (m_uVAlignment == DUI_VALIGN_BOTTOM) {
        point.y = nHeight - m_sizeImage.cy;
    }
    return point;
}

void CImageString::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width(), nHeight = m_rc.Height();
    if (!m_bCacheValid && PrepareDrawBuffer(&dc, nWidth, nHeight)) {
        // The buffer starts as a copy of what lies behind the control, because glyphs may be
        // partly transparent. That background stays in the buffer until the cache is invalidated.
        m_drawBuffer.dc.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);
        DrawGlyphs(nWidth, nHeight);
    }
    if (m_drawBuffer.HasBitmap()) dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_drawBuffer.dc, 0, 0, SRCCOPY);
}

void CImageString::DrawGlyphs(int nWidth, int nHeight)
{
    const int nCellWidth = m_sizeImage.cx, nCellHeight = m_sizeImage.cy;
    if (m_pImage == nullptr || nCellWidth <= 0 || nCellHeight <= 0) return;
    Gdiplus::Graphics graphics(m_drawBuffer.dc.GetSafeHdc());
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    CPoint point = GetStartPoint(nWidth, nHeight);
    // One cell per character: each half of a surrogate pair drawn on its own would leave two gaps.
    for (LPCWSTR p = m_strTitle.GetString(); *p != L'\0'; p += DuiCharUnits(p), point.x += nCellWidth) {
        const int nCell = CellOf(m_strMask, p);
        if (nCell < 0) continue;  // a character the strip lacks leaves a gap
        // The cells lie side by side from the left edge of the strip: cell 7 with a width of 10 is
        // read from x = 70.
        DrawPicture(graphics, m_pImage, Gdiplus::Rect(point.x, point.y, nCellWidth, nCellHeight), nCell * nCellWidth, 0,
                    nCellWidth, nCellHeight);
    }
}
