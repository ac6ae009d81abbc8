// What the popup and menu tests put around a real CDlgPopup: an owner dialog that records the
// close messages it receives, the popup's own controls registered under their tags, screen
// captures of layered windows, and mouse and key input sent to a popup window.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "DlgBase.h"
#include "DlgPopup.h"
#include "DuiEvent.h"
#include "DuiRadioButton.h"
#include "MenuItem.h"
#include "WindowTestKit.h"

namespace PopupTest {

using namespace WindowTest;

constexpr UINT kPopupClosed = WM_USER + 9;

// A dialog that records the window messages popups send it when they close, and that can end a
// message box it owns once a menu has closed.
class OwnerDialog : public CDlgBase {
public:
    OwnerDialog() : CDlgBase(kTemplate) {}

    struct Closed {
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Closed> closed;
    bool bEndBoxOnMenuClosed = false;  // a menu's close message ends the message box this dialog owns

    int CountClosed(UINT uMsg) const
    {
        int nCount = 0;
        for (const Closed& entry : closed) nCount += entry.uMsg == uMsg ? 1 : 0;
        return nCount;
    }

protected:
    LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnMenuClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnEndBox(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

inline std::unique_ptr<OwnerDialog> OpenOwner(const CString& strXml, CPoint ptScreen)
{
    auto pDialog = std::make_unique<OwnerDialog>();
    pDialog->SetXmlContent(strXml);
    EXPECT_TRUE(pDialog->Create(kTemplate, nullptr));
    pDialog->SetWindowPos(nullptr, ptScreen.x, ptScreen.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    VxTest::PumpPending();
    return pDialog;
}

// The tags popups and menus are built from, besides the window kit's test controls.
inline void RegisterPopupControls(DuiSystem* pSystem)
{
    auto* pControlFactories = pSystem->GetControlFactoryList();
    pControlFactories->push_back(new DuiControlFactory{&CMenuItem::GetControlTag, &CMenuItem::CreateControl, nullptr});
    pControlFactories->push_back(
        new DuiControlFactory{&CDuiRadioButton::GetControlTag, &CDuiRadioButton::CreateControl, nullptr});
}

// ---- Lifetime probes ----------------------------------------------------------------------------

// A flag a probe sets; shared, because a popup may outlive the test that opened it.
using DeletedFlag = std::shared_ptr<bool>;
inline DeletedFlag NewFlag() { return std::make_shared<bool>(false); }

// A popup or menu that says when it is deleted.
template <typename Base>
class Probe : public Base {
public:
    template <typename... Args>
    explicit Probe(DeletedFlag pDeleted, Args&&... args) : Base(std::forward<Args>(args)...), m_pDeleted(pDeleted)
    {
    }
    ~Probe() override { *m_pDeleted = true; }

private:
    DeletedFlag m_pDeleted;
};

// ---- The screen ---------------------------------------------------------------------------------

// What the screen shows in the rectangle: layered windows are composed there, not in their DCs.
inline VxTest::Capture ScreenShot(const CRect& rc)
{
    HDC hScreen = ::GetDC(nullptr);
    HDC hMemory = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, rc.Width(), rc.Height());
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::BitBlt(hMemory, 0, 0, rc.Width(), rc.Height(), hScreen, rc.left, rc.top, SRCCOPY);
    VxTest::Capture capture = VxTest::Capture::FromDC(hMemory, rc.Width(), rc.Height());
    ::SelectObject(hMemory, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
    ::ReleaseDC(nullptr, hScreen);
    return capture;
}

// The screen once it shows what `ready` looks for (the display may still be busy with what
// came before); the last capture when it never does.
inline VxTest::Capture ScreenShotWhen(const CRect& rc, const std::function<bool(const VxTest::Capture&)>& ready)
{
    VxTest::Capture shot = ScreenShot(rc);
    VxTest::PumpUntil(
        [&]() {
            shot = ScreenShot(rc);
            return !shot.IsEmpty() && ready(shot);
        },
        2000);
    return shot;
}

inline CRect WindowRect(HWND hWnd)
{
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    return rc;
}

// Paints every pending change now, as the message loop would.
inline void Settle(HWND hWnd)
{
    VxTest::PumpPending();
    if (::IsWindow(hWnd)) ::UpdateWindow(hWnd);
    VxTest::PumpPending();
}

inline bool WaitGone(HWND hWnd) { return VxTest::PumpUntil([hWnd]() { return !::IsWindow(hWnd); }, 3000); }

// ---- Input to a popup window --------------------------------------------------------------------

// Mouse input as the window receives it, with the cursor really there (mouse tracking asks
// the system where the cursor is).
inline void MoveTo(HWND hWnd, CPoint point, UINT nFlags = 0)
{
    CPoint ptScreen = point;
    ::ClientToScreen(hWnd, &ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    ::SendMessageW(hWnd, WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
}

inline void PressAt(HWND hWnd, CPoint point)
{
    MoveTo(hWnd, point);
    SetButtonState(VK_LBUTTON, true);
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
}

inline void ReleaseAt(HWND hWnd, CPoint point)
{
    SetButtonState(VK_LBUTTON, false);
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

inline void ClickAt(HWND hWnd, CPoint point)
{
    PressAt(hWnd, point);
    // The window may be gone once the press was handled.
    if (::IsWindow(hWnd)) ReleaseAt(hWnd, point);
}

inline void KeyTo(HWND hWnd, UINT nChar) { ::SendMessageW(hWnd, WM_KEYDOWN, nChar, 1); }

// The centre of a control of a popup, in the popup's client coordinates; a control that is not
// there fails the test instead of ending the program.
inline CPoint CenterOf(const CControlBase* pControl)
{
    if (pControl != nullptr) return pControl->GetRect().CenterPoint();
    ADD_FAILURE() << "no such control";
    return CPoint(-1, -1);
}

}  // namespace PopupTest
