#include "DlgSkin.h"

#include <algorithm>
#include <new>

#include "DlgBase.h"
#include "DuiEvent.h"

namespace {

const wchar_t kImageButton[] = L"skin.button.image";
const wchar_t kColorButton[] = L"skin.button.color";
const wchar_t kMarker[] = L"skin.pic.select";
const wchar_t kImageBox[] = L"skin.box.image";
const wchar_t kColorBox[] = L"skin.box.color";
const wchar_t kCustomizeButton[] = L"skin.button.customize";

// The select box's choice and the customise button's press.
constexpr UINT kChoiceEvent = DUIMSG_PRESS;

}  // namespace

// The chooser opens where asked but moves left as far as it would reach past the right edge
// of the window that opens it (never past that window's left edge).
CRect CDlgSkin::WithinOpener(CDlgBase* pDialog, CRect rcScreen, int nWidth)
{
    CRect rcOpener;
    pDialog->GetWindowRect(&rcOpener);
    if (nWidth <= 0) nWidth = rcScreen.Width();
    const int nOver = static_cast<int>(rcScreen.left + nWidth - rcOpener.right);
    if (nOver > 0) rcScreen.OffsetRect(-std::min(nOver, std::max(0, static_cast<int>(rcScreen.left - rcOpener.left))), 0);
    return rcScreen;
}

CDlgSkin::CDlgSkin() = default;

CDlgSkin::~CDlgSkin() = default;

CDlgSkin* CDlgSkin::Open(CDlgBase* pDialog, const CRect& rcScreen, const CString& strXmlFile)
{
    if (pDialog == nullptr || pDialog->GetSafeHwnd() == nullptr) return nullptr;
    auto* pChooser = new (std::nothrow) CDlgSkin;
    if (pChooser == nullptr) return nullptr;
    pChooser->SetParentObject(pDialog);
    // A chooser without its controls could choose nothing; one whose window was never made is
    // still ours to delete.
    if (!pChooser->LoadXmlFile(strXmlFile) ||
        !pChooser->Create(pDialog->GetSafeHwnd(), WithinOpener(pDialog, rcScreen, pChooser->GetPopupSize().cx),
                          WM_DUI_SKIN)) {
        delete pChooser;
        return nullptr;
    }
    pChooser->ShowWindow(SW_SHOW);
    return pChooser;
}

void CDlgSkin::InitPopup(CRect) {}

void CDlgSkin::DrawWindowEx(CDC&, CRect) {}

LRESULT CDlgSkin::OnControlMessage(UINT uID, UINT uMsg, WPARAM, LPARAM lParam)
{
    CControlBase* pControl = GetControlById(uID);
    if (pControl == nullptr) return 0;
    const CString strName = pControl->GetName();
    if (strName == kImageButton && uMsg == DUIMSG_CLICK) {
        if (!m_bImage) ShowPage(TRUE);
    } else if (strName == kColorButton && uMsg == DUIMSG_CLICK) {
        if (m_bImage) ShowPage(FALSE);
    } else if ((strName == kColorBox || strName == kImageBox) && uMsg == kChoiceEvent) {
        // The other page's last choice is no longer the background: it shows none, so one
        // press on it chooses it again.
        if (CControlBase* pOther = GetControl(strName == kImageBox ? kColorBox : kImageBox))
            pOther->SetAttribute(L"select", L"-1", FALSE);
        SendMessageToParentWnd(WM_DUI_SKIN, DUI_SKIN_CHOICE, lParam);
    } else if (strName == kCustomizeButton && uMsg == kChoiceEvent) {
        PostMessageToParentWnd(WM_DUI_SKIN, DUI_SKIN_CUSTOMIZE, lParam);
    }
    return 0;
}

void CDlgSkin::ShowPage(BOOL bImage)
{
    m_bImage = bImage;
    if (CControlBase* pMarker = GetControl(kMarker)) {
        CRect rc = pMarker->GetRect();
        rc.OffsetRect(bImage ? -kMarkerShift : kMarkerShift, 0);
        SetControlRect(pMarker, rc);
    }
    if (CControlBase* pHidden = GetControl(bImage ? kColorBox : kImageBox)) pHidden->SetVisible(FALSE);
    if (CControlBase* pShown = GetControl(bImage ? kImageBox : kColorBox)) pShown->SetVisible(TRUE);
}
