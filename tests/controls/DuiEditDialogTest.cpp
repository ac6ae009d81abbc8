// The edit controls inside a real top-level dialog built from XML: a click opens the native
// edit, typed text reaches the title when another control is clicked, the dialog reflects the
// colour message to the colour edit, Enter in the search edit reaches the handler, and a field
// left after typing shows its text as it looked while typed.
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
    L"<edit name='edit.plain' crtext='333333' fontwidth='13' pos='10,168,210,194'/>"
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

// The dark ink of text inside a rectangle of a capture: the rows it spans and its darkest pixel.
struct TextInk {
    int nRows = 0;
    int nColumns = 0;
    int nDarkest = 3 * 255;
    COLORREF crDarkest = RGB(255, 255, 255);
};

TextInk MeasureInk(const VxTest::Capture& capture, CRect rc)
{
    TextInk ink;
    int nTop = -1;
    int nBottom = -1;
    int nLeft = rc.right;
    int nRight = -1;
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) {
            const COLORREF cr = capture.Pixel(x, y);
            const int nSum = GetRValue(cr) + GetGValue(cr) + GetBValue(cr);
            if (nSum >= 3 * 140) continue;
            if (nTop < 0) nTop = y;
            nBottom = y;
            nLeft = x < nLeft ? x : nLeft;
            nRight = x > nRight ? x : nRight;
            if (nSum < ink.nDarkest) {
                ink.nDarkest = nSum;
                ink.crDarkest = cr;
            }
        }
    }
    ink.nRows = nTop < 0 ? 0 : nBottom - nTop + 1;
    ink.nColumns = nTop < 0 ? 0 : nRight - nLeft + 1;
    return ink;
}

// The road of the main window's search: type, move the pointer away, read the text, click
// elsewhere. The field then shows what it holds, as large and as dark as while typing.
TEST_F(EditDialogTest, TheTypedTextStaysDrawnInTheTypingFontAndColourWhenTheFocusMoves)
{
    auto* pPlain = dynamic_cast<CDuiEdit*>(pDialog->GetControl(L"edit.plain"));
    ASSERT_NE(nullptr, pPlain);
    Click(CPoint(100, 181));
    ASSERT_NE(nullptr, pPlain->GetNativeEdit());
    const HWND hNative = pPlain->GetNativeEdit()->GetSafeHwnd();
    ASSERT_EQ(hNative, ::GetFocus());
    for (const wchar_t* p = L"Hygj Vexanor"; *p; ++p) ::SendMessageW(hNative, WM_CHAR, *p, 1);

    // The caret is no text: a black bar taller than the letters.
    ::HideCaret(hNative);
    const VxTest::Capture typing = VxTest::Capture::FromWindow(hNative);
    ::ShowCaret(hNative);
    ASSERT_FALSE(typing.IsEmpty());
    typing.SavePng(L"edit_plain_typing");
    const TextInk inkTyping = MeasureInk(typing, CRect(0, 0, typing.Width(), typing.Height()));
    ASSERT_GT(inkTyping.nRows, 0);

    CPoint ptAway(280, 20);
    ::ClientToScreen(pDialog->m_hWnd, &ptAway);
    ::SetCursorPos(ptAway.x, ptAway.y);
    pDialog->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(280, 20));
    EXPECT_EQ(L"Hygj Vexanor", pPlain->GetCurrentText());

    Click(CPoint(250, 130));
    ASSERT_FALSE(::IsWindowVisible(hNative));
    const VxTest::Capture shown = VxTest::Capture::FromWindow(pDialog->m_hWnd);
    ASSERT_FALSE(shown.IsEmpty());
    shown.SavePng(L"edit_plain_unfocused");
    const TextInk inkShown = MeasureInk(shown, pPlain->GetTextRect());
    ASSERT_GT(inkShown.nRows, 0) << "the field is drawn empty";
    EXPECT_NEAR(inkTyping.nRows, inkShown.nRows, 1);
    EXPECT_NEAR(inkTyping.nColumns, inkShown.nColumns, 2);
    EXPECT_TRUE(VxTest::ColorNear(inkTyping.crDarkest, inkShown.crDarkest, 24))
        << std::hex << inkTyping.crDarkest << " / " << inkShown.crDarkest;
}

// A hidden field shows a mark per character: an emoji, a surrogate pair, is one character and
// one mark, so a field holding "x😀y" shows as many as one holding "xyz".
TEST_F(EditDialogTest, AHiddenFieldShowsOneMarkForAnEmoji)
{
    CDlgBase dialog(kBlankTemplate);
    dialog.SetXmlContent(L"<dlg width='300' height='120'><base/><body>"
                         L"<edit name='edit.emoji' password='1' crtext='000000' pos='10,30,210,54'/>"
                         L"<edit name='edit.latin' password='1' crtext='000000' pos='10,70,210,94'/>"
                         L"</body></dlg>");
    ASSERT_TRUE(dialog.Create(kBlankTemplate, nullptr));
    auto* pEmoji = dynamic_cast<CDuiEdit*>(dialog.GetControl(L"edit.emoji"));
    auto* pLatin = dynamic_cast<CDuiEdit*>(dialog.GetControl(L"edit.latin"));
    ASSERT_NE(nullptr, pEmoji);
    ASSERT_NE(nullptr, pLatin);
    pEmoji->SetTitle(L"x\xD83D\xDE00y");
    pLatin->SetTitle(L"xyz");
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    VxTest::PumpPending();
    const VxTest::Capture shown = VxTest::Capture::FromWindow(dialog.m_hWnd);
    ASSERT_FALSE(shown.IsEmpty());
    shown.SavePng(L"edit_password_emoji");
    const TextInk inkEmoji = MeasureInk(shown, pEmoji->GetTextRect());
    const TextInk inkLatin = MeasureInk(shown, pLatin->GetTextRect());
    ASSERT_GT(inkLatin.nColumns, 0);
    EXPECT_EQ(inkLatin.nColumns, inkEmoji.nColumns);
}

}  // namespace
