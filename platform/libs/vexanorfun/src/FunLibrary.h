// The function library behind the ordinals: the catalogue, the machine's state, the
// download-event callback and the library's thread. One instance for the process.
#pragma once

#include "CallbackGate.h"
#include "Catalogue.h"
#include "FunLog.h"
#include "LibraryState.h"
#include "StateSaver.h"
#include "TaskThread.h"
#include "VexanorFun.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FunLibrary {
public:
    // Built on first use and never destroyed: the process may end while the library's
    // thread still runs, and static destructors must not pull its objects away.
    static FunLibrary& Instance();

    int InitLibrary(int reserved, int mode);
    int SetServerUrl(const wchar_t* rootUrl);
    int SetDownloadEventCallback(DownloadEventProc callback);
    int GetReadyFlags();
    int GetCategoryList(int kind, int reserved1, int reserved2, SoftCategoryList* list);
    int QuerySoftList(const SoftQuery* query, SoftPage* page);
    int QueryInstalledList(const SoftQuery* query, InstalledList* list);
    int QueryUpdateList(const SoftQuery* query, UpdatePage* page);
    int GetSoftInfo(int softId, SoftInfo* info);
    int GetSoftStatus(int softId);
    int SetSoftStatus(int softId, int status);
    int NotifyDownloadEvent(const DownloadEvent* event);
    int Install(const wchar_t* installerPath, int recordWord, int softId, SoftTaskProc done);
    int RunSoft(int softId, int reserved);
    int Uninstall(int dataWord, int mode, SoftTaskProc done);
    int IgnoreUpdate(int softId);
    int ClearDownloadList();
    int SubmitFeedback(const wchar_t* version, const wchar_t* contact, const wchar_t* text);

    // Test hooks.
    int Reset(bool keepState);
    void ForceReadyBits(int bits);
    void SetReadyDelays(int listMs, int homeMs);
    void FailNextQuery(int ordinal);
    void ForceSoftStatus(int softId, int status);
    void SetCallbackMode(bool async, int delayMs);
    int FireNotice(int softId, const wchar_t* path, bool fromOwnThread);
    bool WaitIdle(int timeoutMs);
    void HoldStateSaves(bool hold) { m_saver.Hold(hold); }
    bool HoldSharedLock(bool hold) {
        PrepareFiles();
        return m_saver.HoldShared(hold);
    }
    FunLog& Log() { return m_log; }
    std::wstring DataFolder() const { return m_dataFolder; }

    // An entry point's failure that must not cross the library's boundary.
    void ReportFault(const wchar_t* entryPoint, const char* what);

private:
    FunLibrary();

    // Makes the data folder and names the shared lock; no lock of the library is held.
    void PrepareFiles();
    // Loads the catalogue and the state on first use; no lock of the library is held.
    void EnsureLoaded();
    // Each of these expects m_lock to be held, taken after the turn.
    void LoadLocked(const StateSaver::Turn& turn, bool keepState);
    // The newest good state on disk; keepState false (under a held turn) empties the files.
    void ReadStateLocked(const StateSaver::Turn& turn, bool keepState);
    // Tells the user, once, that nothing they did could be read back.
    void TellStateLostLocked();

    // How one change went.
    enum class ChangeEnd { Kept, Unchanged, Refused };
    // One change as one transaction in one turn of the lock shared with other processes. The
    // turn is waited for once, with a bound, before m_lock is taken, so the other threads'
    // queries do not wait with it; not granted, nothing is read or changed and the change is
    // refused. Granted, the files are read again when another process moved the state, then
    // `change` changes m_state under m_lock (false: nothing to change, and `refusal` may say
    // why), and the change is kept, or undone when it cannot be.
    ChangeEnd Transact(const std::function<bool(std::wstring& refusal)>& change, std::wstring& refusal);
    bool TakeFailureLocked(int ordinal);
    int ReadyFlagsLocked() const;
    std::vector<const CatalogueSoft*> CategorySliceLocked(const SoftQuery& query, bool& known) const;
    std::vector<const CatalogueSoft*> SearchLocked(const SoftQuery& query) const;
    std::vector<int> InstalledInCategoryLocked(int categoryId, bool& known) const;
    int ResolveUninstallLocked(int dataWord) const;

    void FinishTask(SoftTaskProc done, int softId, int result);
    void ScheduleHistoryReport(std::vector<HistoryEntry> entries, int delayMs);
    void ReportHistory(const std::vector<HistoryEntry>& entries);

    std::mutex m_lock;  // guards everything below but the gate, the thread and the log
    bool m_loaded = false;
    Catalogue m_catalogue;
    LibraryState m_state;
    std::wstring m_dataFolder;
    std::wstring m_serverRoot;
    bool m_initialised = false;
    ULONGLONG m_initTick = 0;
    int m_forcedReadyBits = -1;
    int m_readyListMs = 0;
    int m_readyHomeMs = 0;
    bool m_asyncCallbacks = false;
    int m_callbackDelayMs = 0;
    int m_failNextQuery = -1;
    bool m_quietNotices = false;  // test hook: the user is told through the log alone
    std::map<int, int> m_forcedStatus;  // software id -> status

    CallbackGate m_gate;
    TaskThread m_thread;
    FunLog m_log;
    StateSaver m_saver{m_log};
};
