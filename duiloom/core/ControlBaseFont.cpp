/*
 * Keeps the title, font, alignment and strip image of a control, set either by XML attributes or
 * by direct calls. The attribute setters for title, font and alignment only write the fields,
 * while SetTitle, SetAlign and SetFont also ask the parent to repaint. An image value ends in
 * SetImage or SetImageFromResource, which drop the old picture and hand the new one to AcceptImage
 * to be measured and shown. Derived classes follow through the hooks OnFontChanged and
 * OnImageDropped, where they can discard what they built from the old font or picture.
 */
#include "ControlBaseFont.h"

#include <algorithm>

#include "DuiDraw.h"
#include "DuiSystem.h"

namespace {

// One row of either table below. The tables stay apart because left and top share the value 0, so
// a value alone does not tell its axis.
struct NamedAlignment {
    LPCTSTR lpszName;
    UINT uValue;
};
const NamedAlignment kHAlignNames[] = {
    {L"left", DUI_HALIGN_LEFT},
    {L"center", DUI_HALIGN_CENTER},
    {L"right", DUI_HALIGN_RIGHT},
};
const NamedAlignment kVAlignNames[] = {
    {L"top", DUI_VALIGN_TOP},
    {L"middle", DUI_VALIGN_MIDDLE},
    {L"bottom", DUI_VALIGN_BOTTOM},
};

// The comparison is exact and case-sensitive. On a miss uValue is left untouched, so a misspelt
// name keeps the control's present alignment.
template <size_t N>
BOOL LookupAlignment(const NamedAlignment (&table)[N], const CString& strName, UINT& uValue)
{
    for (const NamedAlignment& entry : table) {
        if (strName == entry.lpszName) {
            uValue = entry.uValue;
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

CControlBaseFont::CControlBaseFont(HWND hWnd, CDuiObject* pParent)
    : CControlBase(hWnd, pParent), m_strFont(DuiSystem::GetDefaultFont(L""))
{
}

// The font goes straight into the fields without OnFontChanged: nothing can have been made from an
// earlier font yet.
CControlBaseFont::CControlBaseFont(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc,
                                   const CString& strTitle, BOOL bIsVisible, BOOL bIsDisable, BOOL bResponse,
                                   const CString& strFont, int nFontWidth, int nFontStyle)
    : CControlBase(hWnd, pParent, uControlID, rc, bIsVisible, bIsDisable, bResponse),
      m_strTitle(strTitle),
      m_strFont(DuiSystem::GetDefaultFont(strFont)),
      m_nFontWidth(nFontWidth),
      m_nFontStyle(nFontStyle)
{
}

// The derived part is already destroyed here, so DeleteImage reaches this class's empty
// OnImageDropped; a derived class releases its own image data in its own destructor.
CControlBaseFont::~CControlBaseFont() { DeleteImage(); }

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CControlBaseFont::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class is asked first, so a name it accepts does not reach the table below. S_FALSE
    // passes SUCCEEDED too and returns here.
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CControlBaseFont> kAttributes[] = {
        {L"title", &CControlBaseFont::SetTitleAttribute},
        {L"font", &CControlBaseFont::SetFontAttribute},
        {L"fontname", &CControlBaseFont::SetFontNameAttribute},
        {L"fontwidth", &CControlBaseFont::SetFontWidthAttribute},
        {L"valign", &CControlBaseFont::SetVAlignAttribute},
        {L"align", &CControlBaseFont::SetAlignAttribute},
        {L"image", &CControlBaseFont::SetImageAttribute},
        {L"skin", &CControlBaseFont::SetSkinAttribute},
        {L"img-count", &CControlBaseFont::SetImageCountAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CControlBaseFont::SetTitleAttribute(const CString& strValue, BOOL)
{
    // Writes the field directly, so an override of SetTitleText does not see titles that come from
    // XML. Unlike that method, it also runs the text through ParseDuiString.
    m_strTitle = strValue;
    ParseDuiString(m_strTitle);
    return S_FALSE;
}

HRESULT CControlBaseFont::SetFontAttribute(const CString& strValue, BOOL bLoading)
{
    DuiSystem* pSystem = LiveFramework();
    DuiFontInfo fontInfo;
    // All checks come before the first assignment, so an unknown font name leaves face, size and
    // style as they were.
    if (strValue.IsEmpty() || pSystem == nullptr || !pSystem->GetFont(strValue, fontInfo)) return E_FAIL;
    m_strFont = fontInfo.strFont;
    m_nFontWidth = fontInfo.nFontSize;
    m_nFontStyle = fontInfo.nFontStyle;
    OnFontChanged();
    return LoadingResult(bLoading);
}

HRESULT CControlBaseFont::SetFontNameAttribute(const CString& strValue, BOOL)
{
    m_strFont = strValue;  // as written: a face the system lacks stays as it is
    ParseDuiString(m_strFont);
    OnFontChanged();
    return S_FALSE;
}

HRESULT CControlBaseFont::SetFontWidthAttribute(const CString& strValue, BOOL)
{
    m_nFontWidth = DuiStrToInt(strValue);
    OnFontChanged();
    return S_FALSE;
}

HRESULT CControlBaseFont::SetVAlignAttribute(const CString& strValue, BOOL)
{
    return LookupAlignment(kVAlignNames, strValue, m_uVAlignment) ? S_OK : E_FAIL;
}

HRESULT CControlBaseFont::SetAlignAttribute(const CString& strValue, BOOL)
{
    return LookupAlignment(kHAlignNames, strValue, m_uAlignment) ? S_OK : E_FAIL;
}

HRESULT CControlBaseFont::SetImageCountAttribute(const CString& strValue, BOOL)
{
    // Does not remeasure a loaded picture: img-count has to be applied before image or skin for
    // the frame width to follow it.
    SetImageCount(DuiStrToInt(strValue));
    return S_FALSE;
}

HRESULT CControlBaseFont::SetImageAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    // The lookup comes before the old image is dropped: an unknown name keeps it.
    const CString strImage = ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    return SetImageFromValue(strImage) ? LoadingResult(bLoading) : E_FAIL;
}

HRESULT CControlBaseFont::SetSkinAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    DuiSystem* pSystem = LiveFramework();
    const CString strImage = pSystem != nullptr ? pSystem->GetSkin(strValue) : CString();
    if (strImage.IsEmpty()) return E_FAIL;
    // A skin name is only one more step of lookup: the value found is then treated exactly like an
    // image attribute.
    return SetImageAttribute(strImage, bLoading);
}

// ---- Title, alignment, font --------------------------------------------------------------------

void CControlBaseFont::RequestRepaint()
{
    // A hidden or parentless control asks for nothing.
    if (m_bIsVisible && m_pParent != nullptr) m_pParent->OnChildUpdate(m_rc, TRUE, this);
}

void CControlBaseFont::SetTitleText(const CString& strTitle) { m_strTitle = strTitle; }

CString CControlBaseFont::GetTitle() const { return m_strTitle; }

void CControlBaseFont::SetTitle(const CString& strTitle)
{
    SetTitleText(strTitle);
    RequestRepaint();
}

void CControlBaseFont::SetAlign(UINT uAlignment, UINT uVAlignment)
{
    if (uAlignment == m_uAlignment && uVAlignment == m_uVAlignment) return;
    m_uAlignment = uAlignment;
    m_uVAlignment = uVAlignment;
    RequestRepaint();
}

// Passes the other axis unchanged, so an override of SetAlign also covers SetHAlign and SetVAlign.
void CControlBaseFont::SetHAlign(UINT uAlignment) { SetAlign(uAlignment, m_uVAlignment); }

void CControlBaseFont::SetVAlign(UINT uVAlignment) { SetAlign(m_uAlignment, uVAlignment); }

void CControlBaseFont::SetFont(const CString& strFont, int nFontWidth, int nFontStyle)
{
    if (strFont == m_strFont && nFontWidth == m_nFontWidth && nFontStyle == m_nFontStyle) return;
    m_strFont = DuiSystem::GetDefaultFont(strFont);
    m_nFontWidth = nFontWidth;
    m_nFontStyle = nFontStyle;
    // Called once all three fields hold the new font and before the repaint, so the next drawing
    // does not use objects made from the old one.
    OnFontChanged();
    RequestRepaint();
}

UINT CControlBaseFont::GetHAlignFlags(UINT uAlignment)
{
    if (uAlignment == DUI_HALIGN_CENTER) return DT_CENTER;
    if (uAlignment == DUI_HALIGN_RIGHT) return DT_RIGHT;
    // Left, and any unknown value, gives 0, which is DT_LEFT; GetVAlignFlags likewise falls back
    // to DT_TOP.
    return 0;
}

UINT CControlBaseFont::GetVAlignFlags(UINT uVAlignment)
{
    if (uVAlignment == DUI_VALIGN_MIDDLE) return DT_VCENTER;
    if (uVAlignment == DUI_VALIGN_BOTTOM) return DT_BOTTOM;
    return 0;
}

// ---- The strip image ---------------------------------------------------------------------------

void CControlBaseFont::SetImageCount(int nCount) { m_nImagePicCount = std::max(nCount, 1); }

void CControlBaseFont::DeleteImage()
{
    // The hook runs while m_pImage is still valid. It also runs when no image is held, as on a
    // first load, so overrides must cope with null.
    OnImageDropped();
    m_pImageHolder.reset();
    m_pImage = nullptr;
}

BOOL CControlBaseFont::AcceptImage(DuiSharedImage pImage)
{
    m_pImageHolder = std::move(pImage);
    m_pImage = m_pImageHolder.get();
    // A null image returns before measuring, so m_sizeImage keeps its earlier numbers; test
    // m_pImage before relying on them.
    if (m_pImage == nullptr) return FALSE;
    // SetImageCount keeps the divisor at 1 or more. The division rounds down: a strip 402 wide
    // with 4 frames gives 100 each, and the last 2 columns belong to no frame.
    m_sizeImage.cx = static_cast<int>(m_pImage->GetWidth() / static_cast<UINT>(m_nImagePicCount));
    m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight());
    RequestRepaint();
    return TRUE;
}

BOOL CControlBaseFont::SetImage(const CString& strImage)
{
    DeleteImage();
    return AcceptImage(LoadSharedSkinImageFile(strImage, m_bImageUseECM));
}

BOOL CControlBaseFont::SetImageFromResource(UINT nResourceID, const CString& strType)
{
    DeleteImage();
    return AcceptImage(LoadSkinImageResource(nResourceID, strType, m_bImageUseECM));
}

BOOL CControlBaseFont::SetImageFromValue(const CString& strValue)
{
    // Both callbacks go through the virtual setters, so overrides apply here too. Each attempt
    // drops the current image first, so OnImageDropped can run more than once for one value.
    return LoadImageValueWith(
        strValue, [this](const CString& strFile) { return SetImage(strFile); },
        [this](UINT nResourceID, LPCTSTR lpszType) { return SetImageFromResource(nResourceID, lpszType); });
}
