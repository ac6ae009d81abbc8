// CSoftRowActions: the action cell of a software row, shared by the pages that list software
// in a grid (library, search, downloads). The cell hosts the row's buttons, named after their
// action, and a per-cent text, always in one order: the row actions and the page timer address
// them by position. A page describes how its cell differs (RowActionStyle) and hands its
// events and timer ticks over:
//
//     CSoftRowActions actions(CSoftRowActions::SearchStyle());
//     actions.AddCell(grid, row, firstState, TRUE, L"");                // while building a row
//     if (CSoftRowActions::IsActionName(name)) actions.RunAction(name, pGrid);  // a press
//     actions.RefreshRows(pGrid);                                       // the 500 ms tick
#pragma once

#include <afxwin.h>

#include <initializer_list>

#include "VexanorFun.h"

class CControlBase;
class CDuiGridCtrl;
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

// What one page's cell looks like and does.
struct RowActionStyle {
    int nControls = SlotCount;           // 8 on the downloads page: no "SetupSoft"
    int nNotDownloadedSlot = -1;         // shown in state 0; -1: "Setup" with the installer, else "SetupSoft"
    int nNewerVersionSlot = SlotUpdateSoft;  // shown in state 2
    int nDeletedSlot = SlotSetupSoft;    // the one button left after "DelUpdate"
    BOOL bUpdateLikeSetupSoft = FALSE;   // "UpdateSoft" without installer shows what "SetupSoft" shows
    BOOL bInstallsFinished = FALSE;      // the tick hands a finished download to the library itself
    BOOL bDisablePercent = TRUE;         // the per-cent text is also disabled while hidden
    BOOL bResetProgressOnDelete = FALSE;
    BOOL bLoadIcons = TRUE;              // the tick loads each row's icon once
    BOOL bInstallerNameFromEngine = FALSE;  // a finished download's installer: the engine's file name
    SoftTaskProc pfnInstallDone = nullptr;  // handed to SoftLib::Install
};

// One control's part in a state: left alone, shown (visible and enabled) or hidden.
enum SlotLook : int { LookKeep = 0, LookShown = 1, LookHidden = 2 };

// How a cell follows one download state.
struct CellLook {
    BOOL bKnown = FALSE;  // FALSE: a state no row reacts to; nothing changes
    SlotLook slots[SlotCount] = {};
    BOOL bPercent = FALSE;  // the per-cent text follows the engine's fraction (states 3 and 4)
};

class CSoftRowActions {
public:
    explicit CSoftRowActions(const RowActionStyle& style) : m_style(style) {}

    static RowActionStyle LibraryStyle(SoftTaskProc pfnInstallDone);
    static RowActionStyle SearchStyle();
    static RowActionStyle DownloadsStyle();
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

    // ---- State display ----------------------------------------------------------------------
    CellLook LookFor(int nState, BOOL bInstallerPresent) const;
    // One timer pass: every row follows its state, then the grid repaints.
    void RefreshRows(CDuiGridCtrl* pGrid) const;
    // The engine's fraction as a whole per cent: truncated, never above 100.
    static int PercentOf(float fFraction);

    // ---- Installer -----------------------------------------------------------------------------
    // The download folder setting, a "\" unless it ends in one, and the installer's file name.
    static CString InstallerPath(const CString& strFileName);
    // The same with a folder read once for a whole pass over the rows: reading the setting
    // parses "Setting.xml", which costs more than everything else a row's tick does.
    static CString InstallerPath(const CString& strFolder, const CString& strFileName);
    // Tested in the OEM code page, as the installers are handed on.
    static BOOL InstallerPresent(const CString& strPath);
    static CString InstallerFileName(const wchar_t* lpszUrl);

    // The controls of a row's cell 4, null where a position is missing.
    static CControlBase* CellControl(CDuiGridCtrl& grid, int nRow, int nSlot);

private:
    void ApplyLook(CDuiGridCtrl& grid, int nRow, const SlotLook (&slots)[SlotCount]) const;
    void ShowOnly(CDuiGridCtrl& grid, int nRow, std::initializer_list<int> shown) const;
    void SetPercent(CControlBase* pText, float fFraction) const;
    void HidePercent(CControlBase* pText) const;
    void RefreshRow(CDuiGridCtrl& grid, int nRow, const CString& strFolder) const;
    void InstallFinished(const GridRow& row, const XlTaskInfo& info, const CString& strFolder) const;
    void StartDownload(CDuiGridCtrl& grid, int nRow, int nSoftId) const;
    BOOL InstallIfPresent(const GridRow& row) const;

    RowActionStyle m_style;
};

// Shows (visible and enabled) or hides (hidden and disabled) a control, as every page does.
void ShowControl(CControlBase* pControl, BOOL bShow);
// Loads the row's icon once from its path below the program folder; a missing file is tried
// again on the next call.
void LoadRowIconOnce(GridRow& row);
