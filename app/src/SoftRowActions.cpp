#include "SoftRowActions.h"

#include <cwchar>
#include <iterator>

#include "AppPaths.h"
#include "ControlBaseFont.h"
#include "DownManager.h"
#include "DownloadFolder.h"
#include "DuiGridCtrl.h"
#include "DuiSystem.h"

namespace {

constexpr int kActionCell = 4;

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
    {L"text", L"", L"-170, 28, -110, 52", L""},
    {L"button", L"OpenSoft", L"-103, 20, -13, 52", L"skins\\Vexanor\\default\\OPEN_SOFT.png"},
    {L"button", L"UpdateSoft", L"-103, 20, -13, 52", L"skins\\Vexanor\\default\\SOFT_UPDATE.png"},
    {L"button", L"SetupSoft", L"-103, 20, -13, 52", L"skins\\Vexanor\\default\\ONE_KEY_SETUP.png"},
};

const wchar_t* const kActionNames[] = {L"SetupSoft", L"OpenSoft", L"Setup", L"UpdateSoft",
                                       L"PauseUpdate", L"StartUpdate", L"DelUpdate"};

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
    }
    return pControl;
}

void SetTitleOf(CControlBase* pControl, const CString& strTitle)
{
    if (auto* pText = dynamic_cast<CControlBaseFont*>(pControl)) pText->SetTitle(strTitle);
}

}  // namespace

void ShowControl(CControlBase* pControl, BOOL bShow)
{
    if (pControl == nullptr) return;
    pControl->SetHide(!bShow);
    pControl->SetDisable(!bShow);
}

void LoadRowIconOnce(GridRow& row)
{
    if (row.strIconPath.IsEmpty() || !ModuleFileExists(row.strIconPath)) return;
    row.leftPicture.Release();
    row.leftPicture.Load(row.strIconPath, FALSE);
    row.strIconPath.Empty();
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
    style.bInstallsFinished = TRUE;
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
    style.bInstallerNameFromEngine = TRUE;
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
        grid.AddSubItemControl(nRow, kActionCell, pControl);
    }
}

CControlBase* CSoftRowActions::CellControl(CDuiGridCtrl& grid, int nRow, int nSlot)
{
    GridItem* pItem = grid.GetSubItem(nRow, kActionCell);
    if (pItem == nullptr || nSlot < 0 || nSlot >= static_cast<int>(pItem->vecControl.size())) return nullptr;
    return pItem->vecControl[nSlot];
}

// ---- Installer -----------------------------------------------------------------------------------

CString CSoftRowActions::InstallerFileName(const wchar_t* lpszUrl)
{
    wchar_t name[kPathChars] = {};
    GetFileNameFromPath(lpszUrl, name);
    return name;
}

CString CSoftRowActions::InstallerPath(const CString& strFileName)
{
    return InstallerPath(GetDownloadPath(), strFileName);
}

CString CSoftRowActions::InstallerPath(const CString& strFolder, const CString& strFileName)
{
    CString strPath = JoinFolderAndName(strFolder, strFileName);
    // The library takes at most a path's worth of characters.
    return strPath.GetLength() < kPathChars ? strPath : strPath.Left(kPathChars - 1);
}

BOOL CSoftRowActions::InstallerPresent(const CString& strPath)
{
    char oem[kPathChars] = {};
    WideToMultiByte(strPath, oem, kPathChars, CP_OEMCP);
    return oem[0] != '\0' && FileExistsA(oem);
}

// ---- Row actions ---------------------------------------------------------------------------------

BOOL CSoftRowActions::IsActionName(const CString& strName)
{
    for (const wchar_t* lpszName : kActionNames)
        if (strName == lpszName) return TRUE;
    return FALSE;
}

void CSoftRowActions::ShowOnly(CDuiGridCtrl& grid, int nRow, std::initializer_list<int> shown) const
{
    SlotLook slots[SlotCount] = {};
    for (int nSlot = 0; nSlot < SlotCount; ++nSlot) slots[nSlot] = nSlot == SlotPercent ? LookKeep : LookHidden;
    for (int nSlot : shown) slots[nSlot] = LookShown;
    ApplyLook(grid, nRow, slots);
}

void CSoftRowActions::StartDownload(CDuiGridCtrl& grid, int nRow, int nSoftId) const
{
    ShowOnly(grid, nRow, {SlotDelUpdate, SlotPauseUpdate});
    theDownManager.StartDownloadById(nSoftId, 1);
}

BOOL CSoftRowActions::InstallIfPresent(const GridRow& row) const
{
    const CString strPath = InstallerPath(row.strSoftName);
    if (!InstallerPresent(strPath)) return FALSE;
    SoftLib::Install(strPath, 0, row.nSoftId, m_style.pfnInstallDone);
    return TRUE;
}

BOOL CSoftRowActions::RunAction(const CString& strName, CDuiGridCtrl* pGrid) const
{
    if (pGrid == nullptr) return FALSE;
    const int nRow = pGrid->GetHoverRow();
    GridRow* pRow = pGrid->GetRowInfo(nRow);
    if (pRow == nullptr) return FALSE;
    const int nSoftId = pRow->nSoftId;
    if (strName == L"SetupSoft") {
        StartDownload(*pGrid, nRow, nSoftId);
    } else if (strName == L"OpenSoft") {
        SoftLib::RunSoft(nSoftId, 0);
    } else if (strName == L"Setup") {
        InstallIfPresent(*pRow);
    } else if (strName == L"UpdateSoft") {
        if (InstallIfPresent(*pRow)) return TRUE;
        if (m_style.bUpdateLikeSetupSoft) {
            StartDownload(*pGrid, nRow, nSoftId);
        } else {
            ShowOnly(*pGrid, nRow, {});
            theDownManager.StartDownloadById(nSoftId, 1);
        }
    } else if (strName == L"PauseUpdate") {
        theDownManager.StopDownload(nSoftId);
        ShowOnly(*pGrid, nRow, {SlotStartUpdate, SlotDelUpdate});
    } else if (strName == L"StartUpdate") {
        theDownManager.ResumeDownload(nSoftId);
        ShowOnly(*pGrid, nRow, {SlotDelUpdate, SlotPauseUpdate});
    } else if (strName == L"DelUpdate") {
        theDownManager.StopDownload(nSoftId);
        theDownManager.DeleteDownload(nSoftId);
        if (m_style.bResetProgressOnDelete) pRow->nProgress = 0;
        ShowOnly(*pGrid, nRow, {m_style.nDeletedSlot});
        HidePercent(CellControl(*pGrid, nRow, SlotPercent));
        pGrid->UpdateControl(TRUE, FALSE);
    }
    return TRUE;
}

// ---- State display -------------------------------------------------------------------------------

int CSoftRowActions::PercentOf(float fFraction)
{
    const int nPercent = static_cast<int>(fFraction * 100.0);
    return nPercent > 100 ? 100 : nPercent;
}

CellLook CSoftRowActions::LookFor(int nState, BOOL bInstallerPresent) const
{
    CellLook look;
    int shown[2] = {-1, -1};
    switch (nState) {
    case SoftDownloading: shown[0] = SlotDelUpdate; shown[1] = SlotPauseUpdate; look.bPercent = TRUE; break;
    case SoftPaused: shown[0] = SlotStartUpdate; shown[1] = SlotDelUpdate; look.bPercent = TRUE; break;
    case SoftDownloaded: shown[0] = SlotSetup; break;
    case SoftNotDownloaded:
        shown[0] = m_style.nNotDownloadedSlot >= 0 ? m_style.nNotDownloadedSlot
                   : bInstallerPresent             ? SlotSetup
                                                   : SlotSetupSoft;
        break;
    case SoftInstalled: shown[0] = SlotOpenSoft; break;
    case SoftUpdatable: shown[0] = m_style.nNewerVersionSlot; break;
    default: return look;
    }
    look.bKnown = TRUE;
    for (int nSlot = 0; nSlot < SlotCount; ++nSlot) {
        const BOOL bShown = nSlot == shown[0] || nSlot == shown[1];
        look.slots[nSlot] = nSlot >= m_style.nControls ? LookKeep : bShown ? LookShown : LookHidden;
    }
    // The per-cent text follows the fraction in states 3 and 4 and is hidden in the others.
    look.slots[SlotPercent] = look.bPercent ? LookKeep : LookHidden;
    return look;
}

void CSoftRowActions::ApplyLook(CDuiGridCtrl& grid, int nRow, const SlotLook (&slots)[SlotCount]) const
{
    for (int nSlot = 0; nSlot < m_style.nControls; ++nSlot) {
        CControlBase* pControl = CellControl(grid, nRow, nSlot);
        if (pControl == nullptr || slots[nSlot] == LookKeep) continue;
        if (nSlot == SlotPercent)
            HidePercent(pControl);  // shown only with a title, by SetPercent
        else
            ShowControl(pControl, slots[nSlot] == LookShown);
    }
}

void CSoftRowActions::HidePercent(CControlBase* pText) const
{
    if (pText == nullptr) return;
    if (m_style.bDisablePercent)
        ShowControl(pText, FALSE);
    else
        pText->SetHide(TRUE);
}

void CSoftRowActions::SetPercent(CControlBase* pText, float fFraction) const
{
    if (pText == nullptr) return;
    if (fFraction == 0.0f) {
        HidePercent(pText);
        return;
    }
    CString strTitle;
    strTitle.Format(L"%d%s", PercentOf(fFraction), L"%");
    SetTitleOf(pText, strTitle);
    if (m_style.bDisablePercent)
        ShowControl(pText, TRUE);
    else
        pText->SetHide(FALSE);
}

void CSoftRowActions::InstallFinished(const GridRow& row, const XlTaskInfo& info, const CString& strFolder) const
{
    if (m_style.bInstallsFinished) {
        // An installer the library announced has no engine task and so no engine file name:
        // the row's own name stands in.
        const size_t nEngineName = wcsnlen(info.fileName, std::size(info.fileName));
        const CString strName = m_style.bInstallerNameFromEngine && nEngineName > 0
                                    ? CString(info.fileName, static_cast<int>(nEngineName))
                                    : row.strSoftName;
        // The finished-download poll of the other pages would install the same file again;
        // the manager's hand-over lets exactly one of them have it.
        if (theDownManager.ClaimForInstall(row.nSoftId))
            SoftLib::Install(InstallerPath(strFolder, strName), 0, row.nSoftId, nullptr);
    } else if (theDownManager.IsDownloading(row.nSoftId)) {
        theDownManager.MarkInstalling(row.nSoftId);
    }
}

void CSoftRowActions::RefreshRow(CDuiGridCtrl& grid, int nRow, const CString& strFolder) const
{
    GridRow* pRow = grid.GetRowInfo(nRow);
    if (pRow == nullptr) return;
    if (m_style.bLoadIcons) LoadRowIconOnce(*pRow);
    CControlBase* pPercent = CellControl(grid, nRow, SlotPercent);
    if (pPercent == nullptr) return;
    const int nState = theDownManager.GetSoftState(pRow->nSoftId);
    XlTaskInfo info{};
    info.state = 2;
    theDownManager.QueryDownloadInfo(pRow->nSoftId, &info);
    const BOOL bPresent = nState == SoftNotDownloaded && InstallerPresent(InstallerPath(strFolder, pRow->strSoftName));
    const CellLook look = LookFor(nState, bPresent);
    if (!look.bKnown) return;
    ApplyLook(grid, nRow, look.slots);
    if (look.bPercent) {
        pRow->nProgress = PercentOf(info.fraction);
        SetPercent(pPercent, info.fraction);
    } else {
        pRow->nProgress = 0;
    }
    if (nState == SoftDownloaded) InstallFinished(*pRow, info, strFolder);
}

void CSoftRowActions::RefreshRows(CDuiGridCtrl* pGrid) const
{
    if (pGrid == nullptr) return;
    const CString strFolder = GetDownloadPath();
    for (int nRow = 0; pGrid->GetRowAt(static_cast<UINT>(nRow)) != nullptr; ++nRow) RefreshRow(*pGrid, nRow, strFolder);
    pGrid->UpdateControl(TRUE, FALSE);
}
