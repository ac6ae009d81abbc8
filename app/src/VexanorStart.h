// The steps of the program's start that tests also drive: the download folder, the skin
// check, the single-instance check and the shutdown order.
#pragma once

#include <afxwin.h>

class CDlgBase;
class CDownManager;
class DuiSystem;

// The stored download folder when it can serve by the settings dialog's rule
// (PrepareDownloadFolder); with none stored, the default computed and saved. A stored folder
// that cannot serve stays in "Setting.xml" until the user chooses another, and this run uses
// the default in its place (UseDownloadPathForThisRun), with a notice for the user.
CString SettleDownloadFolder();
// The notice of the last SettleDownloadFolder, once: "" afterwards, and when there was none.
// Taken on the UI thread, which shows it; the folder is settled on the engine's start thread.
CString TakeDownloadFolderNotice();

// Loads the download engine, hands it the download folder, takes up the downloads the last
// run's end left unfinished and clears the parts that any other run left there. FALSE when the
// engine cannot be used.
BOOL StartDownloadEngine(CDownManager& downManager, const CString& strFolder);

// Why the skin cannot give a main window ("" when it can): the package missing, the package's
// own reason when it could not be read (DuiSystem::GetPackageResultText), or no "dlg_main" in it.
CString DescribeSkinFailure(const CString& strPackage, BOOL bPackageOpen, BOOL bHasMainDialog,
                            const CString& strPackageReason = CString());

// The first argument of a command line (the program as it was started), "" for none.
CString FirstCommandLineArgument(const wchar_t* lpszCommandLine);

// Makes the main dialog's window (its handler's OnInit makes the pages), then shows it and
// paints it once: it comes on the screen complete. FALSE when no window could be made.
BOOL OpenMainWindow(CDlgBase* pMainDlg);

// The framework goes first, then the download engine.
void ShutDownFrameworkAndEngine(CDownManager& downManager);
// The download engine's end at the program's end: the downloads it leaves unfinished are kept
// for the next start (StartDownloadEngine), which goes on with them.
void EndDownloadEngine(CDownManager& downManager);
