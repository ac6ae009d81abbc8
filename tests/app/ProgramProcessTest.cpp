// The real program under Wine, started from a fresh copy of its folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestKit.h"
#include "ZipBuilder.h"

namespace {

using AppTest::ProgramFolder;
using AppTest::WindowsPath;

void CopyTree(const CString& from, const CString& to, bool withPackage)
{
    ::CreateDirectoryW(to, nullptr);
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW(from + L"*", &data);
    if (hFind == INVALID_HANDLE_VALUE) return;
    do {
        const CString name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (name.Right(4).CompareNoCase(L".log") == 0 || name == L"Setting.xml" || name == L"state.xml") continue;
        if (!withPackage && name == L"Vexanor.ui") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyTree(from + name + L"\\", to + name + L"\\", withPackage);
        else
            ::CopyFileW(from + name, to + name, FALSE);
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
}

void DeleteTree(const CString& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW(folder + L"*", &data);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            const CString name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(folder + name + L"\\");
            else
                ::DeleteFileW(folder + name);
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(folder);
}

std::string ReadFile(const CString& path)
{
    std::string content;
    FILE* in = _wfopen(path, L"rb");
    if (in == nullptr) return content;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0) content.append(buffer, n);
    fclose(in);
    return content;
}

// A fresh program folder under the test output, removed again at the end.
// A visible top-level window of one process, at least minWidth wide.
struct WindowSearch {
    DWORD pid;
    int minWidth;
    HWND found;

    static BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam)
    {
        auto* s = reinterpret_cast<WindowSearch*>(lParam);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hWnd, &pid);
        RECT rc{};
        ::GetWindowRect(hWnd, &rc);
        if (pid == s->pid && ::IsWindowVisible(hWnd) && rc.right - rc.left >= s->minWidth) {
            s->found = hWnd;
            return FALSE;
        }
        return TRUE;
    }
};

class ProgramCopy {
public:
    enum class Skin { Package, LooseFiles, Garbage, BrokenResourceList };

    ProgramCopy(const wchar_t* lpszName, Skin skin, const char* lpszMutex = nullptr)
    {
        m_folder = CString(VxTest::OutputDir().c_str()) + L"\\" + lpszName + L"\\";
        DeleteTree(m_folder);
        CopyTree(ProgramFolder(), m_folder, skin == Skin::Package);
        if (skin == Skin::LooseFiles) {
            CopyTree(WindowsPath(VX_SKIN_SOURCE) + L"\\xml\\", m_folder + L"xml\\", true);
            CopyTree(WindowsPath(VX_SKIN_PICTURES) + L"\\skins\\", m_folder + L"skins\\", true);
            if (lpszMutex != nullptr) {
                std::string resource = ReadFile(m_folder + L"xml\\resource.xml");
                const std::string from = "name=\"appMutex\" value=\"Vexanor.SoftwareManager\"";
                const size_t at = resource.find(from);
                if (at != std::string::npos)
                    resource.replace(at, from.size(), std::string("name=\"appMutex\" value=\"") + lpszMutex + "\"");
                FILE* out = _wfopen(m_folder + L"xml\\resource.xml", L"wb");
                fwrite(resource.data(), 1, resource.size(), out);
                fclose(out);
            }
        }
        if (skin == Skin::BrokenResourceList) {
            // A sound zip archive whose resource list is cut in the middle of an element.
            const std::string bytes =
                VxTest::BuildZip({{"xml/resource.xml", "<?xml version=\"1.0\"?>\n<root><res type=\"xml\" name=\"dlg_m"}}).bytes;
            FILE* out = _wfopen(m_folder + L"Vexanor.ui", L"wb");
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        if (skin == Skin::Garbage) {
            FILE* out = _wfopen(m_folder + L"Vexanor.ui", L"wb");
            fputs("this is not a zip archive", out);
            fclose(out);
        }
        ::CreateDirectoryW(m_folder + L"log", nullptr);
    }
    ~ProgramCopy()
    {
        for (PROCESS_INFORMATION& process : m_processes) {
            if (::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(process.hProcess, 99);
            ::CloseHandle(process.hProcess);
            ::CloseHandle(process.hThread);
        }
        DeleteTree(m_folder);
    }

    const CString& Folder() const { return m_folder; }

    // Starts Vexanor.exe (from another current directory, as a user would) and answers its index.
    int Start()
    {
        ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", L"http://127.0.0.1:9/");
        STARTUPINFOW startup{sizeof(startup)};
        PROCESS_INFORMATION process{};
        CString commandLine = L"\"" + m_folder + L"Vexanor.exe\"";
        const BOOL bStarted = ::CreateProcessW(nullptr, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr,
                                               L"C:\\", &startup, &process);
        commandLine.ReleaseBuffer();
        ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", nullptr);
        if (!bStarted) return -1;
        m_processes.push_back(process);
        return static_cast<int>(m_processes.size()) - 1;
    }

    HANDLE Process(int index) const { return m_processes[index].hProcess; }

    // The process's visible top-level window at least minWidth wide, or null.
    HWND VisibleWindow(int index, int minWidth = 0) const
    {
        WindowSearch search{m_processes[index].dwProcessId, minWidth, nullptr};
        ::EnumWindows(&WindowSearch::Visit, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // The main window (the only wide one), or with minWidth 0 any window such as a message box.
    HWND WaitForWindow(int index, int minWidth = 600) const
    {
        HWND hWnd = nullptr;
        VxTest::PumpUntil([&] { return (hWnd = VisibleWindow(index, minWidth)) != nullptr || Ended(index); }, 60000);
        return hWnd;
    }

    bool Ended(int index) const { return ::WaitForSingleObject(Process(index), 0) == WAIT_OBJECT_0; }

    DWORD WaitForExit(int index) const
    {
        if (::WaitForSingleObject(Process(index), 30000) != WAIT_OBJECT_0) return 0xFFFFFFFF;
        DWORD code = 0;
        ::GetExitCodeProcess(Process(index), &code);
        return code;
    }

    std::string BrLog() const { return ReadFile(m_folder + L"log\\ZyvVexanor.log"); }
    std::string FunLog() const { return ReadFile(m_folder + L"VexanorFun\\VexanorFun.log"); }

private:
    CString m_folder;
    std::vector<PROCESS_INFORMATION> m_processes;
};

// Clicks the main window's close button as a user would: the pointer really over it, since
// the window tracks the mouse to choose the control under it.
void ClickClose(HWND hWnd)
{
    RECT rc{};
    ::GetClientRect(hWnd, &rc);
    POINT point{rc.right - 23, 19};
    POINT screen = point;
    ::ClientToScreen(hWnd, &screen);
    // The window takes the press only as its thread's active window under the pointer: another
    // start's window may cover it until it has come to the front.
    ::SetForegroundWindow(hWnd);
    const DWORD threadId = ::GetWindowThreadProcessId(hWnd, nullptr);
    VxTest::PumpUntil([hWnd, screen, threadId] {
        GUITHREADINFO info{sizeof(info)};
        return ::GetGUIThreadInfo(threadId, &info) && info.hwndActive == hWnd &&
               ::GetAncestor(::WindowFromPoint(screen), GA_ROOT) == hWnd;
    }, 10000);
    ::SetCursorPos(screen.x, screen.y);
    const LPARAM position = MAKELPARAM(point.x, point.y);
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, position);
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, position);
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, position);
}

// The "YYYY-MM-DD HH:MM:SS.mmm" that both logs put first on the line holding the piece.
std::string TimeOfLine(const std::string& log, const std::string& piece)
{
    const size_t at = log.find(piece);
    if (at == std::string::npos) return "(missing: " + piece + ")";
    const size_t begin = log.rfind('\n', at);
    return log.substr(begin == std::string::npos ? 0 : begin + 1, 23);
}

void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces)
{
    size_t at = 0;
    for (const std::string& piece : pieces) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << piece << "\n" << text;
        at = found + piece.size();
    }
}

TEST(ProgramProcess, StartsInOrderShowsItsWindowAndShutsDownInOrder)
{
    ProgramCopy program(L"app_start_order", ProgramCopy::Skin::Package);
    const int first = program.Start();
    ASSERT_EQ(first, 0);
    HWND hWnd = program.WaitForWindow(first);
    ASSERT_NE(hWnd, nullptr) << "no window; log:\n" << program.BrLog();
    VxTest::SaveWindowPng(hWnd, L"app_process_main");

    // The download manager registers its callback (ordinal 16) while the statics are built,
    // before InitInstance writes its first line; the library is initialised from InitInstance.
    const std::string funLog = program.FunLog();
    ExpectInOrder(funLog, {"16 SetDownloadEventCallback(callback)", "21 InitLibrary(0, 2)",
                           "1 SetServerUrl(http://127.0.0.1:9/)"});
    ExpectInOrder(program.BrLog(), {"CVexanorApp::InitInstance", "DefaulteDir::path", "CDuiHandlerMain::OnInit",
                                    "CDuiHandlerHome::OnInit"});
    EXPECT_LE(TimeOfLine(funLog, "16 SetDownloadEventCallback(callback)"),
              TimeOfLine(program.BrLog(), "CVexanorApp::InitInstance"));
    EXPECT_TRUE(::GetFileAttributesW(program.Folder() + L"Setting.xml") != INVALID_FILE_ATTRIBUTES);

    ClickClose(hWnd);
    ASSERT_EQ(program.WaitForExit(first), 0u);
    ExpectInOrder(program.BrLog(), {"CDuiHandlerHome::OnInit", "shutdown: framework released",
                                    "shutdown: download manager uninitialised"});
    ExpectInOrder(program.FunLog(), {"1 SetServerUrl", "16 SetDownloadEventCallback(null)"});
}

TEST(ProgramProcess, ASecondStartHandsOverAndLeavesWithoutAWindow)
{
    ProgramCopy program(L"app_single_instance", ProgramCopy::Skin::Package);
    const int first = program.Start();
    HWND hWnd = program.WaitForWindow(first);
    ASSERT_NE(hWnd, nullptr);
    ::ShowWindow(hWnd, SW_MINIMIZE);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return ::IsIconic(hWnd) != FALSE; }));

    // The hand-over is announced with a 200 ms answer time; a machine too busy to answer in
    // time loses that one announcement, so a user would start again: so do we, a few times.
    bool bRestored = false;
    for (int attempt = 0; attempt < 3 && !bRestored; ++attempt) {
        ::WaitForInputIdle(program.Process(first), 10000);
        const int second = program.Start();
        ASSERT_GT(second, 0);
        EXPECT_EQ(program.WaitForExit(second), 0u);
        EXPECT_EQ(program.VisibleWindow(second), nullptr);
        bRestored = VxTest::PumpUntil([&] { return !::IsIconic(hWnd); }, 5000);
    }
    EXPECT_TRUE(bRestored) << "the first window stays minimised";
    const std::string log = program.BrLog();
    ExpectInOrder(log, {"second start handed over to the running instance", "shutdown: framework released",
                        "shutdown: download manager uninitialised"});
    if (!bRestored) ::ShowWindow(hWnd, SW_RESTORE);

    ClickClose(hWnd);
    EXPECT_EQ(program.WaitForExit(first), 0u);
}

TEST(ProgramProcess, AnEmptyMutexNameLetsEveryStartOpenItsWindow)
{
    ProgramCopy program(L"app_no_mutex", ProgramCopy::Skin::LooseFiles, "");
    const int first = program.Start();
    HWND hFirst = program.WaitForWindow(first);
    ASSERT_NE(hFirst, nullptr) << program.BrLog();
    const int second = program.Start();
    HWND hSecond = program.WaitForWindow(second);
    ASSERT_NE(hSecond, nullptr);
    EXPECT_NE(hFirst, hSecond);
    // Two windows of one size at one place: the later covers the earlier, and the window
    // manager may keep the activation from the earlier one, which then ignores a click. Both
    // end as their close button ends them; the click itself is proved by the other starts.
    for (HWND hWnd : {hSecond, hFirst}) ::PostMessageW(hWnd, WM_USER + 5, 2, 0);
    EXPECT_EQ(program.WaitForExit(first), 0u) << program.BrLog();
    EXPECT_EQ(program.WaitForExit(second), 0u);
}

TEST(ProgramProcess, ADamagedSkinPackageIsReportedAndEndsWithAnErrorCode)
{
    ProgramCopy program(L"app_bad_skin", ProgramCopy::Skin::Garbage);
    const int first = program.Start();
    HWND hBox = program.WaitForWindow(first, 0);
    ASSERT_NE(hBox, nullptr);
    wchar_t caption[64] = {};
    ::GetWindowTextW(hBox, caption, 64);
    EXPECT_STREQ(caption, L"Vexanor");
    const std::string log = program.BrLog();
    EXPECT_NE(log.find("Vexanor.ui"), std::string::npos) << log;
    ExpectInOrder(log, {"shutdown: framework released", "shutdown: download manager uninitialised"});
    ::PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.WaitForExit(first), 2u);
}

TEST(ProgramProcess, APackageWhoseResourceListDoesNotParseIsReportedWithThePackagesOwnReason)
{
    ProgramCopy program(L"app_bad_list", ProgramCopy::Skin::BrokenResourceList);
    const int first = program.Start();
    HWND hBox = program.WaitForWindow(first, 0);
    ASSERT_NE(hBox, nullptr);
    wchar_t text[512] = {};
    ::GetDlgItemTextW(hBox, 0xFFFF, text, 512);  // the message box's text
    const CString strText(text);
    EXPECT_NE(strText.Find(L"the resource list of the skin does not parse"), -1) << CStringA(strText).GetString();
    EXPECT_EQ(strText.Find(L"dlg_main"), -1) << CStringA(strText).GetString();
    const std::string log = program.BrLog();
    EXPECT_NE(log.find("Vexanor.ui\\xml\\resource.xml: the resource list of the skin does not parse"), std::string::npos)
        << log;
    ::PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.WaitForExit(first), 2u);
}

}  // namespace
