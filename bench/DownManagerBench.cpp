// A 50 MB installer through the download manager (over xldl.dll) against a plain Winsock GET
// of the same file from the same loopback server, in the same run, the two arms taking turns
// at going first; then the time of one page tick's state pass over 50 records (GetSoftState
// then QueryDownloadInfo per row).
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "DownManager.h"
#include "LoopbackServer.h"
#include "PlainGet.h"
#include "VexanorFun.h"
#include "VexanorFunTest.h"

namespace {

constexpr uint64_t kSize = 50ull * 1024 * 1024;
// Odd, for a plain median; at 15 the median of the ratios moved by a tenth from run to run
// on this loaded machine, more than the arms differ.
constexpr int kRounds = 41;
constexpr int kRecords = 50;
const char* const kPath = "download/sized/52428800/Bench50M.exe";

std::unique_ptr<SoftInfo> InfoWithUrl(int softId, const std::wstring& url) {
    std::unique_ptr<SoftInfo> info(new SoftInfo());
    std::memset(info.get(), 0, sizeof(SoftInfo));
    SoftLib::GetSoftInfo(softId, info.get());
    info->softId = softId;
    wcsncpy(info->downloadUrl, url.c_str(), 127);
    return info;
}

// The installer through the manager, as a page drives it: start, then ask its state until it ended.
double ManagerGet(CDownManager& manager, VxBench::EngineEnd& end, const std::wstring& url) {
    std::unique_ptr<SoftInfo> info = InfoWithUrl(1001, url);
    double start = VxBench::Now();
    if (!manager.StartDownload(info.get(), 0)) return -1;
    XlTaskInfo state{};
    end.WaitUntil([&] {
        std::memset(&state, 0, sizeof(state));
        manager.QueryDownloadInfo(1001, &state);
        return state.state == XL_STATE_COMPLETE || state.state == XL_STATE_FAILED;
    });
    double seconds = VxBench::Now() - start;
    manager.RemoveTaskRecord(1001);
    return state.state == XL_STATE_COMPLETE ? seconds : -1;
}

}  // namespace

int wmain() {
    VxFunTest_Reset(0);
    VxDemo::LoopbackServer server;
    CDownManager manager;
    if (!server.Start() || !manager.Init()) {
        std::printf("DownManagerBench: the server, xldl.dll or its companion is missing\n");
        return 1;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"vx-downmanager-bench";
    CreateDirectoryW(folder.c_str(), nullptr);
    manager.SetSavePath(folder.c_str());
    std::wstring plainFile = folder + L"\\plain.bin", managerFile = folder + L"\\Bench50M.exe";
    std::string url = server.RootUrl() + kPath;

    std::vector<double> plains, viaManagers;
    {
        // The hook on the engine's end event goes before Uninit unloads the engine, which would
        // leave its destructor calling into a freed DLL.
        VxBench::EngineEnd end;
        auto plain = [&] {
            DeleteFileW(plainFile.c_str());
            return VxBench::PlainGet(server.Port(), kPath, kSize, plainFile);
        };
        auto viaManager = [&] {
            DeleteFileW(managerFile.c_str());
            return ManagerGet(manager, end, std::wstring(url.begin(), url.end()));
        };
        if (!VxBench::AlternateRounds(kRounds, plain, viaManager, plains, viaManagers)) {
            std::printf("DownManagerBench: a transfer failed\n");
            return 1;
        }
    }
    VxBench::ReportRounds("CDownManager", "manager", 1.2, plains, viaManagers, kSize);

    // 50 live downloads, held by the server half-way, then one tick's pass over their rows.
    for (int i = 0; i < kRecords; ++i) {
        int softId = 1001 + i;
        std::string held = server.RootUrl() + "download/held/Row" + std::to_string(softId) + ".exe";
        manager.StartDownload(InfoWithUrl(softId, std::wstring(held.begin(), held.end())).get(), 1);
    }
    double passStart = VxBench::Now();
    int downloading = 0;
    XlTaskInfo info;
    for (int i = 0; i < kRecords; ++i) {
        if (manager.GetSoftState(1001 + i) == 3) ++downloading;
        std::memset(&info, 0, sizeof(info));
        manager.QueryDownloadInfo(1001 + i, &info);
    }
    double pass = VxBench::Now() - passStart;
    std::printf("state pass over %d records (%d downloading): %.3f ms\n", kRecords, downloading, pass * 1000);

    for (int i = 0; i < kRecords; ++i) manager.DeleteDownload(1001 + i);
    server.ReleaseHeld();
    manager.Uninit();
    DeleteFileW(plainFile.c_str());
    DeleteFileW(managerFile.c_str());
    return 0;
}
