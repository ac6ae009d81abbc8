/*
 * Takes the home page's web view from a local placeholder to the content server. OnInit loads the
 * placeholder and starts a 100 ms timer; OnTimer polls until that load is complete, then drops the
 * timer and requests the server's root. OnDuiMessage passes the view's URL changes to the main
 * handler, which sets the back button, and answers a click on that button by stepping the view
 * back.
 */
#include "DuiHandlerHome.h"

#include "AppLog.h"
#include "AppPaths.h"
#include "DlgBase.h"
#include "DuiEvent.h"
#include "DuiHandlerMain.h"
#include "DuiSystem.h"
#include "DuiWkeView.h"

namespace {
const char kHomeSource[] = "DuiHandlerHome";
// The web view's notice of a new URL (DUIMSG_WEBNOTIFY's wParam).
constexpr WPARAM kUrlChanged = 100;
}

CDuiHandlerHome::CDuiHandlerHome()
{
    VX_TRACE(kHomeSource, 22, "======>CDuiHandlerHome::CDuiHandlerHome[%d]", static_cast<int>(::GetTickCount()));
}

void CDuiHandlerHome::OnInit()
{
    m_uTimerID = DuiSystem::AddMainWindowTimer(100, L"", TRUE);
    auto* pView = dynamic_cast<CDuiWkeView*>(GetControl(L"webkit_soft"));
    if (pView == nullptr) return;
    WheelTargetWebView = pView;
    pView->LoadFile(L"webpage\\loading.html");
    pView->SetCacheValid(TRUE, 0);
    VX_TRACE(kHomeSource, 39, "======>CDuiHandlerHome::OnInit[%d]", static_cast<int>(::GetTickCount()));
}

void CDuiHandlerHome::OnTimer(UINT uTimerID, const CString&)
{
    // An id of 0 means that the timer has not been started or that the switch to the root is
    // already made.
    if (uTimerID != m_uTimerID || m_uTimerID == 0) return;
    auto* pView = dynamic_cast<CDuiWkeView*>(GetControl(L"webkit_soft"));
    if (pView == nullptr || pView->GetWebView() == nullptr) return;
    if (!pView->GetWebView()->isLoadComplete()) return;
    // The timer goes before the root is requested. Left running, it would find the root loaded on
    // a later tick and load it again.
    DuiSystem::RemoveMainWindowTimer(m_uTimerID);
    m_uTimerID = 0;
    pView->LoadUrl(GetContentServerRoot());
}

LRESULT CDuiHandlerHome::OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam)) return answer;
    if (uMsg != DUIMSG_MOUSEMOVE)
        DuiSystem::WriteLog(1, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", L"CDuiHandlerHome",
                            uID, strName.GetString(), uMsg, static_cast<int>(wParam), static_cast<int>(lParam));
    if (strName == L"webkit_soft" && uMsg == DUIMSG_WEBNOTIFY && wParam == kUrlChanged) {
        if (CDuiHandlerMain* pMain = CDuiHandlerMain::Find()) pMain->ShowHomeBack();
        return 0;
    }
    if (strName == L"button.back" && uMsg == DUIMSG_CLICK) {
        if (auto* pView = dynamic_cast<CDuiWkeView*>(GetControl(L"webkit_soft"))) {
            pView->GoBack();
            pView->SetCacheValid(TRUE, 0);
        }
        return 1;
    }
    return 0;
}
