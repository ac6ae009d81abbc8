// The real program walked through as a user walks it: every page and dialog opened once, a
// picture of each saved, and the framework's log read afterwards.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "AppTestKit.h"
#include "ScratchFolder.h"
#include "LoopbackServer.h"

namespace {

using AppTest::ProgramFolder;

void CopyProgramFolder(const CString& from, const CString& to)
{
    ::CreateDirectoryW(to, nullptr);
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW(from + L"*", &data);
    if (hFind == INVALID_HANDLE_VALUE) return;
    do {
        const CString name = data.cFileName;
        // The copy starts as a first start does: no logs, settings or state of earlier runs.
        if (name == L"." || name == L".." || name == L"log" || name == L"Setting.xml" || name == L"state.xml" ||
            name == L"state.journal" || name.Right(4).CompareNoCase(L".log") == 0)
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyProgramFolder(from + name + L"\\", to + name + L"\\");
        else
            ::CopyFileW(from + name, to + name, FALSE);
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
}

// The lines of the framework log at a level above information.
std::string ErrorLinesOf(const std::string& log)
{
    std::string found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("ERROR") != std::string::npos || line.find("WARN") != std::string::npos ||
            line.find("CRITICAL") != std::string::npos)
            found += line + "\n";
    return found;
}

struct WalkWindowSearch {
    DWORD pid;
    std::vector<HWND> known;  // windows that do not count
    const wchar_t* title;     // null: any title
    HWND found;

    static BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam)
    {
        auto* s = reinterpret_cast<WalkWindowSearch*>(lParam);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hWnd, &pid);
        wchar_t title[64] = {};
        ::GetWindowTextW(hWnd, title, 64);
        // A tip shows under the pointer while the window the walk waits for is on its way.
        wchar_t className[64] = {};
        ::GetClassNameW(hWnd, className, 64);
        if (pid != s->pid || !::IsWindowVisible(hWnd) || (s->title && wcscmp(title, s->title) != 0) ||
            _wcsicmp(className, TOOLTIPS_CLASSW) == 0 ||
            std::find(s->known.begin(), s->known.end(), hWnd) != s->known.end())
            return TRUE;
        s->found = hWnd;
        return FALSE;
    }
    static BOOL CALLBACK Collect(HWND hWnd, LPARAM lParam)
    {
        auto* s = reinterpret_cast<WalkWindowSearch*>(lParam);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hWnd, &pid);
        if (pid == s->pid && ::IsWindowVisible(hWnd)) s->known.push_back(hWnd);
        return TRUE;
    }
};

// The program's running copy: its own folder, started against the loopback server.
class WalkedProgram {
public:
    explicit WalkedProgram(const std::wstring& serverRoot)
    {
        m_folder = CString(VxTest::OutputDir().c_str()) + L"\\app_walk\\";
        CopyProgramFolder(ProgramFolder(), m_folder);
        ::CreateDirectoryW(m_folder + L"log", nullptr);
        ::DeleteFileW(m_folder + L"log\\duiloom.log");
        ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", serverRoot.c_str());
        STARTUPINFOW startup{sizeof(startup)};
        CString commandLine = L"\"" + m_folder + L"Vexanor.exe\"";
        m_bStarted = ::CreateProcessW(nullptr, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, L"C:\\",
                                      &startup, &m_process) != FALSE;
        commandLine.ReleaseBuffer();
        ::SetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", nullptr);
    }
    ~WalkedProgram()
    {
        if (!m_bStarted) return;
        if (::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(m_process.hProcess, 99);
        ::CloseHandle(m_process.hProcess);
        ::CloseHandle(m_process.hThread);
    }
    WalkedProgram(const WalkedProgram&) = delete;
    WalkedProgram& operator=(const WalkedProgram&) = delete;

    bool Started() const { return m_bStarted; }
    bool Ended() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }
    void WaitIdle() const { ::WaitForInputIdle(m_process.hProcess, 10000); }

    HWND WaitForMainWindow()
    {
        VxTest::PumpUntil([&] { return (m_hMain = VxTest::VisibleProcessWindow(m_process.dwProcessId, 600)) || Ended(); },
                          60000);
        return m_hMain;
    }

    // The program's shown windows.
    std::vector<HWND> ShownWindows() const
    {
        WalkWindowSearch search{m_process.dwProcessId, {}, nullptr, nullptr};
        ::EnumWindows(&WalkWindowSearch::Collect, reinterpret_cast<LPARAM>(&search));
        return search.known;
    }

    // A shown window of the program not among the known ones: of that title, or any.
    HWND WaitForWindow(const wchar_t* lpszTitle, const std::vector<HWND>& known = {}, DWORD timeoutMs = 30000) const
    {
        WalkWindowSearch search{m_process.dwProcessId, known, lpszTitle, nullptr};
        search.known.push_back(m_hMain);
        VxTest::PumpUntil([&] {
            search.found = nullptr;
            ::EnumWindows(&WalkWindowSearch::Visit, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr || Ended();
        }, timeoutMs);
        return search.found;
    }

    DWORD WaitForExit() const
    {
        if (::WaitForSingleObject(m_process.hProcess, 30000) != WAIT_OBJECT_0) return 0xFFFFFFFF;
        DWORD code = 0;
        ::GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    std::string FrameworkLog() const { return VxTest::ReadWholeFile(std::wstring(m_folder + L"log\\duiloom.log")); }

private:
    CString m_folder;
    PROCESS_INFORMATION m_process{};
    bool m_bStarted = false;
    HWND m_hMain = nullptr;
};

// A press and release at a point of a window's client area, the pointer really there: the
// framework's windows choose the control under the pointer from their mouse tracking. Sent, so
// the press has been handled on return; posted when it opens a modal dialog, which would hold
// the call until the dialog ends.
void WalkClick(HWND hWnd, int x, int y, bool bOpensModal = false)
{
    POINT screen{x, y};
    ::ClientToScreen(hWnd, &screen);
    VxTest::PumpUntil([hWnd] {
        if (::GetForegroundWindow() == hWnd) return true;
        ::SetForegroundWindow(hWnd);
        return false;
    }, 5000);
    ::SetCursorPos(screen.x, screen.y);
    const LPARAM position = MAKELPARAM(x, y);
    const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
    for (const UINT message : messages) {
        const WPARAM keys = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
        if (bOpensModal)
            ::PostMessageW(hWnd, message, keys, position);
        else
            ::SendMessageW(hWnd, message, keys, position);
    }
    // A press where no control takes it moves the window until the button is really let go,
    // which the messages above cannot tell the system.
    INPUT release{};
    release.type = INPUT_MOUSE;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &release, sizeof(release));
}

// What the screen shows in the rectangle.
VxTest::Capture ScreenPicture(const RECT& rc)
{
    VxTest::Capture capture(rc.right - rc.left, rc.bottom - rc.top);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), capture.Width(), -capture.Height(), 1, 32, BI_RGB};
    void* pBits = nullptr;
    HDC hScreen = ::GetDC(nullptr);
    HDC hMemory = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateDIBSection(hScreen, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hMemory && hBitmap) {
        HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
        ::BitBlt(hMemory, 0, 0, capture.Width(), capture.Height(), hScreen, rc.left, rc.top, SRCCOPY);
        ::GdiFlush();
        memcpy(capture.Pixels().data(), pBits, capture.Pixels().size() * sizeof(DWORD));
        ::SelectObject(hMemory, hOld);
    }
    if (hBitmap) ::DeleteObject(hBitmap);
    if (hMemory) ::DeleteDC(hMemory);
    ::ReleaseDC(nullptr, hScreen);
    return capture;
}

// The bare screen is black, and no window of the skin has a black top row.
bool TopRowIsBlack(const VxTest::Capture& capture)
{
    for (int x = 0; x < capture.Width(); ++x)
        if ((capture.Pixels()[x] & 0xFFFFFF) != 0) return false;
    return true;
}

// What the screen shows of a window once the program has handled what the walk asked of it:
// taken from the screen, as another process's window (a layered popup too) is seen. The
// display shows a window just moved or shown a moment after the program is idle: the picture
// is taken once two in a row agree and the window is there.
void SaveWalkPicture(const WalkedProgram& program, HWND hWnd, const wchar_t* lpszName)
{
    program.WaitIdle();
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    program.WaitIdle();
    RECT rc{};
    ::GetWindowRect(hWnd, &rc);
    VxTest::Capture capture = ScreenPicture(rc);
    VxTest::PumpUntil(
        [&] {
            VxTest::Capture next = ScreenPicture(rc);
            const bool bSettled = next.Pixels() == capture.Pixels() && !TopRowIsBlack(next);
            capture = std::move(next);
            return bSettled;
        },
        5000);
    EXPECT_FALSE(capture.SavePng(lpszName).empty()) << WideToUtf8String(lpszName);
}

struct WalkedPage {
    int x, y;  // where the tab is pressed, in the main window
    const wchar_t* picture;
};

struct WalkedDialog {
    int menuY;               // the middle of the main menu's row that opens it
    const wchar_t* title;    // the dialog window's title
    bool closed;             // by its close button, 21 pixels from its right edge
    const wchar_t* picture;
};

TEST(ProgramWalk, EveryPageAndDialogOpensWithoutAnErrorInTheFrameworkLog)
{
    VxDemo::LoopbackServer server;
    ASSERT_TRUE(server.Start());
    WalkedProgram program(server.RootUrlW());
    ASSERT_TRUE(program.Started());
    const HWND hMain = program.WaitForMainWindow();
    ASSERT_NE(hMain, nullptr) << program.FrameworkLog();
    // Wholly on the screen, where the pictures are taken from.
    ::SetWindowPos(hMain, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SaveWalkPicture(program, hMain, L"app_walk_home");
    // The server offers a new version: the upgrade dialog shows itself after the first check.
    const HWND hOffer = program.WaitForWindow(L"Vexanor 升级");
    ASSERT_NE(hOffer, nullptr);
    SaveWalkPicture(program, hOffer, L"app_walk_upgrade_offer");
    // Closing it while it offers asks first, in the skin's message box; its OK closes both.
    std::vector<HWND> shown = program.ShownWindows();
    WalkClick(hOffer, 360 - 21, 18, true);
    const HWND hAsk = program.WaitForWindow(nullptr, shown);
    ASSERT_NE(hAsk, nullptr);
    SaveWalkPicture(program, hAsk, L"app_walk_msgbox");
    ::PostMessageW(hAsk, WM_USER + 5, IDOK, 0);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return !::IsWindowVisible(hOffer); }, 10000));

    // The main tabs lie side by side from x = 60, 84 wide, their middle at y = 64; the download
    // page's own tabs from x = 14, 120 wide, at y = 116; the uninstall page's from 14, 70 wide.
    const WalkedPage pages[] = {
        {186, 64, L"app_walk_treasury"},   {270, 64, L"app_walk_uninstall"},
        {119, 156, L"app_walk_uninstall_second"},
        {354, 64, L"app_walk_update"},     {438, 64, L"app_walk_download"},
        {194, 116, L"app_walk_downloading"}, {314, 116, L"app_walk_downloaded"},
        {102, 64, L"app_walk_home_again"},
    };
    for (const WalkedPage& page : pages) {
        WalkClick(hMain, page.x, page.y);
        SaveWalkPicture(program, hMain, page.picture);
    }
    // The search box's button searches for what the box holds: the search page.
    WalkClick(hMain, 706, 22);
    SaveWalkPicture(program, hMain, L"app_walk_search");

    // The skin chooser under the skin button; a press on the main window closes it again.
    shown = program.ShownWindows();
    WalkClick(hMain, 781, 19);
    HWND hSkin = program.WaitForWindow(nullptr, shown);
    ASSERT_NE(hSkin, nullptr);
    SaveWalkPicture(program, hSkin, L"app_walk_skin_chooser");
    WalkClick(hMain, 450, 20);
    VxTest::PumpUntil([&] { return !::IsWindowVisible(hSkin); }, 10000);

    // The main menu, and the dialogs its rows open.
    const WalkedDialog dialogs[] = {
        {15, L"设置", true, L"app_walk_setting"},
        {75, L"意见反馈", true, L"app_walk_suggest"},
        {110, L"关于", true, L"app_walk_aboutus"},  // below the separator
        {45, L"Vexanor 升级", false, L"app_walk_upgrade"},  // closed, it would ask again
    };
    for (const WalkedDialog& dialog : dialogs) {
        // The last dialog's modal loop gives the main window back a moment after it hides.
        VxTest::PumpUntil([&] { return ::IsWindowEnabled(hMain) != FALSE; }, 10000);
        // On a loaded machine the menu now and then closes as soon as it opens (the release
        // the walk sends last can reach the main window after the menu took the focus): the
        // button is pressed again then, as a user would.
        HWND hMenu = nullptr;
        for (int nTry = 0; nTry < 3 && hMenu == nullptr; ++nTry) {
            shown = program.ShownWindows();
            WalkClick(hMain, 813, 19);
            hMenu = program.WaitForWindow(nullptr, shown, 10000);
        }
        ASSERT_NE(hMenu, nullptr) << "the menu for " << WideToUtf8String(dialog.title);
        if (dialog.menuY == 15) SaveWalkPicture(program, hMenu, L"app_walk_menu");
        WalkClick(hMenu, 40, dialog.menuY, true);
        const HWND hDialog = program.WaitForWindow(dialog.title);
        ASSERT_NE(hDialog, nullptr) << WideToUtf8String(dialog.title);
        SaveWalkPicture(program, hDialog, dialog.picture);
        if (!dialog.closed) continue;
        RECT rc{};
        ::GetClientRect(hDialog, &rc);
        WalkClick(hDialog, rc.right - 21, 18);
        EXPECT_TRUE(VxTest::PumpUntil([&] { return !::IsWindowVisible(hDialog); }, 10000))
            << WideToUtf8String(dialog.title) << " stays open";
    }

    ::PostMessageW(hMain, WM_USER + 5, 2, 0);
    EXPECT_EQ(program.WaitForExit(), 0u);
    // The skin logs from level 2 on, and the walk gives nothing to tell at that level.
    EXPECT_EQ(ErrorLinesOf(program.FrameworkLog()), "");
    server.Stop();
}

}  // namespace
