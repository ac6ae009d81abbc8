// One engine task: a GET of one URL into "<folder>\<name>.xltd", renamed to "<folder>\<name>"
// when every byte promised by the server has arrived. Beside the part, "<name>.xltd.cfg" keeps
// what a resume needs to ask for the rest of the same version (PartRecord); the task holds both
// from its first start on (PartFile), paused included. The transfer runs on a thread of the
// pool; no call waits for it: queries read the last figures under a short lock, and a start
// that meets a transfer still stopping leaves it to that transfer to begin again.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "HttpGet.h"
#include "OwnedHandle.h"
#include "PartFile.h"
#include "PartRecord.h"
#include "WorkerPool.h"
#include "Xldl.h"

namespace VxXl {

class DownloadTask {
public:
    DownloadTask(std::wstring url, std::wstring folder, std::wstring fileName, WorkerPool& workers);
    ~DownloadTask();  // ends the transfer; the files stay
    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;

    bool Start();
    bool Stop();
    void Query(XlTaskInfo& info);
    void ForceState(int state, float fraction);
    std::vector<int> History();

    // How long a transfer may receive nothing, or wait for a whole head, before it fails; 0
    // restores the usual time.
    static void SetStallTimeout(DWORD milliseconds);
    // An event set whenever a transfer has ended (test hook); null for none.
    static void SetEndEvent(HANDLE event);
    // An auto-reset event a transfer that was told to stop waits for before it ends (test
    // hook); null for none.
    static void SetStopGate(HANDLE gate);

private:
    // StartOver: the part belongs to another version of the file than the server now has.
    enum class Outcome { Complete, Failed, Stopped, StartOver };

    static void Work(void* task);
    void Run();
    Outcome Transfer();
    bool TakeFinalName();  // caller holds the lock
    void KeepPartLength();
    Outcome Attempt(int64_t have, PartRecord& kept);
    VxNet::IoResult OpenFollowingRedirects(VxNet::HttpGet& get, int64_t have, const std::string& ifRange);
    Outcome ReceiveBody(VxNet::HttpGet& get, int64_t offset, int64_t total, PartRecord& kept);
    bool RunAgain();  // false once the job has let the task go
    void EndTransfer();  // waits for the transfer after it was told to stop
    void SetState(int state);  // caller holds the lock
    bool Progress(int64_t received, int64_t total, bool head);  // false once a stop was asked
    void AskToStop();  // caller holds the lock

    const std::wstring m_url;
    const std::wstring m_fileName;
    const std::wstring m_finalPath;
    // The part and its record, and what the record says; only the transfer touches them, and
    // the destructor once the transfer has ended.
    PartFile m_part;
    PartRecord m_kept;

    VxNet::CriticalSection m_lock;  // guards the figures below; queries read the atomic ones without it
    std::atomic<int> m_state{XL_STATE_PAUSED};
    std::atomic<int64_t> m_received{0};
    std::atomic<int64_t> m_total{-1};
    std::atomic<float> m_forcedFraction{-1.0f};  // set by the test hook
    std::vector<int> m_history;
    bool m_stopAsked = false;  // set with m_cancel: the body sees it under the lock it takes anyway
    bool m_running = false;    // a job of the pool has the task, from its start to its last look
    bool m_startAgain = false; // a start came while the transfer was stopping

    VxNet::OwnedHandle m_cancel = VxNet::MakeManualEvent();
    WorkerPool& m_workers;  // not owned: the engine's
    VxNet::OwnedHandle m_idle = VxNet::MakeManualEvent(true);  // set, with m_running cleared, by the job's last look
};

}  // namespace VxXl
