// A 50 MB file from the loopback server through xldl.dll, against a plain Winsock GET of the
// same file from the same server written to a file the same way, in the same run, the two
// arms taking turns at going first. Prints both median times and the median of the rounds'
// ratios (goal: at most 1.1).
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "LoopbackServer.h"
#include "PlainGet.h"
#include "Xldl.h"

namespace {

constexpr uint64_t kSize = 50ull * 1024 * 1024;
// Odd, for a plain median; at 15 the median of the ratios moved by a tenth from run to run
// on this loaded machine, more than the arms differ.
constexpr int kRounds = 41;
const char* const kPath = "download/sized/52428800/Bench50M.bin";

std::wstring Folder() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

struct Engine {
    HMODULE module = LoadLibraryW((Folder() + L"\\xldl.dll").c_str());
    template <typename T>
    T Find(const char* name) {
        return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    XL_Init_t init = Find<XL_Init_t>("XL_Init");
    XL_UnInit_t unInit = Find<XL_UnInit_t>("XL_UnInit");
    XL_CreateTask_t create = Find<XL_CreateTask_t>("XL_CreateTask");
    XL_StartTask_t start = Find<XL_StartTask_t>("XL_StartTask");
    XL_DeleteTask_t remove = Find<XL_DeleteTask_t>("XL_DeleteTask");
    XL_QueryTaskInfoEx_t query = Find<XL_QueryTaskInfoEx_t>("XL_QueryTaskInfoEx");
};

// The same file through the engine, as the program drives it: create, start, ask until it ended.
double EngineGet(Engine& engine, VxBench::EngineEnd& end, const std::string& url, const std::wstring& folder) {
    XlTaskParam* param = new XlTaskParam{};
    std::wstring wideUrl(url.begin(), url.end());
    wideUrl.copy(param->url, wideUrl.size());
    std::wstring name = L"Bench50M.bin";
    name.copy(param->fileName, name.size());
    folder.copy(param->saveFolder, folder.size());
    double start = VxBench::Now();
    XlTaskHandle task = engine.create(param);
    delete param;
    if (!task || !engine.start(task)) return -1;
    XlTaskInfo info{};
    end.WaitUntil([&] {
        engine.query(task, &info);
        return info.state == XL_STATE_COMPLETE || info.state == XL_STATE_FAILED;
    });
    double seconds = VxBench::Now() - start;
    engine.remove(task);
    return info.state == XL_STATE_COMPLETE ? seconds : -1;
}

}  // namespace

int wmain() {
    VxDemo::LoopbackServer server;
    Engine engine;
    if (!engine.module || !engine.init || !engine.create || !engine.query || !server.Start()) {
        std::printf("DownloadBench: xldl.dll or the server is missing\n");
        return 1;
    }
    if (!engine.init()) {
        std::printf("DownloadBench: XL_Init failed (download\\MiniThunderPlatform.exe missing?)\n");
        return 1;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"vx-download-bench";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring plainFile = folder + L"\\plain.bin", engineFile = folder + L"\\Bench50M.bin";

    VxBench::EngineEnd end;
    std::vector<double> plains, viaEngines;
    auto plain = [&] {
        DeleteFileW(plainFile.c_str());
        return VxBench::PlainGet(server.Port(), kPath, kSize, plainFile);
    };
    auto viaEngine = [&] {
        DeleteFileW(engineFile.c_str());
        return EngineGet(engine, end, server.RootUrl() + kPath, folder);
    };
    if (!VxBench::AlternateRounds(kRounds, plain, viaEngine, plains, viaEngines)) {
        std::printf("DownloadBench: a transfer failed\n");
        return 1;
    }
    engine.unInit();
    DeleteFileW(plainFile.c_str());
    DeleteFileW(engineFile.c_str());
    RemoveDirectoryW(folder.c_str());
    VxBench::ReportRounds("xldl.dll", "xldl", 1.1, plains, viaEngines, kSize);
    return 0;
}
