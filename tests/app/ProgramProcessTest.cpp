// The real program under Wine, started from a fresh copy of its folder.
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppPaths.h"
#include "AppTestKit.h"
#include "DemoInstaller.h"
#include "DownManager.h"
#include "DownloadFolder.h"
#include "ForeignLeftovers.h"
#include "LoopbackServer.h"
#include "ScratchFolder.h"
#include "VexanorStart.h"
#include "Xldl.h"
#include "ZipBuilder.h"
#include "vx/OwnedHandle.h"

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
        if (name.Right(4).CompareNoCase(L".log") == 0 || name == L"Setting.xml" || name == L"state.xml" ||
            name == L"state.journal")
            continue;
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

// A top-level window of one process with this title; of this class too, when one is given, and
// shown, when asked.
struct WindowSearch {
    DWORD pid;
    const wchar_t* title;
    const wchar_t* className;  // null: any
    bool shownOnly;
    HWND found;

    static BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam)
    {
        auto* s = reinterpret_cast<WindowSearch*>(lParam);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hWnd, &pid);
        wchar_t className[16] = {};
        ::GetClassNameW(hWnd, className, 16);
        wchar_t title[64] = {};
        ::GetWindowTextW(hWnd, title, 64);
        if (pid != s->pid || wcscmp(title, s->title) != 0 || (s->className && wcscmp(className, s->className) != 0) ||
            (s->shownOnly && !::IsWindowVisible(hWnd)))
            return TRUE;
        s->found = hWnd;
        return FALSE;
    }
};

HWND FindWindowOf(HANDLE hProcess, const wchar_t* lpszTitle, const wchar_t* lpszClass, bool bShownOnly)
{
    WindowSearch search{::GetProcessId(hProcess), lpszTitle, lpszClass, bShownOnly, nullptr};
    ::EnumWindows(&WindowSearch::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool HasWindowTitled(HANDLE hProcess, const wchar_t* lpszTitle)
{
    return FindWindowOf(hProcess, lpszTitle, nullptr, false) != nullptr;
}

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
                std::string resource = VxTest::ReadWholeFile(std::wstring(m_folder + L"xml\\resource.xml"));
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
        return VxTest::VisibleProcessWindow(m_processes[index].dwProcessId, minWidth);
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

    std::string BrLog() const { return VxTest::ReadWholeFile(std::wstring(m_folder + L"log\\ZyvVexanor.log")); }
    std::string FunLog() const { return VxTest::ReadWholeFile(std::wstring(m_folder + L"VexanorFun\\VexanorFun.log")); }

private:
    CString m_folder;
    std::vector<PROCESS_INFORMATION> m_processes;
};

bool IsActiveUnder(HWND hWnd, POINT screen)
{
    GUITHREADINFO info{sizeof(info)};
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(hWnd, nullptr), &info) && info.hwndActive == hWnd &&
           ::GetAncestor(::WindowFromPoint(screen), GA_ROOT) == hWnd;
}

// Clicks the main window's close button as a user would: the pointer really over it, since
// the window tracks the mouse to choose the control under it.
void ClickClose(HWND hWnd)
{
    RECT rc{};
    ::GetClientRect(hWnd, &rc);
    POINT point{rc.right - 23, 19};
    POINT screen = point;
    ::ClientToScreen(hWnd, &screen);
    const LPARAM position = MAKELPARAM(point.x, point.y);
    // The window takes the press only as its thread's active window under the pointer: another
    // start's window may cover it until it has come to the front, and another program on the
    // display may take the activation at any moment. A press that lost the activation before
    // its release was dropped, as a user's would be, and is made again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        ASSERT_TRUE(VxTest::PumpUntil([hWnd, screen] {
            if (IsActiveUnder(hWnd, screen)) return true;
            ::SetForegroundWindow(hWnd);
            return false;
        }, 10000))
            << "the window is not the active one under the pointer";
        ::SetCursorPos(screen.x, screen.y);
        ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, position);
        ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, position);
        ::SendMessageW(hWnd, WM_LBUTTONUP, 0, position);
        if (!::IsWindow(hWnd) || IsActiveUnder(hWnd, screen)) return;
    }
    ADD_FAILURE() << "the window lost the activation during every click";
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
    // Taken once the program is idle, the window repainted in full.
    ::WaitForInputIdle(program.Process(first), 10000);
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::SaveWindowPng(hWnd, L"app_process_main");

    // The download manager registers its callback (ordinal 16) while the statics are built,
    // before InitInstance writes its first line; the library is initialised from InitInstance.
    const std::string funLog = program.FunLog();
    ExpectInOrder(funLog, {"16 SetDownloadEventCallback(callback)", "21 InitLibrary(0, 2)",
                           "1 SetServerUrl(http://127.0.0.1:9/)"});
    // The engine's line ("[Vexanor(120)]", its start succeeded) comes before the main handler's.
    ExpectInOrder(program.BrLog(), {"CVexanorApp::InitInstance", "default download folder [", "[Vexanor(120)]",
                                    "CDuiHandlerMain::OnInit", "CDuiHandlerHome::OnInit"});
    EXPECT_LE(TimeOfLine(funLog, "16 SetDownloadEventCallback(callback)"),
              TimeOfLine(program.BrLog(), "CVexanorApp::InitInstance"));
    EXPECT_TRUE(::GetFileAttributesW(program.Folder() + L"Setting.xml") != INVALID_FILE_ATTRIBUTES);
    // Made once the main window has been painted, and hidden.
    for (const wchar_t* lpszTitle : {L"Vexanor 升级", L"通知"})
        EXPECT_TRUE(VxTest::PumpUntil([&] { return HasWindowTitled(program.Process(first), lpszTitle); }, 30000))
            << "no hidden dialog titled " << WideToUtf8String(lpszTitle);

    ClickClose(hWnd);
    ASSERT_EQ(program.WaitForExit(first), 0u);
    ExpectInOrder(program.BrLog(), {"CDuiHandlerHome::OnInit", "shutdown: framework released",
                                    "shutdown: download manager uninitialised"});
    ExpectInOrder(program.FunLog(), {"1 SetServerUrl", "16 SetDownloadEventCallback(null)"});
}

size_t CountOf(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

// When a start is closed: as soon as its window shows, once it is idle after its first paint
// (both before the hidden dialogs made after that paint), or once those dialogs exist.
enum class CloseMoment { WhenShown, WhenIdle, AfterHiddenDialogs };

// Every start shuts down in order and ends with 0, and no crash left a dump beside the program.
TEST(ProgramProcess, AStartClosedAtOnceShutsDownInOrderWithoutACrash)
{
    ProgramCopy program(L"app_quick_close", ProgramCopy::Skin::Package);
    const CloseMoment moments[] = {CloseMoment::WhenShown, CloseMoment::WhenIdle, CloseMoment::AfterHiddenDialogs,
                                   CloseMoment::WhenShown};
    for (const CloseMoment moment : moments) {
        const int index = program.Start();
        ASSERT_GE(index, 0);
        HWND hWnd = program.WaitForWindow(index);
        ASSERT_NE(hWnd, nullptr) << program.BrLog();
        if (moment != CloseMoment::WhenShown) ::WaitForInputIdle(program.Process(index), 10000);
        if (moment == CloseMoment::AfterHiddenDialogs) {
            for (const wchar_t* lpszTitle : {L"Vexanor 升级", L"通知"}) {
                ASSERT_TRUE(VxTest::PumpUntil([&] { return HasWindowTitled(program.Process(index), lpszTitle); }, 30000));
            }
        }
        ::PostMessageW(hWnd, WM_USER + 5, 2, 0);
        EXPECT_EQ(program.WaitForExit(index), 0u) << "start " << index << ", close moment " << static_cast<int>(moment);
    }
    const std::string log = program.BrLog();
    EXPECT_EQ(CountOf(log, "shutdown: download manager uninitialised"), std::size(moments)) << log;
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW(program.Folder() + L"*.dmp", &data);
    EXPECT_EQ(hFind, INVALID_HANDLE_VALUE) << "a crash dump was written";
    if (hFind != INVALID_HANDLE_VALUE) ::FindClose(hFind);
}

TEST(ProgramProcess, ASecondStartHandsOverAndLeavesWithoutAWindow)
{
    ProgramCopy program(L"app_single_instance", ProgramCopy::Skin::Package);
    const int first = program.Start();
    HWND hWnd = program.WaitForWindow(first);
    ASSERT_NE(hWnd, nullptr);
    ::ShowWindow(hWnd, SW_MINIMIZE);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return ::IsIconic(hWnd) != FALSE; }));

    // One start: a first instance too busy to answer at once is asked again by the second.
    const int second = program.Start();
    ASSERT_GT(second, 0);
    EXPECT_EQ(program.WaitForExit(second), 0u);
    EXPECT_EQ(program.VisibleWindow(second), nullptr);
    const bool bRestored = VxTest::PumpUntil([&] { return !::IsIconic(hWnd); }, 5000);
    EXPECT_TRUE(bRestored) << "the first window stays minimised";
    const std::string log = program.BrLog();
    ExpectInOrder(log, {"second start handed over to the running instance", "shutdown: framework released",
                        "shutdown: download manager uninitialised"});
    // The window restored by a hand-over does not always get the activation back from the
    // display under load (seen on the i686 build under emulation), and then ignores a click:
    // it ends as its close button ends it; the click itself is proved by the other starts.
    ::PostMessageW(hWnd, WM_USER + 5, 2, 0);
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

// ---- The program beside this test program --------------------------------------------------
// Vexanor.exe copied beside the test program shares its "Setting.xml", its function library's
// files and its engine, so this process can be the running instance (the program's mutex, its
// main window, its download manager) that a real start of the program meets.
class ProgramBesideTests {
public:
    ProgramBesideTests()
    {
        const CString here = CString(VxTest::ExeDir().c_str()) + L"\\";
        for (const wchar_t* name : {L"Vexanor.exe", L"Vexanor.ui", L"Version.ini"}) {
            if (::GetFileAttributesW(here + name) != INVALID_FILE_ATTRIBUTES) continue;
            if (::CopyFileW(ProgramFolder() + name, here + name, TRUE)) m_copied.push_back(here + name);
        }
        // The program logs into "log\" beside itself; a folder made here goes again at the end.
        if (::CreateDirectoryW(here + L"log", nullptr)) m_madeLogFolder = here + L"log";
        m_log = here + L"log\\ZyvVexanor.log";
        m_logStart = VxTest::ReadWholeFile(std::wstring(m_log)).size();
        m_program = here + L"Vexanor.exe";
    }
    ~ProgramBesideTests()
    {
        for (PROCESS_INFORMATION& process : m_processes) {
            if (::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(process.hProcess, 99);
            ::WaitForSingleObject(process.hProcess, 30000);
            ::CloseHandle(process.hProcess);
            ::CloseHandle(process.hThread);
        }
        for (const CString& path : m_copied) ::DeleteFileW(path);
        if (!m_madeLogFolder.IsEmpty()) VxTest::ScratchFolder::RemoveTree(m_madeLogFolder.GetString());
    }
    ProgramBesideTests(const ProgramBesideTests&) = delete;
    ProgramBesideTests& operator=(const ProgramBesideTests&) = delete;

    // Starts a program with a command line; its index, -1 when it cannot start.
    int Start(const CString& commandLine)
    {
        STARTUPINFOW startup{sizeof(startup)};
        PROCESS_INFORMATION process{};
        CString line = commandLine;
        if (!::CreateProcessW(nullptr, line.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, L"C:\\", &startup,
                              &process))
            return -1;
        line.ReleaseBuffer();
        m_processes.push_back(process);
        return static_cast<int>(m_processes.size()) - 1;
    }
    int StartProgram() { return Start(L"\"" + m_program + L"\""); }
    // This test program again, running only the named child test.
    int StartChild(const wchar_t* lpszTest)
    {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        return Start(L"\"" + CString(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + lpszTest);
    }
    HANDLE Process(int index) const { return m_processes[index].hProcess; }
    bool Ended(int index) const { return ::WaitForSingleObject(Process(index), 0) == WAIT_OBJECT_0; }
    // Waits while this thread answers its windows; the exit code, or 0xFFFFFFFF.
    DWORD WaitForExit(int index) const
    {
        if (!VxTest::PumpUntil([&] { return Ended(index); }, 60000)) return 0xFFFFFFFF;
        DWORD code = 0;
        ::GetExitCodeProcess(Process(index), &code);
        return code;
    }
    HWND WaitForWindow(int index, int minWidth = 600) const
    {
        HWND found = nullptr;
        VxTest::PumpUntil([&] {
            found = VxTest::VisibleProcessWindow(m_processes[index].dwProcessId, minWidth);
            return found != nullptr || Ended(index);
        }, 60000);
        return found;
    }
    // What the program logged since this object was made.
    std::string BrLog() const
    {
        const std::string log = VxTest::ReadWholeFile(std::wstring(m_log));
        return log.size() > m_logStart ? log.substr(m_logStart) : std::string();
    }

private:
    CString m_program;
    CString m_log;
    size_t m_logStart = 0;
    CString m_madeLogFolder;
    std::vector<CString> m_copied;
    std::vector<PROCESS_INFORMATION> m_processes;
};

bool RegistryKeyExists(const wchar_t* lpszKey)
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, lpszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    ::RegCloseKey(hKey);
    return true;
}

// A software of the catalogue that is not installed: the first, or the one after `skip` others.
int NotInstalledSoftware(int skip = 0)
{
    for (int id = 1001; id < 1400; ++id)
        if (SoftLib::GetSoftStatus(id) == kSoftNotInstalled && skip-- == 0) return id;
    return 0;
}

std::wstring InstallerNameOf(int id)
{
    SoftInfo info{};
    SoftLib::GetSoftInfo(id, &info);
    const std::wstring url = info.downloadUrl;
    return url.substr(url.find_last_of(L"\\/") + 1);
}

// The running instance (this process) has saved a folder that does not exist yet when the
// user starts the program again: the second start hands over and leaves the settings, the
// registry and the folder alone, and the running instance's downloads still install.
TEST(ProgramBesideTests, ASecondStartHandsOverWithoutTouchingTheSettingsOrTheRegistry)
{
    ProgramBesideTests program;
    AppTest::MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    VxDemo::LoopbackServer server;
    ASSERT_TRUE(server.Start());
    SoftLib::SetServerUrl(server.RootUrlW().c_str());
    SoftLib::SetDownloadEventCallback(&CDownManager::DownloadEventCallback);
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, DefaultFolderRegistryKey());
    VxTest::ScratchFolder scratch;
    const std::wstring chosen = scratch / L"选择的目录";
    ASSERT_NE(theDownManager.Init(), 0);
    theDownManager.SetDownloadFolderSource([] { return std::wstring(GetDownloadPath().GetString()); });
    ASSERT_TRUE(SaveDownloadPath(chosen.c_str()));
    const std::string settings = VxTest::ReadWholeFile(std::wstring(GetSettingsFilePath()));
    const CString mutexName = L"Global\\" + DuiSystem::GetInstance()->GetConfig(L"appMutex");
    HANDLE hMutex = ::CreateMutexW(nullptr, TRUE, mutexName);
    ASSERT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    window.Dialog()->ShowWindow(SW_MINIMIZE);

    const int second = program.StartProgram();
    ASSERT_GE(second, 0);
    EXPECT_EQ(program.WaitForExit(second), 0u);
    ExpectInOrder(program.BrLog(), {"second start handed over to the running instance"});
    EXPECT_TRUE(VxTest::PumpUntil([&] { return !window.Dialog()->IsIconic(); }, 5000)) << "not handed over";
    EXPECT_EQ(VxTest::ReadWholeFile(std::wstring(GetSettingsFilePath())), settings);
    EXPECT_FALSE(RegistryKeyExists(DefaultFolderRegistryKey()));
    EXPECT_FALSE(IsExistingDirectory(chosen.c_str()));

    const int id = NotInstalledSoftware();
    ASSERT_NE(theDownManager.StartDownloadById(id, 1), 0);
    EXPECT_TRUE(VxTest::PumpUntil([id] {
        theDownManager.PollFinished();
        DownTaskRecord record{};
        return theDownManager.GetTaskRecord(id, &record) && !record.bActive;
    }, 30000)) << "not handed over for installation";
    EXPECT_TRUE(::GetFileAttributesW((chosen + L"\\" + InstallerNameOf(id)).c_str()) != INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(SoftLib::GetSoftStatus(id), kSoftInstalled);

    ::ReleaseMutex(hMutex);
    ::CloseHandle(hMutex);
    theDownManager.RemoveAllTaskRecords();
    theDownManager.Uninit();
    theDownManager.SetDownloadFolderSource(nullptr);
    SaveDownloadPath(L"");
    ::DeleteFileW(GetSettingsFilePath());
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, DefaultFolderRegistryKey());
    server.Stop();
}

// A child's download, run only by the test below in processes of its own: the engine started
// on the saved folder as the program starts it, and the software VX_CHILD_SOFT fetched from a
// server that holds the body half-way.
void StartChildDownload(int& id)
{
    wchar_t root[256] = {}, soft[16] = {};
    ASSERT_NE(::GetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", root, 256), 0u);
    ASSERT_NE(::GetEnvironmentVariableW(L"VX_CHILD_SOFT", soft, 16), 0u);
    id = _wtoi(soft);
    SoftLib::SetServerUrl(root);
    ASSERT_TRUE(StartDownloadEngine(theDownManager, GetDownloadPath()));
    SoftInfo info{};
    SoftLib::GetSoftInfo(id, &info);
    const std::wstring url = std::wstring(root) + L"download/held/" + InstallerNameOf(id);
    wcsncpy(info.downloadUrl, url.c_str(), std::size(info.downloadUrl) - 1);
    ASSERT_NE(theDownManager.StartDownload(&info, 1), 0);
}

// Waits to be killed.
TEST(ProgramChild, DISABLED_DownloadsUntilKilled)
{
    int id = 0;
    ASSERT_NO_FATAL_FAILURE(StartChildDownload(id));
    HANDLE hNever = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::WaitForSingleObject(hNever, 120000);  // the parent kills this process long before
    ::CloseHandle(hNever);
}

// Ends when the download has ended, passing only when it is complete.
TEST(ProgramChild, DISABLED_DownloadsToTheEnd)
{
    int id = 0;
    ASSERT_NO_FATAL_FAILURE(StartChildDownload(id));
    int state = XL_STATE_NONE;
    const bool ended = VxTest::PumpUntil([&] {
        XlTaskInfo info{};
        theDownManager.QueryDownloadInfo(id, &info);
        state = info.state;
        return state != XL_STATE_STARTING && state != XL_STATE_DOWNLOADING;
    }, 90000);
    theDownManager.Uninit();
    EXPECT_TRUE(ended);
    EXPECT_EQ(state, XL_STATE_COMPLETE);
}

bool NonEmptyFile(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0;
}

// A start after a download was cut off by a kill: the program's records live only in its
// memory and the library announces only finished installers, so the start cannot resume it
// and removes what the engine left of it instead. The download folder is the user's, though:
// other programs' files with the engine's suffixes stay, and so does the part another process
// still downloads into, whose download then completes.
TEST(ProgramBesideTests, TheStartRemovesOnlyTheEnginesOwnLeftoversThatNoProcessHolds)
{
    ProgramBesideTests program;
    VxDemo::LoopbackServer server;
    ASSERT_TRUE(server.Start());
    VxFunTest_Reset(0);
    VxTest::ScratchFolder folder;
    ASSERT_TRUE(SaveDownloadPath(folder.Path().c_str()));
    const int killedId = NotInstalledSoftware(), liveId = NotInstalledSoftware(1);
    const std::wstring killed = folder / InstallerNameOf(killedId), live = folder / InstallerNameOf(liveId);
    ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", server.RootUrlW().c_str());
    ::SetEnvironmentVariableW(L"VX_CHILD_SOFT", std::to_wstring(killedId).c_str());
    const int killedChild = program.StartChild(L"ProgramChild.DISABLED_DownloadsUntilKilled");
    ASSERT_GE(killedChild, 0);
    const bool bFirstHeld =
        VxTest::PumpUntil([&] { return server.HeldNow() == 1 && NonEmptyFile(killed + XLDL_TEMP_SUFFIX); }, 60000);
    // The second child's engine starts with the same clean-up: the first one's part is live.
    ::SetEnvironmentVariableW(L"VX_CHILD_SOFT", std::to_wstring(liveId).c_str());
    const int liveChild = bFirstHeld ? program.StartChild(L"ProgramChild.DISABLED_DownloadsToTheEnd") : -1;
    ::SetEnvironmentVariableW(L"VX_CHILD_SOFT", nullptr);
    const bool bHeld = liveChild >= 0 && VxTest::PumpUntil([&] {
        return server.HeldNow() == 2 && NonEmptyFile(live + XLDL_TEMP_SUFFIX);
    }, 60000);
    ::TerminateProcess(program.Process(killedChild), 9);
    program.WaitForExit(killedChild);
    ASSERT_TRUE(bHeld) << "the children's downloads did not get half-way";
    ASSERT_TRUE(NonEmptyFile(killed + XLDL_TEMP_SUFFIX)) << "the second child's start took the first one's live part";
    const std::string ownRecord = VxTest::ReadWholeFile(killed + XLDL_RECORD_SUFFIX);
    ASSERT_FALSE(ownRecord.empty());
    const std::vector<VxTest::FolderFile> others = VxTest::ForeignLeftovers(ownRecord);
    for (const VxTest::FolderFile& other : others) ASSERT_TRUE(VxTest::WriteWholeFile(folder / other.name, other.bytes));

    const int restart = program.StartProgram();
    ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", nullptr);
    ASSERT_GE(restart, 0);
    HWND hWnd = program.WaitForWindow(restart);
    ASSERT_NE(hWnd, nullptr) << program.BrLog();
    for (const wchar_t* suffix : {XLDL_TEMP_SUFFIX, XLDL_RECORD_SUFFIX}) {
        EXPECT_EQ(::GetFileAttributesW((killed + suffix).c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(::GetFileAttributesW((live + suffix).c_str()), INVALID_FILE_ATTRIBUTES) << "held by a live process";
    }
    EXPECT_EQ(::GetFileAttributesW(killed.c_str()), INVALID_FILE_ATTRIBUTES);
    for (const VxTest::FolderFile& other : others) {
        if (other.engines) {
            EXPECT_EQ(::GetFileAttributesW((folder / other.name).c_str()), INVALID_FILE_ATTRIBUTES);
        } else {
            EXPECT_EQ(VxTest::ReadWholeFile(folder / other.name), other.bytes) << CStringA(other.name.c_str()).GetString();
        }
    }
    const std::string log = program.BrLog();
    const std::string removed = "removed the unfinished download of an earlier run [",
                      why = "]: the download engine's own record, and no process holds it or its partial file";
    EXPECT_NE(log.find(removed + WideToUtf8String(InstallerNameOf(killedId)) + why), std::string::npos) << log;
    EXPECT_NE(log.find(removed + "partless.exe" + why), std::string::npos) << log;
    EXPECT_EQ(CountOf(log, removed), 2u) << log;
    ::WaitForInputIdle(program.Process(restart), 10000);  // painted once
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::SaveWindowPng(hWnd, L"app_process_after_killed_download");
    ::PostMessageW(hWnd, WM_USER + 5, 2, 0);
    EXPECT_EQ(program.WaitForExit(restart), 0u);

    server.ReleaseHeld();
    EXPECT_EQ(program.WaitForExit(liveChild), 0u) << "the other process's download did not complete";
    EXPECT_EQ(VxTest::ReadWholeFile(live).size(), VxDemo::InstallerSize(InstallerNameOf(liveId)));
    server.Stop();
    SaveDownloadPath(L"");
    ::DeleteFileW(GetSettingsFilePath());
    VxFunTest_Reset(0);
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

// Whether the process has loaded a library of that file name.
bool HasModule(HANDLE hProcess, const wchar_t* lpszModule)
{
    const HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, ::GetProcessId(hProcess));
    if (hSnapshot == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "no module list of the program: " << ::GetLastError();
        return false;
    }
    const vx::KernelHandle snapshot(hSnapshot);
    MODULEENTRY32W entry{sizeof(entry)};
    for (BOOL more = ::Module32FirstW(snapshot.get(), &entry); more; more = ::Module32NextW(snapshot.get(), &entry))
        if (lstrcmpiW(entry.szModule, lpszModule) == 0) return true;
    return false;
}

// A visible file dialog of one process with this title.
HWND FindFileDialog(HANDLE hProcess, const wchar_t* lpszTitle)
{
    return FindWindowOf(hProcess, lpszTitle, L"#32770", true);
}

// The common dialogs (with the printing libraries they pull in) and the common controls are not
// loaded before the main window has been painted; a picture is still chosen through the file
// dialog.
TEST(ProgramProcess, TheStartLoadsNoCommonDialogsOrControlsAndAPictureFileIsStillChosen)
{
    const wchar_t kBackgroundKey[] = L"Software\\Vexanor\\DuiLoom\\Config";
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kBackgroundKey);
    ProgramCopy program(L"app_late_file_dialog", ProgramCopy::Skin::Package);
    const CString strPicture = program.Folder() + L"chosen skin.png";
    ASSERT_TRUE(::CopyFileW(WindowsPath(VX_SKIN_PICTURES) + L"\\skins\\Vexanor\\skin\\bg_3.png", strPicture, FALSE));
    // The pointer off the window, where an earlier test may have left it: a tip it showed would
    // rightly load the common controls.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    const int first = program.Start();
    HWND hWnd = program.WaitForWindow(first);
    ASSERT_NE(hWnd, nullptr) << program.BrLog();
    ::WaitForInputIdle(program.Process(first), 10000);  // painted once
    for (const wchar_t* lpszModule : {L"comdlg32.dll", L"winspool.drv", L"comctl32.dll"})
        EXPECT_FALSE(HasModule(program.Process(first), lpszModule)) << WideToUtf8String(lpszModule) << " loaded at the start";

    // What the skin chooser's customise button asks of the main window.
    ::PostMessageW(hWnd, WM_USER + 1, 1002, 0);
    HWND hDialog = nullptr;
    ASSERT_TRUE(VxTest::PumpUntil([&] { return (hDialog = FindFileDialog(program.Process(first), L"Open")) != nullptr; }, 30000))
        << "no file dialog";
    EXPECT_TRUE(HasModule(program.Process(first), L"comdlg32.dll"));
    const int kFileNameCombo = 0x47C;  // cmb13 of the explorer-style dialog
    const int kFileNameEdit = 0x480;   // edt1 of the old style
    if (!::SetDlgItemTextW(hDialog, kFileNameCombo, strPicture)) ::SetDlgItemTextW(hDialog, kFileNameEdit, strPicture);
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);

    // The picture is the window's background, kept for the next start.
    CString strStored;
    EXPECT_TRUE(VxTest::PumpUntil([&] {
        wchar_t value[MAX_PATH] = {};
        DWORD cb = sizeof(value);
        if (::RegGetValueW(HKEY_CURRENT_USER, kBackgroundKey, L"BkPicFile", RRF_RT_REG_SZ, nullptr, value, &cb) != ERROR_SUCCESS)
            return false;
        strStored = value;
        return strStored == strPicture;
    }, 30000)) << CStringA(strStored).GetString();
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::WaitForInputIdle(program.Process(first), 10000);
    VxTest::SaveWindowPng(hWnd, L"app_process_chosen_picture");
    ::PostMessageW(hWnd, WM_USER + 5, 2, 0);
    EXPECT_EQ(program.WaitForExit(first), 0u);
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kBackgroundKey);
}

}  // namespace
