/*
 * Creates, runs, queries and deletes dialogs for callers that hold them only as pointers, and
 * keeps the control and window services installed while the factory lives. A dialog starts in
 * NewDialog, gets its window in CreateModeless or RunModal, and is freed by DeleteDialog. Methods
 * that call into a CDlgBase do not check it for null, so the caller must pass a live one. Those
 * that look into a window given as a CDuiObject accept null or another kind of object and answer
 * null, 0 or FALSE.
 */
#include "DuiWindowFactory.h"

#include <algorithm>
#include <vector>

#include "DlgBase.h"
#include "DlgPopup.h"
#include "DuiSystemControlServices.h"
#include "DuiSystemWindowServices.h"

namespace {

CDlgBase* AsDialog(CDuiObject* pObject)
{
    // Both the class tag and the C++ type must agree; null or any other object gives null.
    return (pObject != nullptr && pObject->IsClass(IDuiDialogWindow::kTag)) ? dynamic_cast<CDlgBase*>(pObject) : nullptr;
}

CDlgPopup* AsPopup(CDuiObject* pObject)
{
    return (pObject != nullptr && pObject->IsClass(IDuiPopupWindow::kTag)) ? dynamic_cast<CDlgPopup*>(pObject) : nullptr;
}

// Pointer comparisons only: nothing below is called on the object being looked for.
BOOL TreeHolds(const std::vector<CControlBase*>& vecControls, const CDuiObject* pObject)
{
    for (CControlBase* pControl : vecControls) {
        // Depth first: the control itself, then its children, then its area controls, stopping at
        // the first match. Both sides are compared as CDuiObject pointers, because a base class
        // may sit at a different address inside the control.
        if (static_cast<const CDuiObject*>(pControl) == pObject) return TRUE;
        if (TreeHolds(pControl->GetControls(), pObject) || TreeHolds(pControl->GetAreaControls(), pObject)) return TRUE;
    }
    return FALSE;
}

}  // namespace

CDuiWindowFactory::CDuiWindowFactory()
    : m_pControlServices(std::make_unique<CDuiSystemControlServices>()),
      m_pWindowServices(std::make_unique<CDuiSystemWindowServices>())
{
    // The services receive plain pointers; the unique_ptr members remain the owners, so both
    // objects must outlive their installation.
    CDuiControlServices::Install(m_pControlServices.get());
    CDuiWindowServices::Install(m_pWindowServices.get());
}

CDuiWindowFactory::~CDuiWindowFactory()
{
    // Each uninstalls itself when it goes, unless a caller has installed others meanwhile.
    m_pWindowServices.reset();
    // Released after the window services, the reverse of the order in which the constructor
    // installed them.
    m_pControlServices.reset();
}

// ---- Dialogs from XML --------------------------------------------------------------------------

CDlgBase* CDuiWindowFactory::NewDialog(UINT nIDTemplate, CDuiObject* pParent, const CString& strXmlFile,
                                       const CString& strXmlContent, const CString& strName)
{
    // The class library's parent window is set only when pParent is itself a dialog. The next call
    // records pParent whatever its kind, so a control as parent gives a null parent window but is
    // still the parent object.
    auto* pDlg = new CDlgBase(nIDTemplate, AsDialog(pParent));
    pDlg->SetParentObject(pParent);
    pDlg->SetXmlFile(strXmlFile);
    pDlg->SetXmlContent(strXmlContent);
    // An empty name is not passed on, so it cannot overwrite a name the dialog already has.
    if (!strName.IsEmpty()) pDlg->SetName(strName);
    return pDlg;
}

BOOL CDuiWindowFactory::CreateModeless(CDlgBase* pDlg, UINT nIDTemplate, BOOL bShow)
{
    // Set before Create, because the window is made inside that call and a later flag would miss
    // it.
    pDlg->SetCreateHidden(!bShow);
    return pDlg->Create(nIDTemplate, nullptr);
}

// Returns only when the modal loop has ended; the object still exists then and has to be deleted
// separately.
INT_PTR CDuiWindowFactory::RunModal(CDlgBase* pDlg) { return pDlg->DoModal(); }

void CDuiWindowFactory::DeleteDialog(CDlgBase* pDlg) { delete pDlg; }

UINT CDuiWindowFactory::GetDialogTemplate(CDuiObject* pObject)
{
    CDlgBase* pDlg = AsDialog(pObject);
    return pDlg != nullptr ? pDlg->GetIDTemplate() : 0;
}

// ---- What the framework reads and changes on a dialog -----------------------------------------

CString CDuiWindowFactory::GetDialogName(const CDlgBase* pDlg) { return pDlg->GetName(); }

HWND CDuiWindowFactory::GetDialogWindow(const CDlgBase* pDlg) { return pDlg->GetSafeHwnd(); }

CDuiObject* CDuiWindowFactory::GetDialogObject(CDlgBase* pDlg) { return pDlg; }

void CDuiWindowFactory::ShowDialog(CDlgBase* pDlg, int nCmdShow) { pDlg->ShowWindow(nCmdShow); }

void CDuiWindowFactory::AddControlValue(CDlgBase* pDlg, const CString& strControl, const CString& strAttribute,
                                        const CString& strValue)
{
    pDlg->AddControlValue(strControl, strAttribute, strValue);
}

UINT CDuiWindowFactory::SetDialogTimer(CDlgBase* pDlg, UINT uElapse, const CString& strName, BOOL bNotifyByName)
{
    // The returned id is what KillDialogTimer expects.
    return pDlg->SetTimer(uElapse, strName, bNotifyByName);
}

void CDuiWindowFactory::KillDialogTimer(CDlgBase* pDlg, UINT uTimerID) { pDlg->KillTimer(uTimerID); }

void CDuiWindowFactory::KillDialogTimerByName(CDlgBase* pDlg, const CString& strName)
{
    pDlg->KillTimerByName(strName);
}

void CDuiWindowFactory::ReloadBackground(CDlgBase* pDlg) { pDlg->LoadBackground(); }

void CDuiWindowFactory::SetTrayMenu(CDlgBase* pDlg, const CString& strMenu, CDuiHandler* pHandler)
{
    pDlg->SetTrayMenu(strMenu, pHandler);
}

// Asks whichever window services are installed at the moment, so a replacement installed by a
// caller also changes this answer.
CDlgBase* CDuiWindowFactory::GetMainDialog() { return CDuiWindowServices::Get()->GetMainDialog(); }

// ---- Controls inside windows -------------------------------------------------------------------

CControlBase* CDuiWindowFactory::FindDialogControl(CDlgBase* pDlg, const CString& strName, BOOL bWithBase)
{
    CControlBase* pControl = pDlg->GetControl(strName);
    // The base controls are a fallback: when both searches would find the name, the result of
    // GetControl wins.
    return (pControl == nullptr && bWithBase) ? pDlg->GetBaseControl(strName) : pControl;
}

CControlBase* CDuiWindowFactory::FindDialogControlById(CDlgBase* pDlg, UINT uID, BOOL bWithBase)
{
    CControlBase* pControl = pDlg->GetControlById(uID);
    return (pControl == nullptr && bWithBase) ? pDlg->GetBaseControlById(uID) : pControl;
}

CControlBase* CDuiWindowFactory::FindWindowControl(CDuiObject* pWindow, const CString& strName)
{
    // A dialog is searched with its base controls included, while a popup has a single lookup.
    // Null fails both casts and falls through to null.
    if (CDlgBase* pDlg = AsDialog(pWindow)) return FindDialogControl(pDlg, strName, TRUE);
    if (CDlgPopup* pPopup = AsPopup(pWindow)) return pPopup->GetControl(strName);
    return nullptr;
}

CControlBase* CDuiWindowFactory::FindWindowControlById(CDuiObject* pWindow, UINT uID)
{
    if (CDlgBase* pDlg = AsDialog(pWindow)) return FindDialogControlById(pDlg, uID, TRUE);
    if (CDlgPopup* pPopup = AsPopup(pWindow)) return pPopup->GetControlById(uID);
    return nullptr;
}

BOOL CDuiWindowFactory::WindowHolds(CDuiObject* pWindow, const CDuiObject* pObject)
{
    // pWindow must be a live object, because the cast reads its type. pObject may already be
    // destroyed, since TreeHolds uses nothing but its address.
    if (auto* pDlg = dynamic_cast<CDlgBase*>(pWindow)) {
        return TreeHolds(pDlg->GetBodyControls(), pObject) || TreeHolds(pDlg->GetBodyBackgrounds(), pObject) ||
               TreeHolds(pDlg->GetBaseControls(), pObject) || TreeHolds(pDlg->GetBaseBackgrounds(), pObject);
    }
    if (auto* pPopup = dynamic_cast<CDlgPopup*>(pWindow)) {
        return TreeHolds(pPopup->GetControls(), pObject) || TreeHolds(pPopup->GetBackgroundControls(), pObject);
    }
    return FALSE;
}

// ---- The notification box ----------------------------------------------------------------------

void CDuiWindowFactory::ResizeNotifyBox(CDlgBase* pBox, int cx, int cy)
{
    // The minimum size, the stored rectangle and the real window are kept in step. The window also
    // moves to 0,0 and is shown, so PlaceNotifyBox, which measures the window, has to come after
    // this to put it in its corner.
    pBox->SetMinSize(cx, cy);
    pBox->SetRect(CRect(0, 0, cx, cy));
    pBox->SetWindowPos(&CWnd::wndTop, 0, 0, cx, cy, SWP_SHOWWINDOW);
}

int CDuiWindowFactory::PlaceNotifyBox(CDlgBase* pBox, UINT uDelay)
{
    CRect rcWindow;
    pBox->GetWindowRect(&rcWindow);
    // The corner of a full-screen window's client area, kept within the work area: Wine can
    // report a full-screen height larger than the screen, which would cut the box's buttons off.
    CRect rcWork;
    // If the work area cannot be read, the whole primary screen stands in for it.
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0))
        rcWork.SetRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    // The smaller value wins on each axis. With a full-screen size of 1920 by 1100 and a work area
    // ending at 1920 by 1040, a box of 300 by 200 is placed at 1620, 840 and its lower edge meets
    // 1040.
    const int nRight = std::min<int>(::GetSystemMetrics(SM_CXFULLSCREEN), rcWork.right);
    const int nBottom = std::min<int>(::GetSystemMetrics(SM_CYFULLSCREEN), rcWork.bottom);
    pBox->MoveWindow(nRight - rcWindow.Width(), nBottom - rcWindow.Height(), rcWindow.Width(), rcWindow.Height(),
                     FALSE);
    pBox->SetForegroundWindow();
    pBox->ShowWindow(SW_SHOW);
    pBox->BringWindowToTop();
    // The zeros are ignored because of the two flags; this call changes only the stacking, to keep
    // the box above ordinary windows.
    pBox->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The closing timer is set once the box is placed and shown, and its id is read back for the
    // caller.
    pBox->SetAutoCloseTimer(uDelay, TRUE);
    return static_cast<int>(pBox->GetAutoCloseTimer());
}
