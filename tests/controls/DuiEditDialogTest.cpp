// The edit controls inside a real top-level dialog built from XML: a click opens the native
// edit, typed text reaches the title when another control is clicked, the dialog reflects the
// colour message to the colour edit, and Enter in the search edit reaches the handler.
#include <gtest/gtest.h>

#include <memory>

#include "DlgBase.h"
#include "DuiEdit.h"
#include "DuiHandler.h"
#include "DuiMyEdit.h"
#include "TextEditTestKit.h"

using namespace TextEditTest;

namespace {

constexpr UINT kBlankTemplate = 102;

const wchar_t kDialogXml[] =
    L"<dlg width='300' height='200'>"
    L"<base/>"
    L"<body>"
    L"<edit name='edit.name' crback='00C000' autohscroll='1' pos='10,40,210,64'/>"
    L"<Myedit name='edit.search' multiline='1' pos='10,100,210,160'/>"
    L"</body>"
    L"</dlg>";

class RecordingHandler : public CDuiHandler {
public:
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
    std::vector<Message> messages;
};

class EditDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto record : {std::make_pair(&CDuiEdit::GetControlTag, &CDuiEdit::CreateControl),
                            std::make_pair(&CDuiMyEdit::GetControlTag, &CDuiMyEdit::CreateControl)}) {
            auto* pFactory = new DuiControlFactory;  // the framework's from here on
            pFactory->pfnGetTag = record.first;
            pFactory->pfnCreate = record.second;
            DuiSystem::GetInstance()->GetControlFactoryList()->push_back(pFactory);
        }
        ::SetCursorPos(0, 0);
        pDialog = std::make_unique<CDlgBase>(kBlankTemplate);
        pDialog->SetXmlContent(kDialogXml);
        ASSERT_TRUE(pDialog->Create(kBlankTemplate, nullptr));
        pDialog->SetDuiHandler(&handler);
        VxTest::PumpPending();
    }
    void TearDown() override
    {
        SetLeftButton(false);
        ::ReleaseCapture();
    }

    // A click as the window receives it, with the cursor really there.
    void Click(CPoint point)
    {
        CPoint ptScreen = point;
        ::ClientToScreen(pDialog->m_hWnd, &ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        pDialog->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
        // The dialog captures the mouse only while the button is really down in an active window.
        pDialog->SetActiveWindow();
        SetLeftButton(true);
        pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        SetLeftButton(false);
        pDialog->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        // A press no control took starts a caption drag, a modal loop waiting for the real mouse.
        MSG msg;
        bDragged = ::PeekMessageW(&msg, pDialog->m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE) != 0;
        VxTest::PumpPending();
    }

    static void SetLeftButton(bool bDown)
    {
        BYTE state[256];
        ::GetKeyboardState(state);
        state[VK_LBUTTON] = bDown ? 0x80 : 0;
        ::SetKeyboardState(state);
    }

    bool bDragged = false;

    Skin skin;
    RecordingHandler handler;
    std::unique_ptr<CDlgBase> pDialog;
};

TEST_F(EditDialogTest, AClickOpensTheNativeEditAndTheTypedTextReachesTheTitleWhenTheFocusMoves)
{
    auto* pName = dynamic_cast<CDuiEdit*>(pDialog->GetControl(L"edit.name"));
    auto* pSearch = dynamic_cast<CDuiMyEdit*>(pDialog->GetControl(L"edit.search"));
    ASSERT_NE(nullptr, pName);
    ASSERT_NE(nullptr, pSearch);

    Click(CPoint(100, 52));
    EXPECT_FALSE(bDragged);
    auto* pNative = dynamic_cast<CBkColorEdit*>(pName->GetNativeEdit());
    ASSERT_NE(nullptr, pNative);
    EXPECT_EQ(pDialog->m_hWnd, ::GetParent(pNative->GetSafeHwnd()));
    EXPECT_EQ(pNative->GetSafeHwnd(), ::GetFocus());
    for (const wchar_t* p = L"张三 Li"; *p; ++p) pNative->SendMessage(WM_CHAR, *p, 1);

    // The dialog reflects the edit's colour message back to it.
    const VxTest::Capture capture = VxTest::Capture::FromWindow(pNative->GetSafeHwnd());
    ASSERT_FALSE(capture.IsEmpty());
    EXPECT_TRUE(VxTest::ColorNear(RGB(0, 192, 0), capture.Pixel(capture.Width() - 2, capture.Height() / 2), 2));

    Click(CPoint(100, 130));
    EXPECT_FALSE(bDragged);
    EXPECT_EQ(L"张三 Li", pName->GetTitle());
    EXPECT_FALSE(::IsWindowVisible(pNative->GetSafeHwnd()));
    ASSERT_NE(nullptr, pSearch->GetNativeEdit());
    EXPECT_EQ(pSearch->GetNativeEdit()->GetSafeHwnd(), ::GetFocus());

    // Enter on its way to the search edit's window: the dialog offers it to its controls in
    // order; the name edit, whose window is hidden, lets it pass; the search edit hands it to
    // its native edit and reports it to the handler.
    handler.messages.clear();
    MSG msg = {};
    msg.hwnd = pSearch->GetNativeEdit()->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    msg.lParam = 0x001C0001;
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(&msg));
    EXPECT_EQ(L"\r\n", pSearch->GetCurrentText());
    ASSERT_EQ(1u, handler.messages.size());
    EXPECT_EQ(L"edit.search", handler.messages[0].strName);
    EXPECT_EQ(static_cast<UINT>(DUIMSG_KEYDOWN), handler.messages[0].uMsg);
    EXPECT_EQ(static_cast<WPARAM>(VK_RETURN), handler.messages[0].wParam);
}

}  // namespace
