// The panel ("div"): its bars, attributes, children from inline XML and from XML files, layout
// and content size, scroll offsets with point conversion and the wheel, scrolled drawing and
// the refresh of cached pictures, repaint requests, event routing, state propagation, child
// removal and the host interface it offers.
#include <gtest/gtest.h>

#include "ControlColours.h"
#include "DuiButton.h"
#include "DuiScrollHorizontal.h"
#include "DuiScrollVertical.h"
#include "DuiWindowServices.h"
#include "InputControlsTestKit.h"
#include "PanelTestKit.h"

using namespace PanelTest;
using ControlTest::TestControl;

namespace {

// This dialog is made without a window. Tests that need a handle or an update region make their
// own FakeDialog(true).
class PanelTest : public ::testing::Test {
protected:
    PanelSkin skin;  // outlives the controls and their images
    FakeDialog dialog;
};

// A panel at (10, 20, 210, 120) with one "rect" child at the given position inside it.
CString PanelWithChild(LPCTSTR lpszChildPos, LPCTSTR lpszPanelAttributes = L"")
{
    // The child's position counts from the panel's corner: '0,0,190,300' puts it at (10, 20, 200,
    // 320) and makes the content 190 x 300. The extra attributes are applied after "pos".
    CString strXml;
    strXml.Format(L"<div pos='10,20,210,120' %s><rect name='child' pos='%s'/></div>", lpszPanelAttributes,
                  lpszChildPos);
    return strXml;
}

// Compares with the kit's own colours within a tolerance, unlike the channel limits of the helpers
// with the same names in InputControlsTest.
bool IsBlue(COLORREF cr) { return VxTest::ColorNear(cr, kBlue); }
bool IsRed(COLORREF cr) { return VxTest::ColorNear(cr, kRed); }

// A child that paints one colour through its cached picture.
TestControl* AddBox(CDuiPanel* pPanel, UINT uID, CRect rc, COLORREF crFill = kRed)
{
    // The rectangle is in the dialog's coordinates, not counted from the panel as "pos" is. Tests
    // that need the content measured call SetRect on the panel after adding their boxes.
    auto* pBox = new TestControl(pPanel, uID, rc);
    pBox->crFill = crFill;
    pPanel->AddControl(pBox);
    return pBox;
}

// ---- Structure -----------------------------------------------------------------------------------

TEST_F(PanelTest, StartsWithItsTwoScrollBarsAsTheFirstChildren)
{
    CDuiPanel* pPanel = AddPanel(dialog);
    ASSERT_EQ(2u, pPanel->GetControls().size());
    auto* pVertical = dynamic_cast<CDuiScrollVertical*>(pPanel->GetControls()[0]);
    auto* pHorizontal = dynamic_cast<CDuiScrollHorizontal*>(pPanel->GetControls()[1]);
    ASSERT_NE(nullptr, pVertical);
    ASSERT_NE(nullptr, pHorizontal);
    // The ids 1 and 2 belong to the bars. A child that is given one of them is shadowed, because
    // events go to the first match.
    EXPECT_EQ(1u, pVertical->GetID());
    EXPECT_EQ(2u, pHorizontal->GetID());
    // A bar is laid out inward from the panel's edge. With the panel still at (0, 0, 0, 0) and a
    // width of 8, the vertical one starts at 0 - 8.
    EXPECT_EQ(CRect(-8, 0, 0, 0), pVertical->GetRect());
    EXPECT_EQ(CRect(0, -8, 0, 0), pHorizontal->GetRect());
    EXPECT_EQ(pVertical, pPanel->GetVScrollBar());
    EXPECT_EQ(pHorizontal, pPanel->GetHScrollBar());
    EXPECT_TRUE(pPanel->GetDblClk()) << "double clicks are taken as such";
    EXPECT_EQ(8, pPanel->GetScrollWidth());
    EXPECT_TRUE(pPanel->IsScrollEnabled());
    EXPECT_FALSE(pPanel->IsChildrenLoaded());
    EXPECT_EQ(nullptr, pPanel->GetPluginObject());
}

TEST_F(PanelTest, IsADivAndNothingElse)
{
    CDuiPanel* pPanel = AddPanel(dialog);
    EXPECT_TRUE(pPanel->IsClass(L"div"));
    // Tags are matched with case, the other container tags do not count as a panel, and a null tag
    // is answered with FALSE.
    for (LPCTSTR lpszTag : {L"Div", L"tabctrl", L"layout", L"", static_cast<LPCTSTR>(nullptr)})
        EXPECT_FALSE(pPanel->IsClass(lpszTag)) << (lpszTag ? lpszTag : L"(null)");
    EXPECT_STREQ(L"div", pPanel->GetClassTag());
    EXPECT_EQ(nullptr, pPanel->GetBaseClassTag());
    EXPECT_STREQ(L"div", CDuiPanel::GetControlTag());

    CControlBase* pMade = CDuiPanel::CreateControl(L"div", nullptr, &dialog);
    EXPECT_NE(nullptr, dynamic_cast<CDuiPanel*>(pMade));
    // The factory function does not add the control to the dialog's list, so the test has to
    // delete it.
    delete pMade;
    EXPECT_EQ(nullptr, CDuiPanel::CreateControl(L"DIV", nullptr, &dialog));
}

// ---- Attributes ----------------------------------------------------------------------------------

TEST_F(PanelTest, AttributesAnswerAsTheirHandlersDo)
{
    const CString strBarFile = CString(skin.Path(L"skins\\bar.png").c_str());
    struct Case {
        LPCTSTR lpszName;
        CString strValue;
        BOOL bLoading;
        HRESULT hrExpected;
    };
    const Case cases[] = {
        {L"img-scroll", L"", TRUE, E_FAIL},
        {L"img-scroll", L"skin:NO_SUCH_IMAGE", TRUE, E_FAIL},
        {L"img-scroll", L"skin:IMG_BAR", TRUE, S_FALSE},
        {L"img-scroll", strBarFile, FALSE, S_OK},
        {L"img-scrollh", L"missing.png", TRUE, E_FAIL},
        {L"img-scrollh", L"4711", TRUE, E_FAIL},  // no such resource, as PNG nor as BMP
        {L"img-scrollh", strBarFile, TRUE, S_FALSE},
        {L"scroll-width", L"12", FALSE, S_FALSE},
        {L"scroll", L"0", FALSE, S_FALSE},
        {L"xml", L"", TRUE, E_FAIL},
        {L"xml", L"no-such-page.xml", TRUE, S_FALSE},
        {L"xml", L"no-such-page.xml", FALSE, S_OK},
        {L"plugin", L"", TRUE, E_FAIL},
        {L"plugin", L"no-such-plugin.dll", TRUE, S_FALSE},
        {L"no-such-attribute", L"1", TRUE, E_FAIL},
    };
    for (const Case& c : cases) {
        // A new panel for each case, so a picture set by one row cannot affect the next.
        CDuiPanel* pPanel = AddPanel(dialog);
        EXPECT_EQ(c.hrExpected, pPanel->SetAttribute(c.lpszName, c.strValue, c.bLoading))
            << c.lpszName << "=" << c.strValue.GetString();
    }
}

TEST_F(PanelTest, BarImagesGoToTheBars)
{
    CDuiPanel* pPanel = AddPanel(dialog);
    ASSERT_EQ(S_FALSE, pPanel->SetAttribute(L"img-scroll", L"skin:IMG_BAR", TRUE));
    EXPECT_NE(nullptr, pPanel->GetVScrollBar()->GetImage());
    // Checked between the two calls to show that "img-scroll" reaches the vertical bar alone;
    // "img-scrollh" is the horizontal bar's.
    EXPECT_EQ(nullptr, pPanel->GetHScrollBar()->GetImage());
    ASSERT_EQ(S_FALSE, pPanel->SetAttribute(L"img-scrollh", CString(skin.Path(L"skins\\bar.png").c_str()), TRUE));
    EXPECT_NE(nullptr, pPanel->GetHScrollBar()->GetImage());
    EXPECT_EQ(nullptr, pPanel->GetImage()) << "the panel keeps no image of its own";
}

TEST_F(PanelTest, NewScrollWidthAppliesAtTheNextLayout)
{
    CDuiPanel* pPanel = LoadPanel(dialog, L"<div pos='10,20,210,120' scroll-width='12'/>");
    // 210 - 12 = 198 for the vertical bar, and 120 - 12 = 108 for the horizontal one.
    EXPECT_EQ(CRect(198, 20, 210, 120), pPanel->GetVScrollBar()->GetRect());
    EXPECT_EQ(CRect(10, 108, 210, 120), pPanel->GetHScrollBar()->GetRect());
    pPanel->SetAttribute(L"scroll-width", L"20", FALSE);
    // The new width is only stored; the bars do not move until a layout runs.
    EXPECT_EQ(CRect(198, 20, 210, 120), pPanel->GetVScrollBar()->GetRect());
    // Setting the same rectangle again still lays the panel out, which the tests use to force a
    // layout. The bar now starts at 210 - 20 = 190.
    pPanel->SetRect(CRect(10, 20, 210, 120));
    EXPECT_EQ(CRect(190, 20, 210, 120), pPanel->GetVScrollBar()->GetRect());
    EXPECT_EQ(CRect(10, 100, 210, 120), pPanel->GetHScrollBar()->GetRect());
}

// ---- Children from XML ---------------------------------------------------------------------------

TEST_F(PanelTest, LoadsChildrenFromItsOwnElementAtTheirPositions)
{
    CDuiPanel* pPanel = LoadPanel(dialog,
                                  L"<div name='page' pos='10,20,210,120'>"
                                  L"  <area name='shade' pos='0,0,200,100'/>"
                                  L"  <button name='ok' pos='10,10,90,40'/>"
                                  L"  <no-such-control name='skipped'/>"
                                  L"  <div name='inner' pos='0,150,200,300'><button name='deep' pos='5,5,50,30'/></div>"
                                  L"</div>");
    EXPECT_STREQ(L"page", CString(pPanel->GetName()).GetString());
    EXPECT_TRUE(pPanel->IsChildrenLoaded());
    // Two bars, "ok" and "inner". The area goes into a list of its own, and the unknown tag is
    // passed over without stopping the elements after it.
    ASSERT_EQ(4u, pPanel->GetControls().size()) << "the bars, then the children in document order";
    EXPECT_STREQ(L"ok", CString(pPanel->GetControls()[2]->GetName()).GetString());
    EXPECT_STREQ(L"inner", CString(pPanel->GetControls()[3]->GetName()).GetString());
    ASSERT_EQ(1u, pPanel->GetAreaControls().size()) << "areas lie under the children";
    EXPECT_STREQ(L"shade", CString(pPanel->GetAreaControls()[0]->GetName()).GetString());
    EXPECT_EQ(nullptr, pPanel->GetControl(CString(L"skipped")));

    EXPECT_NE(nullptr, dynamic_cast<CDuiButton*>(pPanel->GetControl(CString(L"ok"))));
    // The panel's corner (10, 20) is added to each edge: 10 + 10, 20 + 10, 10 + 90, 20 + 40.
    EXPECT_EQ(CRect(20, 30, 100, 60), pPanel->GetControl(CString(L"ok"))->GetRect());
    EXPECT_EQ(CRect(10, 170, 210, 320), pPanel->GetControl(CString(L"inner"))->GetRect());
    // The lookup by name also reaches into nested panels. The position counts from the inner panel
    // at (10, 170), so the left and top are 10 + 5 and 170 + 5.
    EXPECT_EQ(CRect(15, 175, 60, 200), pPanel->GetControl(CString(L"deep"))->GetRect());
    EXPECT_EQ(pPanel, pPanel->GetControl(CString(L"ok"))->GetParent());

    // Measured from the panel's top to the lowest child: 320 - 20.
    EXPECT_EQ(300, pPanel->GetContentHeight());
    EXPECT_EQ(200, pPanel->GetContentWidth());
    EXPECT_TRUE(pPanel->GetVScrollBar()->GetVisible());
    EXPECT_EQ(300, pPanel->GetVScrollBar()->GetScrollMaxRange());
    // 200 wide content in a 200 wide panel needs no bar: the 8 pixels under the vertical bar are
    // not taken off the room. The range is set although the bar is hidden.
    EXPECT_FALSE(pPanel->GetHScrollBar()->GetVisible());
    EXPECT_EQ(200, pPanel->GetHScrollBar()->GetScrollMaxRange());
}

TEST_F(PanelTest, WithoutFactoryRecordsThePanelMakesTheControlsOfItsLayer)
{
    std::vector<DuiControlFactory*>* pFactories = skin.System()->GetControlFactoryList();
    // The list holds plain pointers, so the records are deleted and then the list is cleared;
    // otherwise it would be left with dangling entries.
    for (DuiControlFactory* pFactory : *pFactories) delete pFactory;
    pFactories->clear();
    CDuiPanel* pPanel = LoadPanel(dialog,
                                  L"<div pos='10,20,210,120'><div name='nested'/><button name='ok'/>"
                                  L"<text name='not.of.this.layer'/></div>");
    EXPECT_NE(nullptr, dynamic_cast<CDuiPanel*>(pPanel->GetControl(CString(L"nested"))));
    EXPECT_NE(nullptr, dynamic_cast<CDuiButton*>(pPanel->GetControl(CString(L"ok"))));
    // Without the records the panel can still make the tags it knows itself, such as "div" and
    // "button", and skips the others.
    EXPECT_EQ(nullptr, pPanel->GetControl(CString(L"not.of.this.layer")));
}

TEST_F(PanelTest, ChildrenOfAPanelInNoWindowAreNotMade)
{
    // No window and no parent. Loading still succeeds and marks the children as loaded, but only
    // the two bars exist afterwards. The test deletes the panel because no dialog owns it.
    auto* pLonePanel = new CDuiPanel(nullptr, nullptr);
    DuiXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(L"<div><button name='ok' pos='0,0,10,10'/></div>", DUIXML_PARSE_FILE));
    EXPECT_TRUE(pLonePanel->LoadXmlNode(doc.GetChild(L"div"), TRUE));
    EXPECT_EQ(2u, pLonePanel->GetControls().size());
    EXPECT_TRUE(pLonePanel->IsChildrenLoaded());
    delete pLonePanel;
}

TEST_F(PanelTest, LoadsChildrenFromASeparateXmlFileBeforeItsOwn)
{
    // The width on this file's own element is applied to the panel that loads it. The other file
    // sets none, so that panel keeps the default of 8.
    skin.WriteXml(L"page.xml", "<div scroll-width='10'><button name='from.file' pos='0,0,50,150'/></div>");
    skin.WriteXml(L"named.xml", "<div><button name='from.file' pos='0,0,50,150'/></div>");
    struct Case {
        LPCTSTR lpszName;  // a file, or a name of the skin's XML table
        int nScrollWidth;  // the file's element sets the panel's own attributes
    };
    for (const Case& c : {Case{L"page.xml", 10}, Case{L"page_named", 8}}) {
        CString strXml;
        strXml.Format(L"<div xml='%s' pos='10,20,210,120'><button name='inline' pos='0,0,50,30'/></div>", c.lpszName);
        CDuiPanel* pPanel = LoadPanel(dialog, strXml);
        EXPECT_STREQ(c.lpszName, pPanel->GetXmlFileName().GetString());
        EXPECT_EQ(c.nScrollWidth, pPanel->GetScrollWidth()) << c.lpszName;
        // The order is fixed: bars, the file's children, then the inline ones. The checks by index
        // below rest on it.
        ASSERT_EQ(4u, pPanel->GetControls().size()) << c.lpszName;
        EXPECT_STREQ(L"from.file", CString(pPanel->GetControls()[2]->GetName()).GetString());
        EXPECT_STREQ(L"inline", CString(pPanel->GetControls()[3]->GetName()).GetString());
        EXPECT_EQ(CRect(10, 20, 60, 50), pPanel->GetControls()[3]->GetRect());

        // "xml" came before "pos": the window's next layout puts the file's children in place.
        pPanel->RecalcPosition();
        // The file's button is 150 high, so it ends at 20 + 150 = 170. That is more than the
        // panel's 100, hence the visible bar.
        EXPECT_EQ(CRect(10, 20, 60, 170), pPanel->GetControls()[2]->GetRect());
        EXPECT_EQ(150, pPanel->GetContentHeight()) << "measured where the children now stand";
        EXPECT_TRUE(pPanel->GetVScrollBar()->GetVisible());
        EXPECT_EQ(150, pPanel->GetVScrollBar()->GetScrollMaxRange());
    }
}

TEST_F(PanelTest, XmlAttributeRemembersAFileWithoutDivAndLoadsNothing)
{
    skin.WriteXml(L"nodiv.xml", "<dlg><button name='not.loaded' pos='0,0,5,5'/></dlg>");
    CDuiPanel* pPanel = AddPanel(dialog);
    // The name is kept and the answer is S_FALSE even though nothing was loaded, so a stored file
    // name is no proof of loaded children.
    EXPECT_EQ(S_FALSE, pPanel->SetAttribute(L"xml", L"nodiv.xml", TRUE));
    EXPECT_STREQ(L"nodiv.xml", CString(pPanel->GetXmlFileName()).GetString());
    EXPECT_EQ(2u, pPanel->GetControls().size());
}

TEST_F(PanelTest, LoadXmlFileLogsEachFailure)
{
    skin.WriteXml(L"nodiv.xml", "<dlg/>");
    struct Case {
        LPCTSTR lpszFile;
        const char* pszLogged;
    };
    const Case cases[] = {
        {L"missing.xml", "CDuiPanel::LoadXmlFile missing.xml failed"},
        {L"nodiv.xml", "CDuiPanel::LoadXmlFile nodiv.xml failed, not found div node"},
    };
    // Each failure has its own text in the log, because the FALSE returned is the same for both.
    for (const Case& c : cases) {
        CDuiPanel* pPanel = AddPanel(dialog);
        EXPECT_FALSE(pPanel->LoadXmlFile(c.lpszFile)) << c.lpszFile;
        EXPECT_NE(std::string::npos, skin.ReadLog().find(c.pszLogged)) << c.pszLogged;
    }
    skin.WriteXml(L"good.xml", "<div><button name='b' pos='0,0,5,5'/></div>");
    CDuiPanel* pPanel = AddPanel(dialog);
    EXPECT_TRUE(pPanel->LoadXmlFile(L"good.xml"));
    // The two bars and the one button: the same call succeeds once the file has a "div".
    EXPECT_EQ(3u, pPanel->GetControls().size());
}

TEST_F(PanelTest, AFileThatLoadsItselfLoadsOnce)
{
    // The file names itself twice, on its own root element and on a nested panel. Without a guard
    // either one would load it for ever.
    skin.WriteXml(L"loop.xml",
                  "<div xml='loop.xml'><button name='once' pos='0,0,5,5'/>"
                  "<div name='nested' xml='loop.xml'/></div>");
    CDuiPanel* pPanel = AddPanel(dialog);
    // The inner attempts are refused, but the outer load goes on and succeeds.
    EXPECT_TRUE(pPanel->LoadXmlFile(L"loop.xml"));
    ASSERT_EQ(4u, pPanel->GetControls().size());
    EXPECT_STREQ(L"once", CString(pPanel->GetControls()[2]->GetName()).GetString());
    auto* pNested = dynamic_cast<CDuiPanel*>(pPanel->GetControls()[3]);
    ASSERT_NE(nullptr, pNested);
    // The nested panel is another object and is refused as well, so the guard has to cover more
    // than one panel. Only its two bars are there.
    EXPECT_EQ(2u, pNested->GetControls().size()) << "the nested panel does not load the file again";
    EXPECT_NE(std::string::npos, skin.ReadLog().find("loop.xml failed, already being loaded"));
}

// ---- Layout and content size ---------------------------------------------------------------------

TEST_F(PanelTest, BarsShowOnlyWhereTheContentIsLarger)
{
    struct Case {
        const char* pszWhat;
        LPCTSTR lpszChildPos;
        int nContentWidth, nContentHeight;
        bool bVertical, bHorizontal;
    };
    // The panel is 200 x 100. A bar appears only when the content is strictly larger: 100 high
    // fits, 101 does not.
    const Case cases[] = {
        {"fits", L"0,0,190,90", 190, 90, false, false},
        {"exactly as tall", L"0,0,190,100", 190, 100, false, false},
        {"one pixel taller", L"0,0,190,101", 190, 101, true, false},
        {"one pixel wider", L"0,0,201,90", 201, 90, false, true},
        {"larger both ways", L"0,0,400,300", 400, 300, true, true},
    };
    for (const Case& c : cases) {
        CDuiPanel* pPanel = LoadPanel(dialog, PanelWithChild(c.lpszChildPos));
        EXPECT_EQ(c.nContentWidth, pPanel->GetContentWidth()) << c.pszWhat;
        EXPECT_EQ(c.nContentHeight, pPanel->GetContentHeight()) << c.pszWhat;
        EXPECT_EQ(c.bVertical, !!pPanel->GetVScrollBar()->GetVisible()) << c.pszWhat;
        EXPECT_EQ(c.bHorizontal, !!pPanel->GetHScrollBar()->GetVisible()) << c.pszWhat;
        // The ranges follow the content even for hidden bars. The wheel test below relies on this.
        EXPECT_EQ(c.nContentHeight, pPanel->GetVScrollBar()->GetScrollMaxRange()) << c.pszWhat;
        EXPECT_EQ(c.nContentWidth, pPanel->GetHScrollBar()->GetScrollMaxRange()) << c.pszWhat;
        // Both bars span their whole side.
        EXPECT_EQ(CRect(202, 20, 210, 120), pPanel->GetVScrollBar()->GetRect()) << c.pszWhat;
        // Each bar keeps its full length even when both show, so they overlap in the 8 x 8 corner
        // at the bottom right.
        EXPECT_EQ(CRect(10, 112, 210, 120), pPanel->GetHScrollBar()->GetRect()) << c.pszWhat;
    }
}

// The measured size only grows from one layout to the next; RemoveChildControls is what sets it
// back to zero.
TEST_F(PanelTest, LayoutNeverShrinksTheContent)
{
    CDuiPanel* pPanel = LoadPanel(dialog, PanelWithChild(L"0,0,190,300"));
    ASSERT_EQ(300, pPanel->GetContentHeight());
    // The child now ends 40 pixels below the panel's top, yet the height stays at 300 after the
    // next layout.
    pPanel->GetControl(CString(L"child"))->SetRect(CRect(10, 20, 100, 60));
    pPanel->SetRect(CRect(10, 20, 210, 120));
    EXPECT_EQ(300, pPanel->GetContentHeight());
    pPanel->GetControl(CString(L"child"))->SetRect(CRect(10, 20, 100, 420));
    pPanel->SetRect(CRect(10, 20, 210, 120));
    // 420 - 20 = 400, which is above the old 300 and so replaces it, and the bar's range follows.
    EXPECT_EQ(400, pPanel->GetContentHeight());
    EXPECT_EQ(400, pPanel->GetVScrollBar()->GetScrollMaxRange());
}

// ---- Offsets, points and the wheel ---------------------------------------------------------------

TEST_F(PanelTest, OffsetsFollowTheBarsAndConvertPoints)
{
    struct Case {
        const char* pszWhat;
        LPCTSTR lpszChildPos;
        LPCTSTR lpszPanelAttributes;
        int nVerticalPos, nHorizontalPos;
        CSize offset;
        BOOL bConverted;
    };
    // The expected offsets fit position x (content - panel) / range with the fraction dropped.
    // Half way: 150 x 200 / 300 = 100. In the wide case the vertical one is 100 x 200 / 300 = 66,
    // and the horizontal one is 400 x 200 / 400 = 200. A position past the end is held at 200.
    const Case cases[] = {
        {"content fits", L"0,0,190,90", L"", 0, 0, CSize(0, 0), FALSE},
        {"taller, at the top", L"0,0,190,300", L"", 0, 0, CSize(0, 0), TRUE},
        {"taller, half way", L"0,0,190,300", L"", 150, 0, CSize(0, 100), TRUE},
        {"taller, at the end: flush with the bottom", L"0,0,190,300", L"", 300, 0, CSize(0, 200), TRUE},
        {"wider and taller", L"0,0,400,300", L"", 100, 400, CSize(200, 66), TRUE},
        {"a position past the end stays on the content", L"0,0,190,300", L"", 900, 0, CSize(0, 200), TRUE},
        {"scrolling off", L"0,0,400,300", L"scroll='0'", 300, 400, CSize(0, 0), FALSE},
    };
    for (const Case& c : cases) {
        CDuiPanel* pPanel = LoadPanel(dialog, PanelWithChild(c.lpszChildPos, c.lpszPanelAttributes));
        pPanel->GetVScrollBar()->SetScrollPos(c.nVerticalPos);
        pPanel->GetHScrollBar()->SetScrollPos(c.nHorizontalPos);
        EXPECT_EQ(c.offset, pPanel->GetScrollOffset()) << c.pszWhat;
        CPoint point(50, 60);
        // The answer tells whether the panel scrolls, not whether the point moved: at the top it
        // is TRUE with an offset of zero.
        EXPECT_EQ(c.bConverted, pPanel->AdjustMousePoint(point)) << c.pszWhat;
        EXPECT_EQ(CPoint(50, 60) + c.offset, point) << c.pszWhat;
    }
}

TEST_F(PanelTest, ScrollingOffStillShowsTheBars)
{
    CDuiPanel* pPanel = LoadPanel(dialog, PanelWithChild(L"0,0,400,300", L"scroll='0'"));
    EXPECT_TRUE(pPanel->GetVScrollBar()->GetVisible());
    EXPECT_TRUE(pPanel->GetHScrollBar()->GetVisible());
    // With "scroll" at 0 the wheel is left for others: the answer is FALSE and the bar does not
    // move, even though it is visible.
    EXPECT_FALSE(pPanel->OnScroll(TRUE, 1, CPoint(50, 50)));
    EXPECT_EQ(0, pPanel->GetVScrollBar()->GetScrollPos());
}

TEST_F(PanelTest, WheelMovesOneRowOfTheVerticalBar)
{
    struct Case {
        const char* pszWhat;
        LPCTSTR lpszChildPos;
        int nStartPos;
        BOOL bVertical;
        UINT nFlags;
        BOOL bAnswer;
        int nEndPos;
        bool bRepainted;
    };
    // One row is 100 here. Flags of 1 go down and the other values tried go up. The wheel is taken
    // from content exactly as tall as the panel, while the bar shows only above that, so a hidden
    // bar can move; its offset is still 100 x 0 / 100 = 0.
    const Case cases[] = {
        {"flags 1: one row down", L"0,0,190,300", 0, TRUE, 1, TRUE, 100, true},
        {"flags 0: one row up", L"0,0,190,300", 200, TRUE, 0, TRUE, 100, true},
        {"any other flags: up", L"0,0,190,300", 200, TRUE, 2, TRUE, 100, true},
        {"a horizontal wheel scrolls vertically", L"0,0,400,300", 0, FALSE, 1, TRUE, 100, true},
        {"at the end: taken, nothing moves", L"0,0,190,300", 300, TRUE, 1, TRUE, 300, false},
        {"at the top: taken, nothing moves", L"0,0,190,300", 0, TRUE, 0, TRUE, 0, false},
        {"exactly as tall: the hidden bar moves", L"0,0,190,100", 0, TRUE, 1, TRUE, 100, true},
        {"shorter: not taken", L"0,0,190,99", 0, TRUE, 1, FALSE, 0, false},
    };
    for (const Case& c : cases) {
        CDuiPanel* pPanel = LoadPanel(dialog, PanelWithChild(c.lpszChildPos));
        CDuiScrollVertical* pBar = pPanel->GetVScrollBar();
        pBar->SetScrollPos(c.nStartPos);
        // Loading and setting the start position may have asked for repaints; only those of the
        // wheel should count.
        dialog.updates.clear();
        EXPECT_EQ(c.bAnswer, pPanel->OnScroll(c.bVertical, c.nFlags, CPoint(50, 50))) << c.pszWhat;
        EXPECT_EQ(c.nEndPos, pBar->GetScrollPos()) << c.pszWhat;
        // At either end the wheel is taken but nothing changes, so no repaint is asked for.
        EXPECT_EQ(c.bRepainted, !dialog.updates.empty()) << c.pszWhat;
    }
}

// ---- Drawing -------------------------------------------------------------------------------------

TEST_F(PanelTest, DrawsTheScrolledPartOfTheContentInsideTheBars)
{
    CDuiPanel* pPanel = AddPanel(dialog);
    pPanel->SetRect(CRect(0, 0, 200, 100));
    // 192 is the panel's 200 less the bar's 8. The red box fills the first 100 rows of the content
    // and the blue one the next 200.
    AddBox(pPanel, 11, CRect(0, 0, 192, 100));
    AddBox(pPanel, 12, CRect(0, 100, 192, 300), kBlue);
    // The second SetRect measures the boxes added since the first; without it the content height
    // would not be known and no bar would show.
    pPanel->SetRect(CRect(0, 0, 200, 100));
    ASSERT_TRUE(pPanel->GetVScrollBar()->GetVisible());

    InputControlsTest::Surface surface(240, 140);
    surface.Paint(*pPanel);
    EXPECT_TRUE(IsRed(surface.Pixel(50, 50)));
    EXPECT_TRUE(IsRed(surface.Pixel(50, 99)));
    EXPECT_EQ(RGB(255, 255, 255), surface.Pixel(50, 110)) << "nothing below the panel";

    // The offset is 200, so content rows 200 to 299 are in view, and they are all blue.
    pPanel->GetVScrollBar()->SetScrollPos(300);
    // Wipes the previous picture, so that its pixels cannot pass for new ones.
    surface.Clear();
    surface.Paint(*pPanel);
    EXPECT_TRUE(IsBlue(surface.Pixel(50, 0)));
    EXPECT_TRUE(IsBlue(surface.Pixel(50, 99)));
    EXPECT_EQ(RGB(255, 255, 255), surface.Pixel(50, 110));
    EXPECT_EQ(RGB(255, 255, 255), surface.Pixel(196, 50)) << "the bar's strip is not covered by the content";

    pPanel->GetVScrollBar()->SetScrollPos(150);  // offset 100: blue starts at the top
    surface.Clear();
    surface.Paint(*pPanel);
    EXPECT_TRUE(IsBlue(surface.Pixel(50, 0)));
    pPanel->GetVScrollBar()->SetScrollPos(75);  // offset 50: red above, blue below
    surface.Clear();
    surface.Paint(*pPanel);
    // Row 49 shows content row 99, the last red one, and row 50 shows row 100, the first blue one.
    EXPECT_TRUE(IsRed(surface.Pixel(50, 49)));
    EXPECT_TRUE(IsBlue(surface.Pixel(50, 50)));
}

TEST_F(PanelTest, CachedPicturesRefreshWhenEitherOffsetChanges)
{
    struct Case {
        const char* pszWhat;
        bool bVertical;
        int nPos;
    };
    const Case cases[] = {
        {"vertical", true, 300},
        {"horizontal", false, 400},
    };
    for (const Case& c : cases) {
        CDuiPanel* pPanel = AddPanel(dialog);
        // Larger than the panel in both directions, so that each bar has something to scroll.
        TestControl* pChild = AddBox(pPanel, 11, CRect(0, 0, 400, 300));
        pPanel->SetRect(CRect(0, 0, 200, 100));
        InputControlsTest::Surface surface(240, 140);
        surface.Paint(*pPanel);
        // The second paint must reuse the picture from the first, which is why the count stays at
        // 1.
        surface.Paint(*pPanel);
        EXPECT_EQ(1, pChild->nRebuilds) << c.pszWhat << ": the picture is kept while nothing moves";

        // Both bars are cast to their common base because the two branches need one type.
        CDuiScroll* pBar = c.bVertical ? static_cast<CDuiScroll*>(pPanel->GetVScrollBar())
                                       : static_cast<CDuiScroll*>(pPanel->GetHScrollBar());
        pBar->SetScrollPos(c.nPos);
        surface.Paint(*pPanel);
        // One move gives exactly one rebuild. Each case here changes the offset by 200 in one
        // direction only, so neither direction can stand in for the other.
        EXPECT_EQ(2, pChild->nRebuilds) << c.pszWhat;
    }
}

TEST_F(PanelTest, WithScrollingOffTheContentIsDrawnInPlace)
{
    CDuiPanel* pPanel = AddPanel(dialog);
    pPanel->SetAttribute(L"scroll", L"0", FALSE);
    AddBox(pPanel, 11, CRect(0, 0, 150, 300));
    pPanel->SetRect(CRect(0, 0, 200, 100));
    // With scrolling on, this position would mean an offset of 200; here it has no effect on the
    // drawing.
    pPanel->GetVScrollBar()->SetScrollPos(300);
    // 340 rows, so that row 250, well below the panel's end at 100, can be looked at.
    InputControlsTest::Surface surface(240, 340);
    surface.Paint(*pPanel);
    EXPECT_TRUE(IsRed(surface.Pixel(50, 50)));
    EXPECT_TRUE(IsRed(surface.Pixel(50, 250))) << "not cut at the panel's edge either";
}

// ---- Repaint requests ----------------------------------------------------------------------------

TEST_F(PanelTest, AChildsRepaintRepaintsTheWholePanelAndWhatLiesOverTheChild)
{
    // A real window is needed for its update region.
    FakeDialog windowDialog(true);
    CDuiPanel* pPanel = AddPanel(windowDialog);
    pPanel->SetRect(CRect(10, 20, 210, 120));
    TestControl* pUnder = AddBox(pPanel, 11, CRect(20, 30, 100, 80));
    // Overlaps the first box in (60, 50, 100, 80) and is added later, so it is drawn over it. The
    // third box starts at x = 160 and touches neither.
    TestControl* pOver = AddBox(pPanel, 12, CRect(60, 50, 150, 100));
    TestControl* pApart = AddBox(pPanel, 13, CRect(160, 30, 200, 60));
    pPanel->LoadChildControls(CRect(), DuiXmlNode());  // nothing to load; the children count as loaded
    InputControlsTest::Surface surface(240, 140);
    // The first paint fills the caches; only then does an invalid one below mean that the update
    // dropped it.
    surface.Paint(*pPanel);
    // Empties the update region, so that what is read below comes from the child's update alone.
    windowDialog.window->Validate();

    pUnder->UpdateControl(FALSE, FALSE);
    EXPECT_FALSE(pOver->GetCacheValid()) << "drawn over the changed child";
    EXPECT_TRUE(pApart->GetCacheValid());
    EXPECT_TRUE(pUnder->GetCacheValid()) << "no rebuild was asked for";
    const CRect rcInvalid = windowDialog.window->UpdateRect();
    const CRect rcPanel = pPanel->GetRect();
    CRect rcMeet;
    rcMeet.IntersectRect(&rcInvalid, &rcPanel);
    // The panel is compared with the intersection, so the window may have more to repaint than the
    // panel but not less.
    EXPECT_EQ(rcPanel, rcMeet) << "the whole panel waits for a paint";

    // An update without a child is answered with 0 and must not crash.
    EXPECT_EQ(0, pPanel->OnChildUpdate(CRect(0, 0, 5, 5), TRUE, nullptr));
}

// ---- Events --------------------------------------------------------------------------------------

TEST_F(PanelTest, EventsGoToTheFirstChildWithTheirId)
{
    // Made before the events are sent, as it collects what they broadcast.
    ControlTest::RecordingServices services;
    CDuiPanel* pPanel = LoadPanel(dialog,
                                  L"<div name='page' pos='10,20,210,120'>"
                                  L"<button name='one' id='1' pos='0,0,10,10'/>"
                                  L"<button name='ok' id='55' pos='0,0,10,10'/>"
                                  L"</div>");
    pPanel->OnChildMessage(55, DUIMSG_CLICK, 3, 4);
    ASSERT_EQ(1u, services.broadcasts.size());
    EXPECT_EQ(55u, services.broadcasts[0].uID);
    EXPECT_STREQ(L"ok", CString(services.broadcasts[0].strName).GetString());
    EXPECT_EQ(3u, services.broadcasts[0].wParam);

    // The bars stand first in the list, so the vertical bar takes this event and the button "one"
    // never broadcasts it.
    pPanel->OnChildMessage(1, DUIMSG_CLICK, 0, 0);
    EXPECT_EQ(1u, services.broadcasts.size()) << "id 1 is the vertical bar's";

    // The panel's own id matches no child here, so the event is broadcast under the panel's name.
    pPanel->OnMessage(pPanel->GetID(), DUIMSG_LDBLCLK, 0, 0);
    ASSERT_EQ(2u, services.broadcasts.size()) << "the panel's own event ends in its own routing";
    EXPECT_STREQ(L"page", CString(services.broadcasts[1].strName).GetString());
}

// ---- States --------------------------------------------------------------------------------------

TEST_F(PanelTest, VisibilityPassesOnlyToContainers)
{
    CDuiPanel* pPanel = AddPanel(dialog);
    // A real panel next to the probes, to show that a state handed to a nested panel travels on to
    // that panel's children.
    auto* pNested = new CDuiPanel(nullptr, pPanel);
    pPanel->AddControl(pNested);
    auto* pNestedPlain = new StateProbe(pNested, L"text");
    pNested->AddControl(pNestedPlain);

    struct Child {
        LPCTSTR lpszTag;
        StateProbe* pProbe;
    };
    std::vector<Child> children;
    for (LPCTSTR lpszTag : {L"tabctrl", L"layout", L"text", L"edit"}) {
        auto* pProbe = new StateProbe(pPanel, lpszTag);
        pPanel->AddControl(pProbe);
        children.push_back({lpszTag, pProbe});
    }

    struct Step {
        const char* pszWhat;
        void (CControlBase::*pfnSet)(BOOL);
        BOOL bValue;
        LPCTSTR lpszContainer, lpszPlain, lpszEdit, lpszNestedPlain;
    };
    // Containers get the same state call as the panel. Plain children only have their native
    // window shown or hidden, and an edit stays hidden when the panel is shown, though it does
    // come back when hiding ends. Disabling reaches every kind. The steps run in order on one
    // panel, so each starts from the state before it.
    const Step steps[] = {
        {"hidden", &CControlBase::SetVisibleState, FALSE, L"visible:0", L"native:0", L"native:0", L"native:0"},
        {"shown", &CControlBase::SetVisibleState, TRUE, L"visible:1", L"native:1", L"native:0", L"native:1"},
        {"hidden by its container", &CControlBase::SetHideState, TRUE, L"hide:1", L"native:0", L"native:0",
         L"native:0"},
        {"no longer hidden", &CControlBase::SetHideState, FALSE, L"hide:0", L"native:1", L"native:1", L"native:1"},
        {"disabled", &CControlBase::SetDisableState, TRUE, L"disable:1", L"disable:1", L"disable:1", L"disable:1"},
    };
    for (const Step& step : steps) {
        (pPanel->*step.pfnSet)(step.bValue);
        for (const Child& child : children) {
            const bool bContainer = child.pProbe->IsClass(L"tabctrl") || child.pProbe->IsClass(L"layout");
            const LPCTSTR lpszExpected = bContainer ? step.lpszContainer
                                         : child.pProbe->IsClass(L"edit") ? step.lpszEdit
                                                                          : step.lpszPlain;
            // TakeCalls empties the probe, so each step is compared with its own calls only.
            EXPECT_STREQ(lpszExpected, child.pProbe->TakeCalls().GetString()) << step.pszWhat << ", " << child.lpszTag;
        }
        EXPECT_STREQ(step.lpszNestedPlain, pNestedPlain->TakeCalls().GetString()) << step.pszWhat << ", nested panel";
    }
    // Index 2 is "text" in the tag list above; reordering that list changes which child is
    // checked.
    EXPECT_TRUE(children[2].pProbe->GetVisible()) << "a plain child keeps its own flag";
    EXPECT_TRUE(pNested->GetDisable());
    EXPECT_TRUE(pPanel->GetVScrollBar()->GetDisable());
}

// ---- Removal -------------------------------------------------------------------------------------

TEST_F(PanelTest, RemovingChildrenDropsTheFocusAndTooltipTheyHeld)
{
    CDuiPanel* pPanel = LoadPanel(dialog,
                                  L"<div pos='10,20,210,120'>"
                                  L"<button name='focused' pos='0,0,50,30'/>"
                                  L"<div name='inner' pos='0,0,100,300'><button name='tipped' pos='0,0,5,5'/></div>"
                                  L"</div>");
    // The dialog keeps a plain pointer to the focused control, so it must be dropped when that
    // control is removed or it would dangle.
    dialog.pFocus = pPanel->GetControl(CString(L"focused"));
    // This button sits one level deeper, so the removal has to look into nested panels too.
    dialog.uTooltipID = pPanel->GetControl(CString(L"tipped"))->GetID();
    ASSERT_TRUE(pPanel->GetVScrollBar()->GetVisible());

    pPanel->RemoveChildControls();
    EXPECT_EQ(nullptr, dialog.pFocus);
    EXPECT_EQ(1, dialog.nFocusResets);
    EXPECT_EQ(0u, dialog.uTooltipID);
    EXPECT_EQ(1, dialog.nTooltipsCleared);
    ASSERT_EQ(2u, pPanel->GetControls().size()) << "the bars stay";
    // Unlike a layout, removal sets the size back to zero, and the bar hides with it.
    EXPECT_EQ(0, pPanel->GetContentHeight());
    EXPECT_FALSE(pPanel->GetVScrollBar()->GetVisible());
}

TEST_F(PanelTest, APanelWhoseBarsWereRemovedKeepsWorking)
{
    CDuiPanel* pPanel = LoadPanel(dialog, PanelWithChild(L"0,0,400,300"));
    // This removes the bars as well, unlike RemoveChildControls. From here on both getters answer
    // null, so code in the panel that uses a bar has to check for it.
    pPanel->RemoveAllControls();
    EXPECT_EQ(nullptr, pPanel->GetVScrollBar());
    EXPECT_EQ(nullptr, pPanel->GetHScrollBar());
    AddBox(pPanel, 11, CRect(0, 0, 400, 300));
    pPanel->SetRect(CRect(0, 0, 200, 100));
    EXPECT_FALSE(pPanel->OnScroll(TRUE, 1, CPoint(5, 5)));
    // The content is larger than the panel, but without bars there is no position to scroll to.
    EXPECT_EQ(CSize(0, 0), pPanel->GetScrollOffset());
    InputControlsTest::Surface surface(240, 140);
    surface.Paint(*pPanel);
    EXPECT_TRUE(IsRed(surface.Pixel(50, 50)));
    // The same value succeeds while the vertical bar exists; now there is nothing to give the
    // image to.
    EXPECT_EQ(E_FAIL, pPanel->SetAttribute(L"img-scroll", L"skin:IMG_BAR", TRUE));
}

// ---- Host interface ------------------------------------------------------------------------------

class BackgroundServices : public CDuiWindowServices {
public:
    BackgroundServices() { Install(this); }
    ~BackgroundServices() override { Install(nullptr); }

    BOOL QueryWindowBackground(int* pType, int* pResourceID, COLORREF* pColor, CString* pFile) override
    {
        *pType = 2;
        *pResourceID = 7;
        *pColor = RGB(1, 2, 3);
        *pFile = L"back.png";
        return TRUE;
    }
    BOOL StoreWindowBackground(int nType, int nResourceID, COLORREF crColor, const CString& strFile) override
    {
        // Kept as received, so that the test can compare what came through the host interface.
        stored = {nType, nResourceID, crColor, strFile};
        return TRUE;
    }

    struct Stored {
        // -1 marks that nothing has been stored yet.
        int nType = -1;
        int nResourceID = 0;
        COLORREF crColor = 0;
        CString strFile;
    } stored;
};

TEST_F(PanelTest, HostInterfaceCountsItsReferencesButNeverGoesBelowZero)
{
    CDuiPanel* pPanel = AddPanel(dialog);
    // This call already counts one reference, which is why the first AddRef answers 2.
    IDuiHostWnd* pHost = pPanel->QueryHostWnd();
    ASSERT_NE(nullptr, pHost);
    EXPECT_EQ(2u, pHost->AddRef());
    EXPECT_EQ(1u, pHost->Release());
    EXPECT_EQ(0u, pHost->Release());
    EXPECT_EQ(0u, pHost->Release()) << "the panel belongs to its parent, not to the count";
    // The surplus Release left no debt: counting starts again from zero.
    EXPECT_EQ(1u, pHost->AddRef());
    EXPECT_EQ(pHost, pPanel->QueryHostWnd()) << "one interface per panel";

    const GUID someId = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    // The interface id is not checked: a made-up one gets the same pointer as IUnknown. Only a
    // null result pointer is refused.
    for (const IID* pId : {&IID_IUnknown, &someId}) {
        void* pAnswer = nullptr;
        EXPECT_EQ(S_OK, pHost->QueryInterface(*pId, &pAnswer));
        EXPECT_EQ(static_cast<void*>(pHost), pAnswer);
    }
    EXPECT_EQ(E_POINTER, pHost->QueryInterface(IID_IUnknown, nullptr));
}

TEST_F(PanelTest, HostInterfaceAnswersFromTheFrameworkTables)
{
    IDuiHostWnd* pHost = AddPanel(dialog)->QueryHostWnd();
    EXPECT_STREQ(L"Vexanor", CString(pHost->GetAppName()).GetString());
    EXPECT_STREQ(L"3.2.1", CString(pHost->GetAppVersion()).GetString());
    EXPECT_STREQ(L"Software\\Vexanor", CString(pHost->GetRegistryKey()).GetString());
    EXPECT_STREQ(L"(c) 布拉斯科", CString(pHost->GetCopyright()).GetString());
    EXPECT_STREQ(L"http://home.example/", CString(pHost->GetHomeUrl()).GetString());
    EXPECT_STREQ(L"http://down.example/", CString(pHost->GetDownloadUrl()).GetString());
    const CString strPath = pHost->GetAppPath();
    EXPECT_EQ(DuiSystem::GetExePath(), strPath);
    // The path ends with a backslash, so a file name can be appended directly.
    EXPECT_EQ(L'\\', strPath[strPath.GetLength() - 1]);
    EXPECT_EQ(2052, pHost->GetLanguageId());
    EXPECT_EQ(11161u, pHost->GetAppId());
    EXPECT_EQ(0, pHost->ReservedOp1(1, 2));
    EXPECT_EQ(0, pHost->ReservedOp2(1, 2));
    EXPECT_EQ(0, pHost->ReservedOp3(1, 2, 3, 4));
    EXPECT_EQ(0, pHost->ReservedOp4(1, 2, 3));

    // Installs itself on construction, so the background calls from here on are answered by it.
    BackgroundServices services;
    int nType = 0, nResourceID = 0;
    COLORREF crColor = 0;
    CString strFile;
    EXPECT_TRUE(pHost->GetWindowBackground(&nType, &nResourceID, &crColor, &strFile));
    EXPECT_EQ(2, nType);
    EXPECT_EQ(7, nResourceID);
    EXPECT_EQ(RGB(1, 2, 3), crColor);
    EXPECT_STREQ(L"back.png", CString(strFile).GetString());
    // The service writes through its pointers unchecked, so a null one has to be refused before
    // the service is asked.
    EXPECT_FALSE(pHost->GetWindowBackground(&nType, nullptr, &crColor, &strFile));
    EXPECT_TRUE(pHost->SetWindowBackground(1, 0, RGB(9, 8, 7), L"new.png"));
    EXPECT_EQ(1, services.stored.nType);
    EXPECT_EQ(RGB(9, 8, 7), services.stored.crColor);
    EXPECT_STREQ(L"new.png", CString(services.stored.strFile).GetString());
}

TEST_F(PanelTest, HostInterfaceReachesTheWindowAndTooltipOfThePanel)
{
    FakeDialog windowDialog(true);
    CDuiPanel* pPanel = AddPanel(windowDialog);
    pPanel->SetRect(CRect(10, 20, 210, 120));
    IDuiHostWnd* pHost = pPanel->QueryHostWnd();
    EXPECT_EQ(windowDialog.window->Get(), pHost->GetHostHWnd());

    POINT point = {5, 6};
    // Starts as the same client point and is converted by Windows itself. The panel stands at (10,
    // 20), yet that is not added: the host converts from the window's coordinates, not the
    // panel's.
    POINT expected = point;
    ::ClientToScreen(windowDialog.window->Get(), &expected);
    pHost->ClientToScreen(&point);
    EXPECT_EQ(expected.x, point.x);
    EXPECT_EQ(expected.y, point.y);
    // A null point is ignored; the test passes if this returns.
    pHost->ClientToScreen(nullptr);

    // The tooltip is shown for the panel behind the interface, whatever id is passed.
    pHost->ShowTooltip(999, L"提示", CRect(1, 2, 3, 4), 150);
    EXPECT_EQ(1, windowDialog.nTooltipsShown);
    EXPECT_EQ(pPanel, windowDialog.tooltip.pControl) << "the first argument is not used";
    EXPECT_STREQ(L"提示", CString(windowDialog.tooltip.strText).GetString());
    EXPECT_EQ(CRect(1, 2, 3, 4), windowDialog.tooltip.rc);
    EXPECT_FALSE(windowDialog.tooltip.bControlWidth);
    EXPECT_EQ(150, windowDialog.tooltip.nTipWidth);
    pHost->HideTooltip();
    EXPECT_EQ(1, windowDialog.nTooltipsCleared);
    // The owner id is kept by the dialog, and the getter below reads it back from there.
    pHost->SetTooltipOwnerId(77);
    EXPECT_EQ(77u, windowDialog.uTooltipID);
    EXPECT_EQ(77u, pHost->GetTooltipOwnerId());
}

TEST_F(PanelTest, ControlsOutsideADialogReachTheExternalHost)
{
    FakeDialog windowDialog(true);
    IDuiHostWnd* pHost = AddPanel(windowDialog)->QueryHostWnd();

    // Declared after the dialog that owns the host's panel, so it is destroyed first and does not
    // outlive the host it points to.
    CDuiPanel lonePanel(nullptr, nullptr);
    auto* pChild = new TestControl(&lonePanel, 11, CRect(0, 0, 10, 10));
    lonePanel.AddControl(pChild);
    // With neither a dialog nor an external host there is no window to give, and the answer is
    // null.
    EXPECT_EQ(nullptr, pChild->GetHostHWnd());
    lonePanel.SetExternalHostWnd(pHost);
    // The host was set on the panel only; the child finds it through its parent.
    EXPECT_EQ(pHost, pChild->FindHostWnd());
    EXPECT_EQ(windowDialog.window->Get(), pChild->GetHostHWnd());
}

}  // namespace
