// Stand-ins for what surrounds a control in the program: a dialog and a popup (implementing
// the window-side interfaces over real windows), a control that draws through its buffer and
// routes its children's events like a panel, a handler and the framework services, all of
// them recording what reached them.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ControlBase.h"
#include "DuiControlServices.h"
#include "DuiHandler.h"
#include "DuiSystem.h"
#include "IDuiDialogWindow.h"
#include "IDuiPopupWindow.h"
#include "ScratchFolder.h"
#include "TestSupport.h"

namespace ControlTest {

// One event as some object saw it.
struct Event {
    CDuiObject* pWho;  // the object it reached
    UINT uID;
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
    // Copied while the event is recorded, because the object lParam points to may be gone when a
    // test looks. Stays (0, 0) for an event that carries no point.
    CPoint point;  // what a point pointer in lParam pointed to at the time
};

// Decides whether MakeEvent may read lParam as a CPoint pointer. Add a message only if its lParam
// is a point address or 0, since any other value would be dereferenced as an address. Messages
// outside the list answer false whatever lParam holds.
inline bool CarriesPoint(UINT uMsg, LPARAM lParam)
{
    switch (uMsg) {
    case DUIMSG_LDBLCLK:
    case DUIMSG_MOUSEMOVE:
    case DUIMSG_MOUSELEAVE:
    case DUIMSG_LDOWN:
    case DUIMSG_LUP:
    case DUIMSG_RDOWN:
    case DUIMSG_RUP:
    case DUIMSG_RDBLCLK:
        return lParam != 0;
    default:
        return false;
    }
}

// Builds the record used by the dialog's and the control's logs. pWho and lParam are kept as raw
// values, so compare them, but don't follow them once the objects behind them may have been
// destroyed.
inline Event MakeEvent(CDuiObject* pWho, UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CPoint point;
    if (CarriesPoint(uMsg, lParam)) point = *reinterpret_cast<const CPoint*>(lParam);
    return Event{pWho, uID, uMsg, wParam, lParam, point};
}

// Every report (a control calling its parent's OnChildMessage) in the order they happened.
inline std::vector<Event>& EventLog()
{
    // One log for the whole process, shared by all dialogs and controls. It keeps growing across
    // tests until a caller clears it, so clear it before checking an order of events.
    static std::vector<Event> s_log;
    return s_log;
}

// ---- A real top-level window that records the framework's posted messages ----

class TestWindow {
public:
    // WS_POPUP gives a window without caption or border, so the client area is exactly nWidth x
    // nHeight. The last creation argument hands this object to WndProc.
    explicit TestWindow(int nWidth = 400, int nHeight = 300)
    {
        // Static, so the class is registered once per process. Registering the same name a second
        // time would fail and leave no atom for CreateWindowExW.
        static ATOM s_atom = Register();
        // Visible, so that invalidation leaves an update region; layered, because Wine without a
        // window manager waits two seconds for an ordinary window to unmap.
        m_hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED, MAKEINTATOM(s_atom), L"",
                                   WS_POPUP | WS_VISIBLE, 0, 0, nWidth,
                                   nHeight, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
        // Messages left over from creation are handled first and the window is validated last, so
        // a test starts with an empty update region.
        VxTest::PumpPending();
        ::ValidateRect(m_hWnd, nullptr);
    }
    ~TestWindow()
    {
        // The check covers a window that was already destroyed by other means. The members are
        // still alive here, so messages sent during the destruction can still go through WndProc.
        if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    }
    // The window keeps the address of this object in GWLP_USERDATA and the destructor destroys the
    // handle, so a copy or a move would leave a wrong address or a second destroyer. Hold it by
    // pointer where it has to change hands.
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Get() const { return m_hWnd; }
    // The update region's bounds; empty when nothing waits for a paint.
    CRect UpdateRect() const
    {
        CRect rc;
        // FALSE asks for the bounds without having the background erased, so the query doesn't
        // disturb what is waiting to be painted.
        if (!::GetUpdateRect(m_hWnd, &rc, FALSE)) rc.SetRectEmpty();
        return rc;
    }
    // Empties the update region, so that the next UpdateRect shows just what was invalidated after
    // this call.
    void Validate() { ::ValidateRect(m_hWnd, nullptr); }

    struct Posted {
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Posted> posted;  // WM_USER and above, and WM_CLOSE

private:
    static ATOM Register()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &TestWindow::WndProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VxControlTestWindow";
        return ::RegisterClassW(&wc);
    }
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        // WM_NCCREATE brings the pointer passed to CreateWindowExW. Messages that arrive before it
        // find no object and take the default path. This message must go on to DefWindowProcW too,
        // whose answer lets the creation continue.
        if (uMsg == WM_NCCREATE) {
            auto* pCreate = reinterpret_cast<CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
        }
        auto* pSelf = reinterpret_cast<TestWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        // Recorded messages stop here. For WM_CLOSE this matters most: the default procedure would
        // destroy the window, whereas here it stays until the TestWindow is destroyed. Sent
        // messages are caught as well as posted ones, and their sender gets 0.
        if (pSelf != nullptr && (uMsg >= WM_USER || uMsg == WM_CLOSE)) {
            pSelf->posted.push_back({uMsg, wParam, lParam});
            return 0;
        }
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

    HWND m_hWnd = nullptr;
};

// ---- A dialog ----

class FakeDialog : public CDuiObject, public IDuiDialogWindow {
public:
    // Without a window the dialog still routes and records, but GetDialogHWnd answers null and
    // OnChildUpdate invalidates nothing. The rectangle equals the default size of TestWindow, so
    // both describe the same 400 x 300 area.
    explicit FakeDialog(bool bWithWindow = false)
    {
        if (bWithWindow) window = std::make_unique<TestWindow>();
        m_rc = CRect(0, 0, 400, 300);
    }
    ~FakeDialog() override
    {
        // Runs before the members are destroyed, so a control that calls its parent while being
        // deleted still finds the window and the lists. A test must not delete a control that is
        // still listed here.
        for (CControlBase* pControl : controls) delete pControl;
    }

    // The dialog is passed as the parent, followed by the caller's arguments. Add<TestControl>(5u,
    // CRect(10, 10, 50, 30)) therefore makes a control with ID 5. The dialog owns the result, and
    // the order of adding is the order in which OnChildMessage searches.
    template <typename T, typename... Args>
    T* Add(Args&&... args)
    {
        T* pControl = new T(this, std::forward<Args>(args)...);
        controls.push_back(pControl);
        return pControl;
    }

    BOOL IsClass(LPCTSTR lpszTag) const override { return IsSameTag(lpszTag, L"dlg"); }
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before routing, so events that the routed call sets off come later in both logs
        // than the one that caused them.
        reports.push_back(MakeEvent(this, uID, uMsg, wParam, lParam));
        EventLog().push_back(reports.back());
        for (CControlBase* pControl : controls) {
            // The first control with the ID takes the event and its answer is returned. A second
            // control with the same ID would not be reached. An ID that matches no control gives
            // 0.
            if (pControl->GetID() == uID) return pControl->OnMessage(uID, uMsg, wParam, lParam);
        }
        return 0;
    }
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override
    {
        // Nothing is painted here. The request is recorded, a rebuild marks the control's cache
        // stale for its next draw, and a real window gets the rectangle added to its update
        // region.
        updates.push_back({rcUpdate, bRebuild, pControl});
        if (bRebuild && pControl != nullptr) pControl->SetCacheValid(FALSE, 0);
        if (window) ::InvalidateRect(window->Get(), &rcUpdate, FALSE);
        return 0;
    }

    CDlgBase* GetDlgBase() override { return nullptr; }
    HWND GetDialogHWnd() const override { return window ? window->Get() : nullptr; }
    CDuiObject* GetParentObject() const override { return pParentObject; }
    CControlBase* GetFocusControl() const override { return pFocus; }
    void SetFocusControl(CControlBase* pControl) override
    {
        // Setting the same control again sends no notification. Otherwise the old control hears of
        // its loss before the new one hears of its gain, and pFocus changes last, so
        // GetFocusControl still returns the old control during both calls. Null just takes the
        // focus away.
        if (pControl == pFocus) return;
        if (pFocus != nullptr) pFocus->OnFocusChange(FALSE);
        if (pControl != nullptr) pControl->OnFocusChange(TRUE);
        pFocus = pControl;
    }
    void ResetFocusControl() override
    {
        // Forgets the control without calling its OnFocusChange, unlike SetFocusControl(nullptr).
        pFocus = nullptr;
        ++nFocusResets;
    }
    void SetTooltip(CControlBase* pControl, const CString& strText, CRect rc, BOOL bControlWidth,
                    int nTipWidth) override
    {
        // Keeps only the latest request. ClearTooltip counts but leaves this record in place, so
        // look at the counters to tell whether a tip was cleared.
        tooltip = {pControl, strText, rc, bControlWidth, nTipWidth};
        ++nTooltipsShown;
    }
    void ClearTooltip() override { ++nTooltipsCleared; }
    UINT GetTooltipCtrlID() const override { return uTooltipID; }
    void SetTooltipCtrlID(UINT uID) override { uTooltipID = uID; }
    void TestMainThread() override { ++nThreadTests; }

    struct Update {
        CRect rc;
        BOOL bRebuild;
        CControlBase* pControl;
    };
    struct Tooltip {
        CControlBase* pControl = nullptr;
        CString strText;
        CRect rc;
        BOOL bControlWidth = FALSE;
        int nTipWidth = 0;
    };

    std::unique_ptr<TestWindow> window;
    std::vector<CControlBase*> controls;  // owned
    std::vector<Event> reports;
    std::vector<Update> updates;
    CDuiObject* pParentObject = nullptr;
    CControlBase* pFocus = nullptr;
    int nFocusResets = 0;
    Tooltip tooltip;
    int nTooltipsShown = 0;
    int nTooltipsCleared = 0;
    UINT uTooltipID = 0;
    int nThreadTests = 0;
};

// ---- A popup ----

class FakePopup : public CDuiObject, public IDuiPopupWindow {
public:
    ~FakePopup() override
    {
        for (CControlBase* pControl : controls) delete pControl;
    }

    template <typename T, typename... Args>
    T* Add(Args&&... args)
    {
        T* pControl = new T(this, std::forward<Args>(args)...);
        controls.push_back(pControl);
        return pControl;
    }

    BOOL IsClass(LPCTSTR lpszTag) const override { return IsSameTag(lpszTag, L"popup"); }
    // Routes by ID like FakeDialog but writes neither a report nor an EventLog entry. With
    // TestControl children the events show up in the messages of the child that got them.
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        for (CControlBase* pControl : controls) {
            if (pControl->GetID() == uID) return pControl->OnMessage(uID, uMsg, wParam, lParam);
        }
        return 0;
    }

    HWND GetPopupHWnd() const override { return window ? window->Get() : nullptr; }
    CDuiObject* GetParentObject() const override { return pParentObject; }
    void SetParentObject(CDuiObject* pParent) override { pParentObject = pParent; }
    BOOL Create(HWND hOwner, CRect rc, UINT uMessageID) override
    {
        hCreateOwner = hOwner;
        rcCreate = rc;
        uCloseMessage = uMessageID;
        // Only the size of rc reaches the real window: (100, 50, 300, 150) gives 200 x 100 at the
        // screen origin, while rcCreate keeps the position asked for. The owner is recorded but
        // not applied. A second Create replaces the window, destroying the earlier one.
        window = std::make_unique<TestWindow>(rc.Width(), rc.Height());
        ::ShowWindow(window->Get(), SW_HIDE);
        return TRUE;
    }
    BOOL CloseWindow() override
    {
        ++nCloses;
        // Posts and returns at once. WM_CLOSE appears in window->posted only after messages are
        // pumped, and the window stays alive. Before Create there is no window, so the answer is
        // FALSE, though the call is counted.
        return window ? ::PostMessageW(window->Get(), WM_CLOSE, 0, 0) : FALSE;
    }

    std::unique_ptr<TestWindow> window;
    std::vector<CControlBase*> controls;  // owned
    CDuiObject* pParentObject = nullptr;
    HWND hCreateOwner = nullptr;
    CRect rcCreate;
    UINT uCloseMessage = 0;
    int nCloses = 0;
};

// ---- A control ----

// Paints a solid colour through its draw buffer; as a container it routes its children's
// events to them and turns their repaint requests into an invalidation, as a panel does.
class TestControl : public CControlBase {
public:
    explicit TestControl(CDuiObject* pParent, LPCTSTR lpszTag = L"testctrl", HWND hWnd = nullptr)
        : CControlBase(hWnd, pParent), m_strTag(lpszTag)
    {
    }
    TestControl(CDuiObject* pParent, UINT uID, CRect rc) : CControlBase(nullptr, pParent, uID, rc), m_strTag(L"testctrl")
    {
    }

    // The child gets this control as its parent, so its reports arrive at OnChildMessage below.
    // Arguments after the parent go to the constructor of T.
    template <typename T = TestControl, typename... Args>
    T* AddChild(Args&&... args)
    {
        T* pControl = new T(this, std::forward<Args>(args)...);
        AddControl(pControl);
        return pControl;
    }
    // A background control, as a panel's "area" and "frame" children are.
    template <typename T = TestControl, typename... Args>
    T* AddAreaChild(Args&&... args)
    {
        T* pControl = new T(this, std::forward<Args>(args)...);
        // Put straight into m_vecArea, not through AddControl. OnChildMessage searches
        // m_vecControl alone, so an event from a child that is only here ends in this control's
        // own OnMessage.
        m_vecArea.push_back(pControl);
        return pControl;
    }

    BOOL IsClass(LPCTSTR lpszTag) const override
    {
        // Answers to its own tag as well as to the tags the base knows, so a test can make the
        // control pass for another class by choosing lpszTag.
        return IsSameTag(lpszTag, m_strTag) ? TRUE : CControlBase::IsClass(lpszTag);
    }
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        reports.push_back(MakeEvent(this, uID, uMsg, wParam, lParam));
        EventLog().push_back(reports.back());
        for (CControlBase* pControl : m_vecControl) {
            if (pControl->GetID() == uID) return pControl->OnMessage(uID, uMsg, wParam, lParam);
        }
        // An ID that no child has, this control's own included, is handled here, where FakeDialog
        // would answer 0. The event then stands in both reports and messages.
        return OnMessage(uID, uMsg, wParam, lParam);
    }
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override
    {
        // Without a control nothing is invalidated. Otherwise only the child's cache is marked
        // stale, and only if a rebuild was asked for; the rectangle is passed on in either case.
        if (pControl == nullptr) return 0;
        if (bRebuild) pControl->SetCacheValid(FALSE, 0);
        InvalidateRect(&rcUpdate, FALSE);
        return 0;
    }
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before the base handles it, so it precedes whatever that handling triggers.
        messages.push_back(MakeEvent(this, uID, uMsg, wParam, lParam));
        return CControlBase::OnMessage(uID, uMsg, wParam, lParam);
    }

    void DrawControl(CDC& dc, CRect) override
    {
        ++nDraws;
        // nDraws counts each call and nRebuilds only those that found the cache stale. Two draws
        // with one rebuild mean that one of them used the buffer as it was.
        if (!m_bCacheValid) {
            ++nRebuilds;
            if (PrepareDrawBuffer(&dc, m_rc.Width(), m_rc.Height()))
                m_drawBuffer.dc.FillSolidRect(0, 0, m_rc.Width(), m_rc.Height(), crFill);
        }
        // The buffer has its origin at (0, 0), and the control's position comes in only with this
        // copy. Without a bitmap nothing is drawn.
        if (m_drawBuffer.HasBitmap())
            dc.BitBlt(m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), &m_drawBuffer.dc, 0, 0, SRCCOPY);
    }

    BOOL AcceptsMouse(UINT, CPoint) override { return bAcceptsMouse; }
    BOOL OnLButtonDown(UINT, CPoint) override { return Note(L"down", bLButtonDownAnswer); }
    BOOL OnLButtonUp(UINT, CPoint) override { return Note(L"up", FALSE); }
    BOOL OnLButtonDblClk(UINT, CPoint) override { return Note(L"dblclk", FALSE); }
    BOOL OnRButtonDown(UINT, CPoint) override { return Note(L"rdown", FALSE); }
    BOOL OnScroll(BOOL, UINT, CPoint) override { return Note(L"scroll", bScrollAnswer); }
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier) override
    {
        // 0 in uHandledKey means that no key is taken. Other keys go to the base and leave no
        // entry in calls.
        if (uHandledKey != 0 && nChar == uHandledKey) return Note(L"key", TRUE);
        return CControlBase::OnKeyDown(nChar, nRepCnt, nModifier);
    }
    // The answer is set by the test through bAnimating; the tick is counted either way.
    BOOL OnTimerTick() override
    {
        ++nTicks;
        return bAnimating;
    }
    BOOL OnFocusChange(BOOL bFocus) override
    {
        focusChanges.push_back(bFocus);
        return CControlBase::OnFocusChange(bFocus);
    }

    // What tests reach inside the base.
    void SetDblClk(BOOL bDblClk) { m_bDblClk = bDblClk; }
    // Changes the pointer alone. The lists of the old and new parent stay as they are, and so does
    // the duty to delete the control.
    void SetParentObject(CDuiObject* pParent) { m_pParent = pParent; }
    BOOL GetMouseDown() const { return m_bMouseDown; }
    CSize BufferSize() const { return m_drawBuffer.size; }
    bool BufferHasBitmap() const { return m_drawBuffer.HasBitmap(); }
    int BufferBitsPerPixel() const
    {
        BITMAP bm = {};
        // Gives 0 when there is no bitmap to read, so 0 is no real colour depth.
        return m_drawBuffer.bitmap.GetBitmap(&bm) ? bm.bmBitsPixel : 0;
    }
    BOOL PrepareSecond(CDC* pDC, int nWidth, int nHeight) { return PrepareSecondBuffer(pDC, nWidth, nHeight); }
    CSize SecondBufferSize() const { return m_secondBuffer.size; }
    int MenuPosCount() const { return m_nMenuPosCount; }
    UINT ShortcutKey() const { return m_uShortcutKey; }
    UINT ShortcutModifier() const { return m_uShortcutModifier; }
    HCURSOR Cursor() const { return m_hCursor; }
    int TaskMsg() const { return m_nTaskMsg; }
    int TipWidth() const { return m_nTipWidth; }
    BOOL ImageEcm() const { return m_bImageUseECM; }
    BOOL Draggable() const { return m_bIsDrag; }

    COLORREF crFill = RGB(200, 30, 30);
    BOOL bAcceptsMouse = TRUE;
    BOOL bLButtonDownAnswer = FALSE;
    BOOL bScrollAnswer = FALSE;
    UINT uHandledKey = 0;
    BOOL bAnimating = FALSE;
    int nDraws = 0;
    int nRebuilds = 0;
    int nTicks = 0;
    std::vector<CString> calls;  // own input operations, in order
    std::vector<BOOL> focusChanges;
    std::vector<Event> reports;  // events children reported here
    std::vector<Event> messages;  // events routed back to this control

private:
    // Logs the call and hands back the given answer, which lets each input override be a single
    // line. The order of calls is the order in which the operations arrived.
    BOOL Note(LPCTSTR lpszCall, BOOL bAnswer)
    {
        calls.push_back(lpszCall);
        return bAnswer;
    }

    CString m_strTag;
};

// ---- A handler and the services ----

class RecordingHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        calls.push_back({uID, strName, uMsg, wParam, lParam});
        // Set answer before the event to script what the sender gets back.
        return answer;
    }
    struct Call {
        UINT uID;
        CString strName;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Call> calls;
    LRESULT answer = 0;
};

class RecordingServices : public CDuiControlServices {
public:
    // The object makes itself the installed services for its lifetime. The destructor installs
    // null instead of an earlier instance, so keep only one alive at a time.
    RecordingServices() { Install(this); }
    ~RecordingServices() override { Install(nullptr); }

    LRESULT BroadcastDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        broadcasts.push_back({uID, strName, uMsg, wParam, lParam});
        // Each broadcast gets this same answer, which differs from the 0 a RecordingHandler gives
        // by default.
        return 77;
    }
    void QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM, const CString& strName, const CString& strAction,
                         CDuiObject* pObject) override
    {
        // The task is stored and not run. lParam is left out of the record, and pObject is a plain
        // pointer that is not kept alive.
        tasks.push_back({uID, uMsg, wParam, strName, strAction, pObject});
    }
    void OpenDialogFromXml(const CString& strXml, CDuiObject* pParent) override
    {
        dialogs.push_back({strXml, pParent});
    }
    HWND FindDialogWindow(const CString& strName) override
    {
        // Knows a single dialog: set strKnownDialog and hKnownDialog together, and other names
        // give null.
        return strName == strKnownDialog ? hKnownDialog : nullptr;
    }
    void OpenMenu(const DuiMenuRequest& request) override { menus.push_back(request); }
    void OpenLink(const CString& strLink) override { links.push_back(strLink); }
    BOOL ExecuteProcess(const CString& strFile, const CString& strParams, BOOL bAdmin, BOOL bWait) override
    {
        // Reports success without starting a process.
        processes.push_back({strFile, strParams, bAdmin, bWait});
        return TRUE;
    }

    struct Task {
        UINT uID;
        UINT uMsg;
        WPARAM wParam;
        CString strName;
        CString strAction;
        CDuiObject* pObject;
    };
    struct Dialog {
        CString strXml;
        CDuiObject* pParent;
    };
    struct Process {
        CString strFile;
        CString strParams;
        BOOL bAdmin;
        BOOL bWait;
    };
    std::vector<RecordingHandler::Call> broadcasts;
    std::vector<Task> tasks;
    std::vector<Dialog> dialogs;
    std::vector<DuiMenuRequest> menus;
    std::vector<CString> links;
    std::vector<Process> processes;
    CString strKnownDialog;
    HWND hKnownDialog = nullptr;
};

// ---- A skin on disk and the framework object reading it ----

// A strip of solid frames encoded as "image/png" or "image/bmp"; empty on failure.
inline std::vector<BYTE> EncodeStrip(const std::vector<Gdiplus::Color>& frames, int nFrameWidth, int nHeight,
                                     LPCWSTR lpszMime)
{
    // The frames lie side by side, so four frames of 20 pixels give a strip 80 wide. GDI+ must
    // already be started when this is called.
    Gdiplus::Bitmap bitmap(nFrameWidth * static_cast<int>(frames.size()), nHeight, PixelFormat32bppARGB);
    {
        // The inner block ends the Graphics before the bitmap is encoded, so that drawing is
        // finished and the bitmap is no longer in use by it.
        Gdiplus::Graphics graphics(&bitmap);
        for (size_t i = 0; i < frames.size(); ++i) {
            Gdiplus::SolidBrush brush(frames[i]);
            // Frame i starts at i * nFrameWidth: with 20-pixel frames, frame 2 covers x = 40 to
            // 59.
            graphics.FillRectangle(&brush, static_cast<int>(i) * nFrameWidth, 0, nFrameWidth, nHeight);
        }
    }
    return VxTest::EncodeBitmap(bitmap, lpszMime);
}

// The order is the frame order in the strip, so a test can look up the expected colour by frame
// index. The three-argument Color is fully opaque.
inline const std::vector<Gdiplus::Color>& StripColors()
{
    static const std::vector<Gdiplus::Color> s_colors = {Gdiplus::Color(255, 0, 0), Gdiplus::Color(0, 255, 0),
                                                         Gdiplus::Color(0, 0, 255), Gdiplus::Color(255, 255, 255)};
    return s_colors;
}

// skins\strip.png: 80 x 20, four 20-pixel frames (red, green, blue, white). The framework
// object lives as long as this object.
class TestSkin {
public:
    TestSkin()
    {
        // The folders come first because the files below are written into them.
        CreateDirectoryW((m_folder / L"xml").c_str(), nullptr);
        CreateDirectoryW((m_folder / L"skins").c_str(), nullptr);
        const std::vector<BYTE> png = EncodeStrip(StripColors(), 20, 20, L"image/png");
        VxTest::WriteWholeFile(m_folder / L"skins\\strip.png", std::string(png.begin(), png.end()));
        // Has a picture's extension but no picture data, for trying a load that fails.
        // resource.xml doesn't list it.
        VxTest::WriteWholeFile(m_folder / L"skins\\junk.png", "this is no picture");
        VxTest::WriteWholeFile(m_folder / L"xml\\resource.xml",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<root>\n"
                               "  <res type=\"img\" name=\"IMG_STRIP\" file=\"skins\\strip.png\"/>\n"
                               "  <res type=\"str\" name=\"APP_NAME\" value=\"Vexanor\"/>\n"
                               "  <res type=\"str\" name=\"RUN_TOOL\" value=\"{platpath}Tools\\Tool.exe|/S\"/>\n"
                               "  <res type=\"font\" name=\"font.big\" font=\"Arial\" size=\"16\" bold=\"true\"/>\n"
                               "</root>\n");
        // The root and the files have to be in place before the DuiSystem is constructed, since it
        // is given its resource file by a path relative to that root.
        DuiSystem::SetRootPath(CString(m_folder.Path().c_str()) + L"\\");
        m_pSystem = new DuiSystem(nullptr, 0, L"xml\\resource.xml");
    }
    ~TestSkin()
    {
        // The framework object goes first, then the root path. The scratch folder is a member, so
        // it is destroyed after this body, when nothing here reads from it any more.
        delete m_pSystem;
        DuiSystem::SetRootPath(L"");
    }
    // A copy would delete the same DuiSystem a second time.
    TestSkin(const TestSkin&) = delete;
    TestSkin& operator=(const TestSkin&) = delete;

    DuiSystem* System() const { return m_pSystem; }
    // Only joins the name to the scratch folder; the file need not exist.
    std::wstring Path(const std::wstring& name) const { return m_folder / name; }

private:
    VxTest::ScratchFolder m_folder;
    DuiSystem* m_pSystem = nullptr;  // owned
};

}  // namespace ControlTest
