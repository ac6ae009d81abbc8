// DuiSystem: the control factory. Every control of a window is made from its XML tag through
// the list of factory records; the built-in records come first, so an application's record
// only makes the tags that no built-in control claims.
#include "DuiSystem.h"

#include <algorithm>

#include "Area.h"
#include "CheckButton.h"
#include "DuiAnimateImage.h"
#include "DuiButton.h"
#include "DuiComboBox.h"
#include "DuiEdit.h"
#include "DuiFrame.h"
#include "DuiGridCtrl.h"
#include "DuiLayout.h"
#include "DuiMyEdit.h"
#include "DuiMyGridCtrl.h"
#include "DuiNativeWnd.h"
#include "DuiPanel.h"
#include "DuiPicture.h"
#include "DuiProgress.h"
#include "DuiRadioButton.h"
#include "DuiScrollHorizontal.h"
#include "DuiScrollVertical.h"
#include "DuiSlider.h"
#include "DuiTabCtrl.h"
#include "DuiText.h"
#include "HideButton.h"
#include "ImageButton.h"
#include "ImageString.h"
#include "LinkButton.h"
#include "MenuItem.h"
#include "Rectangle.h"
#include "SelectBox.h"
#include "TextButton.h"

namespace {

struct BuiltinControl {
    LPCTSTR (*pfnGetTag)();
    CControlBase* (*pfnCreate)(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
};

// Each control class names its own tag and compares it exactly in its creator.
template <typename T>
constexpr BuiltinControl Builtin()
{
    return {&T::GetControlTag, &T::CreateControl};
}

// Registration order is the order in which creators are asked. The commented rows keep the
// places of the item controls and the content hosts that are not part of the library yet;
// each joins by its own row.
const BuiltinControl kBuiltinControls[] = {
    Builtin<CDuiPanel>(),  // "div"
    Builtin<CDuiLayout>(),  // "layout"
    Builtin<CDuiNativeWnd>(),  // "nativewnd"
    Builtin<CDuiButton>(),  // "button"
    Builtin<CImageButton>(),  // "imgbtn"
    Builtin<CCheckButton>(),  // "chkbtn"
    Builtin<CDuiRadioButton>(),  // "radiobtn"
    Builtin<CHideButton>(),  // "hidebtn"
    Builtin<CLinkButton>(),  // "linkbtn"
    Builtin<CTextButton>(),  // "textbtn"
    // Builtin<CDuiListCtrl>(),  // "listctrl"
    Builtin<CDuiGridCtrl>(),  // "gridctrl"
    // Builtin<CDuiTreeCtrl>(),  // "treectrl"
    Builtin<CArea>(),  // "area"
    Builtin<CDuiFrame>(),  // "frame"
    Builtin<CImageString>(),  // "imgstr"
    Builtin<CRectangle>(),  // "rect"
    Builtin<CDuiAnimateImage>(),  // "animateimg"
    Builtin<CDuiScrollVertical>(),  // "scrollv"
    Builtin<CDuiScrollHorizontal>(),  // "scrollh"
    Builtin<CSelectBox>(),  // "selectbox"
    Builtin<CDuiPicture>(),  // "img"
    Builtin<CDuiProgress>(),  // "progress"
    Builtin<CDuiSlider>(),  // "slider"
    Builtin<CDuiTabCtrl>(),  // "tabctrl"
    Builtin<CDuiText>(),  // "text"
    Builtin<CMenuItem>(),  // "menuitem"
    Builtin<CDuiEdit>(),  // "edit"
    // Builtin<CDuiRichEdit>(),  // "richedit"
    Builtin<CDuiComboBox>(),  // "combobox"
    // Builtin<CDuiActiveX>(),  // "activex"
    // Builtin<CDuiWebBrowserCtrl>(),  // "webbrowser"
    // Builtin<CDuiFlashCtrl>(),  // "flash": null while no Flash player is installed
    // Builtin<CDuiMediaPlayer>(),  // "mediaplayer"
    // Builtin<CDuiMyTreeCtrl>(),  // "mytreectrl"
    Builtin<CDuiMyGridCtrl>(),  // "mygridctrl"
    Builtin<CDuiMyEdit>(),  // "Myedit"
};

}  // namespace

void DuiSystem::RegisterBuiltinControls()
{
    for (const BuiltinControl& control : kBuiltinControls)
        AddControlFactory(new DuiControlFactory{control.pfnGetTag, control.pfnCreate, nullptr});
}

void DuiSystem::AddControlFactory(DuiControlFactory* pFactory)
{
    if (pFactory == nullptr) return;
    if (std::find(m_vecControlFactory.begin(), m_vecControlFactory.end(), pFactory) != m_vecControlFactory.end())
        return;
    m_vecControlFactory.push_back(pFactory);
}

BOOL DuiSystem::RemoveControlFactory(LPCTSTR lpszTag)
{
    if (lpszTag == nullptr) return FALSE;
    auto it = std::find_if(m_vecControlFactory.begin(), m_vecControlFactory.end(), [lpszTag](DuiControlFactory* p) {
        return p != nullptr && p->pfnGetTag != nullptr && CDuiObject::IsSameTag(lpszTag, p->pfnGetTag());
    });
    if (it == m_vecControlFactory.end()) return FALSE;
    DuiControlFactory* pFactory = *it;
    m_vecControlFactory.erase(it);
    delete pFactory;
    return TRUE;
}

CControlBase* DuiSystem::CreateControlByTag(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    DuiSystem* pSystem = Live();
    if (pSystem == nullptr || lpszTag == nullptr) return nullptr;
    // By index: a creator may register records of its own while it runs.
    const std::vector<DuiControlFactory*>& factories = pSystem->m_vecControlFactory;
    for (size_t i = 0; i < factories.size(); ++i) {
        DuiControlFactory* pFactory = factories[i];
        if (pFactory == nullptr || pFactory->pfnCreate == nullptr) continue;
        if (CControlBase* pControl = pFactory->pfnCreate(lpszTag, hWnd, pParent)) return pControl;
    }
    return nullptr;
}

void DuiSystem::ReleaseControlFactories()
{
    for (DuiControlFactory* pFactory : m_vecControlFactory) {
        if (pFactory == nullptr) continue;
        if (pFactory->pfnShutdown != nullptr) pFactory->pfnShutdown();
        delete pFactory;
    }
    m_vecControlFactory.clear();
}
