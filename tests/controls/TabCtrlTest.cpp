// Tab control: "tab" elements and their pages, horizontal and vertical layout, selection by click
// and by code with its events and action tasks, the page slide stepped by timer ticks, the strip's
// pixels, tooltips, tab buttons and removals around the selected tab.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlColours.h"
#include "DrawingTestKit.h"
#include "DuiPanel.h"
#include "DuiButton.h"
#include "DuiTabCtrl.h"
#include "DuiEdit.h"
#include "ItemPicture.h"
#include "LoadedImage.h"

#include <psapi.h>

using ControlTest::FakeDialog;
using ControlTest::RecordingServices;

namespace {

// A page that paints one colour over its rectangle ("fill", hex RRGGBB) and records the wheel,
// keys and the "scroll" value it was given, standing in for the panel every tab page is.
class TestPage : public CControlBaseFont {
public:
    TestPage(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}

    static LPCTSTR Tag() { return L"div"; }
    // Answers null for any tag but "div", so a record that points here makes pages and nothing
    // else.
    static CControlBase* Create(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
    {
        return IsSameTag(lpszTag, L"div") ? new TestPage(hWnd, pParent) : nullptr;
    }

    BOOL IsClass(LPCTSTR lpszTag) const override { return IsSameTag(lpszTag, L"div"); }
    // The base class gets the first say, and just the names it rejects reach "fill" and "scroll".
    // A name that nobody knows ends in E_FAIL, as it does in the base.
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override
    {
        const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
        // S_FALSE is a success code too, so an attribute the base took with either S_OK or S_FALSE
        // leaves here.
        if (SUCCEEDED(hr)) return hr;
        if (strName == L"fill") {
            crFill = HexStringToColorRef(strValue);
            return S_OK;
        }
        if (strName == L"scroll") {
            nScroll = DuiStrToInt(strValue);
            return S_OK;
        }
        return E_FAIL;
    }
    // Ignores the rectangle it is handed and fills the page's own one, so a pixel test sees
    // exactly where the control has put the page.
    void DrawControl(CDC& dc, CRect) override { dc.FillSolidRect(&m_rc, crFill); }
    // Counts the call and claims the wheel, so a test can tell from the count which page was
    // reached and from the answer that the event was handled.
    BOOL OnScroll(BOOL, UINT, CPoint) override
    {
        ++nScrolls;
        return TRUE;
    }
    BOOL OnKeyDown(UINT nChar, UINT, UINT) override
    {
        keys.push_back(nChar);
        return TRUE;
    }

    // White is also the colour of an untouched surface in these tests, so a page without "fill"
    // does not disturb checks on the strip.
    COLORREF crFill = RGB(255, 255, 255);
    // Starts at -1, a value no test passes, so that a 0 found later proves that the tab handed
    // "scroll" to its page.
    int nScroll = -1;
    int nScrolls = 0;
    std::vector<UINT> keys;
};

// Allows a difference of 8, so that small rounding in drawing does not fail a test while the plain
// colours used here stay well apart.
bool Near(COLORREF a, COLORREF b) { return VxTest::ColorNear(a, b, 8); }

// Tabs t0 .. t(n-1), t0 active, each with a page filling the area below a 30-pixel strip in
// its colour.
CString NumberedTabs(int nCount, LPCTSTR lpszExtra = L"")
{
    // Used in turn with i % 5: t0 is red, t1 blue, t2 green, and in a strip of ten t5 is red
    // again. Tests that look for a page by its colour rely on this order.
    static const LPCTSTR kFills[] = {L"FF0000", L"0000FF", L"00FF00", L"FFFF00", L"FF00FF"};
    CString strTabs;
    for (int i = 0; i < nCount; ++i) {
        CString strTab;
        // A "-0" is measured from the far edge, so in a control of 0,0,400,200 the page gets
        // 0,30,400,200. The extra attributes go into each tab alike, which is how the tests give
        // all tabs the same picture or tip.
        strTab.Format(L"<tab name='t%d' fill='%s' pos='0,30,-0,-0' %s %s/>", i, kFills[i % 5],
                      i == 0 ? L"active='true'" : L"", lpszExtra);
        strTabs += strTab;
    }
    return strTabs;
}

class TabCtrlTest : public ::testing::Test {
protected:
    TabCtrlTest()
    {
        // Ahead of any other "div" record, so every page is a TestPage.
        std::vector<DuiControlFactory*>* pFactories = m_skin.System()->GetControlFactoryList();
        // The record is made with new because records in this list are deleted one by one, as the
        // test without factory records does. Placed at the end it could lose to an earlier "div"
        // record, and the casts in Page() would answer null.
        pFactories->insert(pFactories->begin(), new DuiControlFactory{&TestPage::Tag, &TestPage::Create, nullptr});
        using DrawingTest::FillBox;
        // Two frames of 100 x 30 side by side: the green one is shown for a hovered tab, the blue
        // one for the selected tab. Tabs without a size of their own take theirs from such a
        // frame.
        Write(L"skins\\hover.png", 200, 30, [](Gdiplus::Graphics& g) {
            FillBox(g, kGreen, 0, 0, 100, 30);
            FillBox(g, kBlue, 100, 0, 100, 30);
        });
        // Four pixels wide, so each separator moves the tabs after it by 4: the second of two
        // 100-pixel tabs starts at 104.
        Write(L"skins\\sep.png", 4, 30, [](Gdiplus::Graphics& g) { FillBox(g, RGB(0, 0, 0), 0, 0, 4, 30); });
        // Four frames of 10 x 10. The tests tell the button's state from the colour: grey for
        // normal, yellow for hovered and magenta for pressed.
        Write(L"skins\\btn.png", 40, 10, [](Gdiplus::Graphics& g) {
            const COLORREF colors[] = {kGrey, kYellow, kMagenta, RGB(0, 255, 255)};
            for (int i = 0; i < 4; ++i) FillBox(g, colors[i], i * 10, 0, 10, 10);
        });
        // Cut into three frames this gives 100 x 20 for each, the size expected wherever a tab
        // takes its box from its own picture.
        Write(L"skins\\wide.png", 300, 20, [](Gdiplus::Graphics& g) { FillBox(g, kRed, 0, 0, 300, 20); });
    }

    // Returns void because a fatal assertion needs that. A failed write leaves this helper alone
    // and not its caller, so the test goes on and is marked as failed.
    void Write(const std::wstring& name, int nWidth, int nHeight, const std::function<void(Gdiplus::Graphics&)>& paint)
    {
        ASSERT_TRUE(DrawingTest::WritePicture(m_skin.Path(name), nWidth, nHeight, paint));
    }

    // A tab control under the dialog with the attributes and "tab" elements of <c>.
    CDuiTabCtrl* Load(const CString& strXml)
    {
        auto* pTab = new CDuiTabCtrl(m_dialog.GetDialogHWnd(), &m_dialog);
        // The control joins the dialog's list before its XML is loaded and stays there. Tests that
        // load one control for each case therefore have the earlier ones still around, and no test
        // deletes what it got from here.
        m_dialog.controls.push_back(pTab);
        DrawingTest::LoadXml(*pTab, strXml);
        return pTab;
    }

    // The index must be that of an existing tab, since GetTab answers null past the end. The
    // result is null if the page is of another class than TestPage.
    static TestPage* Page(CDuiTabCtrl& tab, int nIndex) { return dynamic_cast<TestPage*>(tab.GetTab(nIndex)->pPage); }

    // Indexes of the tabs whose pages are visible.
    static std::vector<int> VisiblePages(CDuiTabCtrl& tab)
    {
        std::vector<int> pages;
        for (int i = 0; i < tab.GetTabCount(); ++i) {
            // Asks the page and not the tab's own flag, as a tab can be visible in the strip while
            // its page is hidden. A second index in the result would reveal an old page that was
            // left showing.
            if (tab.GetTab(i)->pPage != nullptr && tab.GetTab(i)->pPage->GetVisible()) pages.push_back(i);
        }
        return pages;
    }

    // What the dialog heard from the control: (event code, wParam) pairs.
    std::vector<std::pair<UINT, WPARAM>> Events(const CDuiTabCtrl& tab) const
    {
        std::vector<std::pair<UINT, WPARAM>> events;
        for (const ControlTest::Event& event : m_dialog.reports) {
            // The dialog collects reports from all its controls over the whole test, so they are
            // filtered by id. The result is the full history in order, and a caller that wants the
            // new ones has to skip those it has seen.
            if (event.uID == tab.GetID()) events.emplace_back(event.uMsg, event.wParam);
        }
        return events;
    }

    // Follows the order of a real mouse, so the control has already worked out its hover when the
    // button goes down.
    void Click(CDuiTabCtrl& tab, CPoint point)
    {
        tab.DispatchMouseMove(0, point);
        tab.DispatchLButtonDown(0, point);
        tab.DispatchLButtonUp(0, point);
    }

    ControlTest::TestSkin m_skin;  // outlives the controls and their images
    // Members are destroyed in reverse order, so the dialog goes before the skin. A new member
    // that holds pictures belongs below m_skin for the same reason.
    FakeDialog m_dialog{true};
    RecordingServices m_services;
};

// ---- Tags and attributes -----------------------------------------------------------------------

TEST_F(TabCtrlTest, TheFactoryMakesTabControlsForTheExactTagOnly)
{
    struct Case {
        LPCTSTR lpszTag;
        bool bMade;
    };
    // "TabCtrl" differs from the real tag in case alone, which shows that the comparison is
    // case-sensitive.
    for (const Case& c : {Case{L"tabctrl", true}, Case{L"TabCtrl", false}, Case{L"div", false}}) {
        // The factory function hands over a new object, and the unique_ptr frees it before the
        // next case.
        std::unique_ptr<CControlBase> pControl(CDuiTabCtrl::CreateControl(c.lpszTag, nullptr, &m_dialog));
        EXPECT_EQ(c.bMade, pControl != nullptr) << CString(c.lpszTag).GetString();
        if (pControl) {
            EXPECT_TRUE(pControl->IsClass(L"tabctrl"));
        }
    }
    EXPECT_STREQ(L"tabctrl", CDuiTabCtrl::GetControlTag());
}

TEST_F(TabCtrlTest, AttributesAnswerAsTheirSyntaxSays)
{
    struct Case {
        LPCTSTR lpszName;
        LPCTSTR lpszValue;
        HRESULT hr;
        // Reads back the state after the call, so a rejected value is also shown to have left the
        // default in place, such as tab type 0 after "Vertical".
        std::function<bool(const CDuiTabCtrl&)> check;
    };
    // Values from a fixed list of words answer S_OK, numbers and pictures that load answer
    // S_FALSE, and unknown words, names or pictures answer E_FAIL. Frame sizes follow from the
    // picture: 200 x 30 in two frames is 100 x 30, and 40 x 10 in four frames is 10 x 10.
    const Case cases[] = {
        {L"tab-type", L"vertical", S_OK, [](const CDuiTabCtrl& t) { return t.GetTabType() == 1; }},
        {L"tab-type", L"Vertical", E_FAIL, [](const CDuiTabCtrl& t) { return t.GetTabType() == 0; }},
        {L"tabimg-mode", L"mid", S_OK, [](const CDuiTabCtrl& t) { return t.GetImageMode() == 2; }},
        {L"tabimg-mode", L"stretch", E_FAIL, [](const CDuiTabCtrl& t) { return t.GetImageMode() == 0; }},
        {L"tab-height", L"28", S_FALSE, [](const CDuiTabCtrl& t) { return t.GetTabHeight() == 28; }},
        {L"animate-count", L"5", S_FALSE, [](const CDuiTabCtrl& t) { return t.GetAnimateCount() == 5; }},
        // A slide needs a step: counts below one count as one.
        {L"animate-count", L"0", S_FALSE, [](const CDuiTabCtrl& t) { return t.GetAnimateCount() == 1; }},
        {L"animate-count", L"-4", S_FALSE, [](const CDuiTabCtrl& t) { return t.GetAnimateCount() == 1; }},
        {L"img-hover", L"skins\\hover.png", S_FALSE,
         [](const CDuiTabCtrl& t) { return t.GetHoverFrameSize() == CSize(100, 30); }},
        {L"img-tabbtn", L"skins\\btn.png", S_FALSE,
         [](const CDuiTabCtrl& t) { return t.GetTabBtnFrameSize() == CSize(10, 10); }},
        {L"img-sep", L"skins\\missing.png", E_FAIL, [](const CDuiTabCtrl& t) { return t.GetSepImage() == nullptr; }},
        {L"img-sep", L"skins\\junk.png", E_FAIL, [](const CDuiTabCtrl& t) { return t.GetSepImage() == nullptr; }},
        {L"img-sep", L"", E_FAIL, [](const CDuiTabCtrl& t) { return t.GetSepImage() == nullptr; }},
        {L"tabbtnpos", L"", E_FAIL, [](const CDuiTabCtrl&) { return true; }},
        {L"no-such-attribute", L"1", E_FAIL, [](const CDuiTabCtrl&) { return true; }},
    };
    for (const Case& c : cases) {
        // A new control for each row, so that what one row sets cannot satisfy the check of
        // another.
        CDuiTabCtrl tab(nullptr, &m_dialog);
        // Compares the exact code, because SUCCEEDED would accept S_OK and S_FALSE alike.
        EXPECT_EQ(c.hr, tab.SetAttribute(c.lpszName, c.lpszValue, TRUE))
            << CString(c.lpszName).GetString() << "=" << CString(c.lpszValue).GetString();
        EXPECT_TRUE(c.check(tab)) << CString(c.lpszName).GetString() << "=" << CString(c.lpszValue).GetString();
    }
}

// ---- Tab elements ------------------------------------------------------------------------------

TEST_F(TabCtrlTest, TabElementsGiveIdsFlagsImagesAndPages)
{
    // Ten elements, of which the second "a" repeats a name and is dropped. The others cover both
    // ways to hide a tab, the spellings of "outlink" and the sources of a picture.
    CDuiTabCtrl* pTab = Load(
        L"<c pos='0,0,600,100' image='skins\\strip.png' img-count='4' item-width='50' tab-height='30'>"
        L"<tab name='a' title='A' scroll='1' active='true'/>"
        L"<tab name='b' id='42' visible='0' title='B'/>"
        L"<tab name='a' title='again'/>"
        L"<tab name='c' show='0'/>"
        L"<tab name='d' outlink='true'/>"
        L"<tab name='e' outlink='1'/>"
        L"<tab name='f' outlink='yes'/>"
        L"<tab name='g' image='skins\\wide.png'/>"
        L"<tab name='h' image='skins\\wide.png' img-count='0'/>"
        L"<tab name='i' image='3' img-index='2'/>"
        L"</c>");
    struct Expect {
        LPCTSTR lpszName;
        UINT uID;
        BOOL bVisible;
        BOOL bOutLink;
        int nFrameWidth;
        int nImageIndex;
    };
    // Without an "id" a tab takes its index as its id. The repeated "a" uses up no index, so "c",
    // the fourth element, is tab 2 with id 2, while "b" keeps its 42. "outlink" is set by "true"
    // and "1" but not by "yes". The picture of 300 pixels gives frames of 300 / 3 = 100.
    const Expect expected[] = {
        {L"a", 0, TRUE, FALSE, 0, -1},    {L"b", 42, FALSE, FALSE, 0, -1}, {L"c", 2, FALSE, FALSE, 0, -1},
        {L"d", 3, TRUE, TRUE, 0, -1},     {L"e", 4, TRUE, TRUE, 0, -1},    {L"f", 5, TRUE, FALSE, 0, -1},
        {L"g", 6, TRUE, FALSE, 100, -1},  // no "img-count": three frames
        {L"h", 7, TRUE, FALSE, 100, -1},  // "img-count" 0 counts as three as well
        {L"i", 8, TRUE, FALSE, 20, 2},    // a strip frame; the resource id is ignored
    };
    // Fatal, because the loop below uses the tab's index in the expected table and would run past
    // its end with a tenth tab.
    ASSERT_EQ(static_cast<int>(std::size(expected)), pTab->GetTabCount());
    for (int i = 0; i < pTab->GetTabCount(); ++i) {
        const TabItem& item = *pTab->GetTab(i);
        const Expect& e = expected[i];
        EXPECT_EQ(CString(e.lpszName), item.strName) << i;
        EXPECT_EQ(e.uID, item.uID) << i;
        EXPECT_EQ(e.bVisible, item.bVisible) << i;
        EXPECT_EQ(e.bOutLink, item.bOutLink) << i;
        EXPECT_EQ(e.nFrameWidth, item.nFrameWidth) << i;
        EXPECT_EQ(e.nImageIndex, item.nImageIndex) << i;
        ASSERT_NE(nullptr, item.pPage) << i;
        EXPECT_EQ(CString(e.lpszName), item.pPage->GetName()) << i;
    }
    EXPECT_EQ(CString(L"A"), pTab->GetTab(0)->strTitle);  // the page's title
    EXPECT_EQ(1, Page(*pTab, 0)->nScroll);
    // The 0 comes from the control: the element has no "scroll", yet its page no longer holds the
    // -1 it started with.
    EXPECT_EQ(0, Page(*pTab, 1)->nScroll);
    // One child control for each tab, so the dropped duplicate left no page behind.
    EXPECT_EQ(static_cast<size_t>(pTab->GetTabCount()), pTab->GetControls().size());
    EXPECT_EQ(-1, pTab->FindTab(L""));
    EXPECT_EQ(3, pTab->FindTab(L"d"));
    EXPECT_EQ(std::vector<int>{0}, VisiblePages(*pTab));
}

TEST_F(TabCtrlTest, AnActiveHiddenTabPassesTheSelectionOnToARealTab)
{
    struct Case {
        const char* pszWhat;
        LPCTSTR lpszTabs;
        int nSelected;
    };
    // A hidden tab cannot keep the selection. It goes to the next tab that can show a page: from b
    // at 1 to c at 2. With nothing after it the search turns back, and in the third case it steps
    // over the outlink at 2 and stops at b, index 1.
    const Case cases[] = {
        {"active", L"<tab name='a'/><tab name='b' active='true'/><tab name='c'/>", 1},
        {"active and hidden", L"<tab name='a'/><tab name='b' active='true' visible='0'/><tab name='c'/>", 2},
        {"active, hidden, last", L"<tab name='a'/><tab name='b'/><tab name='x' outlink='1'/>"
                                 L"<tab name='c' active='true' visible='0'/>",
         1},
        // The empty strip laid out by "pos" found no tab to select, and no tab asked to be.
        {"\"TRUE\" is not active", L"<tab name='a'/><tab name='b' active='TRUE'/>", -1},
    };
    for (const Case& c : cases) {
        CDuiTabCtrl* pTab = Load(CString(L"<c pos='0,0,400,100' item-width='50' tab-height='30'>") + c.lpszTabs + L"</c>");
        EXPECT_EQ(c.nSelected, pTab->GetSelectedTab()) << c.pszWhat;
        // With -1 no page at all may be visible. Otherwise the selected tab's page has to be the
        // one that shows.
        EXPECT_EQ(c.nSelected == -1 ? std::vector<int>{} : std::vector<int>{c.nSelected}, VisiblePages(*pTab))
            << c.pszWhat;
    }
}

TEST_F(TabCtrlTest, TabsComeFromAnotherFileThroughTabXml)
{
    VxTest::WriteWholeFile(m_skin.Path(L"xml\\more_tabs.xml"),
                           "<tabctrl><tab name='m1' title='M1'/><tab name='m2' title='M2'/></tabctrl>");
    // The element with "tabxml" makes no tab itself: its place is taken by the tabs of the file.
    // The result is a, m1, m2, b at 0 to 3, and neither the name "ignored" nor the title "X"
    // appears.
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,400,100' item-width='50' tab-height='30'>"
                             L"<tab name='a' active='true'/><tab name='ignored' tabxml='more_tabs.xml' title='X'/>"
                             L"<tab name='b'/></c>");
    ASSERT_EQ(4, pTab->GetTabCount());
    EXPECT_EQ(CString(L"m1"), pTab->GetTab(1)->strName);
    EXPECT_EQ(CString(L"m2"), pTab->GetTab(2)->strName);
    EXPECT_EQ(3u, pTab->GetTab(3)->uID);  // the next index goes on from the file's tabs

    // A file whose tabs exist already still counts as loaded: the answer is TRUE although the
    // count stays at 4.
    EXPECT_TRUE(pTab->LoadTabsFromXml(L"more_tabs.xml"));  // same names: nothing new
    EXPECT_EQ(4, pTab->GetTabCount());
    EXPECT_FALSE(pTab->LoadTabsFromXml(L"no_such_tabs.xml"));
    VxTest::WriteWholeFile(m_skin.Path(L"xml\\no_tabs.xml"), "<div/>");
    // The file can be read, but its root is not a "tabctrl" element, and that is a failure just
    // like a missing file.
    EXPECT_FALSE(pTab->LoadTabsFromXml(L"no_tabs.xml"));
    EXPECT_EQ(4, pTab->GetTabCount());
    // Neither the repeated load nor the two failed ones may move the selection or show another
    // page.
    EXPECT_EQ(std::vector<int>{0}, VisiblePages(*pTab));
}

TEST_F(TabCtrlTest, ATabFileThatNamesItselfIsLoadedOnce)
{
    // The file's first tab refers back to the file itself. Without a stop, loading would go round
    // forever.
    VxTest::WriteWholeFile(m_skin.Path(L"xml\\loop_tabs.xml"),
                           "<tabctrl><tab name='again' tabxml='loop_tabs.xml'/><tab name='x'/></tabctrl>");
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,400,100' item-width='50' tab-height='30'>"
                             L"<tab name='first' tabxml='loop_tabs.xml'/></c>");
    // The inner reference adds nothing, and an element with "tabxml" is never a tab, so "x" is
    // left as the single one.
    ASSERT_EQ(1, pTab->GetTabCount());
    EXPECT_EQ(CString(L"x"), pTab->GetTab(0)->strName);
}

// ---- Layout ------------------------------------------------------------------------------------

TEST_F(TabCtrlTest, AMinimumWidthSharesTheRoomBetweenTheTabs)
{
    struct Case {
        int nMinimum;
        int nWidth;
    };
    // Ten tabs of 100 want 1000 pixels and have 500, a share of 50 each. With no minimum they keep
    // 100 and run past the edge. A minimum of 40 lets them shrink to 50. A minimum of 60 stops
    // them at 60, and the strip is 600 wide, still more than the room.
    for (const Case& c : {Case{0, 100}, Case{40, 50}, Case{60, 60}}) {
        CString strXml;
        strXml.Format(L"<c pos='0,0,500,100' item-width='100' item-width-min='%d' tab-height='30'>", c.nMinimum);
        CDuiTabCtrl* pTab = Load(strXml + NumberedTabs(10) + L"</c>");
        EXPECT_EQ(c.nWidth, pTab->GetItemWidth()) << c.nMinimum;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(CRect(i * c.nWidth, 0, (i + 1) * c.nWidth, 30), pTab->GetTab(i)->rc) << c.nMinimum << " " << i;
    }
}

TEST_F(TabCtrlTest, StripsLayOutInARowOrAColumn)
{
    struct Case {
        const char* pszWhat;
        LPCTSTR lpszAttributes;
        CRect rcTabs[3];
    };
    // The control starts at 10,20, and padding is added to that: the first row begins at 10 + 5 =
    // 15 and 20 + 2 = 22, and ends at 22 + 30 = 52. The column begins at 20 + 5 = 25 and moves
    // down by 25 for each tab. Where no size is given, frames supply it: 100 x 30 from the hover
    // image, or 100 x 20 from a tab's own picture.
    const Case cases[] = {
        {"row with padding", L"item-width='80' tab-height='30' tab-left-pading='5' tab-top-pading='2'",
         {CRect(15, 22, 95, 52), CRect(95, 22, 175, 52), CRect(175, 22, 255, 52)}},
        {"column", L"tab-type='vertical' tab-width='70' item-height='25' tab-top-pading='5'",
         {CRect(10, 25, 80, 50), CRect(10, 50, 80, 75), CRect(10, 75, 80, 100)}},
        {"row sized by the hover image", L"img-hover='skins\\hover.png'",
         {CRect(10, 20, 110, 50), CRect(110, 20, 210, 50), CRect(210, 20, 310, 50)}},
        // The column takes its width from the hover image but its box height from the tabs' images.
        {"column as wide as the hover image", L"tab-type='vertical' img-hover='skins\\hover.png'",
         {CRect(10, 20, 110, 40), CRect(10, 40, 110, 60), CRect(10, 60, 110, 80)}},
        {"row sized by the first tab's image", L"", {CRect(10, 20, 110, 40), CRect(110, 20, 210, 40), CRect(210, 20, 310, 40)}},
    };
    for (const Case& c : cases) {
        CString strXml;
        strXml.Format(L"<c pos='10,20,400,300' %s>", c.lpszAttributes);
        // The tabs carry their picture in every case, so the first rows also show that given sizes
        // win over the size of a picture.
        CDuiTabCtrl* pTab = Load(strXml + NumberedTabs(3, L"image='skins\\wide.png'") + L"</c>");
        ASSERT_EQ(3, pTab->GetTabCount()) << c.pszWhat;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.rcTabs[i], pTab->GetTab(i)->rc) << c.pszWhat << " tab " << i;
    }
}

TEST_F(TabCtrlTest, SeparatorsFollowVisibleTabsExceptTheLast)
{
    struct Case {
        const char* pszWhat;
        // Index of the tab to hide, or -1 to leave all three shown.
        int nHidden;
        CRect rcSeparators[2];
        int nLastLeft;  // left of the last visible tab
    };
    // With all shown the strip runs 0 to 100, separator to 104, tab to 204, separator to 208, tab.
    // Hiding the middle tab empties its separator and moves the last tab to 104. Hiding the last
    // tab leaves the separator after t1 in place, because the exception is for the last tab by
    // index and not for the last one visible.
    const Case cases[] = {
        {"all shown", -1, {CRect(100, 0, 104, 30), CRect(204, 0, 208, 30)}, 208},
        {"middle hidden", 1, {CRect(100, 0, 104, 30), CRect()}, 104},
        {"last hidden", 2, {CRect(100, 0, 104, 30), CRect(204, 0, 208, 30)}, 104},
    };
    for (const Case& c : cases) {
        CDuiTabCtrl* pTab = Load(L"<c pos='0,0,400,100' item-width='100' tab-height='30' img-sep='skins\\sep.png'>" +
                                 NumberedTabs(3) + L"</c>");
        if (c.nHidden >= 0) pTab->SetTabVisible(c.nHidden, FALSE);
        // There is one slot fewer than there are tabs, hidden ones included. A hidden tab has an
        // empty rectangle in its slot, so slot i still belongs to tab i.
        ASSERT_EQ(2u, pTab->GetSeparatorRects().size()) << c.pszWhat;
        EXPECT_EQ(c.rcSeparators[0], pTab->GetSeparatorRects()[0]) << c.pszWhat;
        EXPECT_EQ(c.rcSeparators[1], pTab->GetSeparatorRects()[1]) << c.pszWhat;
        // Index of the last tab still shown: t1 when t2 is hidden, otherwise t2.
        const int nLast = c.nHidden == 2 ? 1 : 2;
        EXPECT_EQ(c.nLastLeft, pTab->GetTab(nLast)->rc.left) << c.pszWhat;
        if (c.nHidden >= 0) {
            // An empty box contains no point, so a hidden tab cannot be found by the mouse or
            // painted over its neighbour.
            EXPECT_TRUE(pTab->GetTab(c.nHidden)->rc.IsRectEmpty()) << c.pszWhat;
        }
    }
}

TEST_F(TabCtrlTest, OnlyVisibleTabsTakeTheMouseInsideTheStrip)
{
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,300,100' item-width='100' tab-height='30'>" + NumberedTabs(2) + L"</c>");
    struct Case {
        CPoint point;
        BOOL bAccepts;
    };
    // Two tabs fill 0 to 200 of a strip 300 wide. At 250,10 the mouse is in the strip but beside
    // the tabs and is refused, while 250,60 lies below the strip in the page area and is accepted.
    for (const Case& c : {Case{CPoint(50, 10), TRUE}, Case{CPoint(150, 10), TRUE}, Case{CPoint(250, 10), FALSE},
                          Case{CPoint(250, 60), TRUE}}) {
        EXPECT_EQ(c.bAccepts, pTab->AcceptsMouse(0, c.point)) << c.point.x << "," << c.point.y;
    }
    // Hiding the tab takes effect at once: the same point that was accepted above is now free
    // strip.
    pTab->SetTabVisible(1, FALSE);
    EXPECT_FALSE(pTab->AcceptsMouse(0, CPoint(150, 10)));
}

// ---- Selection ---------------------------------------------------------------------------------

TEST_F(TabCtrlTest, ClicksAndCodeSelectTabsAndReportThem)
{
    // t1 has an action and t2 is an outlink. Giving each trait to a different tab lets the steps
    // tell the effect of one from that of the other.
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,400,100' item-width='100' tab-height='30'>"
                             L"<tab name='t0' pos='0,30,-0,-0' active='true'/>"
                             L"<tab name='t1' action='link:x' pos='0,30,-0,-0'/>"
                             L"<tab name='t2' outlink='1' pos='0,30,-0,-0'/>"
                             L"<tab name='t3' pos='0,30,-0,-0'/></c>");
    struct Step {
        const char* pszWhat;
        std::function<int(CDuiTabCtrl&)> act;  // answers what SelectTab answered, or -2
        int nAnswer;
        std::vector<std::pair<UINT, WPARAM>> events;  // new ones
        int nSelected;
        size_t nTasks;  // queued so far
    };
    // The steps build on each other, so their order matters. An outlink reports its press but
    // leaves the selection at 1. A selected tab that is chosen again reports nothing. SelectTab
    // answers the index selected before the call, so going from 1 to 3 answers 1, and an index out
    // of range changes nothing and answers the current 3. The task count stays at 1 because t1
    // alone has an action.
    const std::vector<Step> steps = {
        {"click t1", [this](CDuiTabCtrl& t) { Click(t, CPoint(150, 15)); return -2; }, -2, {{DUIMSG_PRESS, 1}}, 1, 1},
        {"click the outlink", [this](CDuiTabCtrl& t) { Click(t, CPoint(250, 15)); return -2; }, -2, {{DUIMSG_PRESS, 2}}, 1, 1},
        {"click the selected tab", [this](CDuiTabCtrl& t) { Click(t, CPoint(150, 15)); return -2; }, -2, {}, 1, 1},
        {"select t3 by code", [](CDuiTabCtrl& t) { return t.SelectTab(3); }, 1, {{DUIMSG_PRESS, 3}}, 3, 1},
        {"select t3 again", [](CDuiTabCtrl& t) { return t.SelectTab(3); }, 3, {}, 3, 1},
        {"out of range", [](CDuiTabCtrl& t) { return t.SelectTab(4); }, 3, {}, 3, 1},
        {"below range", [](CDuiTabCtrl& t) { return t.SelectTab(-1); }, 3, {}, 3, 1},
        {"select t0 by code", [](CDuiTabCtrl& t) { return t.SelectTab(0); }, 3, {{DUIMSG_PRESS, 0}}, 0, 1},
    };
    size_t nSeen = 0;
    for (const Step& step : steps) {
        EXPECT_EQ(step.nAnswer, step.act(*pTab)) << step.pszWhat;
        const auto events = Events(*pTab);
        // The history grows through all steps, so the part already checked is cut off and just the
        // events of this step are compared.
        EXPECT_EQ(step.events, decltype(events)(events.begin() + nSeen, events.end())) << step.pszWhat;
        nSeen = events.size();
        EXPECT_EQ(step.nSelected, pTab->GetSelectedTab()) << step.pszWhat;
        EXPECT_EQ(std::vector<int>{step.nSelected}, VisiblePages(*pTab)) << step.pszWhat;
        EXPECT_EQ(step.nTasks, m_services.tasks.size()) << step.pszWhat;
    }
    // at() throws if no task was queued, so a missing one fails the test and does not read past
    // the end.
    const RecordingServices::Task& task = m_services.tasks.at(0);
    EXPECT_EQ(pTab->GetID(), task.uID);
    // The queued task carries DUIMSG_CLICK, while the dialog was told of the same click as
    // DUIMSG_PRESS. Both have the tab's index in wParam.
    EXPECT_EQ(static_cast<UINT>(DUIMSG_CLICK), task.uMsg);
    EXPECT_EQ(1u, task.wParam);
    EXPECT_EQ(CString(L"link:x"), task.strAction);
    EXPECT_EQ(&m_dialog, task.pObject);
    EXPECT_EQ(-1, pTab->GetHoverTab());  // the choice of the outlink cleared the hover
}

TEST_F(TabCtrlTest, TheHandlerSeesTheNewIndexWhileTheOldPageStillShows)
{
    class Probe : public CDuiHandler {
    public:
        // Copies the state during the call, since by the time the click returns the pages have
        // been switched and the order of the steps can no longer be seen.
        LRESULT OnDuiMessage(UINT, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM) override
        {
            if (uMsg == DUIMSG_PRESS) {
                seen.push_back({strName, static_cast<int>(wParam), pTab->GetSelectedTab(),
                                pTab->GetTab(0)->pPage->GetVisible(), pTab->GetTab(1)->pPage->GetVisible()});
            }
            return 0;
        }
        // nIndex is what the message said and nSelected what the control answered at that moment,
        // so the two can be compared.
        struct Seen {
            CString strName;
            int nIndex, nSelected;
            BOOL bOldShown, bNewShown;
        };
        CDuiTabCtrl* pTab = nullptr;
        std::vector<Seen> seen;
    } probe;
    CDuiTabCtrl* pTab = Load(L"<c name='tabs' pos='0,0,400,100' item-width='100' tab-height='30'>" + NumberedTabs(2) +
                             L"</c>");
    // Has to be set before the handler is attached, because the handler reads the tabs through
    // this pointer.
    probe.pTab = pTab;
    pTab->SetDuiHandler(&probe);
    Click(*pTab, CPoint(150, 10));
    ASSERT_EQ(1u, probe.seen.size());
    // The handler is given the name of the control and not that of the tab. The tab is known by
    // its index alone.
    EXPECT_EQ(CString(L"tabs"), probe.seen[0].strName);
    EXPECT_EQ(1, probe.seen[0].nIndex);
    // The index changes first, then the event goes out, then the pages are switched. A handler may
    // thus ask for the new selection but still finds the old page on view.
    EXPECT_EQ(1, probe.seen[0].nSelected);
    EXPECT_TRUE(probe.seen[0].bOldShown);
    EXPECT_FALSE(probe.seen[0].bNewShown);
    EXPECT_EQ(std::vector<int>{1}, VisiblePages(*pTab));
}

// ---- The slide ---------------------------------------------------------------------------------

TEST_F(TabCtrlTest, TheSlideStepsByTimerTicksUntilItHasTravelledTheWholeWay)
{
    struct Case {
        const char* pszWhat;
        LPCTSTR lpszAttributes;
        int nFrom, nTo;
        std::vector<int> offsets;  // after each tick; the last tick ends the slide
    };
    // The way is the control's whole width, or its height in a column, and a step is that divided
    // by the count: 600 / 4 = 150. Going to a higher index counts up, to a lower one down. The
    // division drops the rest: 200 / 3 = 66, and as 198 falls short of 200 a fourth tick goes to
    // 264. A step is at least 1, so a width of 3 with a count of 10 takes three ticks.
    const Case cases[] = {
        {"right, 600 wide", L"pos='0,0,600,100' animate='1'", 1, 3, {60, 120, 180, 240, 300, 360, 420, 480, 540, 600}},
        {"left, 600 wide", L"pos='0,0,600,100' animate='1' animate-count='4'", 3, 1, {-150, -300, -450, -600}},
        {"down, column", L"pos='0,0,300,200' animate='1' animate-count='4' tab-type='vertical' tab-width='50'", 0, 2,
         {50, 100, 150, 200}},
        {"up, column", L"pos='0,0,300,200' animate='1' animate-count='3' tab-type='vertical' tab-width='50'", 2, 0,
         {-66, -132, -198, -264}},
        {"narrower than the count", L"pos='0,0,3,100' animate='1' animate-count='10'", 0, 1, {1, 2, 3}},
        {"count 0", L"pos='0,0,600,100' animate='1' animate-count='0'", 0, 1, {600}},
        {"no animation", L"pos='0,0,600,100'", 0, 1, {}},
    };
    for (const Case& c : cases) {
        CString strXml;
        strXml.Format(L"<c %s item-width='40' item-height='30' tab-height='30'>", c.lpszAttributes);
        CDuiTabCtrl* pTab = Load(strXml + NumberedTabs(4) + L"</c>");
        // Where the start is tab 0 this changes nothing, as t0 is already active.
        pTab->SelectTab(c.nFrom);
        pTab->DispatchTimerTick();  // a switch from the first selection may slide too
        while (pTab->GetAnimationRunning()) pTab->DispatchTimerTick();

        pTab->SelectTab(c.nTo);
        // A list without offsets stands for a switch without a slide, which must not start one at
        // all.
        EXPECT_EQ(!c.offsets.empty(), pTab->GetAnimationRunning() != FALSE) << c.pszWhat;
        EXPECT_EQ(c.nFrom, pTab->GetPreviousTab()) << c.pszWhat;
        const bool bVertical = pTab->GetTabType() == CDuiTabCtrl::TAB_VERTICAL;
        std::vector<int> offsets;
        // The limit of 100 ends the loop if a slide never stops. The comparison of the offsets
        // then fails and the test does not hang.
        while (pTab->GetAnimationRunning() && offsets.size() < 100) {
            // Emptied before each tick, so an update left from an earlier step cannot pass for one
            // from this step.
            m_dialog.updates.clear();
            EXPECT_TRUE(pTab->DispatchTimerTick()) << c.pszWhat;
            EXPECT_FALSE(m_dialog.updates.empty()) << c.pszWhat;  // every step repaints
            // Read after the tick, also for the one that ends the slide: the last offset is kept,
            // which is how the 600 gets into the list.
            const CPoint offset = pTab->GetAnimateOffset();
            offsets.push_back(bVertical ? offset.y : offset.x);
            // A slide moves along one axis only, so the other part has to stay at 0 throughout.
            EXPECT_EQ(0, bVertical ? offset.x : offset.y) << c.pszWhat;
        }
        EXPECT_EQ(c.offsets, offsets) << c.pszWhat;
        // With no slide running a tick has nothing to do and says so. This holds too for the case
        // that never had one.
        EXPECT_FALSE(pTab->DispatchTimerTick()) << c.pszWhat;
        EXPECT_EQ(std::vector<int>{c.nTo}, VisiblePages(*pTab)) << c.pszWhat;
    }
}

TEST_F(TabCtrlTest, ASelectionDuringASlideStartsItAgainFromTheNewPair)
{
    // The width of 400 in four steps gives 100 for each tick.
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,400,100' animate='1' animate-count='4' item-width='40' tab-height='30'>" +
                             NumberedTabs(3) + L"</c>");
    pTab->SelectTab(2);
    pTab->DispatchTimerTick();
    EXPECT_EQ(100, pTab->GetAnimateOffset().x);
    // Comes one tick into the slide from 0 to 2. The new slide starts at offset 0 with tab 2 as
    // the old page, and since it goes to a lower index its first step is -100 and not a further
    // step from 100.
    pTab->SelectTab(1);
    EXPECT_EQ(CPoint(0, 0), pTab->GetAnimateOffset());
    EXPECT_EQ(2, pTab->GetPreviousTab());
    pTab->DispatchTimerTick();
    EXPECT_EQ(-100, pTab->GetAnimateOffset().x);
}

TEST_F(TabCtrlTest, TheOldPageSlidesOutWhileTheNewOneComesIn)
{
    struct Case {
        const char* pszWhat;
        LPCTSTR lpszAttributes;
        LPCTSTR lpszPagePos;
        int nFrom, nTo;
        bool bVertical;
        COLORREF crLeading, crTrailing;  // colours before and after the boundary, one tick in
        int nBoundary;  // x (or y) where the colours meet after one tick
    };
    // The control is 200 x 200 and one tick moves 50. Going to the blue page, red has moved 50 out
    // and the two meet at 200 - 50 = 150. Going back, red has come in by 50 and they meet at 50.
    // Red lies before blue either way, because the pages keep the order of their tabs.
    const Case cases[] = {
        {"to the right", L"", L"0,30,-0,-0", 0, 1, false, kRed, kBlue, 150},
        {"to the left", L"", L"0,30,-0,-0", 1, 0, false, kRed, kBlue, 50},
        {"down", L"tab-type='vertical' tab-width='50' item-height='30'", L"50,0,-0,-0", 0, 1, true, kRed, kBlue, 150},
        {"up", L"tab-type='vertical' tab-width='50' item-height='30'", L"50,0,-0,-0", 1, 0, true, kRed, kBlue, 50},
    };
    for (const Case& c : cases) {
        CString strXml;
        strXml.Format(L"<c pos='0,0,200,200' animate='1' animate-count='4' item-width='40' tab-height='30' %s>"
                      L"<tab name='red' fill='FF0000' pos='%s' active='true'/>"
                      L"<tab name='blue' fill='0000FF' pos='%s'/></c>",
                      c.lpszAttributes, c.lpszPagePos, c.lpszPagePos);
        CDuiTabCtrl* pTab = Load(strXml);
        pTab->SelectTab(c.nFrom);
        while (pTab->GetAnimationRunning()) pTab->DispatchTimerTick();
        pTab->SelectTab(c.nTo);
        pTab->DispatchTimerTick();

        DrawingTest::Surface surface(200, 200);
        surface.Draw(*pTab);
        surface.Save(L"tab_slide");
        // Reads along the direction of the slide. The fixed 120 on the other axis is clear of the
        // strip, which takes 30 pixels at the top or 50 at the left.
        auto pixel = [&](int nAlong) {
            return c.bVertical ? surface.Pixel(120, nAlong) : surface.Pixel(nAlong, 120);
        };
        EXPECT_TRUE(Near(c.crLeading, pixel(2))) << c.pszWhat;
        // Two pixels either side of the boundary pin it down: for 150 the pixel at 148 must be red
        // and the one at 152 blue.
        EXPECT_TRUE(Near(c.crLeading, pixel(c.nBoundary - 2))) << c.pszWhat;
        EXPECT_TRUE(Near(c.crTrailing, pixel(c.nBoundary + 2))) << c.pszWhat;
        EXPECT_TRUE(Near(c.crTrailing, pixel(197))) << c.pszWhat;
        // The pages end as after the switch.
        EXPECT_EQ(std::vector<int>{c.nTo}, VisiblePages(*pTab)) << c.pszWhat;

        while (pTab->GetAnimationRunning()) pTab->DispatchTimerTick();
        // A new surface, so that no colour from the picture in mid-slide is mistaken for a pixel
        // of the finished one.
        DrawingTest::Surface after(200, 200);
        after.Draw(*pTab);
        const COLORREF crNew = c.nTo == 0 ? kRed : kBlue;
        // Looks near both ends, since a page that had stopped short of its place would leave one
        // of them in the other colour.
        EXPECT_TRUE(Near(crNew, c.bVertical ? after.Pixel(120, 10) : after.Pixel(10, 120))) << c.pszWhat;
        EXPECT_TRUE(Near(crNew, c.bVertical ? after.Pixel(120, 190) : after.Pixel(190, 120))) << c.pszWhat;
    }
}

// ---- The strip's pixels ------------------------------------------------------------------------

TEST_F(TabCtrlTest, TheSelectedAndTheHoveredTabShowTheirHoverFrames)
{
    struct Case {
        const char* pszWhat;
        LPCTSTR lpszAttributes;
        CPoint ptTab[3];  // a point inside each tab
    };
    // No width is given, so the boxes come from the 100 x 30 hover frames: side by side in the
    // row, and one below the other at 0, 30 and 60 in the column.
    const Case cases[] = {
        {"row", L"", {CPoint(50, 15), CPoint(150, 15), CPoint(250, 15)}},
        {"column", L"tab-type='vertical' item-height='30'", {CPoint(50, 15), CPoint(50, 45), CPoint(50, 75)}},
    };
    for (const Case& c : cases) {
        CString strXml;
        strXml.Format(L"<c pos='0,0,300,200' img-hover='skins\\hover.png' %s>", c.lpszAttributes);
        CDuiTabCtrl* pTab = Load(strXml + L"<tab name='a' active='true'/><tab name='b'/><tab name='c'/></c>");
        DrawingTest::Surface surface(300, 200);
        pTab->DispatchMouseMove(0, c.ptTab[1]);
        EXPECT_EQ(1, pTab->GetHoverTab()) << c.pszWhat;
        surface.Draw(*pTab);
        // The selected tab uses the second, blue frame and the hovered one the first, green frame.
        // The third tab gets no frame and stays white.
        EXPECT_TRUE(Near(kBlue, surface.Pixel(c.ptTab[0].x, c.ptTab[0].y))) << c.pszWhat;
        EXPECT_TRUE(Near(kGreen, surface.Pixel(c.ptTab[1].x, c.ptTab[1].y))) << c.pszWhat;
        EXPECT_TRUE(Near(kWhite, surface.Pixel(c.ptTab[2].x, c.ptTab[2].y))) << c.pszWhat;

        // Over the selected tab nothing is hovered.
        pTab->DispatchMouseMove(0, c.ptTab[0]);
        EXPECT_EQ(-1, pTab->GetHoverTab()) << c.pszWhat;
        // The surface still holds the first paint. Wiping it makes a white pixel mean that nothing
        // was drawn there this time.
        surface.Fill(CRect(0, 0, 300, 200), kWhite);
        surface.Draw(*pTab);
        EXPECT_TRUE(Near(kBlue, surface.Pixel(c.ptTab[0].x, c.ptTab[0].y))) << c.pszWhat;
        EXPECT_TRUE(Near(kWhite, surface.Pixel(c.ptTab[1].x, c.ptTab[1].y))) << c.pszWhat;
    }
}

TEST_F(TabCtrlTest, TitlesTakeTheHoverAndPushColours)
{
    // One tab for each colour: the selected one uses "crpush", the hovered one "crhover" and the
    // third "crtext". The large, equal titles give every box enough pixels to count.
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,300,100' item-width='100' tab-height='30' fontwidth='18' crtext='000000' "
                             L"crhover='00FF00' crpush='FF0000'>"
                             L"<tab name='a' title='MMMM' active='true'/><tab name='b' title='MMMM'/><tab name='c' title='MMMM'/></c>");
    pTab->DispatchMouseMove(0, CPoint(150, 15));
    DrawingTest::Surface surface(300, 100);
    surface.Draw(*pTab);
    // Counts pixels close to a colour inside one tab's box. The tolerance of 40 takes in letters
    // whose edges are blended with the background.
    auto count = [&](int nTab, COLORREF cr) {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = nTab * 100; x < nTab * 100 + 100; ++x)
                if (VxTest::ColorNear(surface.Pixel(x, y), cr, 40)) ++n;
        return n;
    };
    surface.Save(L"tab_titles");
    EXPECT_GT(count(0, kRed), 10);
    // A tab must also be free of the other states' colours, or a title drawn twice in different
    // colours would pass.
    EXPECT_EQ(0, count(0, kGreen));
    EXPECT_GT(count(1, kGreen), 10);
    EXPECT_EQ(0, count(1, kRed));
    EXPECT_GT(count(2, RGB(0, 0, 0)), 10);
    EXPECT_EQ(0, count(2, kRed) + count(2, kGreen));
}

// The strip is rendered once and kept: a paint after a change to what it shows must look as a
// strip rendered anew in that state does, in a row and in a column.
TEST_F(TabCtrlTest, AChangeAfterAPaintShowsInTheNextPaint)
{
    struct Case {
        const char* pszWhat;
        // A plain function pointer, because two of them can be compared to find a certain case,
        // which two std::function objects do not allow.
        void (*change)(CDuiTabCtrl& tab);
    };
    // Each change affects something that the strip shows, and each reaches the control another
    // way: mouse, selection, pictures, an attribute set after loading and a title. A new kind of
    // change to the strip belongs in this list.
    const Case cases[] = {
        {"hover", [](CDuiTabCtrl& t) { t.DispatchMouseMove(0, t.GetTab(1)->rc.CenterPoint()); }},
        {"selection", [](CDuiTabCtrl& t) { t.SelectTab(2); }},
        {"tab picture", [](CDuiTabCtrl& t) { t.SetTabImage(L"b", L"skins\\btn.png"); }},
        {"hover picture", [](CDuiTabCtrl& t) { t.SetHoverImage(CString(L"skins\\btn.png")); }},
        {"separator", [](CDuiTabCtrl& t) { t.SetSepImage(CString(L"skins\\sep.png")); }},
        {"colour", [](CDuiTabCtrl& t) { t.SetAttribute(L"crtext", L"FF00FF", FALSE); }},
        {"title", [](CDuiTabCtrl& t) { t.SetTabTitle(0, L"WW"); }},
    };
    const LPCTSTR strips[] = {L"", L"tab-type='vertical' item-height='40'"};
    for (LPCTSTR lpszStrip : strips) {
        CString strXml;
        strXml.Format(L"<c pos='0,0,300,200' item-width='100' tab-height='30' fontwidth='18' crtext='000000' "
                      L"crhover='A00000' crpush='FFFF00' img-hover='skins\\hover.png' %s>"
                      L"<tab name='a' title='MMMM' active='true'/><tab name='b' title='MMMM'/>"
                      L"<tab name='c' title='MMMM'/></c>",
                      lpszStrip);
        for (const Case& c : cases) {
            const std::string strWhat = std::string(c.pszWhat) + (*lpszStrip != 0 ? " in a column" : " in a row");
            // This control paints once before the change, so it has a kept strip that the change
            // has to make out of date.
            CDuiTabCtrl* pCached = Load(strXml);
            DrawingTest::Surface before(300, 200);
            before.Draw(*pCached);
            c.change(*pCached);
            DrawingTest::Surface after(300, 200);
            after.Draw(*pCached);

            // The second control is changed before its first paint and so has no older strip to
            // fall back on. Its picture is the one to match.
            CDuiTabCtrl* pFresh = Load(strXml);
            c.change(*pFresh);
            DrawingTest::Surface fresh(300, 200);
            fresh.Draw(*pFresh);
            if (c.change == cases[0].change && *lpszStrip == 0) after.Save(L"controls_tab_hover_after_paint");

            int nChanged = 0, nDiffering = 0;
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 300; ++x) {
                    // Counts what the change alters at all. Without this a case with no visible
                    // effect would pass, as both pictures would be equal from the start.
                    if (before.Pixel(x, y) != fresh.Pixel(x, y)) ++nChanged;
                    // The counter goes up for every differing pixel, but just the first three are
                    // printed, so a wholly wrong strip does not flood the log with 60000 lines.
                    if (after.Pixel(x, y) != fresh.Pixel(x, y) && nDiffering++ < 3)
                        ADD_FAILURE() << strWhat << " at " << x << "," << y << ": 0x" << std::hex << after.Pixel(x, y)
                                      << " instead of 0x" << fresh.Pixel(x, y);
                }
            }
            EXPECT_GT(nChanged, 0) << strWhat << ": the change shows nothing";
            EXPECT_EQ(0, nDiffering) << strWhat;
        }
    }
}

// ---- Tooltips ----------------------------------------------------------------------------------

TEST_F(TabCtrlTest, TooltipsShowCutTitlesAndPageTips)
{
    struct Case {
        LPCTSTR lpszTabTip;
        std::vector<CString> shown;
    };
    // With "1" the tab b shows its title because it is cut off, and c shows its page's tip
    // although its title fits. The tab d has neither. With "0" nothing is shown for the same tabs.
    const Case cases[] = {
        {L"1", {L"A title far too long for its box", L"Page two"}},
        {L"0", {}},
    };
    for (const Case& c : cases) {
        // A dialog of its own for each case, so the tooltip counters start afresh.
        FakeDialog dialog(true);
        auto* pTab = new CDuiTabCtrl(dialog.GetDialogHWnd(), &dialog);
        dialog.controls.push_back(pTab);
        CString strXml;
        strXml.Format(L"<c pos='0,0,400,100' item-width='60' tab-height='30' fontwidth='14' tab-tip='%s'>"
                      L"<tab name='a' title='A' active='true'/><tab name='b' title='A title far too long for its box'/>"
                      L"<tab name='c' title='C' tip='Page two'/><tab name='d' title='D'/></c>",
                      c.lpszTabTip);
        DrawingTest::LoadXml(*pTab, strXml);
        DrawingTest::Surface surface(400, 100);
        // Whether a title fits is found out while drawing, so bTitleTip means nothing before the
        // first paint. It is set with "tab-tip" at 0 as well, as the attribute governs the showing
        // and not the measuring.
        surface.Draw(*pTab);  // measures the titles
        EXPECT_TRUE(pTab->GetTab(1)->bTitleTip);
        EXPECT_FALSE(pTab->GetTab(2)->bTitleTip);

        std::vector<CString> shown;
        // Leaves out tab 0, which is selected and so is never the hovered one.
        for (int nTab : {1, 2, 3}) {
            // Twenty pixels into each box of 60: 80, 140 and 200.
            const CPoint point(nTab * 60 + 20, 15);
            EXPECT_TRUE(pTab->DispatchMouseMove(0, point));  // the hover moves
            // Taken between the two moves, so that the comparison below counts what the second one
            // shows. The first move changes the hover, and the next one over the same tab brings
            // up the tooltip.
            const int nShown = dialog.nTooltipsShown;
            EXPECT_FALSE(pTab->OnMouseMove(0, point + CPoint(1, 0)));  // no repaint for a tooltip
            if (dialog.nTooltipsShown > nShown) {
                shown.push_back(dialog.tooltip.strText);
                // The tooltip is tied to the tab's box and not to the whole control, so each tab
                // can have its own.
                EXPECT_EQ(pTab->GetTab(nTab)->rc, dialog.tooltip.rc);
                EXPECT_TRUE(dialog.tooltip.bControlWidth);
                EXPECT_EQ(pTab, dialog.tooltip.pControl);
            }
        }
        EXPECT_EQ(c.shown, shown) << CString(c.lpszTabTip).GetString();
        if (!c.shown.empty()) {
            EXPECT_GT(dialog.nTooltipsCleared, 0);  // "D" has nothing to show
            EXPECT_EQ(-1, pTab->GetTooltipTab());
        }
    }
}

// ---- Tab buttons -------------------------------------------------------------------------------

TEST_F(TabCtrlTest, TabButtonsLightUpPressAndReportWithoutSelecting)
{
    struct Case {
        const char* pszWhat;
        LPCTSTR lpszAttributes;
        CPoint ptButton1;  // centre of tab 1's button
    };
    // By default the button sits 3 pixels from the tab's right edge: 200 - 3 - 10 = 187, with its
    // centre at 192. "tabbtnpos" measures from the tab's left instead: 100 + 10 = 110, with its
    // centre at 115.
    const Case cases[] = {
        {"default place", L"", CPoint(192, 11)},  // 100 + 100 - 10 - 3 + 5, 6 + 5
        {"tabbtnpos", L"tabbtnpos='10,5'", CPoint(115, 13)},  // 100 + 10 + 5, 5 + 3 + 5
    };
    for (const Case& c : cases) {
        CString strXml;
        strXml.Format(L"<c pos='0,0,300,100' item-width='100' tab-height='30' img-tabbtn='skins\\btn.png' %s>",
                      c.lpszAttributes);
        CDuiTabCtrl* pTab = Load(strXml + NumberedTabs(3) + L"</c>");
        // The tabs are 100 wide, so the same button of tab 0 lies exactly 100 to the left.
        const CPoint ptButton0 = c.ptButton1 - CPoint(100, 0);
        // Paints on a new surface each time, so the pixel shows the state at the moment of the
        // call.
        auto paintedAt = [&](CPoint point) {
            DrawingTest::Surface surface(300, 100);
            surface.Draw(*pTab);
            return surface.Pixel(point.x, point.y);
        };
        EXPECT_TRUE(Near(kGrey, paintedAt(c.ptButton1))) << c.pszWhat;

        EXPECT_TRUE(pTab->DispatchMouseMove(0, c.ptButton1)) << c.pszWhat;
        EXPECT_EQ(CDuiTabCtrl::BUTTON_HOVER, pTab->GetTab(1)->nButtonState) << c.pszWhat;
        EXPECT_TRUE(Near(kYellow, paintedAt(c.ptButton1))) << c.pszWhat;
        // The hovered state belongs to one tab's button, and its neighbour has to stay normal.
        EXPECT_TRUE(Near(kGrey, paintedAt(ptButton0))) << c.pszWhat;

        EXPECT_TRUE(pTab->DispatchLButtonDown(0, c.ptButton1)) << c.pszWhat;
        pTab->DispatchLButtonUp(0, c.ptButton1);
        // Letting the mouse button go does not end the pressed look. It stays until the next move.
        EXPECT_EQ(CDuiTabCtrl::BUTTON_PRESSED, pTab->GetTab(1)->nButtonState) << c.pszWhat;
        EXPECT_TRUE(Near(kMagenta, paintedAt(c.ptButton1))) << c.pszWhat;
        // One event with the tab's index and no DUIMSG_PRESS among them, so a press on the button
        // does not count as a choice of the tab. The extra parentheses keep the macro from
        // splitting the list at its commas.
        EXPECT_EQ((std::vector<std::pair<UINT, WPARAM>>{{DUIMSG_TABBUTTON, 1}}), Events(*pTab)) << c.pszWhat;
        EXPECT_EQ(0, pTab->GetSelectedTab()) << c.pszWhat;

        // The next move, still over the same tab, gives the button its state back.
        EXPECT_TRUE(pTab->DispatchMouseMove(0, c.ptButton1 + CPoint(1, 0))) << c.pszWhat;
        EXPECT_EQ(CDuiTabCtrl::BUTTON_HOVER, pTab->GetTab(1)->nButtonState) << c.pszWhat;
        // Twelve pixels down is below the 10-pixel button but still inside the 30-pixel tab: from
        // 11 to 23 in the first case. The button must return to normal without the mouse leaving
        // the tab.
        EXPECT_TRUE(pTab->DispatchMouseMove(0, c.ptButton1 + CPoint(0, 12))) << c.pszWhat;
        EXPECT_EQ(CDuiTabCtrl::BUTTON_NORMAL, pTab->GetTab(1)->nButtonState) << c.pszWhat;
    }
}

// ---- Removal -----------------------------------------------------------------------------------

TEST_F(TabCtrlTest, RemovingATabKeepsTheSelectedPageAndTheOtherIndexesOnTheirTabs)
{
    struct Case {
        const char* pszWhat;
        int nRemove;
        LPCTSTR lpszSelected;  // name of the selected tab afterwards
        int nPrevious, nHover;
    };
    // Before: t0 .. t4, t2 selected (after t0), the mouse over t3.
    const Case cases[] = {
        {"before the selected one", 0, L"t2", -1, 2},
        {"the previous one's neighbour", 1, L"t2", 0, 2},
        {"the selected one", 2, L"t3", 0, -1},  // no hover over the selected tab
        {"the hovered one", 3, L"t2", 0, -1},
        {"after all of them", 4, L"t2", 0, 3},
    };
    for (const Case& c : cases) {
        CDuiTabCtrl* pTab = Load(L"<c pos='0,0,500,100' item-width='100' tab-height='30' img-sep='skins\\sep.png'>" +
                                 NumberedTabs(5) + L"</c>");
        pTab->SelectTab(2);
        // The middle is taken from the tab's own box, because the separators push t3 from 300 to
        // 312.
        pTab->DispatchMouseMove(0, CPoint(pTab->GetTab(3)->rc.CenterPoint()));
        ASSERT_EQ(3, pTab->GetHoverTab());
        // Copied first, since the tab and its name are gone after the removal.
        const CString strRemoved = pTab->GetTab(c.nRemove)->strName;

        pTab->RemoveTab(c.nRemove);
        ASSERT_EQ(4, pTab->GetTabCount()) << c.pszWhat;
        EXPECT_EQ(-1, pTab->FindTab(strRemoved)) << c.pszWhat;
        EXPECT_EQ(nullptr, pTab->GetControl(strRemoved)) << c.pszWhat;  // the page went with it
        EXPECT_EQ(4u, pTab->GetControls().size()) << c.pszWhat;
        // Four tabs have three gaps between them, so one separator went along with the tab.
        EXPECT_EQ(3u, pTab->GetSeparatorRects().size()) << c.pszWhat;
        // Fatal, because the next line uses the index to fetch a tab, and -1 would give none.
        ASSERT_NE(-1, pTab->GetSelectedTab()) << c.pszWhat;
        EXPECT_EQ(CString(c.lpszSelected), pTab->GetTab(pTab->GetSelectedTab())->strName) << c.pszWhat;
        EXPECT_EQ(std::vector<int>{pTab->GetSelectedTab()}, VisiblePages(*pTab)) << c.pszWhat;
        EXPECT_EQ(c.nPrevious, pTab->GetPreviousTab()) << c.pszWhat;
        EXPECT_EQ(c.nHover, pTab->GetHoverTab()) << c.pszWhat;
        // No event comes from a removal.
        EXPECT_EQ((std::vector<std::pair<UINT, WPARAM>>{{DUIMSG_PRESS, 2}}), Events(*pTab)) << c.pszWhat;
    }
}

TEST_F(TabCtrlTest, RemovingTheLastSelectedTabSelectsTheOneBeforeAndEmptiesCleanly)
{
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,500,100' item-width='100' tab-height='30'>" + NumberedTabs(3) + L"</c>");
    pTab->SelectTab(2);
    // t2 has no tab after it, so the selection falls back to t1, whose page has to appear.
    pTab->RemoveTab(L"t2");
    EXPECT_EQ(1, pTab->GetSelectedTab());
    EXPECT_EQ(std::vector<int>{1}, VisiblePages(*pTab));
    // An unknown name, and an index past the end below, are ignored without touching the tabs.
    pTab->RemoveTab(L"no such tab");
    EXPECT_EQ(2, pTab->GetTabCount());
    pTab->RemoveTab(7);
    pTab->RemoveTab(0);
    // Index 0 again: after the first removal t1 has moved down to it. The selection follows it
    // there and becomes -1 when it goes as well.
    pTab->RemoveTab(0);
    EXPECT_EQ(0, pTab->GetTabCount());
    EXPECT_EQ(-1, pTab->GetSelectedTab());
    EXPECT_TRUE(pTab->GetSeparatorRects().empty());
    DrawingTest::Surface surface(500, 100);
    surface.Draw(*pTab);  // nothing left to draw, nothing to trip over
    EXPECT_FALSE(pTab->DispatchTimerTick());
}

TEST_F(TabCtrlTest, RemovingATabOfARunningSlideEndsTheSlide)
{
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,400,100' animate='1' item-width='40' tab-height='30'>" + NumberedTabs(3) +
                             L"</c>");
    pTab->SelectTab(2);
    // Fatal, since without a running slide the rest would prove nothing.
    ASSERT_TRUE(pTab->GetAnimationRunning());
    pTab->RemoveTab(0);  // the page sliding out
    // A slide needs both of its pages. When one goes it ends at once, with no further tick, and
    // the remaining page takes its final place.
    EXPECT_FALSE(pTab->GetAnimationRunning());
    // Still t2, which moved from index 2 to 1 when t0 went.
    EXPECT_EQ(1, pTab->GetSelectedTab());
    DrawingTest::Surface surface(400, 100);
    surface.Draw(*pTab);
    EXPECT_TRUE(Near(RGB(0, 255, 0), surface.Pixel(200, 60)));  // t2's page, drawn plainly
}

TEST_F(TabCtrlTest, TheTooltipIndexFollowsItsTabOnRemoval)
{
    // The tips come from the pages, so no paint is needed to measure titles first, and the
    // tooltips are on without "tab-tip" being given.
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,500,100' item-width='100' tab-height='30'>" + NumberedTabs(4, L"tip='tip'") +
                             L"</c>");
    pTab->DispatchMouseMove(0, CPoint(350, 10));
    // The first move makes t3 the hovered tab, and this one, a pixel further on, brings up its
    // tooltip.
    pTab->DispatchMouseMove(0, CPoint(351, 10));
    ASSERT_EQ(3, pTab->GetTooltipTab());
    // A tab before it goes, so the index drops from 3 to 2 and still means t3. Removing that tab
    // next leaves no tooltip tab.
    pTab->RemoveTab(1);
    EXPECT_EQ(2, pTab->GetTooltipTab());
    pTab->RemoveTab(2);
    EXPECT_EQ(-1, pTab->GetTooltipTab());
}

// ---- Pages -------------------------------------------------------------------------------------

TEST_F(TabCtrlTest, TheControlsStatesReachThePagesButNotTheStrip)
{
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,400,100' item-width='100' tab-height='30'>" + NumberedTabs(3) + L"</c>");
    pTab->SelectTab(1);
    // The control passes the state on to its pages and stays visible itself, so the strip can
    // still be seen and clicked.
    pTab->SetVisible(FALSE);
    EXPECT_TRUE(pTab->GetVisible());
    EXPECT_TRUE(VisiblePages(*pTab).empty());
    // Showing the control again brings back the selected page alone. Passing TRUE to all of them
    // would put three pages on top of each other.
    pTab->SetVisible(TRUE);
    EXPECT_EQ(std::vector<int>{1}, VisiblePages(*pTab));

    // Works like visibility: the pages take the flag, and the control does not report it for
    // itself.
    pTab->SetHide(TRUE);
    EXPECT_FALSE(pTab->GetHide());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pTab->GetTab(i)->pPage->GetHide()) << i;
    pTab->SetHide(FALSE);
    // Only the selected page is freed again. Pages 0 and 2 stay hidden until their tabs are
    // selected, hence the expectation i != 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i != 1, pTab->GetTab(i)->pPage->GetHide() != FALSE) << i;
}

TEST_F(TabCtrlTest, KeysGoToTheSelectedPageAndTheWheelReachesItThroughThePageArea)
{
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,400,200' item-width='100' tab-height='30'>" + NumberedTabs(2) + L"</c>");
    pTab->SelectTab(1);
    // The TRUE is the page's own answer, handed back through the control.
    EXPECT_TRUE(pTab->OnKeyDown(VK_F5, 1, 0));
    EXPECT_EQ(std::vector<UINT>{VK_F5}, Page(*pTab, 1)->keys);
    EXPECT_TRUE(Page(*pTab, 0)->keys.empty());

    EXPECT_FALSE(pTab->OnScroll(TRUE, 1, CPoint(200, 100)));  // not in the selected tab's box
    // Dispatching looks for the child under the point and finds the page. The count of 1 below
    // also shows that the direct call before it did not reach the page.
    EXPECT_TRUE(pTab->DispatchScroll(TRUE, 1, CPoint(200, 100)));
    EXPECT_EQ(1, Page(*pTab, 1)->nScrolls);
    EXPECT_EQ(0, Page(*pTab, 0)->nScrolls);
}

TEST_F(TabCtrlTest, CodeChangesTitlesVisibilityAndImagesOfNamedTabs)
{
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,400,100' tab-height='30'>" + NumberedTabs(2) + L"</c>");
    pTab->SetTabTitle(L"t1", L"Second");
    EXPECT_EQ(CString(L"Second"), pTab->GetTab(1)->strTitle);
    pTab->SetTabVisible(L"t1", FALSE);
    EXPECT_FALSE(pTab->IsTabVisible(L"t1"));
    // A question about a tab that does not exist, by name or by index, is answered with FALSE, so
    // a caller cannot tell it from a hidden tab.
    EXPECT_FALSE(pTab->IsTabVisible(L"nobody"));
    EXPECT_FALSE(pTab->IsTabVisible(5));
    EXPECT_EQ(nullptr, pTab->GetTab(2));

    // The frame size is worked out anew from the picture: 300 / 3 = 100 wide and 20 high.
    EXPECT_TRUE(pTab->SetTabImage(L"t0", L"skins\\wide.png"));
    EXPECT_EQ(100, pTab->GetTab(0)->nFrameWidth);
    EXPECT_EQ(20, pTab->GetTab(0)->nFrameHeight);
    EXPECT_FALSE(pTab->SetTabImage(L"t0", L"skins\\missing.png"));
    // A picture that fails to load also removes the one that was there: the tab ends up with none
    // and does not keep the old one.
    EXPECT_EQ(nullptr, pTab->GetTab(0)->pImage);
    EXPECT_FALSE(pTab->SetTabImage(L"nobody", L"skins\\wide.png"));
}

TEST_F(TabCtrlTest, WithoutFactoryRecordsPagesArePanelsLoadedFromTheirDivFiles)
{
    std::vector<DuiControlFactory*>* pFactories = m_skin.System()->GetControlFactoryList();
    // Takes out the TestPage record too, so the control has to make its pages without the factory.
    // The list is cleared right after, because its pointers are dead once the records are deleted.
    for (DuiControlFactory* pFactory : *pFactories) delete pFactory;
    pFactories->clear();
    VxTest::WriteWholeFile(m_skin.Path(L"xml\\page_div.xml"), "<div><div name='nested'/></div>");

    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,400,200' item-width='100' tab-height='30'>"
                             L"<tab name='a' div='page_div.xml' scroll='1' title='Paged' pos='0,30,-0,-0' active='true'/>"
                             L"<tab name='b' title='Plain' pos='0,30,-0,-0'/></c>");
    ASSERT_EQ(2, pTab->GetTabCount());
    // The cast answers null for any other class, which the assertions below turn into a failure
    // before the pointers are used.
    auto* pFirst = dynamic_cast<CDuiPanel*>(pTab->GetTab(0)->pPage);
    auto* pSecond = dynamic_cast<CDuiPanel*>(pTab->GetTab(1)->pPage);
    ASSERT_NE(nullptr, pFirst);
    ASSERT_NE(nullptr, pSecond);
    // The nested element exists in the page's own file alone, so finding it proves that the file
    // was loaded into this page.
    EXPECT_NE(nullptr, pFirst->GetControl(L"nested"));
    EXPECT_TRUE(pFirst->IsScrollEnabled());
    EXPECT_FALSE(pSecond->IsScrollEnabled());
    EXPECT_EQ(CString(L"Paged"), pTab->GetTab(0)->strTitle);
    // "0,30,-0,-0" inside 400 x 200: the page starts below the strip and reaches the far edges.
    EXPECT_EQ(CRect(0, 30, 400, 200), pFirst->GetRect());
    EXPECT_EQ(std::vector<int>{0}, VisiblePages(*pTab));
}

}  // namespace

namespace {

// The memory the process has committed now: what the held pictures take.
SIZE_T CommittedBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    // The call needs the size of the structure filled in beforehand.
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    // Counts committed memory and not the working set, which the system can trim at any time
    // without a picture having been freed.
    return counters.PagefileUsage;
}

}  // namespace

TEST_F(TabCtrlTest, TenTabsAndTenImageButtonsNamingOnePictureShareOneDecode)
{
    // 16 MiB decoded: ten copies would take 160 MiB more.
    Write(L"skins\\large.png", 2048, 2048, [](Gdiplus::Graphics& g) { DrawingTest::FillBox(g, kRed, 0, 0, 2048, 2048); });
    // Taken after the picture has been written, so the memory used to make the file is not counted
    // as growth.
    const SIZE_T nBefore = CommittedBytes();
    CDuiTabCtrl* pTab = Load(L"<c pos='0,0,600,100'>" + NumberedTabs(10, L"image='skins\\large.png'") + L"</c>");
    std::vector<CDuiButton*> buttons;
    for (int i = 0; i < 10; ++i) {
        buttons.push_back(new CDuiButton(m_dialog.GetDialogHWnd(), &m_dialog));
        m_dialog.controls.push_back(buttons.back());
        DrawingTest::LoadXml(*buttons.back(), L"<c pos='0,0,60,30' img-btn='skins\\large.png'/>");
    }
    const SIZE_T nGrowth = CommittedBytes() - nBefore;
    // Printed on success as well, so that a slow rise below the limit can be seen in the log.
    printf("ten tabs and ten image buttons on one 2048 x 2048 picture: %u KB more committed\n",
           static_cast<unsigned>(nGrowth / 1024));
    // Fatal and before the comparisons: ten null pointers would be equal to each other too.
    ASSERT_NE(nullptr, pTab->GetTab(9)->pImage);
    // Equal pointers prove the sharing among the tabs. For the buttons it shows in the memory
    // limit below.
    for (int i = 1; i < 10; ++i) EXPECT_EQ(pTab->GetTab(0)->pImage, pTab->GetTab(i)->pImage) << i;
    // 2048 x 2048 pixels of 4 bytes are 16 MiB. The limit of 64 MiB leaves room for the work of
    // decoding but not for twenty copies, which would take 320 MiB.
    EXPECT_LT(nGrowth, 64u * 1024 * 1024) << "one picture of 16 MiB, and what decoding it takes";
}

// The other holders that never change their picture: edits' side pictures, the pictures of
// progress bars, sliders, select boxes and item controls, and rows' and cells' pictures.
TEST_F(TabCtrlTest, EditsAndItemPicturesNamingOnePictureShareOneDecode)
{
    Write(L"skins\\large.png", 2048, 2048, [](Gdiplus::Graphics& g) { DrawingTest::FillBox(g, kRed, 0, 0, 2048, 2048); });
    const SIZE_T nBefore = CommittedBytes();
    // Both lists live to the end of the test, so all holders have the picture at the same time
    // when the memory is measured. Holders freed one after another would hide separate copies.
    std::vector<CLoadedImage> loaded(10);
    std::vector<ItemPicture> pictures(10);
    for (int i = 0; i < 10; ++i) {
        loaded[i].LoadFile(L"skins\\large.png", FALSE);
        pictures[i].Load(L"skins\\large.png", FALSE);
        auto* pEdit = new CDuiEdit(m_dialog.GetDialogHWnd(), &m_dialog);
        m_dialog.controls.push_back(pEdit);
        // Each edit names the picture twice, so the ten of them alone ask for it twenty times.
        DrawingTest::LoadXml(*pEdit, L"<c pos='0,0,200,30' left-image='skins\\large.png' small-image='skins\\large.png'/>");
    }
    const SIZE_T nGrowth = CommittedBytes() - nBefore;
    printf("ten edits, ten bar pictures and ten row pictures on one 2048 x 2048 picture: %u KB more committed\n",
           static_cast<unsigned>(nGrowth / 1024));
    ASSERT_NE(nullptr, loaded[0].Get());
    ASSERT_NE(nullptr, pictures[0].pImage);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(loaded[0].Get(), loaded[i].Get()) << i;
        EXPECT_EQ(pictures[0].pImage, pictures[i].pImage) << i;
    }
    // The two kinds of holder share with each other as well, and not merely each among its own.
    EXPECT_EQ(loaded[0].Get(), pictures[0].pImage);
    EXPECT_LT(nGrowth, 64u * 1024 * 1024) << "one picture of 16 MiB, and what decoding it takes";
    // These are released by hand, and last, because the pointers compared above must still be held
    // at that time.
    for (ItemPicture& picture : pictures) picture.Release();
}
