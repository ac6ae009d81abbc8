// CDlgBase: the framework's window messages (ending a dialog, UI tasks, the skin background,
// dropped pictures, the tray icon, the hand-over from a second start), the dialog's timers and
// the operations of the caption buttons.
#include "DlgBase.h"

#include <shellapi.h>

#include <memory>

#include "DuiControlServices.h"
#include "DuiDrawBuffer.h"
#include "DuiEvent.h"
#include "DuiInstanceMessage.h"
#include "DuiSystem.h"
#include "DuiTaskManager.h"
#include "DuiWindowServices.h"
#include "SelectBoxChoice.h"
#include "vx/OwnedHandle.h"

namespace {

constexpr int kSkinChooserShift = 95;  // the chooser opens this far left of the skin button
constexpr int kTrayMenuTop = 10;
constexpr wchar_t kSkinFilter[] = L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg||";
constexpr wchar_t kRefusedPictureText[] = L"这张图片不能用作背景（无法读取，或超出了图片的限制）：\n";
constexpr wchar_t kRefusedPictureCaption[] = L"更换背景";
constexpr wchar_t kPassedOverPictureText[] = L"上次启动时这张背景图片没有载入完成，已改用默认背景：\n";

CString FrameworkConfig(const CString& strName)
{
    return DuiSystem::HasInstance() ? DuiSystem::GetInstance()->GetConfig(strName) : CString();
}

// A background picture is recognised by the last three characters of its name.
BOOL IsPictureFile(const CString& strPath)
{
    if (strPath.GetLength() < 3) return FALSE;
    const CString strExt = strPath.Right(3);
    return strExt.CompareNoCase(L"bmp") == 0 || strExt.CompareNoCase(L"jpg") == 0 || strExt.CompareNoCase(L"png") == 0;
}


// The record a second start left in the shared mapping, copied out; FALSE when there is none.
BOOL ReadInstanceMessage(DuiInstanceMessage& record)
{
    vx::KernelHandle mapping(::CreateFileMappingW(
        INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DUI_INSTANCE_MAPPING_SIZE, DUI_INSTANCE_MAPPING_NAME));
    if (mapping == nullptr) return FALSE;
    vx::MappedView view(::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (view == nullptr) return FALSE;
    memcpy(&record, view.get(), sizeof(record));
    // Another process wrote it: every text ends inside its field, whatever was written.
    record.wszKey[_countof(record.wszKey) - 1] = L'\0';
    record.wszControlName[_countof(record.wszControlName) - 1] = L'\0';
    record.wszText[_countof(record.wszText) - 1] = L'\0';
    return TRUE;
}

}  // namespace

// ---- Ending a dialog ----------------------------------------------------------------------------

void CDlgBase::EndWithOk() { PostMessage(WM_DUI_END_DIALOG, IDOK); }

void CDlgBase::EndWithCancel() { PostMessage(WM_DUI_END_DIALOG, IDCANCEL); }

void CDlgBase::EndWithYes() { PostMessage(WM_DUI_END_DIALOG, IDYES); }

void CDlgBase::EndWithNo() { PostMessage(WM_DUI_END_DIALOG, IDNO); }

LRESULT CDlgBase::OnEndDialogMessage(WPARAM wParam, LPARAM)
{
    // What the process spends while the window was open, for a skin's author at the debug level.
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_DEBUG, L"Dialog %s ends: the process holds %d GDI objects, %d kept images of %I64u bytes",
                        m_strXmlFile.GetString(), CDuiDrawBuffer::CountProcessGdiObjects(), CDuiDrawBuffer::GetKeptCount(),
                        CDuiDrawBuffer::GetKeptBytes());
    // The handler timers of the main window end with it.
    KillAllTimers();
    ForgetAnimationTicks();
    m_uTimerAutoClose = 0;
    if (wParam == IDOK) {
        OnOK();
    } else if (wParam == IDCANCEL) {
        OnCancel();
    } else {
        EndDialog(static_cast<int>(wParam));
    }
    return 0;
}

void CDlgBase::OnCommandIgnored() {}

void CDlgBase::OnClose() { OnCloseWindow(); }

void CDlgBase::OnDestroy()
{
    CDialog::OnDestroy();
    KillAllTimers();
    ForgetAnimationTicks();
    m_uTimerAutoClose = 0;
}

HCURSOR CDlgBase::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon.get()); }

// ---- Caption buttons ----------------------------------------------------------------------------

LRESULT CDlgBase::OnButtonMin(UINT uMsg, WPARAM, LPARAM)
{
    if (uMsg == DUIMSG_CLICK) OnMinimize();
    return 0;
}

LRESULT CDlgBase::OnButtonMax(UINT uMsg, WPARAM, LPARAM)
{
    if (uMsg == DUIMSG_CLICK) OnMaximize();
    return 0;
}

LRESULT CDlgBase::OnButtonClose(UINT uMsg, WPARAM, LPARAM)
{
    if (uMsg == DUIMSG_CLICK) EndWithCancel();
    return 0;
}

LRESULT CDlgBase::OnButtonSkin(UINT uMsg, WPARAM, LPARAM)
{
    if (uMsg == DUIMSG_CLICK) OnSkin();
    return 0;
}

void CDlgBase::OnCloseWindow()
{
    // The system close command (Alt+F4) ends only a dialog that offers a close button.
    CControlBase* pClose = GetBaseControl(L"button.close");
    if (pClose == nullptr) return;
    if (pClose->GetAction() == L"hide-window") {
        ShowWindow(SW_HIDE);
    } else {
        EndWithCancel();
    }
}

void CDlgBase::OnMinimize()
{
    ShowWindow(SW_MINIMIZE);
    ShowOwnedPopups(TRUE);
}

BOOL CDlgBase::OnMaximize()
{
    if (IsZoomed()) {
        ShowWindow(SW_RESTORE);
        return FALSE;
    }
    ShowWindow(SW_MAXIMIZE);
    return TRUE;
}

void CDlgBase::OnSkin()
{
    CControlBase* pSkinButton = GetBaseControl(L"button.skin");
    if (pSkinButton == nullptr) return;
    CRect rcChooser = pSkinButton->GetRect();
    rcChooser.OffsetRect(-kSkinChooserShift, rcChooser.Height());
    ClientToScreen(&rcChooser);
    const CString strXml = DuiSystem::HasInstance() ? DuiSystem::GetInstance()->GetXmlFile(L"dlg_skin") : CString();
    CDuiWindowServices::Get()->OpenSkinChooser(this, rcChooser, strXml);
}

// ---- Timers -------------------------------------------------------------------------------------

void CDlgBase::OnTimer(UINT uTimerID)
{
    if (uTimerID == 0 || TickAnimation(uTimerID)) return;
    if (uTimerID == m_uTimerAutoClose) {
        StopAutoCloseTimer();
        if (m_bAutoHide) {
            ShowWindow(SW_HIDE);
        } else {
            EndWithCancel();
        }
    }
}

void CDlgBase::OnNamedTimer(UINT uTimerID, const CString& strTimerName)
{
    CDuiWindowServices::Get()->BroadcastDuiTimer(uTimerID, strTimerName);
}

void CDlgBase::SetAutoCloseTimer(UINT uDelayTime, BOOL bHideWnd)
{
    StopAutoCloseTimer();
    m_uAutoCloseDelayTime = uDelayTime;
    m_bAutoClose = FALSE;
    m_bAutoHide = FALSE;
    if (uDelayTime == 0) return;
    (bHideWnd ? m_bAutoHide : m_bAutoClose) = TRUE;
    if (!m_bTracking) StartAutoCloseTimer();  // not while the mouse is over the window
}

void CDlgBase::StartAutoCloseTimer() { m_uTimerAutoClose = SetTimer(m_uAutoCloseDelayTime); }

void CDlgBase::StopAutoCloseTimer()
{
    if (m_uTimerAutoClose == 0) return;
    KillTimer(m_uTimerAutoClose);
    m_uTimerAutoClose = 0;
}

// ---- UI tasks -----------------------------------------------------------------------------------

LRESULT CDlgBase::OnRunTask(WPARAM wParam, LPARAM lParam) { return DuiTaskManager::RunHandedOverTask(wParam, lParam); }

// ---- Skin background ----------------------------------------------------------------------------

LRESULT CDlgBase::OnSkinMessage(WPARAM wParam, LPARAM lParam)
{
    if (wParam == DUI_SKIN_CHOICE) {
        OnSkinChoice(reinterpret_cast<const SelectBoxChoice*>(lParam));
    } else if (wParam == DUI_SKIN_CUSTOMIZE) {
        OnSkinCustomize();
    } else if (wParam == DUI_SKIN_PASSED_OVER && !m_strPassedOverBackground.IsEmpty()) {
        const CString strFile = m_strPassedOverBackground;
        m_strPassedOverBackground.Empty();
        DuiSystem::ShowMessageBox(this, kPassedOverPictureText + strFile, kRefusedPictureCaption, MB_OK | MB_ICONWARNING);
    }
    return 0;
}

void CDlgBase::OnSkinChoice(const SelectBoxChoice* pChoice)
{
    if (pChoice == nullptr) return;
    if (pChoice->nKind == SelectBoxChoice::KIND_COLOR) {
        const uint32_t uColor = pChoice->uColor;  // 0xAARRGGBB
        const COLORREF crColor = RGB((uColor >> 16) & 0xFF, (uColor >> 8) & 0xFF, uColor & 0xFF);
        SetBackgroundColor(crColor);
        CDuiWindowServices::Get()->StoreWindowBackground(DUI_BACKGROUND_COLOR, 0, crColor, CString());
        CDuiWindowServices::Get()->RefreshWindowBackgrounds();
    } else if (pChoice->nKind == SelectBoxChoice::KIND_PICTURE) {
        CString strName;
        strName.Format(L"SKIN_PIC_%d", pChoice->nPictureIndex);
        ApplyChosenPicture(FrameworkSkin(strName));
    }
}

void CDlgBase::OnSkinCustomize()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSkinFilter, this);
    dialog.m_ofn.nFilterIndex = 1;
    dialog.m_ofn.lpstrTitle = L"Open";
    if (dialog.DoModal() != IDOK) return;
    const CString strPath = dialog.GetPathName();
    if (IsPictureFile(strPath)) ApplyChosenPicture(strPath);
}

void CDlgBase::ApplyChosenPicture(const CString& strFile)
{
    // A picture that does not load or fails the loader's checks is not the user's choice:
    // nothing is stored or broadcast, and the user is told. Stored, it would be loaded again
    // at every start.
    if (!LoadBackgroundFile(strFile)) {
        DuiSystem::ShowMessageBox(this, kRefusedPictureText + strFile, kRefusedPictureCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    CDuiWindowServices::Get()->StoreWindowBackground(DUI_BACKGROUND_FILE, 0, 0, strFile);
    CDuiWindowServices::Get()->RefreshWindowBackgrounds();
}

BOOL CDlgBase::LoadStoredBackgroundFile(const CString& strFile)
{
    CDuiWindowServices* pServices = CDuiWindowServices::Get();
    if (pServices->MarkStoredBackground(DUI_BACKGROUND_MARK_QUERY)) {
        // The last start never finished loading it: it ended the program, and would again at
        // every start. It is forgotten for the default, and the user told once, when the
        // window is up.
        pServices->StoreWindowBackground(DUI_BACKGROUND_RESOURCE, 0, 0, CString());
        pServices->MarkStoredBackground(DUI_BACKGROUND_MARK_CLEAR);
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR,
                            L"CDlgBase::LoadBackground the stored background picture %s did not finish loading at the last "
                            L"start, it is passed over and the default shown",
                            strFile.GetString());
        m_strPassedOverBackground = strFile;
        if (m_hWnd != nullptr) PostMessage(WM_DUI_SKIN, DUI_SKIN_PASSED_OVER, 0);
        return FALSE;
    }
    pServices->MarkStoredBackground(DUI_BACKGROUND_MARK_SET);
    const BOOL bLoaded = LoadBackgroundFile(strFile);
    pServices->MarkStoredBackground(DUI_BACKGROUND_MARK_CLEAR);
    // Chosen earlier, the file may have changed or gone since; the default shows.
    if (!bLoaded)
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR,
                            L"CDlgBase::LoadBackground the stored background picture %s is passed over, the default shown",
                            strFile.GetString());
    return bLoaded;
}

void CDlgBase::AcceptDroppedFiles()
{
    if (FrameworkConfig(L"enableDragFile") == L"1") DragAcceptFiles(TRUE);
}

void CDlgBase::OnDropFiles(HDROP hDropInfo)
{
    // The drop handle is released however the drop is handled.
    const vx::DropHandle drop(hDropInfo);
    const UINT nCount = ::DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nCount; ++i) {
        wchar_t szPath[MAX_PATH] = {};
        if (::DragQueryFileW(hDropInfo, i, szPath, MAX_PATH) == 0) continue;
        const DWORD dwAttributes = ::GetFileAttributesW(szPath);
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (!IsPictureFile(szPath)) continue;
        ApplyChosenPicture(szPath);
        return;  // later paths are ignored
    }
}

// ---- Tray icon ----------------------------------------------------------------------------------

LRESULT CDlgBase::OnTrayMessage(WPARAM, LPARAM lParam)
{
    switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONDOWN:
        QueueTrayAction(DUIMSG_CLICK);
        break;
    case WM_LBUTTONDBLCLK:
        if (FrameworkConfig(L"trayDbClickMsg") == L"1") {
            QueueTrayAction(DUIMSG_PRESS);
        } else {
            RestoreFromTray();
        }
        break;
    case WM_RBUTTONUP: {
        SetForegroundWindow();
        CPoint ptCursor;
        ::GetCursorPos(&ptCursor);
        const CString strMenu = m_strTrayMenuXml.IsEmpty() ? CString(L"menu_tray") : m_strTrayMenuXml;
        CDuiWindowServices::Get()->OpenTrayMenu(this, strMenu, ptCursor, m_pTrayHandler);
        break;
    }
    default:
        break;
    }
    return 0;
}

void CDlgBase::QueueTrayAction(UINT uMsg)
{
    CDuiControlServices::Get()->QueueActionTask(DUI_ID_TRAY_ICON, uMsg, 0, 0, L"tray.icon", L"", this);
}

void CDlgBase::RestoreFromTray()
{
    SetForegroundWindow();
    ShowWindow(SW_SHOWNORMAL);
    ShowWindow(SW_SHOW);
    UpdateWindow();
    BringWindowToTop();
}

CPoint CDlgBase::PlaceTrayMenu(const CRect& rcMenu, int nScreenWidth)
{
    CRect rc = rcMenu;
    rc.OffsetRect(0, -rc.Height());
    if (rc.right > nScreenWidth) rc.OffsetRect(-rc.Width(), 0);
    if (rc.top < 0) rc.OffsetRect(0, kTrayMenuTop - rc.top);
    return rc.TopLeft();
}

// ---- Hand-over from a second start --------------------------------------------------------------

LRESULT CDlgBase::OnInstanceMessage(WPARAM wParam, LPARAM)
{
    if (CDuiWindowServices::Get()->GetMainDialog() != this || !DuiSystem::HasInstance()) return 0;
    if (wParam != DuiSystem::GetInstance()->GetAppID()) return 0;
    // 20 KB: off the stack of a window procedure that may run deep inside a modal loop.
    auto pRecord = std::make_unique<DuiInstanceMessage>();
    if (!ReadInstanceMessage(*pRecord)) return 0;
    if (CString(pRecord->wszKey) != FrameworkConfig(L"appMutex")) return 0;
    CDuiControlServices::Get()->BroadcastDuiMessage(static_cast<UINT>(pRecord->nControlID),
                                                    CString(pRecord->wszControlName), pRecord->uMsg,
                                                    pRecord->wParam, reinterpret_cast<LPARAM>(pRecord.get()));
    return 1;
}
