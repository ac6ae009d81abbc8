// What the library and search page tests share: the main window with its category tabs
// built, the two page handlers, the function library's journal, the mouse over a grid row,
// and a download set-up (loopback server, download folder, the program's download manager).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "AppGlobals.h"
#include "AppTestKit.h"
#include "DownManager.h"
#include "DownloadFolder.h"
#include "DuiGridCtrl.h"
#include "DuiHandlerDuiTreasury.h"
#include "DuiHandlerSearch.h"
#include "DuiTabCtrl.h"
#include "DuiWkeView.h"
#include "LoopbackServer.h"
#include "SoftRowActions.h"
#include "ScratchFolder.h"

namespace AppTest {

inline std::wstring Journal()
{
    std::wstring text(1 << 20, L'\0');
    const int length = VxFunTest_GetJournal(&text[0], static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

inline int CountOf(const std::wstring& text, const std::wstring& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

inline std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

inline bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return written == bytes.size();
}

inline CString Num(int n)
{
    CString text;
    text.Format(L"%d", n);
    return text;
}

// The main window once the library reported its lists: category tabs built, first shown.
class CatalogueWindow : public MainWindow {
public:
    CatalogueWindow()
    {
        VxFunTest_SetCallbackMode(0, 0);
        VxFunTest_SetReadyBits(kReadyLists);
        Tick();
        VxFunTest_ClearJournal();
    }
    ~CatalogueWindow()
    {
        CurrentMainPage = 1;
        TreasuryWebPageOpen = SearchWebPageOpen = 0;
        WheelTargetWebView = nullptr;
    }
    template <typename T>
    T* PageHandler(const wchar_t* lpszPage) const
    {
        CControlBase* pPage = Control<CControlBase>(lpszPage);
        return pPage ? dynamic_cast<T*>(pPage->GetDuiHandler()) : nullptr;
    }
    CDuiHandlerDuiTreasury* Treasury() const { return PageHandler<CDuiHandlerDuiTreasury>(L"tab.treasury"); }
    CDuiHandlerSearch* Search() const { return PageHandler<CDuiHandlerSearch>(L"tab.search"); }
    CDuiTabCtrl* Categories() const { return Control<CDuiTabCtrl>(L"tabctrl.controls"); }
    // Shows a main tab as the user's press does.
    void ShowMainTab(const wchar_t* lpszTab)
    {
        auto* pTabs = Control<CDuiTabCtrl>(L"tabctrl.main");
        pTabs->SelectTab(pTabs->FindTab(lpszTab));
        Redraw();
    }
    void Redraw()
    {
        Dialog()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        VxTest::PumpPending();
    }
    // The centre of a cell of a grid row, in the dialog's client coordinates.
    static CPoint CellPoint(CDuiGridCtrl& grid, int nRow, int nCell)
    {
        GridItem* pItem = grid.GetSubItem(nRow, nCell);
        CRect rc = pItem ? pItem->rcItem : CRect();
        rc.OffsetRect(grid.GetRect().left - grid.GetVirtualLeft(),
                      grid.GetRect().top + grid.GetHeaderHeight() - grid.GetVirtualTop());
        return CPoint(rc.left + 8, rc.CenterPoint().y);
    }
    // Moves the real mouse there, as a user's hand does.
    void MouseTo(CPoint point)
    {
        CPoint screen = point;
        ::ClientToScreen(Dialog()->GetSafeHwnd(), &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::SendMessageW(Dialog()->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    }
    void Click(CPoint point)
    {
        MouseTo(point);
        ::SendMessageW(Dialog()->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        ::SendMessageW(Dialog()->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        VxTest::PumpPending();
    }
    // A user's click as the system delivers it: the move, press and release posted to the
    // window and taken by its own mouse handling.
    void PostClick(CPoint point)
    {
        CPoint screen = point;
        ::ClientToScreen(Dialog()->GetSafeHwnd(), &screen);
        ::SetCursorPos(screen.x, screen.y);
        const LPARAM lPoint = MAKELPARAM(point.x, point.y);
        ::PostMessageW(Dialog()->GetSafeHwnd(), WM_MOUSEMOVE, 0, lPoint);
        ::PostMessageW(Dialog()->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
        ::PostMessageW(Dialog()->GetSafeHwnd(), WM_LBUTTONUP, 0, lPoint);
        VxTest::PumpPending();
    }
};

// A loopback server the catalogue points at, a scratch download folder in the settings and
// the program's download manager with its engine.
class DownloadSetup {
public:
    DownloadSetup()
    {
        m_bServer = m_server.Start();
        SoftLib::SetServerUrl(m_server.RootUrlW().c_str());
        m_folder = VxTest::ExeDir() + L"\\pages-dl-" + std::to_wstring(::GetTickCount());
        ::CreateDirectoryW(m_folder.c_str(), nullptr);
        SaveDownloadPath(m_folder.c_str());
        theDownManager.SetDownloadFolderSource([] { return std::wstring(GetDownloadPath().GetString()); });
        m_bEngine = theDownManager.Init() != 0;
        SaveDownloadPath(m_folder.c_str());  // the engine takes the folder once it is up
    }
    ~DownloadSetup()
    {
        theDownManager.RemoveAllTaskRecords();
        theDownManager.Uninit();
        theDownManager.SetDownloadFolderSource(nullptr);
        SaveDownloadPath(L"");
        m_server.Stop();
        VxTest::ScratchFolder::RemoveTree(m_folder);
    }
    bool Ready() const { return m_bServer && m_bEngine; }
    const std::wstring& Folder() const { return m_folder; }
    std::wstring PathOf(const CString& strFileName) const { return m_folder + L"\\" + strFileName.GetString(); }
    static bool PutFile(const std::wstring& path) { return WriteBytes(path, "MZ"); }
    // The engine's test hook, from the copy the manager loaded.
    static int SetTaskState(int nSoftId, int nState, float fFraction)
    {
        DownTaskRecord record{};
        if (!theDownManager.GetTaskRecord(nSoftId, &record)) return 0;
        auto hook = reinterpret_cast<XLTest_SetTaskState_t>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"xldl.dll"), "XLTest_SetTaskState")));
        return hook ? hook(record.hTask, nState, fFraction) : 0;
    }

private:
    VxDemo::LoopbackServer m_server;
    std::wstring m_folder;
    bool m_bServer = false;
    bool m_bEngine = false;
};

// Visible and enabled, as the pages show a control.
inline bool Shown(CControlBase* pControl) { return pControl && !pControl->GetHide() && !pControl->GetDisable(); }

// Which of a row's action controls show, as a string of '1' and '0' by position.
inline std::string CellPattern(CDuiGridCtrl& grid, int nRow, int nControls = SlotCount)
{
    std::string pattern;
    for (int i = 0; i < nControls; ++i) {
        CControlBase* pControl = CSoftRowActions::CellControl(grid, nRow, i);
        pattern += pControl == nullptr ? '-' : !pControl->GetHide() ? '1' : '0';
    }
    return pattern;
}

}  // namespace AppTest
