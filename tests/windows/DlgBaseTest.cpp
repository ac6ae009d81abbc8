// The dialog's structure: the "dlg" XML and its attributes, window creation, deferred values,
// control lookups and the routing of control events to the caption buttons and the handlers.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "CheckableButton.h"
#include "WindowTestKit.h"

using namespace WindowTest;

namespace {

// Every test gets a fresh fixture. Its members are built in declaration order, so the framework
// exists before the two recording services, and they go in reverse, the framework last. Dialogs
// are locals of the test body and are gone before any of these members.
class DlgBaseTest : public ::testing::Test {
protected:
    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
};

// Shared by most tests that click. Each pos reads left, top, right, bottom in client coordinates,
// so button.max at 230,0,250,20 has its centre at (240, 10) and box.body at 10,50,110,80 has it at
// (60, 65). The four buttons lie in the base layer and only box.body lies in the body.
const wchar_t kButtonsXml[] =
    L"<dlg width='300' height='200'>"
    L"<base>"
    L"<box name='button.min' pos='200,0,220,20'/>"
    L"<box name='button.max' pos='230,0,250,20'/>"
    L"<box name='button.close' pos='260,0,280,20'/>"
    L"<box name='button.skin' pos='170,0,190,20'/>"
    L"</base>"
    L"<body><box name='box.body' pos='10,50,110,80'/></body>"
    L"</dlg>";

// The rectangle is read at the moment of the call, so the point follows a control that has moved
// since the last click.
CPoint Center(CDlgBase& dialog, const CString& strName) { return Box(dialog, strName)->GetRect().CenterPoint(); }

TEST_F(DlgBaseTest, OpensFromXmlFileWithItsSizeTitleAndLayers)
{
    // The inline XML is empty here; the callback names the file, and everything checked below
    // comes from that file.
    auto pDialog = OpenDialog(L"", [](CDlgBase& dlg) { dlg.SetXmlFile(L"dlg_sample"); });
    CRect rc;
    pDialog->GetWindowRect(&rc);
    EXPECT_EQ(CSize(400, 300), rc.Size());
    CRect rcClient;
    pDialog->GetClientRect(&rcClient);
    EXPECT_EQ(rc.Size(), rcClient.Size()) << "the client area is the whole window";
    CString strTitle;
    pDialog->GetWindowText(strTitle);
    EXPECT_EQ(CString(L"示例窗口"), strTitle);
    EXPECT_EQ(CString(L"dlg_sample"), pDialog->GetName());
    EXPECT_EQ(4u, pDialog->GetBaseControls().size());
    EXPECT_EQ(5u, pDialog->GetBodyControls().size()) << "the unknown tag is skipped";
    // An ASSERT, because the next line indexes the vector and must not run when it is empty.
    ASSERT_EQ(1u, pDialog->GetBodyBackgrounds().size());
    EXPECT_TRUE(pDialog->GetBodyBackgrounds()[0]->IsClass(L"area"));
    EXPECT_EQ(CRect(200, 80, 380, 150), Box(*pDialog, L"box.third")->GetRect());
    EXPECT_EQ(CRect(304, 4, 332, 28), Box(*pDialog, L"button.min")->GetRect());
    EXPECT_TRUE(pDialog->IsInitialized());
    EXPECT_TRUE(pDialog->IsWindowVisible());
}

TEST_F(DlgBaseTest, WindowStyleFollowsResizeAndAppwin)
{
    // A thick frame is expected only for resize='1'; '0', an empty value and a missing attribute
    // all count as off. The tool window style is the reverse of appwin: only the row with
    // appwin='1' loses it.
    struct Case {
        const wchar_t* pszXml;
        bool bThickFrame;
        bool bToolWindow;
    };
    const Case cases[] = {
        {L"<dlg width='200' height='100'/>", false, true},
        {L"<dlg width='200' height='100' resize='1'/>", true, true},
        {L"<dlg width='200' height='100' resize='0' appwin='1'/>", false, false},
        {L"<dlg width='200' height='100' resize=''/>", false, true},
    };
    for (const Case& c : cases) {
        auto pDialog = OpenDialog(c.pszXml);
        const DWORD dwStyle = pDialog->GetStyle();
        // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so a zero result means that
        // neither is set.
        EXPECT_EQ(0u, dwStyle & WS_CAPTION) << c.pszXml;
        // Masking first leaves other style bits out of the comparison. The cast makes both sides
        // unsigned, since the style constants are signed.
        EXPECT_EQ(static_cast<DWORD>(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN),
                  dwStyle & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN))
            << c.pszXml;
        EXPECT_EQ(c.bThickFrame, (dwStyle & WS_THICKFRAME) != 0) << c.pszXml;
        EXPECT_EQ(c.bToolWindow, (pDialog->GetExStyle() & WS_EX_TOOLWINDOW) != 0) << c.pszXml;
    }
}

TEST_F(DlgBaseTest, DeferredSizeValuesOverrideTheXml)
{
    // An empty control name addresses the dialog itself. The values are queued before the window
    // exists and win over the XML, so 200x100 becomes 320x180.
    auto pDialog = OpenDialog(L"<dlg width='200' height='100'/>", [](CDlgBase& dlg) {
        dlg.AddControlValue(L"", L"width", L"320");
        dlg.AddControlValue(L"", L"height", L"180");
        dlg.AddControlValue(L"", L"title", L"ignored");
    });
    CRect rc;
    pDialog->GetWindowRect(&rc);
    EXPECT_EQ(CSize(320, 180), rc.Size());
    // The minimum size and the layout rectangle must follow the overridden size as well, not the
    // 200x100 of the XML.
    EXPECT_EQ(CSize(320, 180), pDialog->GetMinSize());
    EXPECT_EQ(CRect(0, 0, 320, 180), pDialog->GetRect());
}

TEST_F(DlgBaseTest, DeferredControlValuesReachTheNamedControls)
{
    // None of these controls exists when the values are queued; they are applied once the XML has
    // made them. The targets cover both layers, box.body in the body and button.skin in the base.
    auto pDialog = OpenDialog(kButtonsXml, [](CDlgBase& dlg) {
        dlg.AddControlValue(L"box.body", L"title", L"你好");
        dlg.AddControlValue(L"box.body", L"disable", L"1");
        dlg.AddControlValue(L"button.skin", L"visible", L"0");
        dlg.AddControlValue(L"box.body", L"check", L"true");  // not a check button
        // No control has this name. The value must simply find no taker and leave the other values
        // and the opening of the dialog undisturbed.
        dlg.AddControlValue(L"box.missing", L"title", L"nobody");
    });
    TestBox* pBody = Box(*pDialog, L"box.body");
    EXPECT_EQ(CString(L"你好"), pBody->GetTitle());
    EXPECT_TRUE(pBody->GetDisable());
    EXPECT_FALSE(Box(*pDialog, L"button.skin")->GetVisible());
    // The check value was queued for this box too, but a box is no check button, so it must not be
    // passed on.
    EXPECT_TRUE(pBody->deferred.empty());
}

TEST_F(DlgBaseTest, DeferredCheckValuesReachCheckButtonsOnly)
{
    // The XML starts the button as checked, so the rows that expect false prove that the deferred
    // value was applied and not just skipped. Only the word "true" checks the button; "1" does
    // not.
    struct Case {
        const wchar_t* pszValue;
        bool bChecked;
    };
    const Case cases[] = {{L"true", true}, {L"1", false}, {L"", false}};
    for (const Case& c : cases) {
        auto pDialog = OpenDialog(L"<dlg width='200' height='100'><body>"
                                  L"<chkbtn name='check' check='true' pos='10,10,100,30'/>"
                                  L"</body></dlg>",
                                  [&c](CDlgBase& dlg) { dlg.AddControlValue(L"check", L"check", c.pszValue); });
        // The cast also tests the class: a null result means that the tag was missing or made some
        // other control.
        auto* pCheck = dynamic_cast<CCheckableButton*>(pDialog->GetControl(L"check"));
        ASSERT_NE(nullptr, pCheck) << "the framework makes check buttons";
        EXPECT_EQ(c.bChecked, pCheck->GetChecked() != FALSE) << c.pszValue;
    }
}

TEST_F(DlgBaseTest, LookupsSearchBodyDescendantsButNotBaseDescendants)
{
    auto pDialog = OpenDialog(kButtonsXml);
    TestBox* pBody = Box(*pDialog, L"box.body");
    // One child is hung below a body control and one below a base control, after the dialog is
    // built. The test keeps the raw pointers only for comparing and does not delete them.
    auto* pNested = new TestBox(pDialog->m_hWnd, pBody);
    pNested->SetName(L"box.nested");
    pBody->AddControl(pNested);
    TestBox* pBase = Box(*pDialog, L"button.min");
    auto* pBaseChild = new TestBox(pDialog->m_hWnd, pBase);
    pBaseChild->SetName(L"base.nested");
    pBase->AddControl(pBaseChild);

    // The body search goes down into children, by name and by id alike.
    EXPECT_EQ(pNested, pDialog->GetControl(L"box.nested"));
    EXPECT_EQ(pNested, pDialog->GetControlById(pNested->GetID()));
    EXPECT_EQ(nullptr, pDialog->GetControl(L"button.min")) << "body lookups do not see the base";
    EXPECT_EQ(pBase, pDialog->GetBaseControl(L"button.min"));
    // The base search stops at the top level of the layer: button.min is found, its child is not.
    EXPECT_EQ(nullptr, pDialog->GetBaseControl(L"base.nested"));
    EXPECT_EQ(nullptr, pDialog->GetBaseControlById(pBaseChild->GetID()));
    EXPECT_EQ(nullptr, pDialog->GetControl(L"box.absent"));
}

TEST_F(DlgBaseTest, DialogWithoutXmlOpensEmptyAtItsTemplateSizeAndStillInitialisesItsHandler)
{
    // Declared before the dialog so that it is destroyed after it; the dialog holds a plain
    // pointer to the handler.
    RecordingHandler handler;
    auto pDialog = OpenDialog(L"", [&handler](CDlgBase& dlg) { dlg.SetDuiHandler(&handler); });
    EXPECT_EQ(1, handler.nInits);
    CRect rc;
    pDialog->GetWindowRect(&rc);
    // Only a positive width is asked for, as no XML sets the size and the number comes from the
    // template.
    EXPECT_GT(rc.Width(), 0);
    EXPECT_TRUE(pDialog->GetBodyControls().empty());
    EXPECT_NE(0u, pDialog->GetAnimationTimer());
    EXPECT_TRUE(pDialog->IsInitialized());
}

TEST_F(DlgBaseTest, HandlerInitRunsOnceTheControlsExist)
{
    // Looks for a control from inside OnInit, the moment under test. If the handler were
    // initialised before the XML was built, the lookup would give null and bSawControls would stay
    // false.
    class InitProbe : public RecordingHandler {
    public:
        void OnInit() override
        {
            // The base version must still run, because it keeps the nInits count checked below.
            RecordingHandler::OnInit();
            auto* pDialog = dynamic_cast<CDlgBase*>(GetDuiObject());
            bSawControls = pDialog != nullptr && pDialog->GetControl(L"box.body") != nullptr;
        }
        bool bSawControls = false;
    } handler;
    auto pDialog = OpenDialog(kButtonsXml, [&handler](CDlgBase& dlg) { dlg.SetDuiHandler(&handler); });
    EXPECT_EQ(1, handler.nInits);
    EXPECT_TRUE(handler.bSawControls);
}

TEST_F(DlgBaseTest, MinimiseAndMaximiseButtonsActOnTheirClick)
{
    auto pDialog = OpenDialog(kButtonsXml);
    Click(*pDialog, Center(*pDialog, L"button.max"));
    // Pumping lets messages still waiting in the queue take effect before the window state is
    // read.
    VxTest::PumpPending();
    EXPECT_TRUE(pDialog->IsZoomed());
    // The same button works both ways: a second click on a maximised window restores it.
    Click(*pDialog, Center(*pDialog, L"button.max"));
    VxTest::PumpPending();
    EXPECT_FALSE(pDialog->IsZoomed());
    Click(*pDialog, Center(*pDialog, L"button.min"));
    VxTest::PumpPending();
    EXPECT_TRUE(pDialog->IsIconic());
}

TEST_F(DlgBaseTest, CloseButtonEndsTheDialogAsCancelledOnItsClick)
{
    auto pDialog = OpenDialog(kButtonsXml);
    // Press and release are sent apart to show which half closes the dialog. The queue is pumped
    // after the press too, so a close posted by it would be noticed.
    Press(*pDialog, Center(*pDialog, L"button.close"));
    VxTest::PumpPending();
    EXPECT_TRUE(pDialog->IsWindowVisible()) << "a press alone does not close";
    Release(*pDialog, Center(*pDialog, L"button.close"));
    VxTest::PumpPending();
    // The close button ends the dialog with the same result as a cancel.
    EXPECT_EQ(IDCANCEL, pDialog->m_nModalResult);
    EXPECT_FALSE(pDialog->IsWindowVisible());
}

TEST_F(DlgBaseTest, HidingCloseButtonHidesOnItsPressAndNeverEnds)
{
    auto pDialog = OpenDialog(L"<dlg width='200' height='100'><base>"
                              L"<box name='button.close' action='hide-window' pos='150,0,180,20'/>"
                              L"</base></dlg>");
    // With action='hide-window' the press itself acts. Nothing is pumped before the check, so the
    // window must already be hidden when Press returns.
    Press(*pDialog, Center(*pDialog, L"button.close"));
    EXPECT_FALSE(pDialog->IsWindowVisible());
    Release(*pDialog, Center(*pDialog, L"button.close"));
    // A system close must not end this dialog either. The result stays -1, the value of a dialog
    // that has not ended, and the window handle stays valid though hidden.
    pDialog->SendMessage(WM_CLOSE);
    VxTest::PumpPending();
    EXPECT_EQ(-1, pDialog->m_nModalResult);
    EXPECT_TRUE(::IsWindow(pDialog->m_hWnd));
}

TEST_F(DlgBaseTest, SystemCloseEndsOnlyADialogThatHasACloseButton)
{
    // Only the first row has a box named button.close, and only there does WM_CLOSE give IDCANCEL.
    // The others have a base box that is not a close button, and keep -1.
    struct Case {
        const wchar_t* pszXml;
        int nResult;
    };
    const Case cases[] = {
        {kButtonsXml, IDCANCEL},
        {L"<dlg width='200' height='100'><base><box name='button.min' pos='0,0,20,20'/></base></dlg>", -1},
        {L"<dlg width='200' height='100'><base><box id='902' pos='0,0,20,20'/></base></dlg>", -1},
    };
    for (const Case& c : cases) {
        auto pDialog = OpenDialog(c.pszXml);
        pDialog->SendMessage(WM_CLOSE);
        VxTest::PumpPending();
        EXPECT_EQ(c.nResult, pDialog->m_nModalResult) << c.pszXml;
    }
}

TEST_F(DlgBaseTest, ABaseControlIsACaptionButtonByIdOrByName)
{
    auto pDialog = OpenDialog(L"<dlg width='200' height='100'><base>"
                              L"<box id='900' name='my.minimiser' pos='0,0,20,20'/>"
                              L"</base></dlg>");
    // The box spans 0,0 to 20,20, so (10, 10) is its centre. Its name is not button.min, so the id
    // 900 alone must make it the minimise button.
    Click(*pDialog, CPoint(10, 10));
    VxTest::PumpPending();
    EXPECT_TRUE(pDialog->IsIconic());
}

TEST_F(DlgBaseTest, SkinButtonOpensTheChooserBelowItAndToTheLeft)
{
    auto pDialog = OpenDialog(kButtonsXml);
    Click(*pDialog, Center(*pDialog, L"button.skin"));
    ASSERT_EQ(1u, windowServices.skinChoosers.size());
    // The button is 170,0,190,20. The expected rectangle has the same size, starts at the button's
    // bottom edge (20) and lies 95 to the left: 75,20,95,40. It is turned into screen coordinates
    // because the service is given those.
    CRect rcExpected(170 - 95, 20, 190 - 95, 40);
    pDialog->ClientToScreen(&rcExpected);
    EXPECT_EQ(rcExpected, windowServices.skinChoosers[0].rcScreen);
    EXPECT_EQ(CString(L"dlg_skin.xml"), windowServices.skinChoosers[0].strXmlFile);
    EXPECT_EQ(pDialog.get(), windowServices.skinChoosers[0].pDialog);
}

TEST_F(DlgBaseTest, BodyEventsReachTheDialogsHandler)
{
    RecordingHandler handler;
    auto pDialog = OpenDialog(kButtonsXml, [&handler](CDlgBase& dlg) { dlg.SetDuiHandler(&handler); });
    Click(*pDialog, Center(*pDialog, L"box.body"));
    // One click reaches the handler as two messages, the press and then the click, both under the
    // control's name.
    EXPECT_TRUE(handler.Saw(L"box.body", DUIMSG_PRESS));
    EXPECT_TRUE(handler.Saw(L"box.body", DUIMSG_CLICK));
    EXPECT_FALSE(handler.Saw(L"button.min", DUIMSG_CLICK));
}

TEST_F(DlgBaseTest, EventOfAControlInNeitherLayerIsIgnored)
{
    RecordingHandler handler;
    auto pDialog = OpenDialog(kButtonsXml, [&handler](CDlgBase& dlg) { dlg.SetDuiHandler(&handler); });
    // The message is handed straight to the dialog, since no control has the id 54321 to send it.
    // It must answer 0 without telling the handler or acting as a caption button.
    EXPECT_EQ(0, pDialog->OnChildMessage(54321, DUIMSG_CLICK, 0, 0));
    EXPECT_TRUE(handler.messages.empty());
    EXPECT_FALSE(pDialog->IsIconic());
}

TEST_F(DlgBaseTest, FramePictureUsesTheBorderSizeOrTheFourCorners)
{
    struct Case {
        const wchar_t* pszXml;
        const wchar_t* pszMode;
        const wchar_t* pszKey;
        const wchar_t* pszValue;
    };
    // A framesize gives the picture the mode "frame"; corner attributes give it "mid". In each row
    // one attribute is followed from the dlg tag to the picture.
    const Case cases[] = {
        {L"<dlg width='200' height='100' frame='skins\\bg_blue_64.png' framesize='7'/>", L"frame", L"framesize", L"7"},
        {L"<dlg width='200' height='100' frame='skins\\bg_blue_64.png' width-lt='4' height-rb='6'/>", L"mid",
         L"height-rb", L"6"},
    };
    for (const Case& c : cases) {
        auto pDialog = OpenDialog(c.pszXml);
        ASSERT_EQ(1u, pDialog->GetBaseBackgrounds().size()) << c.pszXml;
        auto* pPicture = dynamic_cast<TestPicture*>(pDialog->GetBaseBackgrounds()[0]);
        ASSERT_NE(nullptr, pPicture);
        EXPECT_EQ(DUI_ID_FRAME_PICTURE, pPicture->GetID());
        EXPECT_EQ(CString(c.pszMode), pPicture->attributes[L"mode"]) << c.pszXml;
        EXPECT_EQ(CString(c.pszValue), pPicture->attributes[c.pszKey]) << c.pszXml;
        EXPECT_NE(nullptr, pPicture->GetImage()) << "the frame file is loaded";
        // The frame picture covers the whole dialog, so its rectangle equals the size in the XML.
        EXPECT_EQ(CRect(0, 0, 200, 100), pPicture->GetRect());
        // The picture is listed among the base backgrounds, yet the base lookup by id must find it
        // too.
        EXPECT_EQ(pPicture, pDialog->GetBaseControlById(DUI_ID_FRAME_PICTURE));
    }
}

TEST_F(DlgBaseTest, BackgroundImageReplacesTheFramePicturesImage)
{
    auto pDialog = OpenDialog(L"<dlg width='200' height='100' frame='skins\\bg_blue_64.png'/>");
    // Kept to show that the same control stays and only its image is exchanged.
    CControlBase* pFrame = pDialog->GetBaseBackgrounds()[0];
    pDialog->SetBackgroundImage(L"skins\\bg_red_300x200.png");
    ASSERT_EQ(1u, pDialog->GetBaseBackgrounds().size());
    auto* pPicture = dynamic_cast<TestPicture*>(pDialog->GetBaseBackgrounds()[0]);
    EXPECT_EQ(pFrame, pPicture);
    EXPECT_EQ(300u, pPicture->GetImage()->GetWidth());

    // Without a frame attribute there is no picture to reuse, so setting the background must add
    // exactly one, under the same id.
    auto pPlain = OpenDialog(L"<dlg width='200' height='100'/>");
    pPlain->SetBackgroundImage(L"skins\\bg_red_300x200.png");
    ASSERT_EQ(1u, pPlain->GetBaseBackgrounds().size()) << "a picture control is made when there is none";
    EXPECT_EQ(DUI_ID_FRAME_PICTURE, pPlain->GetBaseBackgrounds()[0]->GetID());
}

TEST_F(DlgBaseTest, ShadowIsAskedForByAPictureOrASize)
{
    // A width of 0 stands for no image. A picture that loads or a shadow-size is enough for a
    // shadow; a picture that cannot be found asks for none, just like no attribute at all.
    struct Case {
        const wchar_t* pszXml;
        bool bShadow;
        int nImageWidth;
    };
    const Case cases[] = {
        {L"<dlg width='200' height='100' img-shadow='skins\\bg_blue_64.png' shadow-wlt='5'/>", true, 64},
        {L"<dlg width='200' height='100' img-shadow='skin:SKIN_PIC_1'/>", true, 300},
        {L"<dlg width='200' height='100' shadow-size='6'/>", true, 0},
        {L"<dlg width='200' height='100' img-shadow='skins\\missing.png'/>", false, 0},
        {L"<dlg width='200' height='100'/>", false, 0},
    };
    for (const Case& c : cases) {
        // The recorder belongs to the fixture and lives through all rows, so the entries of the
        // row before must go first.
        windowServices.shadowed.clear();
        auto pDialog = OpenDialog(c.pszXml);
        EXPECT_EQ(c.bShadow ? 1u : 0u, windowServices.shadowed.size()) << c.pszXml;
        Gdiplus::Image* pImage = pDialog->GetShadowImage();
        EXPECT_EQ(c.nImageWidth, pImage != nullptr ? static_cast<int>(pImage->GetWidth()) : 0) << c.pszXml;
    }
}

TEST_F(DlgBaseTest, DeletingTheDialogDeletesTheControlsOfItsLayers)
{
    // Static because the local class below cannot use an ordinary local variable of the function
    // around it.
    static int s_nDeleted = 0;
    class CountedBox : public TestBox {
    public:
        using TestBox::TestBox;
        ~CountedBox() override { ++s_nDeleted; }
    };
    auto* pFactory = new DuiControlFactory;
    // Lambdas without captures turn into the plain function pointers that the record holds.
    pFactory->pfnGetTag = []() -> LPCTSTR { return L"counted"; };
    pFactory->pfnCreate = [](LPCTSTR t, HWND h, CDuiObject* p) { return CreateIf<CountedBox>(t, L"counted", h, p); };
    // The record must be in the list before the dialog opens, or the "counted" tags would be
    // unknown while the XML is read.
    framework->GetControlFactoryList()->push_back(pFactory);
    auto pDialog = OpenDialog(L"<dlg width='200' height='100'>"
                              L"<base><counted pos='0,0,10,10'/><counted pos='10,0,20,10'/></base>"
                              L"<body><counted pos='0,20,10,30'/></body></dlg>");
    // The dialog is destroyed here and not at the end of the test, so the count can be read: two
    // boxes from the base and one from the body make 3.
    pDialog.reset();
    EXPECT_EQ(3, s_nDeleted);
}

}  // namespace
