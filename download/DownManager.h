// CDownManager: the program's download manager. Its engine layer loads xldl.dll, creates and
// drives tasks and clears finished ones from a monitor thread; its software layer keeps one
// record per software and turns engine states and the function library's status into the
// state a page shows (SoftUiState).
#pragma once

#include <winsock2.h>  // before windows.h, as the engine mutex's headers want
#include <windows.h>

#include <Poco/Mutex.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DownloadPath.h"
#include "VexanorFun.h"
#include "Xldl.h"

class CDownWrapper;

// State of a software as the pages show it; any other value is a library status passed on.
enum SoftUiState {
    SoftNotDownloaded = 0,
    SoftInstalled = 1,
    SoftUpdatable = 2,
    SoftDownloading = 3,
    SoftPaused = 4,
    SoftDownloaded = 5,
    // The engine gave up (the server went away, refused or cut the body): the record and its
    // part stay, and a resume goes on from where it broke off. Beyond every library status,
    // which are passed on: 6 is an installed program with an update (installed | newer).
    SoftFailed = 0x100,
};

struct DownTaskRecord {
    XlTaskHandle hTask;   // 0 when no task could be made
    int bActive;          // still to be handed over for installation when complete
    int nState;           // 0 downloading, 1 handed over (library decides), 2 settled
    int nSubState;        // the answer in state 2
    int bFailureLogged;   // the engine's failure of this download is in the log; a resume clears it
    float fKeptFraction;  // a download taken up from the last run's end: how far its part got
    wchar_t szFilePath[MAX_PATH];
    SoftInfo softInfo;
};

// Ordered by software id, so every list built from it keeps one order.
typedef std::map<int, DownTaskRecord*> DownTaskMap;

// Where installers go; the application reads it from its settings on every call.
typedef std::wstring (*DownloadFolderSource)();
typedef void (*TaskNotifyHook)(XlTaskHandle* task, int state);
// Where the steps of a download's start are written; the application appends them to its
// local log.
typedef void (*LocalLogSink)(const char* line);

class CDownManager {
public:
    CDownManager();
    ~CDownManager();
    CDownManager(const CDownManager&) = delete;
    CDownManager& operator=(const CDownManager&) = delete;

    // Engine layer.
    int Init();
    int InitFrom(const std::wstring& libraryPath);  // the engine at another path
    BOOL Uninit();
    int SetSavePath(const wchar_t* folder);
    int SetSavePath(const char* oemFolder);
    std::wstring GetSavePath();
    BOOL HasEngine();
    // Made and started; made paused with start false (a start or a resume goes on with it).
    XlTaskHandle CreateTask(const wchar_t* url, const wchar_t* fileName, const wchar_t* folder, bool start = true);
    XlTaskHandle CreateTask(const char* url, const char* fileName, const char* folder);
    BOOL QueryTaskInfoEx(XlTaskHandle task, XlTaskInfo* info);
    int StopTask(XlTaskHandle task);
    int StartTask(XlTaskHandle task);
    BOOL StopAndWatch(XlTaskHandle task);
    int SetTaskNotify(TaskNotifyHook hook);
    size_t CountEngineTasks();
    // Asks the engine to remove the temporary files and records in the folder that belong to
    // no task of this run; the engine takes only its own that no process holds open. Answers
    // the names of the files whose leftovers are gone.
    std::vector<std::wstring> DeleteLeftoverParts(const std::wstring& folder);
    size_t CountLiveWatches();


    // Software layer.
    XlTaskHandle StartDownload(const SoftInfo* info, int active);
    XlTaskHandle StartDownloadById(int softId, int active);
    int GetSoftState(int softId);
    int PollFinished();
    int QueryDownloadInfo(int softId, XlTaskInfo* info);
    BOOL IsDownloading(int softId);
    BOOL MarkInstalling(int softId);
    // For a page that installs a finished download itself: takes the record over once.
    // TRUE when the caller should install now; a second claim or a poll answers nothing more.
    BOOL ClaimForInstall(int softId);
    // Gives a claimed download back after its installation was refused or failed, so the
    // user can try again; a claim whose installation runs stays taken.
    BOOL ReturnClaim(int softId);
    int StopDownload(int softId);
    int StartDownloadAgain(int softId) { return ResumeDownload(softId); }
    int ResumeDownload(int softId);
    BOOL DeleteDownload(int softId);
    void RemoveTaskRecord(int softId);
    int RemoveAllTaskRecords();
    int CountTasks(int kind);
    BOOL GetTaskRecord(int softId, DownTaskRecord* record);
    // Where the record's installer is (or is being) saved, whatever the folder setting says
    // now; "" without a record.
    std::wstring GetInstallerPath(int softId);
    void CopyTaskMap(DownTaskMap& map);
    // FALSE (and an empty path) also when the engine cannot keep the installer there
    // (DownloadPath::In, the rule the pages' rows follow too).
    BOOL GetTargetPath(const SoftInfo* info, wchar_t* path);
    BOOL RegisterDownloadedFile(const DownloadEvent* event);
    BOOL NotifyNewDownload(int softId);
    void SetSubState(int softId, int value);
    void RefreshFromLibrary(int softId);
    int GetActiveCount() const { return m_nActive.load(); }

    // Downloads that did not finish, kept across the program's end: the end writes them into
    // UnfinishedListPath(), and the next start (before leftover parts are removed) takes up
    // each whose part is still there, from that part, and answers their ids. The list is read
    // once: a run that is killed leaves none, and its parts are leftovers. A download the user
    // had paused is listed paused, at the fraction its part had, until it is resumed.
    void KeepUnfinished();
    std::vector<int> ResumeUnfinished();
    std::wstring UnfinishedListPath() const;

    // An installer's file name: what follows the URL's last "/" (or "\\"), as the engine saves it.
    static const wchar_t* InstallerNameOfUrl(const wchar_t* url);

    void SetDownloadFolderSource(DownloadFolderSource source) { m_folderSource = source; }
    void SetLocalLog(LocalLogSink sink) { m_localLog = sink; }
    static int __stdcall DownloadEventCallback(const DownloadEvent* event);

private:
    struct Watch;
    static DWORD WINAPI MonitorThread(void* self);
    static DWORD WINAPI WatchStoppedTask(void* watch);
    void MonitorPass();
    bool WatchStep(Watch& watch, bool lastChance);
    void DeleteEngineTask(XlTaskHandle task, const wchar_t* engineFileName);
    bool IsTaskFile(const std::wstring& folder, const std::wstring& name);
    void CancelWatch(XlTaskHandle task);
    void StopWatches();
    void ForgetEndedWatches();
    std::wstring ProgramFolder() const;
    std::wstring DownloadFolder();
    DownTaskRecord* Find(int softId);
    int SettleFromStatus(DownTaskRecord* record, int status);
    void NoteFailure(int softId, float fraction);
    void TakeKeptFraction(int softId, XlTaskInfo* info);
    bool IsFailedTask(XlTaskHandle task);
    void LogStep(const char* format, ...);
    void CheckInstaller(int softId);
    XlTaskHandle FileDownload(const SoftInfo& info, int active, const wchar_t* target, bool start = true);

    // Engine layer, guarded by the engine mutex.
    std::unique_ptr<CDownWrapper> m_pWrapper;
    TaskNotifyHook m_pNotify = nullptr;
    std::unordered_map<XlTaskHandle, std::wstring> m_engineTasks;  // task -> save folder
    std::unique_ptr<wchar_t[]> m_pSavePath;                        // MAX_PATH, made by Init
    HANDLE m_hMonitor = nullptr;
    HANDLE m_hStop = nullptr;  // wakes the monitor and the watches at Uninit
    std::atomic<bool> m_bRunning{false};
    std::vector<std::shared_ptr<Watch>> m_watches;
    std::unordered_set<XlTaskHandle> m_failedTasks;  // failures already told to the notify hook

    // Software layer, guarded by the software lock.
    DownTaskMap m_records;
    std::atomic<int> m_nActive{0};
    CRITICAL_SECTION m_softLock;
    DownloadFolderSource m_folderSource = nullptr;
    std::atomic<LocalLogSink> m_localLog{nullptr};
};

// The lock of every call into the engine, one for the process. Each program defines it in the
// same file as, and before, its download manager, so it is built first and destroyed last:
// the manager's destructor still takes it.
extern Poco::Mutex EngineMutex;
// The program's one download manager.
extern CDownManager theDownManager;
