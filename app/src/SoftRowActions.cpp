#include "SoftRowActions.h"

#include <cwchar>
#include <iterator>
#include <memory>

#include "ActionRow.h"
#include "AppPaths.h"
#include "ControlBaseFont.h"
#include "DownManager.h"
#include "DownloadFolder.h"
#include "DuiGridCtrl.h"
#include "DuiMyTreeCtrl.h"
#include "DuiSystem.h"
#include "ReadableFile.h"
#include "RefusedChange.h"

namespace {

struct SlotControl {
    const wchar_t* lpszTag;
    const wchar_t* lpszName;
    const wchar_t* lpszPos;
    const wchar_t* lpszPicture;
};

// Positions 1 to 8; position 0 is the state button, made from the first state.
const SlotControl kSlotControls[SlotCount] = {
    {L"button", L"", L"-103, 20, -13, 52", L""},
    {L"button", L"StartUpdate", L"98, 28, 114, 44", L"skins\\Vexanor\\default\\QELD_BEGIN.png"},
    {L"button", L"DelUpdate", L"144, 28, 160, 44", L"skins\\Vexanor\\default\\QELD_DEL.png"},
    {L"button", L"PauseUpdate", L"98, 28, 114, 44", L"skins\\Vexanor\\default\\QELD_PAUSE.png"},
    {L"button", L"Setup", L"-103, 20, -13, 52", L"skins\\Vexanor\\default\\SETUP_QELD.png"},
    {L"text", L"", L"30, 28, 90, 52", L""},
    {L"button", L"OpenSoft", L"-103, 20, -13, 52", L"skins\\Vexanor\\default\\OPEN_SOFT.png"},
    {L"button", L"UpdateSoft", L"-103, 20, -13, 52", L"skins\\Vexanor\\default\\SOFT_UPDATE.png"},
    {L"button", L"SetupSoft", L"-103, 20, -13, 52", L"skins\\Vexanor\\default\\ONE_KEY_SETUP.png"},
};

// Where the per-cent text stood: the download broke off and waits to be resumed.
const wchar_t kFailedText[] = L"下载失败";

const wchar_t* const kActionNames[] = {L"SetupSoft", L"OpenSoft",    L"Setup",     L"UpdateSoft",
                                       L"PauseUpdate", L"StartUpdate", L"DelUpdate", L"OneUpdateSoft"};

CControlBase* MakeCellControl(const wchar_t* lpszTag, const CString& strName, const wchar_t* lpszPos,
                              const CString& strPicture)
{
    CControlBase* pControl = DuiSystem::CreateControlByTag(lpszTag, nullptr, nullptr);
    if (pControl == nullptr) return nullptr;
    pControl->SetName(strName);
    pControl->SetPosString(lpszPos);
    if (auto* pButton = dynamic_cast<CControlBaseFont*>(pControl); pButton && wcscmp(lpszTag, L"button") == 0) {
        pButton->SetImageCount(3);
        if (!strPicture.IsEmpty()) pButton->SetImageFromValue(strPicture);
        pButton->EnableDuiMsg(L"mouseldown");
    } else if (wcscmp(lpszTag, L"text") == 0) {
        // The per-cent text only shows, ending a gap before the pause and resume buttons
        // whatever the cell's width.
        pControl->SetAttribute(L"response", L"0", FALSE);
        pControl->SetAttribute(L"align", L"right", FALSE);
    }
    return pControl;
}

// The pages set their rows' controls on every tick: only a change asks for a repaint.
void SetHideOf(CControlBase* pControl, BOOL bHide)
{
    if ((pControl->GetHide() ? TRUE : FALSE) != (bHide ? TRUE : FALSE)) pControl->SetHide(bHide);
}

}  // namespace

BOOL SetTitleOf(CControlBase* pControl, const CString& strTitle)
{
    auto* pText = dynamic_cast<CControlBaseFont*>(pControl);
    if (pText == nullptr || pText->GetTitle() == strTitle) return FALSE;
    pText->SetTitle(strTitle);
    return TRUE;
}

void ShowControl(CControlBase* pControl, BOOL bShow)
{
    if (pControl == nullptr) return;
    SetHideOf(pControl, !bShow);
    pControl->SetDisable(!bShow);
}

BOOL LoadRowIconOnce(GridRow& row)
{
    if (row.strIconPath.IsEmpty() || !ModuleFileExists(row.strIconPath)) return FALSE;
    row.leftPicture.Release();
    row.leftPicture.Load(row.strIconPath, FALSE);
    row.strIconPath.Empty();
    return TRUE;
}

// ---- Styles ----------------------------------------------------------------------------------

RowActionStyle CSoftRowActions::LibraryStyle(SoftTaskProc pfnInstallDone)
{
    RowActionStyle style;
    style.pfnInstallDone = pfnInstallDone;
    return style;
}

RowActionStyle CSoftRowActions::SearchStyle()
{
    RowActionStyle style;
    style.nDeletedSlot = SlotState;
    style.bUpdateLikeSetupSoft = TRUE;
    // Only a download of this run that has just finished is installed unasked; an installer
    // the library announced from an earlier run waits for the user's "Setup".
    style.finished = FinishedHandOver::ClaimActive;
    style.bDisablePercent = FALSE;
    return style;
}

RowActionStyle CSoftRowActions::DownloadsStyle()
{
    RowActionStyle style = SearchStyle();
    style.nControls = SlotCount - 1;
    style.nNotDownloadedSlot = SlotSetup;
    style.nNewerVersionSlot = SlotState;
    style.bResetProgressOnDelete = TRUE;
    style.bLoadIcons = FALSE;
    return style;
}

RowActionStyle CSoftRowActions::UpdatesStyle(SoftTaskProc pfnInstallDone)
{
    RowActionStyle style;
    style.nControls = SlotPercent + 1;  // the seventh control, "ignore", is the page's own
    style.nMissingInstallerSlot = SlotState;
    style.nInstalledSlot = -1;
    style.bOfferByInstaller = TRUE;
    style.nDeletedSlot = SlotState;
    style.bSetupDownloadsMissing = TRUE;
    style.bShowPercentOnStart = TRUE;
    style.bPausedKeepsPercent = TRUE;
    style.bResetProgressOnDelete = TRUE;
    // Only a record still downloading is the page's to install: the manager's poll, which runs
    // first on every tick, may have handed it over already, and the claim lets exactly one of
    // them have it.
    style.finished = FinishedHandOver::ClaimActive;
    style.bInstallWithDataWord = TRUE;
    style.bDisablePercent = FALSE;
    style.bLoadIcons = FALSE;
    style.pfnInstallDone = pfnInstallDone;
    return style;
}

// ---- Building ----------------------------------------------------------------------------------

BOOL CSoftRowActions::StateButtonFace(int nFirstState, CString& strName, CString& strPicture)
{
    int nSlot = -1;
    switch (nFirstState) {
    case FirstOpenSoft: nSlot = SlotOpenSoft; break;
    case FirstUpdateSoft: nSlot = SlotUpdateSoft; break;
    case FirstSetupSoft: nSlot = SlotSetupSoft; break;
    case FirstSetup: nSlot = SlotSetup; break;
    default: break;
    }
    strName = nSlot < 0 ? L"" : kSlotControls[nSlot].lpszName;
    strPicture = nSlot < 0 ? L"" : kSlotControls[nSlot].lpszPicture;
    return nSlot >= 0;
}

void CSoftRowActions::AddCell(CDuiGridCtrl& grid, int nRow, int nFirstState, BOOL bStateShown,
                              const wchar_t* lpszNameSuffix) const
{
    for (int nSlot = 0; nSlot < m_style.nControls; ++nSlot) {
        const SlotControl& slot = kSlotControls[nSlot];
        CString strName = slot.lpszName;
        CString strPicture = slot.lpszPicture;
        if (nSlot == SlotState && StateButtonFace(nFirstState, strName, strPicture) && lpszNameSuffix)
            strName += lpszNameSuffix;
        CControlBase* pControl = MakeCellControl(slot.lpszTag, strName, slot.lpszPos, strPicture);
        if (pControl == nullptr) continue;  // the row goes on without it
        ShowControl(pControl, nSlot == SlotState && bStateShown);
        grid.AddSubItemControl(nRow, GridActionRow::kActionCell, pControl);
    }
}

CControlBase* CSoftRowActions::CellControl(CDuiGridCtrl& grid, int nRow, int nSlot)
{
    return GridActionRow(grid, nRow).Control(nSlot);
}

// ---- Installer -----------------------------------------------------------------------------------

CString CSoftRowActions::InstallerFileName(const wchar_t* lpszUrl)
{
    return CDownManager::InstallerNameOfUrl(lpszUrl);
}

CString CSoftRowActions::InstallerPath(const CString& strFileName)
{
    return InstallerPath(GetDownloadPath(), strFileName);
}

CString CSoftRowActions::InstallerPath(const CString& strFolder, const CString& strFileName)
{
    // The download manager's rule: a path the engine cannot keep names no file.
    return DownloadPath::In(strFolder.GetString(), strFileName.GetString()).c_str();
}

// Asked with the wide path: a name the OEM code page cannot spell would come out with question
// marks. Not FileExistsA, which also counts a folder or a path the system refuses: the rows
// answer as the download manager and the home page do.
BOOL CSoftRowActions::InstallerPresent(const CString& strPath)
{
    return IsReadableFile(strPath) ? TRUE : FALSE;
}

// ---- Row actions ---------------------------------------------------------------------------------

BOOL CSoftRowActions::IsActionName(const CString& strName)
{
    for (const wchar_t* lpszName : kActionNames)
        if (strName == lpszName) return TRUE;
    return FALSE;
}

void CSoftRowActions::ShowOnly(ActionRow& row, std::initializer_list<int> shown) const
{
    SlotLook slots[SlotCount] = {};
    for (int nSlot = 0; nSlot < SlotCount; ++nSlot) slots[nSlot] = nSlot == SlotPercent ? LookKeep : LookHidden;
    for (int nSlot : shown) slots[nSlot] = LookShown;
    ApplyLook(row, slots);
}

void CSoftRowActions::StartDownload(ActionRow& row) const
{
    ShowOnly(row, {SlotDelUpdate, SlotPauseUpdate});
    // With its previous title until the tick sets the per cent.
    if (m_style.bShowPercentOnStart) ShowPercent(row.Control(SlotPercent), TRUE);
    theDownManager.StartDownloadById(row.SoftId(), 1);
}

CString CSoftRowActions::RowInstallerPath(ActionRow& row, const CString& strFolder)
{
    // A download of the manager's lies where it was saved, also after the folder changed.
    const std::wstring recorded = theDownManager.GetInstallerPath(row.SoftId());
    if (!recorded.empty()) return recorded.c_str();
    return InstallerPath(strFolder, row.InstallerName());
}

BOOL CSoftRowActions::InstallIfPresent(ActionRow& row) const
{
    const CString strPath = RowInstallerPath(row, GetDownloadPath());
    if (!InstallerPresent(strPath)) return FALSE;
    const int nWord = m_style.bInstallWithDataWord ? row.DataWord() : 0;
    const int nSoftId = row.SoftId();
    const SoftTaskProc pfnDone = m_style.pfnInstallDone;
    auto install = [&] { return SoftLib::Install(strPath, nWord, nSoftId, pfnDone); };
    // An installer not yet whole is refused for itself, as before; only a refusal of a whole
    // one (another program holds the library's files) is for the user to try again.
    if (InstallerIsWhole(nSoftId, strPath))
        ChangeOrTellRefusal(OwnerOf(row), L"安装", install);
    else
        install();
    return TRUE;
}

BOOL CSoftRowActions::InstallerIsWhole(int nSoftId, const CString& strPath)
{
    std::unique_ptr<SoftInfo> info(new SoftInfo());
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!SoftLib::GetSoftInfo(nSoftId, info.get()) || !::GetFileAttributesExW(strPath, GetFileExInfoStandard, &data))
        return FALSE;
    const int64_t nSize = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return nSize == info->size ? TRUE : FALSE;
}

CDlgBase* CSoftRowActions::OwnerOf(ActionRow& row)
{
    for (int nSlot = 0; nSlot < SlotCount; ++nSlot)
        if (CControlBase* pControl = row.Control(nSlot)) return pControl->GetParentDialog();
    return nullptr;
}

BOOL CSoftRowActions::RunAction(const CString& strName, CDuiGridCtrl* pGrid) const
{
    if (pGrid == nullptr) return FALSE;
    GridActionRow row(*pGrid, pGrid->GetHoverRow());
    return RunAction(strName, row);
}

BOOL CSoftRowActions::RunAction(const CString& strName, ActionRow& row) const
{
    if (!row.Exists()) return FALSE;
    const int nSoftId = row.SoftId();
    if (strName == L"SetupSoft" || strName == L"OneUpdateSoft") {
        StartDownload(row);
    } else if (strName == L"OpenSoft") {
        SoftLib::RunSoft(nSoftId, 0);
    } else if (strName == L"Setup") {
        if (!InstallIfPresent(row) && m_style.bSetupDownloadsMissing) StartDownload(row);
    } else if (strName == L"UpdateSoft") {
        if (InstallIfPresent(row)) return TRUE;
        if (m_style.bUpdateLikeSetupSoft) {
            StartDownload(row);
        } else {
            ShowOnly(row, {});
            theDownManager.StartDownloadById(nSoftId, 1);
        }
    } else if (strName == L"PauseUpdate") {
        theDownManager.StopDownload(nSoftId);
        ShowOnly(row, {SlotStartUpdate, SlotDelUpdate});
    } else if (strName == L"StartUpdate") {
        theDownManager.ResumeDownload(nSoftId);
        ShowOnly(row, {SlotDelUpdate, SlotPauseUpdate});
    } else if (strName == L"DelUpdate") {
        theDownManager.StopDownload(nSoftId);
        theDownManager.DeleteDownload(nSoftId);
        if (m_style.bResetProgressOnDelete) row.SetProgress(0);
        ShowOnly(row, {m_style.nDeletedSlot});
        ShowPercent(row.Control(SlotPercent), FALSE);
        row.Repaint();
    }
    return TRUE;
}

// ---- State display -------------------------------------------------------------------------------

int CSoftRowActions::PercentOf(float fFraction)
{
    const int nPercent = static_cast<int>(fFraction * 100.0);
    return nPercent > 100 ? 100 : nPercent;
}

BOOL CSoftRowActions::InstallerDecides(int nState) const
{
    switch (nState) {
    case SoftNotDownloaded: return m_style.nNotDownloadedSlot < 0;
    case SoftUpdatable:
    case SoftDownloaded: return m_style.bOfferByInstaller;
    default: return FALSE;
    }
}

CellLook CSoftRowActions::LookFor(int nState, BOOL bInstallerPresent) const
{
    CellLook look;
    int shown[2] = {-1, -1};
    const int nByInstaller = bInstallerPresent ? SlotSetup : m_style.nMissingInstallerSlot;
    switch (nState) {
    case SoftDownloading: shown[0] = SlotDelUpdate; shown[1] = SlotPauseUpdate; look.bPercent = TRUE; break;
    case SoftPaused:
        shown[0] = SlotStartUpdate;
        shown[1] = SlotDelUpdate;
        look.bPercent = !m_style.bPausedKeepsPercent;
        look.bKeepProgress = m_style.bPausedKeepsPercent;
        break;
    case SoftFailed:
        // Resumable from its kept part, or deleted; the band shows how far it got.
        shown[0] = SlotStartUpdate;
        shown[1] = SlotDelUpdate;
        look.bKeepProgress = TRUE;
        look.bFailed = TRUE;
        break;
    case SoftDownloaded: shown[0] = InstallerDecides(nState) ? nByInstaller : SlotSetup; break;
    case SoftNotDownloaded: shown[0] = InstallerDecides(nState) ? nByInstaller : m_style.nNotDownloadedSlot; break;
    case SoftInstalled:
        if (m_style.nInstalledSlot < 0) return look;
        shown[0] = m_style.nInstalledSlot;
        break;
    case SoftUpdatable: shown[0] = InstallerDecides(nState) ? nByInstaller : m_style.nNewerVersionSlot; break;
    default: return look;
    }
    look.bKnown = TRUE;
    for (int nSlot = 0; nSlot < SlotCount; ++nSlot) {
        const BOOL bShown = nSlot == shown[0] || nSlot == shown[1];
        look.slots[nSlot] = nSlot >= m_style.nControls ? LookKeep : bShown ? LookShown : LookHidden;
    }
    // The per-cent text follows the fraction while downloading and is hidden in the states
    // without a download under way.
    look.slots[SlotPercent] = look.bPercent || look.bKeepProgress ? LookKeep : LookHidden;
    return look;
}

void CSoftRowActions::ApplyLook(ActionRow& row, const SlotLook (&slots)[SlotCount]) const
{
    for (int nSlot = 0; nSlot < m_style.nControls; ++nSlot) {
        CControlBase* pControl = row.Control(nSlot);
        if (pControl == nullptr || slots[nSlot] == LookKeep) continue;
        if (nSlot == SlotPercent)
            ShowPercent(pControl, FALSE);  // shown only with a title, by SetPercent
        else
            ShowControl(pControl, slots[nSlot] == LookShown);
    }
}

void CSoftRowActions::ShowPercent(CControlBase* pText, BOOL bShow) const
{
    if (pText == nullptr) return;
    if (m_style.bDisablePercent)
        ShowControl(pText, bShow);
    else
        SetHideOf(pText, !bShow);
}

void CSoftRowActions::SetPercent(CControlBase* pText, float fFraction) const
{
    if (pText == nullptr) return;
    if (fFraction == 0.0f) {
        ShowPercent(pText, FALSE);
        return;
    }
    CString strTitle;
    strTitle.Format(L"%d%s", PercentOf(fFraction), L"%");
    SetTitleOf(pText, strTitle);
    ShowPercent(pText, TRUE);
}

void CSoftRowActions::InstallFinished(ActionRow& row, const CString& strFolder) const
{
    const int nSoftId = row.SoftId();
    if (m_style.finished == FinishedHandOver::MarkForPoll) {
        if (theDownManager.IsDownloading(nSoftId)) theDownManager.MarkInstalling(nSoftId);
        return;
    }
    if (!theDownManager.IsDownloading(nSoftId)) return;
    // The finished-download poll of the other pages would install the same file again;
    // the manager's hand-over lets exactly one of them have it.
    // Refused (another program holds the library's files), the installer is handed back: the
    // row offers "Setup", whose press tells the user if it is refused again.
    if (theDownManager.ClaimForInstall(nSoftId) &&
        !SoftLib::Install(RowInstallerPath(row, strFolder), m_style.bInstallWithDataWord ? row.DataWord() : 0, nSoftId,
                          m_style.pfnInstallDone))
        theDownManager.ReturnClaim(nSoftId);
}

BOOL CSoftRowActions::RefreshRow(ActionRow& row, const CString& strFolder) const
{
    if (!row.Exists()) return FALSE;
    BOOL bChanged = m_style.bLoadIcons && row.LoadIconOnce();
    CControlBase* pPercent = row.Control(SlotPercent);
    if (pPercent == nullptr) return bChanged;
    const int nSoftId = row.SoftId();
    const int nState = theDownManager.GetSoftState(nSoftId);
    XlTaskInfo info{};
    info.state = 2;
    theDownManager.QueryDownloadInfo(nSoftId, &info);
    const BOOL bPresent = InstallerDecides(nState) && InstallerPresent(RowInstallerPath(row, strFolder));
    const CellLook look = LookFor(nState, bPresent);
    if (!look.bKnown) return bChanged;
    ApplyLook(row, look.slots);
    if (look.bFailed) {
        if (SetTitleOf(pPercent, kFailedText)) bChanged = TRUE;
        ShowPercent(pPercent, TRUE);
    } else if (look.bPercent) {
        if (row.SetProgress(PercentOf(info.fraction))) bChanged = TRUE;
        SetPercent(pPercent, info.fraction);
    } else if (!look.bKeepProgress) {
        if (row.SetProgress(0)) bChanged = TRUE;
    }
    if (nState == SoftDownloaded) InstallFinished(row, strFolder);
    return bChanged;
}

void CSoftRowActions::RefreshRows(CDuiGridCtrl* pGrid) const
{
    if (pGrid == nullptr) return;
    const CString strFolder = GetDownloadPath();
    BOOL bChanged = FALSE;
    for (int nRow = 0; pGrid->GetRowAt(static_cast<UINT>(nRow)) != nullptr; ++nRow) {
        GridActionRow row(*pGrid, nRow);
        if (RefreshRow(row, strFolder)) bChanged = TRUE;
    }
    // Rows that look as they did cost no repaint: this runs on every tick of a page at rest.
    if (bChanged) pGrid->UpdateControl(TRUE, FALSE);
}

void CSoftRowActions::RefreshRows(CDuiMyTreeCtrl* pTree) const
{
    if (pTree == nullptr) return;
    const CString strFolder = GetDownloadPath();
    BOOL bChanged = FALSE;
    for (int nIndex = 0; nIndex < pTree->GetNodeCount(); ++nIndex) {
        TreeActionRow row(*pTree, nIndex);
        if (RefreshRow(row, strFolder)) bChanged = TRUE;
    }
    if (bChanged) pTree->UpdateControl(TRUE, FALSE);
}
