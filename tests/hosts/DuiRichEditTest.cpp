// The windowless rich edit over the system's text engine: attributes to style and property
// bits, fonts in twips, typing through the dialog's key-downs (shifted punctuation, Enter
// rules), files with and without a byte-order mark, its pictures and mouse events, drawing,
// and GDI objects over many lives.
#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "DlgBase.h"
#include "DuiRichEdit.h"
#include "DuiSystem.h"
#include "IDuiDialogWindow.h"
#include "KeyInput.h"
#include "TestSupport.h"
#include "TxtWinHost.h"

namespace {

// Both the DuiSystem and the dialogs of these tests are given this template id, and the dialog's
// constructor and its Create must agree on it.
constexpr UINT kBlankTemplate = 102;

// The events the rich edit sends its parent, coded with its own id.
class RecordingParent : public CDuiObject {
public:
    // Keeps the message instead of acting on it. The child's id parameter is dropped because the
    // rich edit puts its id into uMsg; wParam and lParam are narrowed to int so that expected
    // events can be written as plain numbers.
    LRESULT OnChildMessage(UINT, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        events.push_back({uMsg, static_cast<int>(wParam), static_cast<int>(lParam)});
        return 0;
    }
    struct Event {
        UINT uMsg;
        int nWParam;
        int nLParam;
        // Needed so that gtest can compare whole event vectors, which checks the order and number
        // of events as well as their values.
        bool operator==(const Event& o) const { return uMsg == o.uMsg && nWParam == o.nWParam && nLParam == o.nLParam; }
    };
    std::vector<Event> events;
};

// A file in the temporary folder (or the one given), removed with the object.
class TempFile {
public:
    // The process id in the name keeps two test runs at the same time from using one file. The
    // folder is joined to the name with no separator, so it must end in a backslash, as the path
    // from GetTempPathW does.
    TempFile(const std::wstring& name, const std::string& bytes, const std::wstring& folder = L"")
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_name = L"vx-richedit-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
        m_path = (folder.empty() ? std::wstring(temp) : folder) + m_name;
        // CREATE_ALWAYS empties a file left by an earlier run. The share mode is 0, so nobody else
        // can open the file until the handle is closed; the constructor closes it before a control
        // has to read it.
        HANDLE file = CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    ~TempFile() { DeleteFileW(m_path.c_str()); }
    // A copy would delete the file in its destructor while the other object still names it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    CString Path() const { return m_path.c_str(); }
    // The bare name is what the XML attributes take for a file in the skin folder; Path is for
    // LoadFile and for names that must lie outside that folder.
    CString Name() const { return m_name.c_str(); }

private:
    std::wstring m_name;
    std::wstring m_path;
};

// Gives the text's memory as it is: two bytes for each wchar_t, low byte first. "ab" without a
// mark becomes 61 00 62 00; with one, FF FE comes before it.
std::string Utf16Bytes(const std::wstring& text, bool bWithMark)
{
    std::wstring all = bWithMark ? L"\xFEFF" + text : text;
    return std::string(reinterpret_cast<const char*>(all.data()), all.size() * sizeof(wchar_t));
}

// A picture of nWidth x nHeight in four colour bands, saved as PNG in the temporary folder.
std::unique_ptr<TempFile> MakePicture(const std::wstring& name, int nWidth, int nHeight)
{
    // In the skin folder: a skin names only files inside it.
    auto pFile = std::make_unique<TempFile>(name, "", std::wstring(DuiSystem::GetSkinPath()));
    Gdiplus::Bitmap bitmap(nWidth, nHeight, PixelFormat32bppARGB);
    {
        // The inner scope ends the Graphics before the bitmap is saved, so its drawing is complete
        // and it no longer holds the bitmap.
        Gdiplus::Graphics graphics(&bitmap);
        const Gdiplus::Color colors[] = {Gdiplus::Color(255, 200, 0, 0), Gdiplus::Color(255, 0, 160, 0),
                                         Gdiplus::Color(255, 0, 0, 200), Gdiplus::Color(255, 120, 120, 120)};
        for (int i = 0; i < 4; ++i) {
            Gdiplus::SolidBrush brush(colors[i]);
            // For a width of 64 the bands start at 0, 16, 32 and 48 and are 16 wide. Use widths
            // divisible by 4, since the division rounds down and would leave columns unpainted.
            graphics.FillRectangle(&brush, i * nWidth / 4, 0, nWidth / 4, nHeight);
        }
    }
    // Writes over the empty file that TempFile made. The TempFile comes first because it chooses
    // the path and removes the picture later.
    VxTest::SavePng(bitmap, pFile->Path().GetString());
    return pFile;
}

// Replaces the calling thread's whole keyboard state: the keys listed are down and all others are
// up, so an empty list releases everything. This is the state GetKeyState reads, not the one
// behind GetAsyncKeyState.
void SetKeys(std::initializer_list<int> down)
{
    BYTE keys[256] = {};
    // The high bit of a key's byte means that it is down; the low bit would be the toggle state,
    // as for Caps Lock.
    for (int key : down) keys[key] = 0x80;
    ::SetKeyboardState(keys);
}

// Tries the handle values from 1 to 0xFFFF and counts those GetObjectType knows, as it answers 0
// for anything that is no GDI object. The count takes in objects that have nothing to do with the
// rich edit, so only the difference between two counts means anything.
int CountRichEditGdiObjects()
{
    int nCount = 0;
    for (UINT_PTR i = 1; i <= 0xFFFF; ++i) nCount += ::GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0 ? 1 : 0;
    return nCount;
}

// Fixed answers for DuiLoom::SetChineseInputTest, so that a test decides whether a Chinese input
// method is active and the keyboard layout of the machine does not.
BOOL AlwaysChinese() { return TRUE; }
BOOL NeverChinese() { return FALSE; }

// A std::wstring is compared by content and printed readably by gtest when a check fails.
std::wstring Text(CDuiRichEdit* pEdit) { return pEdit->GetText().GetString(); }

// Gives each test a fresh DuiSystem and, through OpenDialog, a real window on the screen. Tests
// reach the control with Edit, give it the focus with Focus and send it keys with Type.
class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test machine's own layout may be a Chinese input method.
        DuiLoom::SetChineseInputTest(&NeverChinese);
        // The pointer is not kept: TearDown lets the instance go through the static
        // ReleaseInstance.
        new DuiSystem(::GetModuleHandleW(nullptr), 0, L"", 0, kBlankTemplate, L"");
    }
    void TearDown() override
    {
        // The keyboard state belongs to the thread and the input test is global, so both are put
        // back before the next test. The dialog then goes before the DuiSystem under which it was
        // made.
        SetKeys({});
        DuiLoom::SetChineseInputTest(nullptr);
        pDialog.reset();
        DuiSystem::ReleaseInstance();
    }

    void OpenDialog(const CString& strBody, int nWidth = 420, int nHeight = 240)
    {
        // A second call in the same test replaces the dialog, so a pointer taken from Edit before
        // it must not be used afterwards. The loops over cases fetch the control again for this
        // reason.
        pDialog = std::make_unique<CDlgBase>(kBlankTemplate);
        CString strXml;
        strXml.Format(L"<dlg width='%d' height='%d' crbk='F0F4F8'><base/><body>%s</body></dlg>", nWidth, nHeight,
                      strBody.GetString());
        // The content is handed over before Create. After the window is shown the waiting messages
        // are pumped, so a test begins once they have been handled.
        pDialog->SetXmlContent(strXml);
        ASSERT_TRUE(pDialog->Create(kBlankTemplate, nullptr));
        pDialog->ShowWindow(SW_SHOW);
        VxTest::PumpPending();
    }
    CDuiRichEdit* Edit(const CString& strName = L"edit") const
    {
        // The cast gives null when the named control is of another class.
        return dynamic_cast<CDuiRichEdit*>(pDialog->GetControl(strName));
    }
    // Goes through the control's own dialog window, which keeps track of the focus. Without this
    // step OnKeyDown refuses the keys and nothing is typed.
    void Focus(CDuiRichEdit* pEdit) { pEdit->GetParentDialogWindow()->SetFocusControl(pEdit); }
    // Calls OnKeyDown directly, with no message queue between. The keys are virtual key codes, so
    // 'A' types "a" unless VK_SHIFT is among the held keys.
    void Type(CDuiRichEdit* pEdit, std::initializer_list<UINT> keys, std::initializer_list<int> held = {})
    {
        for (UINT nKey : keys) {
            // Set again before every key, so that handling one key cannot change the modifiers of
            // the next. They are released after the last key and do not reach a later call.
            SetKeys(held);
            pEdit->OnKeyDown(nKey, 1, 0);
        }
        SetKeys({});
    }

    std::unique_ptr<CDlgBase> pDialog;
};

TEST_F(RichEditTest, TheFactoryMakesItAndItAnswersItsTags)
{
    OpenDialog(L"<richedit name='edit' pos='10,10,-10,60'/>");
    CDuiRichEdit* pEdit = Edit();
    ASSERT_NE(nullptr, pEdit);
    EXPECT_TRUE(pEdit->IsClass(L"richedit"));
    EXPECT_TRUE(pEdit->IsClass(L"div"));
    // Class tags are compared with regard to case.
    EXPECT_FALSE(pEdit->IsClass(L"RichEdit"));
    EXPECT_STREQ(L"div", pEdit->GetBaseClassTag());
    ASSERT_NE(nullptr, pEdit->GetHost()) << "msftedit's text services are there";
    EXPECT_TRUE(pEdit->IsInitialised());
    EXPECT_EQ(E_FAIL, pEdit->SetAttribute(L"no-such", L"1", TRUE));
    // S_FALSE is still a success code, so "number" is accepted, while an unknown name, an empty
    // picture name and a missing picture give E_FAIL.
    EXPECT_EQ(S_FALSE, pEdit->SetAttribute(L"number", L"1", TRUE));
    EXPECT_EQ(E_FAIL, pEdit->SetAttribute(L"left-image", L"", TRUE));
    EXPECT_EQ(E_FAIL, pEdit->SetAttribute(L"small-image", L"missing.png", TRUE));
}

TEST_F(RichEditTest, AttributesGiveTheStyleAndPropertyBitsTheEngineSees)
{
    struct Case {
        const wchar_t* attributes;
        // The bits under On must all be set and those under Off all clear; a bit named in neither
        // is not checked. A mask of 0 therefore passes whatever the engine is told, as in the
        // property bits of the scroll bar and alignment cases.
        DWORD dwStyleOn, dwStyleOff;
        DWORD dwBitsOn, dwBitsOff;
    };
    const Case cases[] = {
        {L"", 0, ES_MULTILINE | ES_READONLY | ES_PASSWORD, TXTBIT_RICHTEXT | TXTBIT_HIDESELECTION,
         TXTBIT_MULTILINE | TXTBIT_READONLY | TXTBIT_USEPASSWORD | TXTBIT_WORDWRAP},
        {L"multiline='1' wordwrap='true'", ES_MULTILINE, 0, TXTBIT_MULTILINE | TXTBIT_WORDWRAP, 0},
        {L"readonly='1' rich='0'", ES_READONLY, 0, TXTBIT_READONLY, TXTBIT_RICHTEXT},
        {L"password='true'", ES_PASSWORD, 0, TXTBIT_USEPASSWORD, 0},
        {L"vscrollbar='1' autovscroll='1'", WS_VSCROLL | ES_DISABLENOSCROLL | ES_AUTOVSCROLL, WS_HSCROLL, 0, 0},
        {L"hscrollbar='1' autohscroll='1'", WS_HSCROLL | ES_DISABLENOSCROLL | ES_AUTOHSCROLL, WS_VSCROLL, 0, 0},
        {L"align='center'", ES_CENTER, ES_RIGHT, 0, 0},
        {L"align='right'", ES_RIGHT, ES_CENTER, 0, 0},
    };
    for (const Case& c : cases) {
        OpenDialog(CString(L"<richedit name='edit' pos='10,10,-10,60' ") + c.attributes + L"/>");
        CDuiRichEdit* pEdit = Edit();
        ASSERT_NE(nullptr, pEdit->GetHost()) << c.attributes;
        const DWORD dwStyle = pEdit->GetHost()->GetStyle();
        // Comparing with the mask itself, not with "not zero", makes the check fail if even one of
        // several expected bits is missing.
        EXPECT_EQ(c.dwStyleOn, dwStyle & c.dwStyleOn) << c.attributes;
        EXPECT_EQ(0u, dwStyle & c.dwStyleOff) << c.attributes;
        DWORD dwBits = 0;
        pEdit->GetHost()->TxGetPropertyBits(0xFFFFFFFF, &dwBits);
        EXPECT_EQ(c.dwBitsOn, dwBits & c.dwBitsOn) << c.attributes;
        EXPECT_EQ(0u, dwBits & c.dwBitsOff) << c.attributes;
        DWORD dwScroll = 0;
        pEdit->GetHost()->TxGetScrollBars(&dwScroll);
        // TxGetScrollBars must answer the style cut down to the bits of this mask. It is checked
        // in every case, so the style and the scroll bar answer cannot drift apart.
        EXPECT_EQ(dwStyle & 0x3020C0u, dwScroll) << c.attributes;
    }
}

TEST_F(RichEditTest, CentredAndRightStylesAlignTheParagraphs)
{
    OpenDialog(L"<richedit name='edit' pos='10,10,-10,60' align='center'/><richedit name='right' pos='10,70,-10,120' "
               L"align='right'/>");
    EXPECT_EQ(PFA_CENTER, Edit()->GetHost()->GetDefaultAlign());
    EXPECT_EQ(PFA_RIGHT, Edit(L"right")->GetHost()->GetDefaultAlign());
}

TEST_F(RichEditTest, TheFontSizeBecomesTwipsAndBoldIsTheBoldWeight)
{
    OpenDialog(L"<richedit name='edit' pos='10,10,-10,60' fontwidth='12'/>"
               L"<richedit name='bold' pos='10,70,-10,120' fontwidth='16'/>");
    // A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips: 12 px give 180, and the 16 px below
    // give 240.
    EXPECT_EQ(180, Edit()->GetHost()->GetDefaultCharFormat().yHeight) << "12 px at 96 dpi";
    // In the last argument 1 asks for bold and 2 for italic, so both must show in the LOGFONT. The
    // caller owns the font, which is deleted once GetObjectW has copied its description.
    HFONT hFont = CDuiRichEdit::CreateLogFont(L"Tahoma", 16, 1 | 2);
    LOGFONTW lf{};
    ::GetObjectW(hFont, sizeof(lf), &lf);
    ::DeleteObject(hFont);
    EXPECT_EQ(FW_BOLD, lf.lfWeight);
    // A negative lfHeight asks for the height of the characters, without the internal leading that
    // a positive one would include.
    EXPECT_EQ(-16, lf.lfHeight);
    EXPECT_TRUE(lf.lfItalic);
    Edit(L"bold")->SetFont(L"Tahoma", 16, 1);
    const CHARFORMAT2W& cf = Edit(L"bold")->GetHost()->GetDefaultCharFormat();
    EXPECT_EQ(240, cf.yHeight);
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
}

// A font change after the engine was made reaches the engine, and the control answers the font
// it shows, whichever way the font changes.
TEST_F(RichEditTest, AFontChangeAfterInitialisationReachesTheEngineAndIsAnswered)
{
    struct Case {
        const char* pszWhat;
        // The change is a function, so both ways of changing the font go through the same checks.
        std::function<void(CDuiRichEdit&)> change;
        int nSize;
    };
    const Case cases[] = {
        {"SetFont", [](CDuiRichEdit& edit) { edit.SetFont(edit.GetFontFace(), 24, 0); }, 24},
        {"fontwidth attribute", [](CDuiRichEdit& edit) { edit.SetAttribute(L"fontwidth", L"20", FALSE); }, 20},
    };
    for (const Case& c : cases) {
        OpenDialog(L"<richedit name='edit' pos='10,10,-10,60' fontwidth='12'/>");
        ASSERT_NE(nullptr, Edit()->GetHost());
        // Pins the starting value, so that the new height can only come from the change: 24 px
        // must give 360 twips and 20 px must give 300.
        ASSERT_EQ(180, Edit()->GetHost()->GetDefaultCharFormat().yHeight);
        c.change(*Edit());
        EXPECT_EQ(c.nSize, Edit()->GetFontSize()) << c.pszWhat;
        EXPECT_EQ(c.nSize * 15, Edit()->GetHost()->GetDefaultCharFormat().yHeight) << c.pszWhat << ": twips at 96 dpi";
    }
}

// A font is built and sent to the engine once per change: once when the engine is made, once
// for a new font, never for the font it already has.
TEST_F(RichEditTest, EachFontReachesTheEngineOnce)
{
    OpenDialog(L"<richedit name='edit' pos='10,10,-10,60' fontwidth='12'/>");
    ASSERT_NE(nullptr, Edit()->GetHost());
    EXPECT_EQ(1u, Edit()->GetHost()->GetFontsTaken()) << "made";
    // Passes the present face back, so only the size differs. The call after it repeats all three
    // values and must leave the count at 2.
    Edit()->SetFont(Edit()->GetFontFace(), 24, 0);
    EXPECT_EQ(2u, Edit()->GetHost()->GetFontsTaken()) << "a new size";
    Edit()->SetFont(Edit()->GetFontFace(), 24, 0);
    EXPECT_EQ(2u, Edit()->GetHost()->GetFontsTaken()) << "the same font again";
}

TEST_F(RichEditTest, MaxCharZeroOrLessAllowsTheDefaultLength)
{
    OpenDialog(L"<richedit name='edit' pos='10,10,-10,60' maxchar='0'/>"
               L"<richedit name='five' pos='10,70,-10,120' maxchar='5'/>");
    EXPECT_EQ(32767, Edit()->GetHost()->GetMaxLength());
    DWORD dwLength = 0;
    Edit(L"five")->GetHost()->TxGetMaxLength(&dwLength);
    EXPECT_EQ(5u, dwLength);
    // Sets the limit after the engine exists and replaces a 5 that was in force, so the default
    // has to be put back rather than merely left alone.
    Edit(L"five")->SetMaxChar(-3);
    Edit(L"five")->GetHost()->TxGetMaxLength(&dwLength);
    EXPECT_EQ(32767u, dwLength);
}

TEST_F(RichEditTest, TheTitleIsTheTextAndStartEndCharsSelectAfterCreation)
{
    // A range from 0 to -1 means the whole text. It can only be selected once the title is in the
    // engine, so reading the full title back as the selection proves the order of the two.
    OpenDialog(L"<richedit name='edit' pos='10,10,-10,60' title='Vexanor 软件' startchar='0' endchar='-1'/>");
    CDuiRichEdit* pEdit = Edit();
    EXPECT_EQ(std::wstring(L"Vexanor 软件"), Text(pEdit));
    EXPECT_EQ(CString(L"Vexanor 软件"), pEdit->GetSelText());
    pEdit->SetTitleText(L"replaced");
    EXPECT_EQ(std::wstring(L"replaced"), Text(pEdit));
}

TEST_F(RichEditTest, TypedKeysReadBackWithShiftedPunctuation)
{
    OpenDialog(L"<richedit name='edit' pos='10,10,-10,60'/>");
    CDuiRichEdit* pEdit = Edit();
    Focus(pEdit);
    Type(pEdit, {'V', 'X'}, {VK_SHIFT});
    Type(pEdit, {'1', VK_SPACE});
    // The shifted keys give, in this order, ! @ " < _ > ? : and ~, as on a US keyboard. The next
    // call sends five of the same keys without Shift and must give ' , - . and /.
    Type(pEdit, {'1', '2', VK_OEM_7, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2, VK_OEM_1, VK_OEM_3}, {VK_SHIFT});
    Type(pEdit, {VK_OEM_7, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2});
    EXPECT_EQ(std::wstring(L"VX1 !@\"<_>?:~',-./"), Text(pEdit));
    // Backspace removes the slash at the end, Left steps over the full stop and Delete removes it,
    // so the text now ends in ",-".
    Type(pEdit, {VK_BACK, VK_LEFT, VK_DELETE});
    EXPECT_EQ(std::wstring(L"VX1 !@\"<_>?:~',-"), Text(pEdit)) << "keys below '0' type nothing themselves";
    EXPECT_FALSE(pEdit->OnKeyDown(0xE5, 1, 0)) << "a key above 0x80 outside the shift table";
}

TEST_F(RichEditTest, KeysReachTheEngineOnlyWhileTheControlHasTheFocus)
{
    OpenDialog(L"<richedit name='edit' pos='10,10,-10,60'/>");
    CDuiRichEdit* pEdit = Edit();
    EXPECT_FALSE(pEdit->OnKeyDown('A', 1, 0));
    EXPECT_EQ(CString(), pEdit->GetText());
    Focus(pEdit);
    // Switches to an active Chinese input method in the middle of the test; TearDown takes it
    // back. F5 must then be left unhandled, while a letter is still typed by the control.
    DuiLoom::SetChineseInputTest(&AlwaysChinese);
    EXPECT_FALSE(pEdit->OnKeyDown(VK_F5, 1, 0)) << "F-keys belong to the input method";
    EXPECT_TRUE(pEdit->OnKeyDown('A', 1, 0));
    EXPECT_EQ(std::wstring(L"a"), Text(pEdit));
}

TEST_F(RichEditTest, EnterFollowsWantReturnAndWantCtrlReturn)
{
    struct Case {
        const wchar_t* attributes;
        bool bCtrl;
        const wchar_t* expected;
    };
    // The engine stores a line break as a single \r, so an accepted Enter gives "a\rb" and a
    // refused one "ab". The fourth case shows that wantctrlreturn has no say while Ctrl is up.
    const Case cases[] = {
        {L"", false, L"a\rb"},
        {L"wantreturn='0'", false, L"ab"},
        {L"wantctrlreturn='0'", true, L"ab"},
        {L"wantctrlreturn='0'", false, L"a\rb"},
        {L"", true, L"a\rb"},
    };
    for (const Case& c : cases) {
        OpenDialog(CString(L"<richedit name='edit' multiline='1' pos='10,10,-10,100' ") + c.attributes + L"/>");
        CDuiRichEdit* pEdit = Edit();
        Focus(pEdit);
        Type(pEdit, {'A'});
        if (c.bCtrl) Type(pEdit, {VK_RETURN}, {VK_CONTROL});
        else Type(pEdit, {VK_RETURN});
        // The letter after Enter shows where the caret ended up, not only whether a break was
        // added.
        Type(pEdit, {'B'});
        EXPECT_EQ(std::wstring(c.expected), Text(pEdit)) << c.attributes << " ctrl " << c.bCtrl;
    }
}

// Enter over a selection replaces it with one line break, whatever the selection's length.
TEST_F(RichEditTest, EnterOverASelectionBreaksTheLineOnce)
{
    struct Case {
        long nStart;
        long nEnd;
        const wchar_t* expected;
    };
    // The text is "abc" each time. {1, 1} is a bare caret and removes nothing, {1, 2} replaces the
    // b, and {0, 3} leaves only the break.
    const Case cases[] = {{1, 1, L"a\rbc"}, {1, 2, L"a\rc"}, {0, 3, L"\r"}, {1, 3, L"a\r"}};
    for (const Case& c : cases) {
        OpenDialog(L"<richedit name='edit' multiline='1' pos='10,10,-10,100'/>");
        CDuiRichEdit* pEdit = Edit();
        Focus(pEdit);
        Type(pEdit, {'A', 'B', 'C'});
        pEdit->SetSel(c.nStart, c.nEnd);
        Type(pEdit, {VK_RETURN});
        EXPECT_EQ(std::wstring(c.expected), Text(pEdit)) << c.nStart << ".." << c.nEnd;
    }
}

// What the host window hears of the engine's notifications: the codes up to EN_DRAGDROPDONE,
// less the three the control keeps to itself, each with the host's own window and id.
TEST_F(RichEditTest, NotificationsUpToDragDropDoneReachTheHostWindow)
{
    OpenDialog(L"<richedit name='edit' multiline='1' pos='10,10,-10,100'/>");
    CDuiRichEdit* pEdit = Edit();
    // These are static because a window procedure must be a plain function, and a lambda converts
    // to one only if it captures nothing. They outlive the test, hence the clear before use.
    static std::vector<UINT> s_codes;
    static WNDPROC s_pfnOld = nullptr;
    s_codes.clear();
    const HWND hHost = pDialog->GetSafeHwnd();
    // Puts a recording procedure before the host's own one. It notes the code of a WM_NOTIFY and
    // passes every message on, so the dialog keeps working; the old procedure is put back at the
    // end, while the window still exists.
    s_pfnOld = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        hHost, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (uMsg == WM_NOTIFY) s_codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
            return ::CallWindowProcW(s_pfnOld, hWnd, uMsg, wParam, lParam);
        })));
    // The rows 0x6FF and EN_DRAGDROPDONE + 1 lie just outside the two ends of the forwarded range.
    // Inside it, EN_REQUESTRESIZE, EN_CORRECTTEXT and EN_IMECHANGE are the ones held back.
    const struct {
        UINT code;
        bool forwarded;
    } cases[] = {{0x6FF, false},           {EN_MSGFILTER, true},  {EN_REQUESTRESIZE, false}, {EN_SELCHANGE, true},
                 {EN_CORRECTTEXT, false},  {EN_IMECHANGE, false}, {EN_LINK, true},           {EN_DRAGDROPDONE, true},
                 {EN_DRAGDROPDONE + 1, false}, {EN_ALIGNRTL, false}};
    for (const auto& c : cases) {
        s_codes.clear();
        // Room for the notification structure, which begins with an NMHDR. The control fills in
        // that header before forwarding, so the checks below can read it from here.
        BYTE data[256] = {};
        pEdit->OnTxNotify(c.code, data);
        EXPECT_EQ(c.forwarded ? 1u : 0u, s_codes.size()) << std::hex << c.code;
        if (!c.forwarded || s_codes.empty()) continue;
        EXPECT_EQ(c.code, s_codes[0]);
        EXPECT_EQ(hHost, reinterpret_cast<NMHDR*>(data)->hwndFrom);
    }
    ::SetWindowLongPtrW(hHost, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_pfnOld));
}

TEST_F(RichEditTest, LineZoomAndSelectionOperationsReachTheEngine)
{
    OpenDialog(L"<richedit name='edit' multiline='1' pos='10,10,-10,120'/>");
    CDuiRichEdit* pEdit = Edit();
    pEdit->SetTitleText(L"first\rsecond line\rthird");
    EXPECT_EQ(3, pEdit->GetLineCount());
    EXPECT_EQ(6, pEdit->LineIndex(1));
    // LineLength takes a character position, not a line number, and leaves the break out of its
    // 11; GetLine includes it.
    EXPECT_EQ(11, pEdit->LineLength(6));
    EXPECT_EQ(std::wstring(L"second line\r"), std::wstring(pEdit->GetLine(1, 40).GetString()));
    EXPECT_EQ(2, pEdit->LineFromChar(20));
    EXPECT_EQ(std::wstring(L"cond"), std::wstring(pEdit->GetTextRange(8, 12).GetString()));
    EXPECT_FALSE(pEdit->SetZoom(65, 1)) << "at most 64";
    EXPECT_TRUE(pEdit->SetZoom(2, 1));
    int nNum = 0, nDen = 0;
    EXPECT_TRUE(pEdit->GetZoom(nNum, nDen));
    EXPECT_EQ(2, nNum);
    EXPECT_EQ(1, nDen);
    pEdit->SetSel(0, 5);
    EXPECT_EQ(std::wstring(L"first"), std::wstring(pEdit->GetSelText().GetString()));
    // The true lets the replacement be undone, which the Undo below relies on.
    pEdit->ReplaceSel(L"1st", true);
    EXPECT_TRUE(pEdit->Undo());
    EXPECT_EQ(std::wstring(L"first\rsecond line\rthird"), Text(pEdit));

    // This control has had no attributes loaded, so it has no engine. The calls must then answer
    // with zero, an empty text, FALSE or S_FALSE instead of reaching for the host.
    CDuiRichEdit bare(pDialog->GetSafeHwnd(), pDialog.get());
    EXPECT_EQ(0, bare.GetLineCount()) << "made in code without XML: no host";
    EXPECT_EQ(std::wstring(), std::wstring(bare.GetSelText().GetString()));
    EXPECT_FALSE(bare.LoadFile(L"C:\\any.txt"));
    LRESULT lResult = 0;
    EXPECT_EQ(S_FALSE, bare.SendTextServicesMessage(WM_CHAR, 'a', 1, &lResult));
}

TEST_F(RichEditTest, AFileLoadsWithOrWithoutAByteOrderMark)
{
    const std::wstring text = L"第一行 line one\r\nsecond 第二";
    TempFile withMark(L"mark.txt", Utf16Bytes(text, true), std::wstring(DuiSystem::GetSkinPath()));
    TempFile withoutMark(L"plain.txt", Utf16Bytes(text, false));
    // Four bytes for "ab" and one more, which is only half a character.
    TempFile odd(L"odd.txt", Utf16Bytes(L"ab", false) + "c");
    // The skin names a file of its folder; a name outside it loads nothing.
    OpenDialog(L"<richedit name='outside' multiline='1' pos='10,110,-10,150' file='" + withoutMark.Path() + L"'/>"
               L"<richedit name='edit' multiline='1' pos='10,10,-10,100' file='" + withMark.Name() + L"'/>");
    EXPECT_EQ(std::wstring(), Text(static_cast<CDuiRichEdit*>(pDialog->GetControl(L"outside"))));
    CDuiRichEdit* pEdit = Edit();
    // The file's \r\n comes back as the engine's single \r, and the mark does not show up in the
    // text.
    const CString strExpected = L"第一行 line one\rsecond 第二";
    EXPECT_EQ(std::wstring(strExpected), Text(pEdit));
    // Called from code, LoadFile takes a full path outside the skin folder; the same path in the
    // file attribute loaded nothing above.
    EXPECT_TRUE(pEdit->LoadFile(withoutMark.Path()));
    EXPECT_EQ(std::wstring(strExpected), Text(pEdit));
    EXPECT_TRUE(pEdit->LoadFile(odd.Path()));
    EXPECT_EQ(std::wstring(L"ab"), Text(pEdit)) << "a trailing odd byte is no character";
    EXPECT_FALSE(pEdit->LoadFile(L"C:\\no\\such\\file.txt"));
}

TEST_F(RichEditTest, SmallImagesAreCutIntoFramesAndWideOnesAreClickable)
{
    auto pWide = MakePicture(L"wide.png", 64, 16);
    auto pNarrow = MakePicture(L"narrow.png", 32, 16);
    OpenDialog(L"<richedit name='edit' pos='10,10,210,40' small-image='" + pWide->Name() +
               L"'/><richedit name='narrow' pos='10,50,210,80' small-image='" + pNarrow->Name() + L"'/>");
    // Both pictures are cut into frames of 16 x 16: a width of 64 gives four and 32 gives two.
    // Only the picture with four frames can be clicked.
    EXPECT_EQ(4, Edit()->GetSmallImageFrames());
    EXPECT_EQ(CSize(16, 16), Edit()->GetSmallImageFrameSize());
    EXPECT_TRUE(Edit()->IsSmallImageClickable());
    EXPECT_EQ(2, Edit(L"narrow")->GetSmallImageFrames());
    EXPECT_EQ(CSize(16, 16), Edit(L"narrow")->GetSmallImageFrameSize());
    EXPECT_FALSE(Edit(L"narrow")->IsSmallImageClickable());
    // The control covers 10,10 to 210,40. The frame keeps 2 px from the right edge, so it spans
    // 192 to 208, and is centred in the height of 30: 10 + (30 - 16) / 2 = 17.
    EXPECT_EQ(CRect(192, 17, 208, 33), Edit()->GetSmallImageRect());
    // The text keeps 6 px from the left edge and 4 px from top and bottom, and ends 1 px before
    // the picture at 192.
    EXPECT_EQ(CRect(16, 14, 191, 36), Edit()->GetTextRect());
    EXPECT_EQ(E_FAIL, Edit()->SetAttribute(L"small-image", L"missing.png", FALSE));
    EXPECT_EQ(4, Edit()->GetSmallImageFrames()) << "the old picture stays";
}

TEST_F(RichEditTest, PressesReportTheControlsIdWithPictureOrTextAndDownOrUp)
{
    auto pWide = MakePicture(L"button.png", 64, 16);
    OpenDialog(L"<richedit name='edit' pos='10,10,210,40' small-image='" + pWide->Name() + L"'/>");
    // Declared before the edit, so it is destroyed after the control that holds its address. The
    // dialog here only lends its window.
    RecordingParent parent;
    CDuiRichEdit edit(pDialog->GetSafeHwnd(), &parent);
    edit.SetAttribute(L"small-image", pWide->Path(), TRUE);
    edit.LayoutInRect(CRect(10, 10, 210, 40));
    const UINT uId = edit.GetID();
    // With the same rectangle as in the test above, x 200 lies inside the picture (192 to 208) and
    // x 50 inside the text.
    edit.OnLButtonDown(0, CPoint(200, 25));
    EXPECT_EQ(2, edit.GetImageState()) << "pressed";
    edit.OnLButtonUp(0, CPoint(200, 25));
    edit.OnLButtonDown(0, CPoint(50, 25));
    edit.OnLButtonUp(0, CPoint(50, 25));
    // The second number is 1 for the picture and 2 for the text, the third is 1 for down and 2 for
    // up.
    const std::vector<RecordingParent::Event> expected = {{uId, 1, 1}, {uId, 1, 2}, {uId, 2, 1}, {uId, 2, 2}};
    EXPECT_EQ(expected, parent.events);
    // A move to a point outside the control must bring its state back to 0 after the presses.
    edit.OnMouseMove(0, CPoint(300, 300));
    EXPECT_EQ(0, edit.GetControlState());
}

TEST_F(RichEditTest, TextIsDrawnInItsColourAndFollowsANewRectangle)
{
    OpenDialog(L"<richedit name='edit' pos='10,10,-10,60' crtext='200,0,0' fontwidth='24' title='WWWW'/>");
    CDuiRichEdit* pEdit = Edit();
    auto countRed = [&](const CRect& rc) {
        // RDW_UPDATENOW paints before the call returns, so the capture shows the present state.
        pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        VxTest::Capture capture = VxTest::Capture::FromWindow(pDialog->GetSafeHwnd());
        int nRed = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) {
                const COLORREF cr = capture.Pixel(x, y);
                // The limits are loose so that smoothed edges of the 200,0,0 letters count too;
                // the light background fails on green and blue.
                nRed += GetRValue(cr) > 150 && GetGValue(cr) < 90 && GetBValue(cr) < 90 ? 1 : 0;
            }
        return nRed;
    };
    EXPECT_GT(countRed(CRect(10, 10, 200, 60)), 40);
    // The lower area must be empty first, so that red found there later can only come from the
    // move.
    EXPECT_EQ(0, countRed(CRect(10, 120, 200, 200)));
    pEdit->SetRect(CRect(10, 120, 410, 170));
    POINTL pt{};
    LRESULT lResult = 0;
    // Asks the engine where character 0 stands; the point comes back through wParam. With the old
    // rectangle y would lie between 10 and 60.
    pEdit->SendTextServicesMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), 0, &lResult);
    EXPECT_GE(pt.y, 120) << "the engine took the new client rectangle";
    EXPECT_GT(countRed(CRect(10, 120, 200, 170)), 40);
}

TEST_F(RichEditTest, ADialogShowsColouredChineseAndLatinText)
{
    OpenDialog(L"<richedit name='edit' multiline='1' wordwrap='1' pos='20,20,-20,-20' fontname='WenQuanYi Micro Hei' "
               L"fontwidth='18' crtext='20,60,140'/>",
               460, 200);
    CDuiRichEdit* pEdit = Edit();
    pEdit->SetTitleText(L"Vexanor 软件管家\r");
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    // The mask names the fields that count. With CFM_BOLD in it, the dwEffects of 0 further down
    // turns bold off for the green text instead of leaving it as it is.
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.crTextColor = RGB(200, 30, 30);
    cf.dwEffects = CFE_BOLD;
    // Taken before the text is added, so the selection from here to the new end covers just the
    // added part.
    long nStart = pEdit->GetTextLength();
    pEdit->AppendText(L"红色的中文 and red Latin\r");
    pEdit->SetSel(nStart, pEdit->GetTextLength());
    EXPECT_TRUE(pEdit->SetSelectionCharFormat(cf));
    cf.crTextColor = RGB(0, 140, 60);
    cf.dwEffects = 0;
    nStart = pEdit->GetTextLength();
    pEdit->AppendText(L"绿色 green 123");
    pEdit->SetSel(nStart, pEdit->GetTextLength());
    EXPECT_TRUE(pEdit->SetSelectionCharFormat(cf));
    // Drops the selection, so that no highlight covers the colours in the saved picture.
    pEdit->SetSelNone();
    pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::SaveWindowPng(pDialog->GetSafeHwnd(), L"richedit_dialog");
    // Two breaks make three lines. Word wrap is on, so the count also shows that none of them was
    // too wide for the control.
    EXPECT_EQ(3, pEdit->GetLineCount());
}

TEST_F(RichEditTest, GdiObjectsStayFlatOverManyLives)
{
    // The dialog holds only a plain div, so the rich edits counted are those made below.
    OpenDialog(L"<div name='holder' pos='0,0,-0,-0'/>");
    // One full life: title, OnAttributesLoaded called by hand because no XML is read here, layout
    // and one drawing. The control and the device context go when the lambda returns.
    auto makeAndDrop = [&] {
        CDuiRichEdit edit(pDialog->GetSafeHwnd(), pDialog.get());
        edit.SetAttribute(L"title", L"text 文字", TRUE);
        edit.OnAttributesLoaded();
        edit.LayoutInRect(CRect(10, 10, 200, 40));
        CClientDC dc(pDialog.get());
        edit.DrawControl(dc, CRect(0, 0, 400, 200));
    };
    // A few lives first, so that objects made once and then kept are already in the first count.
    for (int i = 0; i < 5; ++i) makeAndDrop();
    const int nBefore = CountRichEditGdiObjects();
    for (int i = 0; i < 200; ++i) makeAndDrop();
    // A single object lost per life would add 200, far above the margin of 2.
    EXPECT_LE(CountRichEditGdiObjects(), nBefore + 2);
}

}  // namespace
