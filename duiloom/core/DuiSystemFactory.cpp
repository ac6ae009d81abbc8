// DuiSystem: the control factory. Every control of a window is made from its XML tag through
// the list of factory records; the built-in records come first, so an application's record
// only makes the tags that no built-in control claims.
#include "DuiSystem.h"

#include <algorithm>
#include <climits>

#include "DuiLoadBudget.h"
#include "DuiObject.h"

namespace {

// The built-in tags in registration order, which is the order in which creators are asked.
// The records themselves come from the layers that own the controls; a tag whose control is
// not part of the library yet has no record, and the others keep their places.
const wchar_t* const kBuiltinTagOrder[] = {
    L"div",      L"layout",     L"nativewnd",  L"button",     L"imgbtn",    L"chkbtn",   L"radiobtn", L"hidebtn",
    L"linkbtn",  L"textbtn",    L"listctrl",   L"gridctrl",   L"treectrl",  L"area",     L"frame",    L"imgstr",
    L"rect",     L"animateimg", L"scrollv",    L"scrollh",    L"selectbox", L"img",      L"progress", L"slider",
    L"tabctrl",  L"text",       L"menuitem",   L"edit",       L"richedit",  L"combobox", L"activex",  L"webbrowser",
    L"flash",    L"mediaplayer", L"mytreectrl", L"mygridctrl", L"Myedit",
};

// The place of the record's tag in the built-in table; records of other tags go after them all.
int BuiltinRank(const DuiControlFactory* pFactory)
{
    if (pFactory == nullptr || pFactory->pfnGetTag == nullptr) return INT_MAX;
    const LPCTSTR lpszTag = pFactory->pfnGetTag();
    for (int i = 0; i < static_cast<int>(std::size(kBuiltinTagOrder)); ++i) {
        if (lpszTag != nullptr && wcscmp(lpszTag, kBuiltinTagOrder[i]) == 0) return i;
    }
    return INT_MAX;
}

}  // namespace

void DuiSystem::AddBuiltinControlFactory(DuiControlFactory* pFactory)
{
    if (pFactory == nullptr) return;
    if (std::find(m_vecControlFactory.begin(), m_vecControlFactory.end(), pFactory) != m_vecControlFactory.end())
        return;
    const int nRank = BuiltinRank(pFactory);
    if (nRank == INT_MAX) {
        WriteLog(LOG_LEVEL_ERROR, L"DuiSystem: %s is no built-in tag; its record goes last",
                 pFactory->pfnGetTag != nullptr ? pFactory->pfnGetTag() : L"(null)");
    }
    auto it = std::find_if(m_vecControlFactory.begin(), m_vecControlFactory.end(),
                           [nRank](const DuiControlFactory* pOther) { return BuiltinRank(pOther) > nRank; });
    m_vecControlFactory.insert(it, pFactory);
}

int DuiSystem::AddControlFactory(DuiControlFactory* pFactory)
{
    if (pFactory != nullptr &&
        std::find(m_vecControlFactory.begin(), m_vecControlFactory.end(), pFactory) == m_vecControlFactory.end())
        m_vecControlFactory.push_back(pFactory);
    return static_cast<int>(m_vecControlFactory.size());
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
    // Every control a skin makes passes here: the load's budget ends the widest skin. An
    // element no factory knows makes nothing and costs nothing (a menu's rows are its own).
    if (CDuiLoadBudget::IsSpent()) return nullptr;
    // By index: a creator may register records of its own while it runs.
    const std::vector<DuiControlFactory*>& factories = pSystem->m_vecControlFactory;
    for (size_t i = 0; i < factories.size(); ++i) {
        DuiControlFactory* pFactory = factories[i];
        if (pFactory == nullptr || pFactory->pfnCreate == nullptr) continue;
        CControlBase* pControl = pFactory->pfnCreate(lpszTag, hWnd, pParent);
        if (pControl == nullptr) continue;
        if (CDuiLoadBudget::ChargeElement()) return pControl;
        delete pControl;
        return nullptr;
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
