// What the window tests put around a real CDlgBase: the framework rooted in the fixture skin,
// small controls registered under their own tags (a box that paints one colour and records its
// input, a background area, a picture that records how it was set up), the framework services
// and a handler, all recording what reached them.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../core/ScratchFolder.h"
#include "ControlBaseFont.h"
#include "DlgBase.h"
#include "DuiControlServices.h"
#include "DuiEvent.h"
#include "DuiHandler.h"
#include "DuiSystem.h"
#include "DuiWindowServices.h"
#include "TestSupport.h"

// Rectangles in failure messages as "(left,top)-(right,bottom)".
inline void PrintTo(const CRect& rc, std::ostream* os)
{
    *os << "(" << rc.left << "," << rc.top << ")-(" << rc.right << "," << rc.bottom << ")";
}

namespace WindowTest {

constexpr UINT kTemplate = 102;

// A Unix path of the build seen through Wine's drive Z:.
inline CString WindowsPath(const char* unixPath)
{
    CString path = L"Z:";
    for (const char* p = unixPath; *p; ++p) path += (*p == '/') ? L'\\' : static_cast<wchar_t>(*p);
    return path;
}

// A copy made once per run, so that a test may add files the skin names: a skin names only
// files inside its folder.
inline CString FixtureFolder()
{
    static VxTest::ScratchFolder copy;
    static const CString strFolder = [] {
        VxTest::CopyTree(std::wstring(WindowsPath(VX_FIXTURES) + L"\\windows"), copy.Path());
        return CString(copy.Path().c_str());
    }();
    return strFolder;
}

// ---- Controls -----------------------------------------------------------------------------------

// A control that paints its rectangle in one colour and records what reaches it. Like a button
// it reports DUIMSG_PRESS on a press and DUIMSG_CLICK on a release inside.
class TestBox : public CControlBaseFont {
public:
    TestBox(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}

    BOOL IsClass(LPCTSTR lpszTag) const override { return IsSameTag(lpszTag, L"box"); }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override
    {
        const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
        if (SUCCEEDED(hr)) return hr;
        if (strName == L"color") {
            crColor = HexStringToColorRef(strValue);
            return S_OK;
        }
        if (strName == L"key") {  // the one key it takes
            uTakenKey = static_cast<UINT>(DuiStrToInt(strValue));
            return S_OK;
        }
        if (strName == L"wheel") {
            bTakesWheel = DuiStrToInt(strValue) != 0;
            return S_OK;
        }
        if (strName == L"press") {
            bTakesPress = DuiStrToInt(strValue) != 0;
            return S_OK;
        }
        if (strName == L"check" || strName == L"value") {
            deferred[strName] = strValue;
            return S_OK;
        }
        return E_FAIL;
    }
    void DrawControl(CDC& dc, CRect) override
    {
        ++nDraws;
        if (!m_bCacheValid) ++nRebuilds;
        m_bCacheValid = TRUE;
        dc.FillSolidRect(&m_rc, crColor);
    }
    BOOL OnMouseMove(UINT, CPoint point) override
    {
        moves.push_back(point);
        return FALSE;
    }
    BOOL OnLButtonDown(UINT, CPoint point) override
    {
        presses.push_back(point);
        NotifyParent(DUIMSG_PRESS, 0, 0);
        if (onPress) onPress();
        return bTakesPress;
    }
    BOOL OnLButtonUp(UINT, CPoint point) override
    {
        releases.push_back(point);
        if (m_rc.PtInRect(point)) NotifyParent(DUIMSG_CLICK, 0, 0);
        return TRUE;
    }
    BOOL OnLButtonDblClk(UINT, CPoint point) override
    {
        doubleClicks.push_back(point);
        return TRUE;
    }
    BOOL OnRButtonDown(UINT, CPoint point) override
    {
        rightPresses.push_back(point);
        return TRUE;
    }
    BOOL OnRButtonUp(UINT, CPoint point) override
    {
        rightReleases.push_back(point);
        return TRUE;
    }
    BOOL OnKeyDown(UINT nChar, UINT, UINT nModifier) override
    {
        keys.push_back({nChar, nModifier});
        return nChar == uTakenKey;
    }
    BOOL OnScroll(BOOL, UINT nFlags, CPoint) override
    {
        scrolls.push_back(nFlags);
        return bTakesWheel;
    }
    BOOL OnFocusChange(BOOL bFocus) override
    {
        focusChanges.push_back(bFocus);
        return CControlBaseFont::OnFocusChange(bFocus);
    }
    BOOL OnTimerTick() override
    {
        ++nTicks;
        return FALSE;
    }

    struct Key {
        UINT nChar;
        UINT nModifier;
    };

    COLORREF crColor = RGB(0x80, 0x80, 0x80);
    UINT uTakenKey = 0;
    BOOL bTakesWheel = FALSE;
    BOOL bTakesPress = TRUE;
    std::function<void()> onPress;
    std::map<CString, CString> deferred;
    int nDraws = 0;
    int nRebuilds = 0;
    int nTicks = 0;
    std::vector<CPoint> moves, presses, releases, doubleClicks, rightPresses, rightReleases;
    std::vector<Key> keys;
    std::vector<UINT> scrolls;
    std::vector<BOOL> focusChanges;
};

// A background control ("area" elements go to a layer's background list).
class TestArea : public TestBox {
public:
    using TestBox::TestBox;
    BOOL IsClass(LPCTSTR lpszTag) const override { return IsSameTag(lpszTag, L"area"); }
};

// Stands in for the picture control: records the attributes it was given, draws nothing.
class TestPicture : public CControlBaseFont {
public:
    TestPicture(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}

    BOOL IsClass(LPCTSTR lpszTag) const override { return IsSameTag(lpszTag, L"img"); }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override
    {
        attributes[strName] = strValue;
        return CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    }
    void DrawControl(CDC&, CRect) override {}

    std::map<CString, CString> attributes;
};

template <typename T>
CControlBase* CreateIf(LPCTSTR lpszTag, LPCTSTR lpszOwnTag, HWND hWnd, CDuiObject* pParent)
{
    return lstrcmpW(lpszTag, lpszOwnTag) == 0 ? new T(hWnd, pParent) : nullptr;
}

// Ahead of the built-in records, so the test stand-ins make "img" and "area".
inline void RegisterTestControls(DuiSystem* pSystem)
{
    auto add = [pSystem](LPCTSTR (*pfnTag)(), CControlBase* (*pfnCreate)(LPCTSTR, HWND, CDuiObject*)) {
        auto* pFactory = new DuiControlFactory;
        pFactory->pfnGetTag = pfnTag;
        pFactory->pfnCreate = pfnCreate;
        std::vector<DuiControlFactory*>* pList = pSystem->GetControlFactoryList();
        pList->insert(pList->begin(), pFactory);
    };
    add([]() -> LPCTSTR { return L"box"; },
        [](LPCTSTR t, HWND h, CDuiObject* p) { return CreateIf<TestBox>(t, L"box", h, p); });
    add([]() -> LPCTSTR { return L"area"; },
        [](LPCTSTR t, HWND h, CDuiObject* p) { return CreateIf<TestArea>(t, L"area", h, p); });
    add([]() -> LPCTSTR { return L"img"; },
        [](LPCTSTR t, HWND h, CDuiObject* p) { return CreateIf<TestPicture>(t, L"img", h, p); });
}

// ---- The framework and its services -------------------------------------------------------------

// The framework object of one test, rooted in the fixture skin, with the test controls.
class Framework {
public:
    Framework()
    {
        DuiSystem::SetRootPath(FixtureFolder() + L"\\");
        m_pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 2052, L"", 11161, kTemplate, L"");
        RegisterTestControls(m_pSystem);
    }
    ~Framework()
    {
        if (DuiSystem::GetInstance() == m_pSystem) DuiSystem::ReleaseInstance();
        DuiSystem::SetRootPath(L"");
    }
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    DuiSystem* operator->() const { return m_pSystem; }

private:
    DuiSystem* m_pSystem = nullptr;
};

class RecordingWindowServices : public CDuiWindowServices {
public:
    RecordingWindowServices() { Install(this); }
    ~RecordingWindowServices() override { Install(nullptr); }

    void BroadcastDuiTimer(UINT uTimerID, const CString& strTimerName) override
    {
        timers.push_back({uTimerID, strTimerName});
    }
    BOOL QueryWindowBackground(int* pType, int* pResourceID, COLORREF* pColor, CString* pFile) override
    {
        if (!bHasBackground) return FALSE;
        *pType = nType;
        *pResourceID = nResourceID;
        *pColor = crColor;
        *pFile = strFile;
        return TRUE;
    }
    BOOL StoreWindowBackground(int nNewType, int nNewResourceID, COLORREF crNewColor, const CString& strNewFile) override
    {
        stores.push_back({nNewType, nNewResourceID, crNewColor, strNewFile});
        return TRUE;
    }
    BOOL MarkStoredBackground(int nMark) override
    {
        marks.push_back(nMark);
        if (nMark == DUI_BACKGROUND_MARK_QUERY) return bMarkSet;
        bMarkSet = nMark == DUI_BACKGROUND_MARK_SET;
        return TRUE;
    }
    void RefreshWindowBackgrounds() override { ++nRefreshes; }
    CDlgBase* GetMainDialog() override { return pMainDialog; }
    void AttachShadow(CDlgBase* pDialog) override { shadowed.push_back(pDialog); }
    void OpenSkinChooser(CDlgBase* pDialog, const CRect& rcScreen, const CString& strXmlFile) override
    {
        skinChoosers.push_back({pDialog, rcScreen, strXmlFile});
    }
    void OpenTrayMenu(CDlgBase* pDialog, const CString& strMenu, CPoint ptCursor, CDuiHandler* pHandler) override
    {
        trayMenus.push_back({pDialog, strMenu, ptCursor, pHandler});
    }

    struct Timer {
        UINT uID;
        CString strName;
    };
    struct Store {
        int nType;
        int nResourceID;
        COLORREF crColor;
        CString strFile;
    };
    struct Chooser {
        CDlgBase* pDialog;
        CRect rcScreen;
        CString strXmlFile;
    };
    struct TrayMenu {
        CDlgBase* pDialog;
        CString strMenu;
        CPoint ptCursor;
        CDuiHandler* pHandler;
    };

    BOOL bHasBackground = FALSE;
    int nType = 0;
    int nResourceID = 0;
    COLORREF crColor = 0;
    CString strFile;
    CDlgBase* pMainDialog = nullptr;
    std::vector<Timer> timers;
    std::vector<Store> stores;
    int nRefreshes = 0;
    BOOL bMarkSet = FALSE;  // the mark of a stored background being loaded
    std::vector<int> marks;
    std::vector<CDlgBase*> shadowed;
    std::vector<Chooser> skinChoosers;
    std::vector<TrayMenu> trayMenus;
};

class RecordingControlServices : public CDuiControlServices {
public:
    RecordingControlServices() { Install(this); }
    ~RecordingControlServices() override { Install(nullptr); }

    LRESULT BroadcastDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        Broadcast broadcast{uID, strName, uMsg, wParam, lParam, {}};
        if (onBroadcast) onBroadcast(broadcast);
        broadcasts.push_back(broadcast);
        return 0;
    }
    void QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strName,
                         const CString& strAction, CDuiObject* pObject) override
    {
        actions.push_back({uID, uMsg, wParam, lParam, strName, strAction, pObject});
    }

    struct Broadcast {
        UINT uID;
        CString strName;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
        CString strText;  // filled by onBroadcast while the record is alive
    };
    struct Action {
        UINT uID;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
        CString strName;
        CString strAction;
        CDuiObject* pObject;
    };
    std::function<void(Broadcast&)> onBroadcast;
    std::vector<Broadcast> broadcasts;
    std::vector<Action> actions;
};

class RecordingHandler : public CDuiHandler {
public:
    void OnInit() override { ++nInits; }
    LRESULT OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({uID, strName, uMsg, wParam, lParam});
        return 0;
    }

    struct Message {
        UINT uID;
        CString strName;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    int nInits = 0;
    std::vector<Message> messages;

    bool Saw(const CString& strName, UINT uMsg) const
    {
        for (const Message& message : messages) {
            if (message.strName == strName && message.uMsg == uMsg) return true;
        }
        return false;
    }
};

// ---- Dialogs ------------------------------------------------------------------------------------

// A dialog from XML text (or, with an empty text, from the XML file set by prepare), created
// modeless and shown. Deleting it destroys its window.
inline std::unique_ptr<CDlgBase> OpenDialog(const CString& strXml,
                                            const std::function<void(CDlgBase&)>& prepare = nullptr)
{
    auto pDialog = std::make_unique<CDlgBase>(kTemplate);
    pDialog->SetXmlContent(strXml);
    if (prepare) prepare(*pDialog);
    EXPECT_TRUE(pDialog->Create(kTemplate, nullptr));
    VxTest::PumpPending();
    return pDialog;
}

inline TestBox* Box(CDlgBase& dialog, const CString& strName)
{
    CControlBase* pControl = dialog.GetControl(strName);
    if (pControl == nullptr) pControl = dialog.GetBaseControl(strName);
    return dynamic_cast<TestBox*>(pControl);
}

// Mouse input as the window receives it, with the cursor really there (mouse tracking asks
// the system where the cursor is).
inline void MoveMouse(CDlgBase& dialog, CPoint point, UINT nFlags = 0)
{
    CPoint ptScreen = point;
    ::ClientToScreen(dialog.m_hWnd, &ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    dialog.SendMessage(WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
}

inline void SetButtonState(BYTE vk, bool bDown)
{
    BYTE state[256];
    ::GetKeyboardState(state);
    state[vk] = bDown ? 0x80 : 0;
    ::SetKeyboardState(state);
}

inline void Press(CDlgBase& dialog, CPoint point)
{
    // The display is shared with other test programs: the pressed window must be the active one.
    ::SetForegroundWindow(dialog.m_hWnd);
    ::SetActiveWindow(dialog.m_hWnd);
    MoveMouse(dialog, point);
    SetButtonState(VK_LBUTTON, true);
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
}

inline void Release(CDlgBase& dialog, CPoint point)
{
    SetButtonState(VK_LBUTTON, false);
    dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

inline void Click(CDlgBase& dialog, CPoint point)
{
    Press(dialog, point);
    Release(dialog, point);
}

// A key as the dialog's message loop offers it; TRUE when the dialog consumed it.
inline BOOL OfferKey(CDlgBase& dialog, UINT nChar, std::initializer_list<BYTE> modifiers = {})
{
    BYTE state[256];
    ::GetKeyboardState(state);
    BYTE saved[256];
    memcpy(saved, state, sizeof(state));
    for (BYTE vk : modifiers) state[vk] = 0x80;
    ::SetKeyboardState(state);
    MSG msg = {dialog.m_hWnd, WM_KEYDOWN, nChar, 1, 0, {0, 0}};
    const BOOL bConsumed = dialog.PreTranslateMessage(&msg);
    ::SetKeyboardState(saved);
    return bConsumed;
}

}  // namespace WindowTest
