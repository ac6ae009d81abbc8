// VexanorDemoServer.exe: the loopback content, download and update server for running the
// program offline. It prints its root URL and writes it to a file, so that a launcher and
// tests can find the port the system chose.
//   VexanorDemoServer [--port N] [--root folder] [--url-file path] [--parent pid]
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "LoopbackServer.h"

namespace {

// Global because a console handler gets no context argument. Windows runs the handler on a thread
// of its own, so an event carries the request to wmain.
HANDLE g_quit = nullptr;

BOOL WINAPI OnConsoleControl(DWORD) {
    ::SetEvent(g_quit);
    // TRUE keeps the default handler from ending the process on Ctrl+C, so wmain can still stop
    // the server and delete the URL file.
    return TRUE;
}

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH];
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // "C:\demo\server.exe" gives "C:\demo", without the separator, so callers add their own.
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

struct Options {
    unsigned port = 0;
    std::wstring root;
    std::wstring urlFile;
    DWORD parent = 0;
};

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
    options.urlFile = ExeFolder() + L"\\VexanorDemoServer.url";
    for (int i = 1; i < argc; ++i) {
        std::wstring name = argv[i];
        // Each option takes a value, so a name left alone at the end is an error.
        if (i + 1 >= argc) return false;
        std::wstring value = argv[++i];
        if (name == L"--port") options.port = static_cast<unsigned>(std::wcstoul(value.c_str(), nullptr, 10));
        else if (name == L"--root") options.root = value;
        else if (name == L"--url-file") options.urlFile = value;
        else if (name == L"--parent") options.parent = static_cast<DWORD>(std::wcstoul(value.c_str(), nullptr, 10));
        else return false;
    }
    // Checked here because wmain narrows the port to 16 bits, where 65536 would turn into 0, the
    // value that lets the system choose.
    return options.port <= 65535;
}

bool WriteUrlFile(const std::wstring& path, const std::string& url) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    bool written = std::fprintf(file, "%s\r\n", url.c_str()) > 0;
    // Buffered text may reach the disk only at fclose, so its result counts too. It stands first
    // so that the file is closed even after a failed print.
    return std::fclose(file) == 0 && written;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: VexanorDemoServer [--port N] [--root folder] [--url-file path] [--parent pid]\n");
        return 2;
    }
    VxDemo::LoopbackServer server;
    if (!server.Start(static_cast<uint16_t>(options.port), options.root)) {
        std::fprintf(stderr, "VexanorDemoServer: cannot listen on 127.0.0.1:%u\n", options.port);
        return 1;
    }
    // Not fatal: the URL still goes to standard output below.
    if (!WriteUrlFile(options.urlFile, server.RootUrl()))
        std::fprintf(stderr, "VexanorDemoServer: cannot write %ls\n", options.urlFile.c_str());
    std::printf("%s\n", server.RootUrl().c_str());
    // Output to a pipe is buffered, and without the flush a launcher could wait for the URL while
    // this process sleeps in the wait below.
    std::fflush(stdout);

    // Created before the handler is registered, so the handler finds a valid event.
    g_quit = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    HANDLE waits[2] = {g_quit, nullptr};
    // Stays 1 without a parent process, as a null handle in the waited range would make the wait
    // fail at once.
    DWORD count = 1;
    if (options.parent) {
        // A process handle becomes signalled when the process exits, and SYNCHRONIZE is the right
        // needed to wait for that.
        waits[1] = ::OpenProcess(SYNCHRONIZE, FALSE, options.parent);
        if (waits[1]) count = 2;
        else std::fprintf(stderr, "VexanorDemoServer: no process %lu to follow\n", options.parent);
    }
    ::WaitForMultipleObjects(count, waits, FALSE, INFINITE);
    server.Stop();
    ::DeleteFileW(options.urlFile.c_str());
    if (waits[1]) ::CloseHandle(waits[1]);
    ::CloseHandle(g_quit);
    return 0;
}
