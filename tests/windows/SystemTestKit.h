// What the framework-object tests put around real dialogs: the framework rooted in the "system"
// fixture skin with its real controls and services, handlers that record what reaches them, and
// a way to act from inside a modal loop (a message box, a "dlg:" dialog) while it runs.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "DlgBase.h"
#include "DuiHandler.h"
#include "DuiSystem.h"
#include "TestSupport.h"
#include "WindowTestKit.h"

namespace SystemTest {

// The fixture skin: resource list, dialogs "dlg_main", "dlg_other", "dlg_child", "dlg_msgbox"
// and "dlg_notifymsg", the message-box icons (10, 12, 14, 16 and 18 pixels wide).
inline CString SkinFolder() { return WindowTest::WindowsPath(VX_FIXTURES) + L"\\system\\"; }

// Where the test program and its helper programs are.
inline CString ProgramFolder()
{
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    CString strPath(szPath);
    return strPath.Left(strPath.ReverseFind(L'\\') + 1);
}

// The framework object of one test, with its built-in controls and services.
class Framework {
public:
    Framework()
    {
        DuiSystem::SetRootPath(SkinFolder());
        m_pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 2052, L"", 11161, 102, L"");
    }
    ~Framework()
    {
        Release();
        DuiSystem::SetRootPath(L"");
    }
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    // Destroys the framework now (the destructor then does nothing more).
    void Release()
    {
        if (m_pSystem != nullptr && DuiSystem::GetInstance() == m_pSystem) DuiSystem::ReleaseInstance();
        m_pSystem = nullptr;
    }
    DuiSystem* operator->() const { return m_pSystem; }
    DuiSystem* Get() const { return m_pSystem; }

private:
    DuiSystem* m_pSystem = nullptr;
};

// Things that happen in order during one test, as short words.
using EventLog = std::vector<std::string>;

// A handler that records every event and tick, the thread each came on, and its own deletion.
class ProbeHandler : public CDuiHandler {
public:
    explicit ProbeHandler(std::string strName = "", EventLog* pLog = nullptr) : m_strName(strName), m_pLog(pLog) {}
    ~ProbeHandler() override
    {
        if (m_pLog != nullptr) m_pLog->push_back("delete " + m_strName);
    }

    void OnInit() override { ++nInits; }
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({uID, strName, uMsg, wParam, lParam, ::GetCurrentThreadId()});
        if (m_pLog != nullptr) m_pLog->push_back(m_strName + " " + CStringA(strName).GetString());
        return onMessage ? onMessage(uID, strName, uMsg, wParam, lParam) : 0;
    }
    void OnTimer(UINT uTimerID, const CString& strTimerName) override { ticks.push_back({uTimerID, strTimerName}); }

    struct Message {
        UINT uID;
        CString strName;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
        DWORD dwThreadID;
    };
    struct Tick {
        UINT uTimerID;
        CString strName;
    };

    int Count(const CString& strName, UINT uMsg) const
    {
        int nCount = 0;
        for (const Message& message : messages) nCount += (message.strName == strName && message.uMsg == uMsg);
        return nCount;
    }
    bool SawTick(UINT uTimerID) const
    {
        for (const Tick& tick : ticks) {
            if (tick.uTimerID == uTimerID) return true;
        }
        return false;
    }

    std::function<LRESULT(UINT, const CString&, UINT, WPARAM, LPARAM)> onMessage;
    std::vector<Message> messages;
    std::vector<Tick> ticks;
    int nInits = 0;

private:
    std::string m_strName;
    EventLog* m_pLog;
};

// Runs steps on this thread from inside whatever message loop runs next (a modal dialog's or a
// pump), through a message-only window. A step with a condition is offered again on each pass
// of the loop until the condition holds; after 5 s it is dropped as a failure. Steps still
// waiting when the object goes are dropped with its window.
class LoopActions {
public:
    LoopActions()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &LoopActions::WndProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        ::RegisterClassW(&wc);  // fails harmlessly once registered
        m_hWnd = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~LoopActions() { ::DestroyWindow(m_hWnd); }
    LoopActions(const LoopActions&) = delete;
    LoopActions& operator=(const LoopActions&) = delete;

    void When(std::function<bool()> condition, std::function<void()> action)
    {
        m_steps.push_back({std::move(condition), std::move(action), ::GetTickCount() + kPatienceMs});
        ::PostMessageW(m_hWnd, WM_APP, 0, 0);
    }
    void Post(std::function<void()> action) { When(nullptr, std::move(action)); }

private:
    static constexpr wchar_t kClassName[] = L"VxSystemTestLoopActions";
    static constexpr DWORD kPatienceMs = 5000;

    struct Step {
        std::function<bool()> condition;
        std::function<void()> action;
        DWORD dwDeadline;
    };

    static LRESULT CALLBACK WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* pSelf = reinterpret_cast<LoopActions*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg != WM_APP || pSelf == nullptr || pSelf->m_steps.empty())
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        Step step = std::move(pSelf->m_steps.front());
        pSelf->m_steps.pop_front();
        if (!step.condition || step.condition()) {
            step.action();
        } else if (static_cast<LONG>(::GetTickCount() - step.dwDeadline) < 0) {
            pSelf->m_steps.push_front(std::move(step));
            ::PostMessageW(hWnd, WM_APP, 0, 0);
        } else {
            ADD_FAILURE() << "a step inside the message loop waited in vain";
        }
        return 0;
    }

    HWND m_hWnd = nullptr;
    std::deque<Step> m_steps;
};

// The main window: dialog 0 of the framework, from "dlg_main", created modeless.
inline CDlgBase* OpenMainDialog()
{
    CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(L"dlg_main", nullptr, L"", FALSE, 0, TRUE);
    EXPECT_NE(nullptr, pDlg);
    VxTest::PumpPending();
    return pDlg;
}

// The dialog added last to the framework's list; null when there is none.
inline CDlgBase* LastDialog()
{
    DuiSystem* pSystem = DuiSystem::GetInstance();
    return pSystem->GetDuiDialogAt(pSystem->GetDuiDialogCount() - 1);
}

// A dialog that is running: its window exists and is shown.
inline bool IsUp(CDlgBase* pDlg) { return pDlg != nullptr && ::IsWindowVisible(pDlg->GetSafeHwnd()); }

// A click in the middle of a control of the dialog, as the window receives it.
inline void ClickControl(CDlgBase& dlg, CControlBase* pControl)
{
    ASSERT_NE(nullptr, pControl);
    WindowTest::Click(dlg, pControl->GetRect().CenterPoint());
}

}  // namespace SystemTest
