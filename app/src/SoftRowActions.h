// CSoftRowActions: the action cell of a software row, shared by the pages that list software
// in a grid (library, search, downloads) and by the updates page's tree. The cell hosts the
// row's buttons, named after their action, and a per-cent text, always in one order: the row
// actions and the page timer address them by position. A page describes how its cell differs
// (RowActionStyle) and hands its events and timer ticks over:
//
//     CSoftRowActions actions(CSoftRowActions::SearchStyle());
//     actions.AddCell(grid, row, firstState, TRUE, L"");                // while building a row
//     if (CSoftRowActions::IsActionName(name)) actions.RunAction(name, pGrid);  // a press
//     actions.RefreshRows(pGrid);                                       // the 500 ms tick
//
// The actions and the state display work on an ActionRow, so a tree node's cell (built by its
// page) follows the same rules as a grid row's.
#pragma once

#include <afxwin.h>

#include <initializer_list>

#include "VexanorFun.h"

class ActionRow;
class CControlBase;
class CDlgBase;
class CDuiGridCtrl;
class CDuiMyTreeCtrl;
struct GridRow;
struct XlTaskInfo;

// Positions in the action cell.
enum ActionSlot : int {
    SlotState = 0,  // named by the row's first state
    SlotStartUpdate = 1,
    SlotDelUpdate = 2,
    SlotPauseUpdate = 3,
    SlotSetup = 4,
    SlotPercent = 5,  // the per-cent text
    SlotOpenSoft = 6,
    SlotUpdateSoft = 7,
    SlotSetupSoft = 8,
    SlotCount = 9
};

// First states of the state button (library statuses, and 16 for "installer present").
enum FirstState : int { FirstOpenSoft = 2, FirstUpdateSoft = 4, FirstSetupSoft = 8, FirstSetup = 16 };

// What a page's tick does with a finished download of a row.
enum class FinishedHandOver {
    MarkForPoll,  // marks a record still downloading; the manager's poll installs it
    ClaimActive,  // claims a record still downloading from the manager and installs it itself
};

// What one page's cell looks like and does.
struct RowActionStyle {
    int nControls = SlotCount;           // the controls the looks manage: 8 on the downloads page (no "SetupSoft")
    int nNotDownloadedSlot = -1;         // shown in state 0; -1: "Setup" with the installer, else nMissingInstallerSlot
    int nMissingInstallerSlot = SlotSetupSoft;
    int nNewerVersionSlot = SlotUpdateSoft;  // shown in state 2
    int nInstalledSlot = SlotOpenSoft;   // shown in state 1; -1: state 1 changes nothing
    BOOL bOfferByInstaller = FALSE;      // states 2 and 5 show "Setup" with the installer, else nMissingInstallerSlot
    int nDeletedSlot = SlotSetupSoft;    // the one button left after "DelUpdate"
    BOOL bUpdateLikeSetupSoft = FALSE;   // "UpdateSoft" without installer shows what "SetupSoft" shows
    BOOL bSetupDownloadsMissing = FALSE; // "Setup" without its installer downloads it again
    BOOL bShowPercentOnStart = FALSE;    // a started download shows the per-cent text at once
    BOOL bPausedKeepsPercent = FALSE;    // a paused row keeps its per-cent text and band as they were
    FinishedHandOver finished = FinishedHandOver::MarkForPoll;
    BOOL bInstallWithDataWord = FALSE;   // installations pass the row's data word, else 0
    BOOL bDisablePercent = TRUE;         // the per-cent text is also disabled while hidden
    BOOL bResetProgressOnDelete = FALSE;
    BOOL bLoadIcons = TRUE;              // the tick loads each row's icon once
    SoftTaskProc pfnInstallDone = nullptr;  // handed to SoftLib::Install
};

// One control's part in a state: left alone, shown (visible and enabled) or hidden.
enum SlotLook : int { LookKeep = 0, LookShown = 1, LookHidden = 2 };

// How a cell follows one download state.
struct CellLook {
    BOOL bKnown = FALSE;  // FALSE: a state no row reacts to; nothing changes
    SlotLook slots[SlotCount] = {};
    BOOL bPercent = FALSE;  // the per-cent text follows the engine's fraction (states 3 and 4)
    BOOL bKeepProgress = FALSE;  // the progress band stays as it was
    BOOL bFailed = FALSE;  // the per-cent text says that the download failed
};

class CSoftRowActions {
public:
    explicit CSoftRowActions(const RowActionStyle& style) : m_style(style) {}

    static RowActionStyle LibraryStyle(SoftTaskProc pfnInstallDone);
    static RowActionStyle SearchStyle();
    static RowActionStyle DownloadsStyle();
    // The updates page: "OneUpdateSoft" in position 0, and a seventh control of the page's own.
    static RowActionStyle UpdatesStyle(SoftTaskProc pfnInstallDone);
    const RowActionStyle& Style() const { return m_style; }

    // ---- Building ---------------------------------------------------------------------------
    // Hosts the cell's controls in cell 4 of the row: the state button named and pictured by
    // the first state (with the suffix after its name), shown or hidden, then the others hidden.
    void AddCell(CDuiGridCtrl& grid, int nRow, int nFirstState, BOOL bStateShown, const wchar_t* lpszNameSuffix) const;
    // The name and picture of the state button for a first state; FALSE for any other value.
    static BOOL StateButtonFace(int nFirstState, CString& strName, CString& strPicture);

    // ---- Row actions ------------------------------------------------------------------------
    static BOOL IsActionName(const CString& strName);
    // Runs the action on the row under the mouse. FALSE when there is no grid or row.
    BOOL RunAction(const CString& strName, CDuiGridCtrl* pGrid) const;
    // Runs the action on a row. FALSE when the row does not exist.
    BOOL RunAction(const CString& strName, ActionRow& row) const;

    // ---- State display ----------------------------------------------------------------------
    CellLook LookFor(int nState, BOOL bInstallerPresent) const;
    // One timer pass: every row follows its state, then the list repaints. Tree nodes without
    // an action cell (the group rows) are passed over.
    void RefreshRows(CDuiGridCtrl* pGrid) const;
    void RefreshRows(CDuiMyTreeCtrl* pTree) const;
    // Answers whether the row's own drawing changed (its hosted controls ask for themselves).
    BOOL RefreshRow(ActionRow& row, const CString& strFolder) const;
    // The engine's fraction as a whole per cent: truncated, never above 100.
    static int PercentOf(float fFraction);

    // ---- Installer -----------------------------------------------------------------------------
    // The download folder setting, a "\" unless it ends in one, and the installer's file name;
    // "" when that is too long for a path.
    static CString InstallerPath(const CString& strFileName);
    // The same with a folder read once for a whole pass over the rows: reading the setting
    // parses "Setting.xml", which costs more than everything else a row's tick does.
    static CString InstallerPath(const CString& strFolder, const CString& strFileName);
    // A regular file that can be read (IsReadableFile, the download manager's rule), asked
    // with the wide path, which every name in the folder has.
    static BOOL InstallerPresent(const CString& strPath);
    static CString InstallerFileName(const wchar_t* lpszUrl);
    // A row's installer: where the download manager saved it when it has a record of it, else
    // under the row's name in the folder.
    static CString RowInstallerPath(ActionRow& row, const CString& strFolder);

    // The controls of a row's cell 4, null where a position is missing.
    static CControlBase* CellControl(CDuiGridCtrl& grid, int nRow, int nSlot);

private:
    void ApplyLook(ActionRow& row, const SlotLook (&slots)[SlotCount]) const;
    void ShowOnly(ActionRow& row, std::initializer_list<int> shown) const;
    void SetPercent(CControlBase* pText, float fFraction) const;
    void ShowPercent(CControlBase* pText, BOOL bShow) const;
    BOOL InstallerDecides(int nState) const;
    void InstallFinished(ActionRow& row, const CString& strFolder) const;
    void StartDownload(ActionRow& row) const;
    // Installs from the folder; a refusal is told over the row's window.
    BOOL InstallIfPresent(ActionRow& row) const;
    static CDlgBase* OwnerOf(ActionRow& row);
    // The installer has the size the library's record gives it.
    static BOOL InstallerIsWhole(int nSoftId, const CString& strPath);

    RowActionStyle m_style;
};

// Shows (visible and enabled) or hides (hidden and disabled) a control, as every page does.
void ShowControl(CControlBase* pControl, BOOL bShow);
// Sets the title of a font-bearing control; answers whether it changed (the same title again
// asks for no repaint).
BOOL SetTitleOf(CControlBase* pControl, const CString& strTitle);
// Loads the row's icon once from its path below the program folder; a missing file is tried
// again on the next call.
BOOL LoadRowIconOnce(GridRow& row);  // whether it loaded one
