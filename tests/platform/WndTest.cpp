// CWnd on real windows: message-map dispatch through the class chain, reflection
// to child controls, the pre-translation walk and the handle map.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Numbers from WM_APP upwards are left to applications, so the system does not send these by
// itself. The third one has no entry in the maps below and ends in the default window procedure,
// which answers 0.
const UINT kMsgFirst = WM_APP + 1;
const UINT kMsgSecond = WM_APP + 2;
const UINT kMsgUnmapped = WM_APP + 3;
const UINT kCmdSave = 100;
const UINT kEditId = 200;
// The system hands out this number at run time, so it cannot be a constant. The map entry for
// registered messages names this variable instead.
UINT g_nRegisteredMsg = ::RegisterWindowMessageW(L"VexanorMfcTest.Registered");

// Shows a window on top without activating it: under Xvfb without a window
// manager, Wine waits two seconds for the withdrawal of an activated window.
void ShowOnTop(CWnd& wnd)
{
    // The zeros for position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE.
    wnd.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// A hidden top-level window whose base map holds typed entries and two ON_MESSAGE entries.
class BaseWnd : public CWnd {
public:
    // The window has no parent and no WS_VISIBLE by default, so it stays hidden. WM_CREATE is
    // handled inside this call: when it returns, the log already holds the entry of OnCreate.
    BOOL CreateTopLevel(const CRect& rect, DWORD dwStyle = WS_POPUP)
    {
        return CreateEx(0, nullptr, L"mfc test", dwStyle, rect, nullptr, 0);
    }

    // Tests compare the whole list, so a handler that ran twice would show up as well as one that
    // did not run.
    std::vector<std::wstring> log;
    CSize lastSize;
    int postNcDestroyCalls = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        log.push_back(L"Base::OnCreate");
        // The result decides whether the window comes to life: 0 lets creation go on, -1 stops it,
        // as in FailingWnd.
        return CWnd::OnCreate(lpCreateStruct);
    }
    afx_msg void OnSize(UINT, int cx, int cy) { lastSize = CSize(cx, cy); }
    afx_msg LRESULT OnFirst(WPARAM, LPARAM) { return 1; }
    // Adds wParam so that the answer proves the argument arrived: 5 gives 7.
    afx_msg LRESULT OnSecond(WPARAM wParam, LPARAM) { return 2 + static_cast<LRESULT>(wParam); }
    // Deliberately does not delete the object. The tests own their windows as locals or through a
    // pointer, and deletion here would free them twice.
    void PostNcDestroy() override { ++postNcDestroyCalls; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_MESSAGE(kMsgFirst, &BaseWnd::OnFirst)
    ON_MESSAGE(kMsgSecond, &BaseWnd::OnSecond)
END_MESSAGE_MAP()

// Overrides one base entry and adds a registered message, a command and a control notification.
class DerivedWnd : public BaseWnd {
public:
    int saveCommands = 0;
    int editChanges = 0;

protected:
    // Answers 10 where the base handler for the same message answers 1, so the number tells which
    // map was used.
    afx_msg LRESULT OnFirstDerived(WPARAM, LPARAM) { return 10; }
    // The sum shows that both parameters came through: 3 and 4 give 7.
    afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam) + lParam; }
    afx_msg void OnSave() { ++saveCommands; }
    afx_msg void OnEditChange() { ++editChanges; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
    ON_MESSAGE(kMsgFirst, &DerivedWnd::OnFirstDerived)
    ON_REGISTERED_MESSAGE(g_nRegisteredMsg, &DerivedWnd::OnRegistered)
    ON_COMMAND(kCmdSave, &DerivedWnd::OnSave)
    ON_EN_CHANGE(kEditId, &DerivedWnd::OnEditChange)
END_MESSAGE_MAP()

// Refuses to be created.
class FailingWnd : public BaseWnd {
protected:
    // The ON_WM_CREATE entry of this class is found before the one of the base, so the base
    // handler does not run and logs nothing. Returning -1 makes the system destroy the half-made
    // window and the create call fail.
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FailingWnd, BaseWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

// A class template with a map of its own, between a window class and its base.
template <class TBase>
class SecondAnswerWnd : public TBase {
protected:
    // Ignores wParam, unlike the base handler, so 20 cannot be mistaken for the 7 that the base
    // would give for 5.
    afx_msg LRESULT OnSecondHere(WPARAM, LPARAM) { return 20; }
    DECLARE_MESSAGE_MAP()
};

// The macro takes the class, the name of its template parameter and the base class. The base is
// the parameter itself here, hence TBase twice.
BEGIN_TEMPLATE_MESSAGE_MAP(SecondAnswerWnd, TBase, TBase)
    ON_MESSAGE(kMsgSecond, &SecondAnswerWnd::OnSecondHere)
END_MESSAGE_MAP()

class OverTemplateWnd : public SecondAnswerWnd<BaseWnd> {
protected:
    afx_msg LRESULT OnFirstHere(WPARAM, LPARAM) { return 30; }
    DECLARE_MESSAGE_MAP()
};

// The second argument must be the template instance. The search follows these links, so naming
// BaseWnd here would jump over the map of the template.
BEGIN_MESSAGE_MAP(OverTemplateWnd, SecondAnswerWnd<BaseWnd>)
    ON_MESSAGE(kMsgFirst, &OverTemplateWnd::OnFirstHere)
END_MESSAGE_MAP()

// A parent that records the colour requests its children leave to it.
class HostWnd : public BaseWnd {
public:
    // A member, because the system goes on using the returned handle after the handler has ended;
    // a local brush would be deleted by then.
    CBrush hostBrush{RGB(0, 0, 255)};
    int ctlColorCalls = 0;
    int editChanges = 0;

protected:
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT)
    {
        ++ctlColorCalls;
        return hostBrush;
    }
    // Listens for the same control ID as the edit's own handler, so it would count a notification
    // that the edit let through.
    afx_msg void OnEditChange() { ++editChanges; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HostWnd, BaseWnd)
    ON_WM_CTLCOLOR()
    ON_EN_CHANGE(kEditId, &HostWnd::OnEditChange)
END_MESSAGE_MAP()

// An edit that paints its own background, as the framework's coloured edit does.
class ColorEdit : public CEdit {
public:
    // With answer false the edit still counts the request but declines it, which sends the
    // question on to its parent.
    ColorEdit(COLORREF color, bool answer) : m_brush(color), m_color(color), m_answer(answer) {}

    int ctlColorCalls = 0;
    UINT lastCtlColor = 0;
    int changes = 0;

protected:
    // Handles the request that was sent to the parent and came back to the control. A null brush
    // means that the control gives no answer, and the parent's OnCtlColor is asked next.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        // Counted before the early return, so the test can see that the edit was asked even when
        // it declines.
        ++ctlColorCalls;
        lastCtlColor = nCtlColor;
        if (!m_answer)
            return nullptr;
        // The brush fills the background of the control, while this colour goes behind the
        // characters. Both have to agree, or the text would stand on boxes of another colour.
        pDC->SetBkColor(m_color);
        return m_brush;
    }
    // A void handler for a reflected notification takes it for good, so the parent does not hear
    // of it.
    afx_msg void OnChange() { ++changes; }

    CBrush m_brush;
    COLORREF m_color;
    bool m_answer;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ColorEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(EN_CHANGE, &ColorEdit::OnChange)
END_MESSAGE_MAP()

// Writes its name into a shared log when asked to pre-translate.
class WalkWnd : public CWnd {
public:
    // Keeps both pointers without copying, so the name and the log must outlive the window.
    WalkWnd(const wchar_t* name, std::vector<std::wstring>* pLog) : m_name(name), m_pLog(pLog) {}

    BOOL Make(DWORD dwStyle, CWnd* pParent)
    {
        // The parent argument has two meanings: with WS_CHILD it is the parent, with WS_POPUP it
        // becomes the owner. The pre-translation tests depend on that difference.
        return CreateEx(0, nullptr, m_name, dwStyle, CRect(10, 10, 110, 110), pParent, 0);
    }
    BOOL consume = FALSE;

    // Logs first and answers after, so the window that takes the message is the last name in the
    // log. TRUE ends the walk.
    BOOL PreTranslateMessage(MSG*) override
    {
        m_pLog->push_back(m_name);
        return consume;
    }

private:
    const wchar_t* m_name;
    std::vector<std::wstring>* m_pLog;  // not owned
};

// Every typed entry: each handler writes its name and decoded arguments.
class EveryEntryWnd : public CWnd {
public:
    // Holds the latest message only; each handler overwrites what the one before it wrote.
    std::wstring last;

protected:
    // Writes the name and then three numbers, with zeros for arguments that a handler does not
    // have. A maximized 300 by 200 WM_SIZE reads "Size 2 300 200".
    void Record(const wchar_t* name, long long a = 0, long long b = 0, long long c = 0)
    {
        last = std::wstring(name) + L" " + std::to_wstring(a) + L" " + std::to_wstring(b) + L" " + std::to_wstring(c);
    }
    // Pointer values differ from run to run, so a record just says whether there was one.
    static long long Id(const void* p) { return p != nullptr ? 1 : 0; }

    afx_msg int OnCreate(LPCREATESTRUCT p) { Record(L"Create", Id(p)); return 0; }
    afx_msg void OnDestroy() { Record(L"Destroy"); }
    // Does not pass the message to the base, whose default handling would destroy the window in
    // the middle of the table.
    afx_msg void OnClose() { Record(L"Close"); }
    // No paint DC is opened here, so the update region must be cleared by hand. Otherwise the
    // system would go on asking for WM_PAINT.
    afx_msg void OnPaint() { Record(L"Paint"); ValidateRect(nullptr); }
    afx_msg BOOL OnEraseBkgnd(CDC* pDC) { Record(L"EraseBkgnd", Id(pDC)); return TRUE; }
    afx_msg void OnSize(UINT nType, int cx, int cy) { Record(L"Size", nType, cx, cy); }
    afx_msg void OnSizing(UINT fwSide, LPRECT pRect) { Record(L"Sizing", fwSide, pRect->right); }
    afx_msg void OnMove(int x, int y) { Record(L"Move", x, y); }
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* p) { Record(L"GetMinMaxInfo", p->ptMinTrackSize.x); }
    afx_msg LRESULT OnNcHitTest(CPoint pt) { Record(L"NcHitTest", pt.x, pt.y); return HTCAPTION; }
    // With bCalc FALSE the message carries a plain RECT, but that lies where rgrc[0] begins, so
    // this read is valid in both forms. Leaving the rectangle as it is makes the client area as
    // large as the window.
    afx_msg void OnNcCalcSize(BOOL bCalc, NCCALCSIZE_PARAMS* p) { Record(L"NcCalcSize", bCalc, p->rgrc[0].right); }
    afx_msg void OnNcPaint() { Record(L"NcPaint"); }
    afx_msg BOOL OnNcActivate(BOOL bActive) { Record(L"NcActivate", bActive); return TRUE; }
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint pt) { Record(L"NcLButtonDown", nHitTest, pt.x, pt.y); }
    afx_msg void OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized)
    {
        Record(L"Activate", nState, Id(pOther), bMinimized);
    }
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID) { Record(L"ActivateApp", bActive, dwThreadID); }
    afx_msg void OnSetFocus(CWnd* pOld) { Record(L"SetFocus", Id(pOld)); }
    afx_msg void OnKillFocus(CWnd* pNew) { Record(L"KillFocus", Id(pNew)); }
    afx_msg void OnMouseMove(UINT nFlags, CPoint pt) { Record(L"MouseMove", nFlags, pt.x, pt.y); }
    afx_msg void OnMouseLeave() { Record(L"MouseLeave"); }
    afx_msg void OnMouseHover(UINT nFlags, CPoint pt) { Record(L"MouseHover", nFlags, pt.x, pt.y); }
    // The delta is signed: -240 is two notches of 120 towards the user. There is room for three
    // numbers, so the y coordinate is left out.
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
    {
        Record(L"MouseWheel", nFlags, zDelta, pt.x);
        return TRUE;
    }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint pt) { Record(L"LButtonDown", nFlags, pt.x, pt.y); }
    afx_msg void OnLButtonUp(UINT nFlags, CPoint pt) { Record(L"LButtonUp", nFlags, pt.x, pt.y); }
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt) { Record(L"LButtonDblClk", nFlags, pt.x, pt.y); }
    afx_msg void OnRButtonDown(UINT nFlags, CPoint pt) { Record(L"RButtonDown", nFlags, pt.x, pt.y); }
    afx_msg void OnRButtonUp(UINT nFlags, CPoint pt) { Record(L"RButtonUp", nFlags, pt.x, pt.y); }
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint pt) { Record(L"RButtonDblClk", nFlags, pt.x, pt.y); }
    // The repeat count is the low word of lParam and the flags are its high word. The key handlers
    // below split it the same way.
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { Record(L"KeyDown", nChar, nRepCnt, nFlags); }
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) { Record(L"KeyUp", nChar, nRepCnt, nFlags); }
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) { Record(L"Char", nChar, nRepCnt, nFlags); }
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { Record(L"SysKeyDown", nChar, nRepCnt, nFlags); }
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam) { Record(L"SysCommand", nID, lParam); }
    afx_msg void OnTimer(UINT_PTR nIDEvent) { Record(L"Timer", static_cast<long long>(nIDEvent)); }
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
    {
        Record(L"SetCursor", Id(pWnd), nHitTest, message);
        return TRUE;
    }
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus) { Record(L"ShowWindow", bShow, nStatus); }
    // Records the width, while the next handler records the height. Both get the same struct in
    // the test, so the numbers tell the two messages apart.
    afx_msg void OnWindowPosChanging(WINDOWPOS* p) { Record(L"WindowPosChanging", p->cx); }
    afx_msg void OnWindowPosChanged(WINDOWPOS* p) { Record(L"WindowPosChanged", p->cy); }
    afx_msg void OnDropFiles(HDROP hDrop) { Record(L"DropFiles", Id(hDrop)); }
    // One entry serves the whole WM_CTLCOLOR family, and nCtlColor says which kind of control
    // asks: 6 for a static, 3 for a button.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        Record(L"CtlColor", Id(pDC), Id(pWnd), nCtlColor);
        // A stock object belongs to the system and needs no deleting.
        return static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
    }
    // Without a scroll bar control lParam is 0, the pointer is null and the record ends in 0.
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar) { Record(L"HScroll", nSBCode, nPos, Id(pBar)); }
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar) { Record(L"VScroll", nSBCode, nPos, Id(pBar)); }
    afx_msg HCURSOR OnQueryDragIcon()
    {
        Record(L"QueryDragIcon");
        // Not a real cursor, just a value that is easy to recognise when it comes back as the
        // message result.
        return reinterpret_cast<HCURSOR>(static_cast<INT_PTR>(0x1234));
    }
    afx_msg void OnCaptureChanged(CWnd* pWnd) { Record(L"CaptureChanged", Id(pWnd)); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EveryEntryWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SIZING()
    ON_WM_MOVE()
    ON_WM_GETMINMAXINFO()
    ON_WM_NCHITTEST()
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_NCACTIVATE()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_ACTIVATE()
    ON_WM_ACTIVATEAPP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSEWHEEL()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_SYSKEYDOWN()
    ON_WM_SYSCOMMAND()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_WM_SHOWWINDOW()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_DROPFILES()
    ON_WM_CTLCOLOR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_QUERYDRAGICON()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

struct TypedCase {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Compared as a whole string, so a wrong order of the arguments fails as well as a wrong
    // value.
    const wchar_t* expectedRecord;
    LRESULT expectedResult;
};

struct DispatchCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT derivedAnswer;  // from a DerivedWnd
    LRESULT baseAnswer;     // from a BaseWnd
};

TEST(WndTest, MessageMapSearchesTheDerivedMapBeforeItsBases)
{
    // The second row gives the same answer twice, 2 + 5 = 7, because the derived map has no entry
    // and the search goes on to the base. The registered message is known to the derived window
    // only, so the base window leaves it to the default procedure and answers 0.
    const DispatchCase cases[] = {
        {"entry overridden by the derived map", kMsgFirst, 0, 0, 10, 1},
        {"entry only in the base map", kMsgSecond, 5, 0, 7, 7},
        {"registered message", g_nRegisteredMsg, 3, 4, 7, 0},
        {"message without an entry", kMsgUnmapped, 1, 1, 0, 0},
    };
    DerivedWnd derived;
    BaseWnd base;
    ASSERT_TRUE(derived.CreateTopLevel(CRect(0, 0, 100, 80)));
    ASSERT_TRUE(base.CreateTopLevel(CRect(0, 0, 100, 80)));
    for (const DispatchCase& c : cases) {
        EXPECT_EQ(c.derivedAnswer, derived.SendMessage(c.message, c.wParam, c.lParam)) << c.name;
        EXPECT_EQ(c.baseAnswer, base.SendMessage(c.message, c.wParam, c.lParam)) << c.name;
    }
}

TEST(WndTest, MapOfAClassTemplateIsSearchedBetweenItsDerivedClassAndItsBase)
{
    const struct {
        const char* name;
        UINT message;
        LRESULT answer;
    } cases[] = {
        {"entry of the derived map over the base's", kMsgFirst, 30},
        {"entry of the template's map over the base's", kMsgSecond, 20},
        {"message without an entry", kMsgUnmapped, 0},
    };
    OverTemplateWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel(CRect(0, 0, 100, 80)));
    // wParam is 5 throughout: if the map of the template were skipped, the second row would answer
    // 2 + 5 = 7 instead of 20.
    for (const auto& c : cases) EXPECT_EQ(c.answer, wnd.SendMessage(c.message, 5, 0)) << c.name;
    // The base's typed entries are reached through both maps.
    EXPECT_EQ(std::vector<std::wstring>{L"Base::OnCreate"}, wnd.log);
}

TEST(WndTest, TypedEntriesUnpackTheirArgumentsAsTheClassLibraryDoes)
{
    EveryEntryWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"typed", WS_POPUP, CRect(0, 0, 60, 40), nullptr, 0));
    HWND self = wnd.m_hWnd;
    // The window's own handle stands in wherever a message needs some valid window, so that the
    // handlers receive a non-null CWnd.
    auto selfParam = reinterpret_cast<LPARAM>(self);
    // These structs travel by address in lParam. Each has a distinct number in the field that its
    // handler records, and they must stay alive until the loop is done.
    CREATESTRUCTW create = {};
    RECT sizing = {0, 0, 77, 0};
    MINMAXINFO minMax = {};
    minMax.ptMinTrackSize.x = 33;
    NCCALCSIZE_PARAMS calc = {};
    calc.rgrc[0].right = 55;
    WINDOWPOS pos = {};
    pos.cx = 21;
    pos.cy = 12;
    // Supplies a real device context for the erase and colour messages; it is released when the
    // test returns.
    CClientDC dc(&wnd);
    auto hdc = reinterpret_cast<WPARAM>(dc.GetSafeHdc());
    // Negative coordinates check the sign extension: MAKELPARAM(-10, 20) must arrive as -10 and
    // not as 65526. The rows only send messages, so WM_DESTROY does not take the window away and
    // the rows after it still find it.
    const TypedCase cases[] = {
        {WM_CREATE, 0, reinterpret_cast<LPARAM>(&create), L"Create 1 0 0", 0},
        {WM_DESTROY, 0, 0, L"Destroy 0 0 0", 0},
        {WM_CLOSE, 0, 0, L"Close 0 0 0", 0},
        {WM_ERASEBKGND, hdc, 0, L"EraseBkgnd 1 0 0", TRUE},
        {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 200), L"Size 2 300 200", 0},
        {WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&sizing), L"Sizing 2 77 0", TRUE},
        {WM_MOVE, 0, MAKELPARAM(-10, 20), L"Move -10 20 0", 0},
        {WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&minMax), L"GetMinMaxInfo 33 0 0", 0},
        {WM_NCHITTEST, 0, MAKELPARAM(-3, 4), L"NcHitTest -3 4 0", HTCAPTION},
        {WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&calc), L"NcCalcSize 1 55 0", 0},
        {WM_NCPAINT, 1, 0, L"NcPaint 0 0 0", 0},
        {WM_NCACTIVATE, FALSE, 0, L"NcActivate 0 0 0", TRUE},
        {WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(5, 6), L"NcLButtonDown 2 5 6", 0},
        {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), selfParam, L"Activate 2 1 1", 0},
        {WM_ACTIVATEAPP, TRUE, 99, L"ActivateApp 1 99 0", 0},
        {WM_SETFOCUS, 0, 0, L"SetFocus 0 0 0", 0},
        {WM_KILLFOCUS, reinterpret_cast<WPARAM>(self), 0, L"KillFocus 1 0 0", 0},
        {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, 7), L"MouseMove 1 -5 7", 0},
        {WM_MOUSELEAVE, 0, 0, L"MouseLeave 0 0 0", 0},
        {WM_MOUSEHOVER, MK_SHIFT, MAKELPARAM(8, 9), L"MouseHover 4 8 9", 0},
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -240), MAKELPARAM(-1, 2), L"MouseWheel 8 -240 -1", TRUE},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2), L"LButtonDown 1 1 2", 0},
        {WM_LBUTTONUP, 0, MAKELPARAM(3, 4), L"LButtonUp 0 3 4", 0},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 6), L"LButtonDblClk 1 5 6", 0},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8), L"RButtonDown 2 7 8", 0},
        {WM_RBUTTONUP, 0, MAKELPARAM(9, 10), L"RButtonUp 0 9 10", 0},
        {WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(11, 12), L"RButtonDblClk 2 11 12", 0},
        {WM_KEYDOWN, VK_TAB, MAKELPARAM(3, 0x0F), L"KeyDown 9 3 15", 0},
        {WM_KEYUP, VK_RETURN, MAKELPARAM(1, 0xC01C), L"KeyUp 13 1 49180", 0},
        {WM_CHAR, L'a', MAKELPARAM(1, 0x1E), L"Char 97 1 30", 0},
        {WM_SYSKEYDOWN, VK_F4, MAKELPARAM(1, 0x203E), L"SysKeyDown 115 1 8254", 0},
        {WM_SYSCOMMAND, SC_MINIMIZE, 0, L"SysCommand 61472 0 0", 0},
        {WM_TIMER, 42, 0, L"Timer 42 0 0", 0},
        {WM_SETCURSOR, reinterpret_cast<WPARAM>(self), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), L"SetCursor 1 1 512", TRUE},
        {WM_SHOWWINDOW, TRUE, SW_PARENTOPENING, L"ShowWindow 1 3 0", 0},
        {WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos), L"WindowPosChanging 21 0 0", 0},
        {WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos), L"WindowPosChanged 12 0 0", 0},
        {WM_DROPFILES, 0x10, 0, L"DropFiles 1 0 0", 0},
        {WM_CTLCOLORSTATIC, hdc, selfParam, L"CtlColor 1 1 6", reinterpret_cast<LRESULT>(::GetStockObject(GRAY_BRUSH))},
        {WM_CTLCOLORBTN, hdc, selfParam, L"CtlColor 1 1 3", reinterpret_cast<LRESULT>(::GetStockObject(GRAY_BRUSH))},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 50), 0, L"HScroll 5 50 0", 0},
        {WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0, L"VScroll 1 0 0", 0},
        {WM_QUERYDRAGICON, 0, 0, L"QueryDragIcon 0 0 0", 0x1234},
        {WM_CAPTURECHANGED, 0, selfParam, L"CaptureChanged 1 0 0", 0},
    };
    for (const TypedCase& c : cases) {
        // Cleared so that a message without a working entry leaves an empty string, not the record
        // of the row before.
        wnd.last.clear();
        // Sent straight to the handle, so it passes through the window procedure like a message
        // from the system. The call returns after the handler has finished, so the record can be
        // read at once.
        EXPECT_EQ(c.expectedResult, ::SendMessageW(self, c.message, c.wParam, c.lParam)) << c.expectedRecord;
        EXPECT_EQ(std::wstring(c.expectedRecord), wnd.last);
    }
}

TEST(WndTest, TypedEntriesOfTheBaseMapReachTheDerivedWindow)
{
    DerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel(CRect(0, 0, 100, 80)));
    // DerivedWnd has no entry for WM_CREATE, so this line can come only from the base map, and it
    // came once.
    EXPECT_EQ(std::vector<std::wstring>{L"Base::OnCreate"}, wnd.log);
    // The handle must lead back to this very object, not to a temporary wrapper.
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));

    wnd.MoveWindow(20, 30, 150, 90);
    // The window is a popup without a border, so its client area has the full size given to
    // MoveWindow.
    EXPECT_EQ(CSize(150, 90), wnd.lastSize);
}

TEST(WndTest, CommandsAndControlNotificationsFindTheirEntries)
{
    DerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel(CRect(0, 0, 100, 80)));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &wnd, kEditId));

    // For a menu command the low word is the ID, and the high word and lParam are 0. The result 1
    // says that a handler was found; the unknown ID 101 further down gives 0.
    EXPECT_EQ(1, wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kCmdSave, 0), 0));
    EXPECT_EQ(1, wnd.saveCommands);
    edit.ReplaceSel(L"typed");  // the edit itself sends EN_CHANGE to its parent
    EXPECT_EQ(1, wnd.editChanges);
    EXPECT_EQ(0, wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kCmdSave + 1, 0), 0));
}

TEST(WndTest, ReflectedNotificationIsTakenByTheControlFirst)
{
    HostWnd host;
    ASSERT_TRUE(host.CreateTopLevel(CRect(0, 0, 200, 80)));
    // The colour arguments do not matter here; this test looks at the reflected EN_CHANGE.
    ColorEdit edit(RGB(255, 0, 0), true);
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 24), &host, kEditId));

    edit.ReplaceSel(L"abc");
    EXPECT_EQ(1, edit.changes);
    // The parent has an entry for the same notification and ID, so 0 shows that the edit kept it.
    EXPECT_EQ(0, host.editChanges);
}

struct CtlColorCase {
    const char* name;
    bool childAnswers;
    COLORREF expectedColor;
    // Calls caused by the one request that the test sends, not the total since the window was
    // made.
    int expectedHostCalls;
};

TEST(WndTest, CtlColorOfAnEditIsReflectedToItsObjectWhoseBrushWins)
{
    // The edit's brush is red and the parent's is blue, so the colour tells who answered.
    const CtlColorCase cases[] = {
        {"child brush", true, RGB(255, 0, 0), 0},
        {"child declines: the parent's brush", false, RGB(0, 0, 255), 1},
    };
    for (const CtlColorCase& c : cases) {
        HostWnd host;
        ASSERT_TRUE(host.CreateTopLevel(CRect(40, 40, 260, 120)));
        ColorEdit edit(RGB(255, 0, 0), c.childAnswers);
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 40), &host, kEditId));
        ShowOnTop(host);

        CClientDC dc(&edit);
        // Showing the windows may already have caused colour requests, so the count is taken as a
        // difference from here.
        int hostCallsBefore = host.ctlColorCalls;
        // The same request that an edit sends to its parent before painting: the device context in
        // wParam and its own handle in lParam. The parent uses that handle to find the object to
        // ask first.
        auto answer = reinterpret_cast<HBRUSH>(host.SendMessage(WM_CTLCOLOREDIT,
                                                                reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                                reinterpret_cast<LPARAM>(edit.m_hWnd)));
        // At least one, because painting may have asked the edit before the test did.
        EXPECT_GE(edit.ctlColorCalls, 1) << c.name;
        EXPECT_EQ(static_cast<UINT>(CTLCOLOR_EDIT), edit.lastCtlColor) << c.name;
        EXPECT_EQ(c.expectedHostCalls, host.ctlColorCalls - hostCallsBefore) << c.name;
        LOGBRUSH logBrush = {};
        // Turns the brush handle back into its description, so the check is on the colour and not
        // on the identity of the handle.
        ASSERT_NE(0, ::GetObjectW(answer, sizeof(logBrush), &logBrush)) << c.name;
        EXPECT_EQ(c.expectedColor, logBrush.lbColor) << c.name;

        // The edit paints its background with the brush it was given.
        edit.Invalidate();
        VxTest::Capture capture = VxTest::Capture::FromWindow(edit.m_hWnd);
        ASSERT_FALSE(capture.IsEmpty());
        // The edit holds no text, and the point lies 10 pixels from the right at half height, so
        // it shows plain background.
        EXPECT_TRUE(VxTest::ColorNear(c.expectedColor, capture.Pixel(capture.Width() - 10, capture.Height() / 2)))
            << c.name << ": " << std::hex << capture.Pixel(capture.Width() - 10, capture.Height() / 2);
    }
}

struct WalkCase {
    const char* name;
    int start;     // index into the window chain: 0 owner, 1 popup, 2 child, 3 grandchild
    int consumer;  // index of the window that takes the message, -1 none
    // The windows in the order in which they must be asked, including the one that takes the
    // message.
    std::vector<std::wstring> expectedLog;
    BOOL expectedResult;
};

TEST(WndTest, PreTranslateWalkClimbsParentsUpToTheTopLevelWindowOnly)
{
    // In the second row the child takes the message, so the popup above it is not asked and the
    // walk returns TRUE. In the third row the popup is a top-level window: the walk ends there
    // although the popup has an owner.
    const WalkCase cases[] = {
        {"from the grandchild", 3, -1, {L"grandchild", L"child", L"popup"}, FALSE},
        {"taken by the child", 3, 2, {L"grandchild", L"child"}, TRUE},
        {"from the popup: its owner is not asked", 1, -1, {L"popup"}, FALSE},
        {"from the owner", 0, -1, {L"owner"}, FALSE},
    };
    // Declared before the windows, which hold its address, so it is destroyed after them.
    std::vector<std::wstring> log;
    WalkWnd owner(L"owner", &log);
    WalkWnd popup(L"popup", &log);
    WalkWnd child(L"child", &log);
    WalkWnd grandchild(L"grandchild", &log);
    ASSERT_TRUE(owner.Make(WS_POPUP, nullptr));
    ASSERT_TRUE(popup.Make(WS_POPUP, &owner));
    ASSERT_TRUE(child.Make(WS_CHILD, &popup));
    ASSERT_TRUE(grandchild.Make(WS_CHILD, &child));
    // In the order of the indexes used by start and consumer in the table.
    WalkWnd* chain[] = {&owner, &popup, &child, &grandchild};
    // Makes sure that the ownership exists. Without it, the row in which the owner is not asked
    // would prove nothing.
    ASSERT_EQ(owner.m_hWnd, ::GetWindow(popup.m_hWnd, GW_OWNER));

    for (const WalkCase& c : cases) {
        log.clear();
        // The windows are shared by all rows, so the consumer of the previous row has to be reset
        // first.
        for (WalkWnd* pWnd : chain)
            pWnd->consume = FALSE;
        if (c.consumer >= 0)
            chain[c.consumer]->consume = TRUE;
        // Built by hand and given directly to the walk; it never goes through a message queue.
        MSG msg = {chain[c.start]->m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
        EXPECT_EQ(c.expectedResult, CWnd::WalkPreTranslateTree(&msg)) << c.name;
        EXPECT_EQ(c.expectedLog, log) << c.name;
    }
}

TEST(WndTest, PreTranslateWalkSkipsWindowsWithoutAnObject)
{
    std::vector<std::wstring> log;
    WalkWnd popup(L"popup", &log);
    ASSERT_TRUE(popup.Make(WS_POPUP, nullptr));
    // Created through the plain API, so no CWnd object belongs to it. The walk has to pass over it
    // and go on with its parent.
    HWND hStatic = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, popup.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hStatic);
    MSG msg = {hStatic, WM_LBUTTONDOWN, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(&msg));
    EXPECT_EQ(std::vector<std::wstring>{L"popup"}, log);
}

TEST(WndTest, ForeignWindowsGetOneTemporaryWrapperUntilTheMapIsCleared)
{
    HWND hStatic = ::CreateWindowExW(0, L"STATIC", L"foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hStatic);
    // No object is attached to this window, so the lookup makes a temporary wrapper. Asking again
    // must give the same one, and the permanent lookup must not find it.
    CWnd* pTemp = CWnd::FromHandle(hStatic);
    ASSERT_NE(nullptr, pTemp);
    EXPECT_EQ(hStatic, pTemp->m_hWnd);
    EXPECT_EQ(pTemp, CWnd::FromHandle(hStatic));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hStatic));
    EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));

    // From here on pTemp points to a wrapper that is gone, so the checks below use the handle
    // alone.
    CWnd::DeleteTempMap();  // what the outermost message loop does when idle
    EXPECT_TRUE(::IsWindow(hStatic)) << "a temporary wrapper never destroys its window";
    ::DestroyWindow(hStatic);
}

TEST(WndTest, SubclassingRoutesAnExistingWindowThroughTheMapUntilUnsubclassed)
{
    HWND hStatic = ::CreateWindowExW(0, L"STATIC", L"text", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hStatic);
    // Kept to check at the end that unsubclassing puts back exactly this procedure.
    auto original = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hStatic, GWLP_WNDPROC));
    {
        BaseWnd wnd;
        // Attaches the object as the permanent one for the handle and puts its window procedure in
        // front of the control's own.
        ASSERT_TRUE(wnd.SubclassWindow(hStatic));
        EXPECT_EQ(&wnd, CWnd::FromHandle(hStatic));
        // The static control knows nothing of this message, so the 1 can come only from
        // BaseWnd::OnFirst.
        EXPECT_EQ(1, ::SendMessageW(hStatic, kMsgFirst, 0, 0));
        CString text;
        wnd.GetWindowText(text);  // answered by the static control's own procedure
        EXPECT_EQ(CString(L"text"), text);

        // Detaches the object, so its destructor at the end of the block has no window to destroy.
        // That is why the control still exists below.
        EXPECT_EQ(hStatic, wnd.UnsubclassWindow());
        EXPECT_EQ(nullptr, wnd.m_hWnd);
    }
    EXPECT_TRUE(::IsWindow(hStatic));
    EXPECT_EQ(original, reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hStatic, GWLP_WNDPROC)));
    // The same message now meets the control's own procedure again, which answers 0 instead of 1.
    EXPECT_EQ(0, ::SendMessageW(hStatic, kMsgFirst, 0, 0));
    ::DestroyWindow(hStatic);
}

TEST(WndTest, DestroyedWindowDetachesItsObjectAndCallsPostNcDestroyOnce)
{
    BaseWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel(CRect(0, 0, 50, 50)));
    // Copied because the object forgets its handle during the destruction. The window is destroyed
    // through the plain API, so the object learns of it just from the messages it receives.
    HWND hWnd = wnd.m_hWnd;
    ::DestroyWindow(hWnd);
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
    EXPECT_EQ(1, wnd.postNcDestroyCalls);
}

TEST(WndTest, DeletingTheObjectDestroysItsWindow)
{
    // On the heap so that the test chooses the moment of deletion. This works because
    // BaseWnd::PostNcDestroy leaves the object alone.
    auto* pWnd = new BaseWnd;
    ASSERT_TRUE(pWnd->CreateTopLevel(CRect(0, 0, 50, 50)));
    HWND hWnd = pWnd->m_hWnd;
    delete pWnd;
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

TEST(WndTest, CreateFailsWhenOnCreateRefuses)
{
    FailingWnd wnd;
    // A refused creation must leave nothing behind: no handle, and the final cleanup call made
    // once, not skipped and not doubled.
    EXPECT_FALSE(wnd.CreateTopLevel(CRect(0, 0, 50, 50)));
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_EQ(1, wnd.postNcDestroyCalls);
}

TEST(WndTest, StyleHelpersAndChildLookups)
{
    DerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel(CRect(0, 0, 100, 80), WS_POPUP));
    // The result says whether the style changed, so the same call gives FALSE the second time.
    EXPECT_TRUE(wnd.ModifyStyle(0, WS_CLIPCHILDREN));
    EXPECT_FALSE(wnd.ModifyStyle(0, WS_CLIPCHILDREN)) << "nothing changed";
    EXPECT_TRUE(wnd.GetStyle() & WS_CLIPCHILDREN);
    // Non-zero flags in the third argument also trigger a SetWindowPos call, which makes the
    // system work out the frame again for the new style.
    EXPECT_TRUE(wnd.ModifyStyleEx(0, WS_EX_TOOLWINDOW, SWP_FRAMECHANGED));
    EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOOLWINDOW);

    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 50, 20), &wnd, kEditId));
    // The edit is attached permanently, so the lookup by ID returns this object itself rather than
    // a wrapper.
    EXPECT_EQ(&edit, wnd.GetDlgItem(kEditId));
    EXPECT_EQ(&wnd, edit.GetParent());
    EXPECT_EQ(&wnd, edit.GetTopLevelParent());
    EXPECT_EQ(static_cast<int>(kEditId), edit.GetDlgCtrlID());
}

}  // namespace

namespace {

TEST(WndTest, EditWrapperDrivesTheSystemEdit)
{
    BaseWnd host;
    ASSERT_TRUE(host.CreateTopLevel(CRect(0, 0, 200, 80)));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 150, 24), &host, kEditId));
    edit.SetLimitText(5);
    EXPECT_EQ(5u, edit.GetLimitText());
    edit.ReplaceSel(L"abcdefgh");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(CString(L"abcde"), text) << "the limit cuts the typed text";

    // Positions count the gaps between characters, with the end excluded: 1 to 3 selects "bc" in
    // "abcde". Replacing it with "X" gives "aXde".
    edit.SetSel(1, 3);
    // Starts at -1, which the selection set above cannot give, so the checks show that both values
    // were written.
    int start = -1;
    int end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(1, start);
    EXPECT_EQ(3, end);
    edit.ReplaceSel(L"X");
    edit.GetWindowText(text);
    EXPECT_EQ(CString(L"aXde"), text);

    edit.SetPasswordChar(L'*');
    EXPECT_EQ(L'*', edit.GetPasswordChar());
    EXPECT_TRUE(edit.SetReadOnly(TRUE));
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    // The edit was created without ES_MULTILINE, so it has one line whatever it contains.
    EXPECT_EQ(1, edit.GetLineCount());
}

TEST(WndTest, ToolTipAcceptsToolsOfTheCommonControlsFiveSize)
{
    BaseWnd host;
    ASSERT_TRUE(host.CreateTopLevel(CRect(0, 0, 200, 80)));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&host, 0));
    // A tooltip is a popup window, so the host is its owner and not its parent.
    EXPECT_EQ(host.m_hWnd, ::GetWindow(tip.m_hWnd, GW_OWNER));
    EXPECT_EQ(0, tip.GetToolCount());

    CRect area(10, 10, 60, 30);
    // The window and the ID together identify a tool. The update, the query and the deletion below
    // must name the same pair, the host and 1.
    ASSERT_TRUE(tip.AddTool(&host, L"first tip", &area, 1));
    EXPECT_EQ(1, tip.GetToolCount());
    tip.UpdateTipText(L"second tip", &host, 1);
    wchar_t text[64] = {};
    TTTOOLINFOW ti = {};
    // Version 5 of the common controls rejects a struct larger than it knows, and the full
    // TTTOOLINFOW may have a later field at its end. This size stops before that field.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = host.m_hWnd;
    ti.uId = 1;
    // The control copies the text into this buffer, so the 64 passed with the message must not
    // exceed its length.
    ti.lpszText = text;
    tip.SendMessage(TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(L"second tip", text);

    tip.SetMaxTipWidth(120);
    EXPECT_EQ(120, tip.GetMaxTipWidth());
    // With one argument all the delays are derived from the value, and the initial delay is the
    // value itself: 250.
    tip.SetDelayTime(250);
    EXPECT_EQ(250, tip.GetDelayTime(TTDT_INITIAL));
    tip.Activate(FALSE);
    tip.DelTool(&host, 1);
    EXPECT_EQ(0, tip.GetToolCount());
}

}  // namespace
