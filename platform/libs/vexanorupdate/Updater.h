// The one updater of the process behind the library's exports: the last query's offer, the
// package download on the library's own thread, and its task record.
#pragma once
#include <cstdint>
#include <string>

#include "HttpUrl.h"
#include "OwnedHandle.h"
#include "VexanorUpdate.h"

namespace VxUpdate {

class Updater {
public:
    static Updater& Instance();

    int Query(const char* serverUrl, const char* currentVersion);
    int SilenceSupported(int* supported);
    int Description(char* buffer, unsigned int* size);
    int TargetVersion(char* buffer, int* size);
    int Download(HANDLE event);
    int Tasks(void* buffer, unsigned int* size);
    int Apply(int* result);
    int Cancel();
    int Destroy();

    void SetAppFolder(const char* folder);
    void SetTaskListPadding(unsigned int bytes);
    void SetReportedTotal(int bytes);

private:
    Updater() = default;
    struct Offer {
        std::string version;      // ANSI (digits and dots)
        std::string description;  // ANSI
        bool silent = false;
        int code = 0;
        std::string packageName;  // as in the manifest (UTF-8)
        std::string packageUrl;
        int64_t size = 0;
    };

    static DWORD WINAPI DownloadThread(void* updater);
    void RunDownload(unsigned generation);
    int Transfer(unsigned generation, const std::string& url, const std::wstring& folder, const std::wstring& name);
    void Finish(unsigned generation, int state, int code);
    bool WorkerAlive() const;  // caller holds the lock
    std::wstring AppFolder() const;  // caller holds the lock

    VxNet::CriticalSection m_lock;  // guards every field below
    bool m_queried = false;
    bool m_offered = false;
    Offer m_offer;
    bool m_hasTask = false;
    bool m_downloaded = false;
    UpdateTaskRecord m_task{};
    unsigned m_generation = 0;  // a worker left behind by Destroy no longer writes here
    std::string m_appFolder;    // test hook; empty: the program's folder
    unsigned m_padding = 0;
    int m_reportedTotal = 0;  // test hook; 0: the real total
    VxNet::OwnedHandle m_cancel = VxNet::MakeManualEvent();
    VxNet::OwnedHandle m_doneEvent;  // our copy of the caller's event
    VxNet::OwnedHandle m_worker;
};

}  // namespace VxUpdate
