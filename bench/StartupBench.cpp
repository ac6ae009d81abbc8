// The program's start as a user feels it: Vexanor.exe started through CreateProcess (with the
// loopback demo server running) until its main window has been painted once in full, against a
// bare Win32 program that opens a window of the same size and paints it once, started the same
// way in the same run. The two alternate round by round; a first, warming start of each is not
// counted. The program runs from its own folder, as it is delivered.
//
// "Painted once in full" is seen from outside: the window is visible, the system holds no part
// of it or of its child windows still to be painted, and its thread has come back to its message loop (a message sent
// to it has been answered), so the paint that emptied the update region has ended.
//
//   StartupBench.exe [rounds] [--png] [--program <folder of Vexanor.exe>]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "TestSupport.h"

namespace {

const DWORD kBoundMs = 60000;

std::wstring s_programFolder;  // the built program's folder unless given

std::wstring ProgramFolder()
{
    if (!s_programFolder.empty()) return s_programFolder;
    std::wstring path = L"Z:";
    for (const char* p = VX_APP_BIN; *p; ++p) path += (*p == '/') ? L'\\' : static_cast<wchar_t>(*p);
    return path + L"\\";
}

std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// A started process, ended when it goes out of scope if it has not ended by itself.
class Child {
public:
    Child(std::wstring commandLine, const std::wstring& folder)
    {
        STARTUPINFOW startup{sizeof(startup)};
        m_bStarted = ::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                      &startup, &m_process) != FALSE;
    }
    ~Child()
    {
        if (!m_bStarted) return;
        if (::WaitForSingleObject(m_process.hProcess, kBoundMs) == WAIT_TIMEOUT) ::TerminateProcess(m_process.hProcess, 99);
        ::CloseHandle(m_process.hProcess);
        ::CloseHandle(m_process.hThread);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_bStarted; }
    // For a child that would not end by itself before this process.
    void End() const
    {
        if (m_bStarted && !Ended()) ::TerminateProcess(m_process.hProcess, 0);
    }
    bool Ended() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }
    DWORD Id() const { return m_process.dwProcessId; }
    // Gives the processor away for a moment while the child works, ending early if it ends.
    void GiveWay() const { ::WaitForSingleObject(m_process.hProcess, 1); }

private:
    PROCESS_INFORMATION m_process{};
    bool m_bStarted = false;
};

// Whether the system still holds a part of the window, or of a visible child window (the web
// view draws in one), to be painted.
BOOL CALLBACK NoteChildToPaint(HWND hChild, LPARAM lParam)
{
    if (::IsWindowVisible(hChild) && ::GetUpdateRect(hChild, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(lParam) = true;
        return FALSE;
    }
    return TRUE;
}

bool NeedsPaint(HWND hWnd)
{
    if (::GetUpdateRect(hWnd, nullptr, FALSE)) return true;
    bool bChild = false;
    ::EnumChildWindows(hWnd, &NoteChildToPaint, reinterpret_cast<LPARAM>(&bChild));
    return bChild;
}

// The child's visible window painted once in full, or null when it did not come within the bound.
HWND WaitForFirstPaint(const Child& child, int minWidth)
{
    const DWORD start = ::GetTickCount();
    auto inTime = [start] { return ::GetTickCount() - start < kBoundMs; };
    HWND found = nullptr;
    while (inTime() && !child.Ended()) {
        found = VxTest::VisibleProcessWindow(child.Id(), minWidth);
        if (found != nullptr) break;
        child.GiveWay();
    }
    if (found == nullptr) return nullptr;
    while (inTime() && !child.Ended() && NeedsPaint(found)) child.GiveWay();
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(found, WM_NULL, 0, 0, SMTO_NORMAL, kBoundMs, &answer)) return nullptr;
    return found;
}

struct Start {
    double ms = -1;
    int width = 0;
    int height = 0;
};

Start StartVexanor(bool bSavePng)
{
    const std::wstring folder = ProgramFolder();
    VxBench::Stopwatch watch;
    Child program(L"\"" + folder + L"Vexanor.exe\"", folder);
    HWND hWnd = program.Started() ? WaitForFirstPaint(program, 600) : nullptr;
    Start start;
    if (hWnd == nullptr) return start;
    start.ms = watch.Milliseconds();
    RECT rc{};
    ::GetWindowRect(hWnd, &rc);
    start.width = rc.right - rc.left;
    start.height = rc.bottom - rc.top;
    if (bSavePng) VxTest::SaveWindowPng(hWnd, L"bench_startup_first_paint");
    // The close button's message: the program shuts down in order.
    ::PostMessageW(hWnd, WM_USER + 5, 2, 0);
    return start;
}

double StartBare(int nWidth, int nHeight)
{
    const std::wstring folder = OwnFolder();
    VxBench::Stopwatch watch;
    Child bare(L"\"" + folder + L"BareWindow.exe\" " + std::to_wstring(nWidth) + L" " + std::to_wstring(nHeight), folder);
    HWND hWnd = bare.Started() ? WaitForFirstPaint(bare, nWidth) : nullptr;
    if (hWnd == nullptr) return -1;
    const double ms = watch.Milliseconds();
    ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    return ms;
}

// The demo server writes its address beside the program, where the program looks for it.
bool WaitForServer(const Child& server, const std::wstring& urlFile)
{
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < kBoundMs && !server.Ended()) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (::GetFileAttributesExW(urlFile.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0) return true;
        server.GiveWay();
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int nRounds = 7;
    bool bSavePng = false;
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--png") == 0)
            bSavePng = true;
        else if (std::wcscmp(argv[i], L"--program") == 0 && i + 1 < argc)
            s_programFolder = std::wstring(argv[++i]) + L"\\";
        else
            nRounds = _wtoi(argv[i]);
    }
    const std::wstring folder = ProgramFolder();
    const std::wstring urlFile = folder + L"VexanorDemoServer.url";
    ::DeleteFileW(urlFile.c_str());
    Child server(L"\"" + folder + L"VexanorDemoServer.exe\" --parent " + std::to_wstring(::GetCurrentProcessId()), folder);
    if (!server.Started() || !WaitForServer(server, urlFile)) {
        std::printf("the demo server did not start\n");
        return 1;
    }
    // The server would wait for this process to end: ended first, on every way out.
    struct ServerEnd {
        const Child& server;
        ~ServerEnd() { server.End(); }
    } serverEnd{server};

    const Start warm = StartVexanor(bSavePng);
    if (warm.ms < 0) {
        std::printf("no main window painted\n");
        return 1;
    }
    StartBare(warm.width, warm.height);
    std::vector<double> program, bare;
    for (int round = 0; round < nRounds; ++round) {
        // Which one starts first alternates, so neither always finds the other's end still running.
        if (round % 2 == 0) program.push_back(StartVexanor(false).ms);
        bare.push_back(StartBare(warm.width, warm.height));
        if (round % 2 == 1) program.push_back(StartVexanor(false).ms);
    }
    for (double ms : program)
        if (ms < 0) {
            std::printf("a start of the program painted no main window\n");
            return 1;
        }
    const double dProgram = VxBench::Median(program);
    const double dBare = VxBench::Median(bare);
    std::printf("Vexanor.exe, start to the main window (%d x %d) painted: %.1f ms (median of %d; warm-up %.1f ms)\n",
                warm.width, warm.height, dProgram, nRounds, warm.ms);
    std::printf("bare window of the same size, start to painted: %.1f ms\n", dBare);
    std::printf("ratio program / bare: %.2f\n", dBare > 0 ? dProgram / dBare : 0.0);
    return 0;
}
