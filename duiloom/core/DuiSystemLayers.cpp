// DuiSystem: the layers above the core. The core knows no control, window or content host by
// name; each layer joins the framework object at its start, adding its factory records and
// installing what the core calls through (the window factory, services, shutdown hooks).
#include "DuiSystem.h"

#include <algorithm>

namespace {

std::vector<DuiLayerStart>& InstalledLayers()
{
    static std::vector<DuiLayerStart> s_layers;  // UI thread only
    return s_layers;
}

// Until the window layer joins: no windows are made and none are found.
class NoWindows : public IDuiWindowFactory {
public:
    CDlgBase* NewDialog(UINT, CDuiObject*, const CString&, const CString&, const CString&) override { return nullptr; }
    BOOL CreateModeless(CDlgBase*, UINT, BOOL) override { return FALSE; }
    INT_PTR RunModal(CDlgBase*) override { return -1; }
    void DeleteDialog(CDlgBase*) override {}
    UINT GetDialogTemplate(CDuiObject*) override { return 0; }
    CString GetDialogName(const CDlgBase*) override { return CString(); }
    HWND GetDialogWindow(const CDlgBase*) override { return nullptr; }
    CDuiObject* GetDialogObject(CDlgBase*) override { return nullptr; }
    void ShowDialog(CDlgBase*, int) override {}
    void AddControlValue(CDlgBase*, const CString&, const CString&, const CString&) override {}
    UINT SetDialogTimer(CDlgBase*, UINT, const CString&, BOOL) override { return 0; }
    void KillDialogTimer(CDlgBase*, UINT) override {}
    void KillDialogTimerByName(CDlgBase*, const CString&) override {}
    void ReloadBackground(CDlgBase*) override {}
    void SetTrayMenu(CDlgBase*, const CString&, CDuiHandler*) override {}
    CDlgBase* GetMainDialog() override { return nullptr; }
    CControlBase* FindDialogControl(CDlgBase*, const CString&, BOOL) override { return nullptr; }
    CControlBase* FindDialogControlById(CDlgBase*, UINT, BOOL) override { return nullptr; }
    CControlBase* FindWindowControl(CDuiObject*, const CString&) override { return nullptr; }
    CControlBase* FindWindowControlById(CDuiObject*, UINT) override { return nullptr; }
    BOOL WindowHolds(CDuiObject*, const CDuiObject*) override { return FALSE; }
    void ResizeNotifyBox(CDlgBase*, int, int) override {}
    int PlaceNotifyBox(CDlgBase*, UINT) override { return 0; }
};

}  // namespace

void DuiSystem::InstallLayer(DuiLayerStart pfnStart)
{
    std::vector<DuiLayerStart>& layers = InstalledLayers();
    if (pfnStart == nullptr || std::find(layers.begin(), layers.end(), pfnStart) != layers.end()) return;
    layers.push_back(pfnStart);
    if (DuiSystem* pSystem = Live()) pfnStart(*pSystem);
}

void DuiSystem::RegisterBuiltinControls()
{
    for (DuiLayerStart pfnStart : InstalledLayers()) pfnStart(*this);
}

void DuiSystem::InstallWindowFactory(std::unique_ptr<IDuiWindowFactory> pFactory)
{
    m_pWindowFactory = std::move(pFactory);
}

IDuiWindowFactory& DuiSystem::GetWindowFactory() const
{
    static NoWindows s_noWindows;
    return m_pWindowFactory ? *m_pWindowFactory : static_cast<IDuiWindowFactory&>(s_noWindows);
}

void DuiSystem::AddShutdownHook(void (*pfnHook)())
{
    if (pfnHook != nullptr) m_vecShutdownHooks.push_back(pfnHook);
}

void DuiSystem::RunShutdownHooks()
{
    for (void (*pfnHook)() : m_vecShutdownHooks) pfnHook();
    m_vecShutdownHooks.clear();
}
