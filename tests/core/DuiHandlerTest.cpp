// The handler base: finding controls below the bound object and changing their visibility,
// disabled state and title.
#include <gtest/gtest.h>

#include <vector>

#include "ControlBase.h"
#include "ControlBaseFont.h"
#include "DuiHandler.h"
#include "DuiObject.h"
#include "IDuiDialogWindow.h"

namespace {

// Smallest control the tests can create: it takes its name in the constructor and draws nothing,
// so only its state and its place in the tree matter. It has no title, which makes it the
// counterexample for the title operations.
class PlainControl : public CControlBase {
public:
    PlainControl(CDuiObject* pParent, LPCTSTR lpszName) : CControlBase(nullptr, pParent) { SetName(lpszName); }
    void DrawControl(CDC&, CRect) override {}
};

// A container that counts the repaint requests of its children.
class CountingPanel : public PlainControl {
public:
    using PlainControl::PlainControl;
    // A child's repaint request ends here as a count and is not passed further up, so a change to
    // "plain" raises the counter of "list" and leaves that of the page alone.
    LRESULT OnChildUpdate(CRect, BOOL, CControlBase*) override
    {
        ++m_nUpdates;
        return 0;
    }
    int m_nUpdates = 0;
};

// Deriving from CControlBaseFont is what gives this control a title; apart from that it matches
// PlainControl.
class TitledControl : public CControlBaseFont {
public:
    TitledControl(CDuiObject* pParent, LPCTSTR lpszName) : CControlBaseFont(nullptr, pParent) { SetName(lpszName); }
    void DrawControl(CDC&, CRect) override {}
};

// Stands in for a top-level window: answers "dlg" and names a dialog object of its own.
class FakeDialog : public CDuiObject, public IDuiDialogWindow {
public:
    BOOL IsClass(LPCTSTR lpszTag) const override { return IsSameTag(lpszTag, L"dlg"); }
    // The returned pointer is the address of an int, not of a real CDlgBase. It may be compared
    // but must never be dereferenced.
    CDlgBase* GetDlgBase() override { return reinterpret_cast<CDlgBase*>(&m_dialogTag); }
    HWND GetDialogHWnd() const override { return nullptr; }
    CDuiObject* GetParentObject() const override { return nullptr; }
    CControlBase* GetFocusControl() const override { return nullptr; }
    void SetFocusControl(CControlBase*) override {}
    void ResetFocusControl() override {}
    void SetTooltip(CControlBase*, const CString&, CRect, BOOL, int) override {}
    void ClearTooltip() override {}
    UINT GetTooltipCtrlID() const override { return 0; }
    void SetTooltipCtrlID(UINT) override {}
    void TestMainThread() override {}

    int m_dialogTag = 0;  // only its address is used, as the dialog's identity
};

// page (bound) -> list -> { title.text (titled), plain }, page -> button.ok (titled)
class DuiHandlerTest : public testing::Test {
protected:
    // Builds the tree from the top down, since each control needs its parent at construction and
    // is then added to that same parent. Binding the handler to the page makes the page the root
    // of the lookups through m_handler.
    DuiHandlerTest()
    {
        m_pList = new CountingPanel(&m_page, L"list");
        m_page.AddControl(m_pList);
        m_pTitle = new TitledControl(m_pList, L"title.text");
        m_pList->AddControl(m_pTitle);
        m_pPlain = new PlainControl(m_pList, L"plain");
        m_pList->AddControl(m_pPlain);
        m_pButton = new TitledControl(&m_page, L"button.ok");
        m_page.AddControl(m_pButton);
        m_page.SetDuiHandler(&m_handler);
    }

    FakeDialog m_dialog;  // destroyed last: the controls look up to it while they go
    CountingPanel m_page{&m_dialog, L"page"};
    CDuiHandler m_handler;
    CountingPanel* m_pList = nullptr;  // not owned: children of m_page
    TitledControl* m_pTitle = nullptr;
    PlainControl* m_pPlain = nullptr;
    TitledControl* m_pButton = nullptr;
};

// Uses a fresh handler that is bound to no object; the arguments are arbitrary because the base
// ignores them and answers 0.
TEST_F(DuiHandlerTest, BaseOperationsDoNothing)
{
    CDuiHandler handler;
    EXPECT_EQ(nullptr, handler.GetDuiObject());
    handler.OnInit();
    handler.OnTimer(7, L"tick");
    EXPECT_EQ(0, handler.OnDuiMessage(902, L"button.close", 2, 0, 0));
}

TEST_F(DuiHandlerTest, FindsControlsBelowTheBoundObjectByNameAndId)
{
    // The bound object itself counts as a match ("page"), names are case-sensitive ("PLAIN" does
    // not find "plain"), and an empty name finds nothing.
    const struct {
        LPCTSTR name;
        CControlBase* expected;
    } cases[] = {
        {L"page", &m_page}, {L"list", m_pList},  {L"title.text", m_pTitle}, {L"plain", m_pPlain},
        {L"button.ok", m_pButton}, {L"missing", nullptr}, {L"PLAIN", nullptr}, {L"", nullptr},
    };
    for (const auto& c : cases) {
        // The trace message is a narrow stream, so the wide name is converted before it is
        // printed.
        SCOPED_TRACE(testing::Message() << "name \"" << CStringA(c.name).GetString() << "\"");
        EXPECT_EQ(c.expected, m_handler.GetControl(CString(c.name)));
        if (c.expected != nullptr) {
            // The ID is read from the control found by name, so both lookups must agree on the
            // same object.
            EXPECT_EQ(c.expected, m_handler.GetControl(c.expected->GetID()));
        }
    }
    // No control answers to ID 0.
    EXPECT_EQ(nullptr, m_handler.GetControl(0u));
}

// "button.ok" is a sibling of "list", so a search that starts at "list" must not climb to the page
// to find it.
TEST_F(DuiHandlerTest, HandlerBoundToAChildSeesOnlyItsSubtree)
{
    CDuiHandler handler;
    m_pList->SetDuiHandler(&handler);
    EXPECT_EQ(m_pTitle, handler.GetControl(CString(L"title.text")));
    EXPECT_EQ(nullptr, handler.GetControl(CString(L"button.ok")));
}

TEST_F(DuiHandlerTest, SetVisibleAlwaysAsksForARepaint)
{
    m_handler.SetVisible(L"plain", TRUE);  // unchanged value
    // The control was already visible, yet the request is counted; the real change below brings
    // the total to 2.
    EXPECT_EQ(1, m_pList->m_nUpdates);
    m_handler.SetVisible(L"plain", FALSE);
    EXPECT_EQ(2, m_pList->m_nUpdates);
    EXPECT_FALSE(m_pPlain->GetVisible());
}

TEST_F(DuiHandlerTest, SetDisableRepaintsOnlyOnAChange)
{
    m_handler.SetDisable(L"plain", FALSE);  // unchanged value
    // Unlike SetVisible, setting the value it already has causes no request, so only the later
    // change to TRUE is counted.
    EXPECT_EQ(0, m_pList->m_nUpdates);
    m_handler.SetDisable(L"plain", TRUE);
    EXPECT_TRUE(m_pPlain->GetDisable());
    EXPECT_EQ(1, m_pList->m_nUpdates);
}

TEST_F(DuiHandlerTest, TitlesOfTitledControls)
{
    m_handler.SetTitle(L"title.text", L"软件管家");
    EXPECT_EQ(CString(L"软件管家"), m_pTitle->GetTitle());
    EXPECT_EQ(CString(L"软件管家"), m_handler.GetTitle(L"title.text"));
    // One title change makes exactly one repaint request; reading the title adds none.
    EXPECT_EQ(1, m_pList->m_nUpdates);
}

TEST_F(DuiHandlerTest, TitlesOfControlsWithoutATitleAreIgnored)
{
    m_handler.SetTitle(L"plain", L"x");  // a plain control is not taken for a titled one
    EXPECT_EQ(CString(), m_handler.GetTitle(L"plain"));
    EXPECT_EQ(0, m_pList->m_nUpdates);
}

// An unknown name must not fall back to another control, so both panels' counters and the state of
// "plain" are checked as well.
TEST_F(DuiHandlerTest, MissingNamesChangeNothing)
{
    m_handler.SetVisible(L"missing", FALSE);
    m_handler.SetDisable(L"missing", TRUE);
    m_handler.SetTitle(L"missing", L"x");
    EXPECT_EQ(CString(), m_handler.GetTitle(L"missing"));
    EXPECT_EQ(0, m_pList->m_nUpdates);
    EXPECT_EQ(0, m_page.m_nUpdates);
    EXPECT_TRUE(m_pPlain->GetVisible());
    EXPECT_FALSE(m_pPlain->GetDisable());
}

// With no bound object there is nowhere to start a search: lookups give null, setters do nothing
// and the title comes back empty.
TEST_F(DuiHandlerTest, UnboundHandlerFindsNothing)
{
    CDuiHandler handler;
    EXPECT_EQ(nullptr, handler.GetControl(CString(L"plain")));
    EXPECT_EQ(nullptr, handler.GetControl(m_pPlain->GetID()));
    EXPECT_EQ(nullptr, handler.GetControlDialog(m_pPlain->GetID()));
    handler.SetVisible(L"plain", FALSE);
    EXPECT_EQ(CString(), handler.GetTitle(L"title.text"));
    EXPECT_TRUE(m_pPlain->GetVisible());
}

TEST_F(DuiHandlerTest, ControlDialogIsTheWindowAboveTheControl)
{
    // "title.text" lies three levels below the dialog (list, page, dialog), so the answer has to
    // come from further up than its direct parent.
    EXPECT_EQ(m_dialog.GetDlgBase(), m_handler.GetControlDialog(m_pTitle->GetID()));
    EXPECT_EQ(nullptr, m_handler.GetControlDialog(4242424u));

    PlainControl orphan(nullptr, L"orphan");
    CDuiHandler handler;
    orphan.SetDuiHandler(&handler);
    // The orphan is bound to the handler, so here the missing window, not a failed lookup, gives
    // null.
    EXPECT_EQ(nullptr, handler.GetControlDialog(orphan.GetID()));  // no window above
}

TEST_F(DuiHandlerTest, RemovedControlIsNoLongerFound)
{
    // Read before the removal, because the control is not touched afterwards.
    const UINT uPlainID = m_pPlain->GetID();
    ASSERT_TRUE(m_pList->RemoveControl(m_pPlain));
    m_pPlain = nullptr;
    EXPECT_EQ(nullptr, m_handler.GetControl(CString(L"plain")));
    EXPECT_EQ(nullptr, m_handler.GetControl(uPlainID));
}

// The handler registry replaces the lookups (it also searches dialogs and popups).
// Puts the default lookups back whatever the test's outcome.
struct LookupGuard {
    // The lookups are set through a static call and outlast a single test; left in place, they
    // would hand later tests a control of a destroyed fixture.
    ~LookupGuard() { CDuiHandler::SetControlLookup(DuiControlLookup()); }
};

// The lookups are installed as plain function pointers, which carry no state, so the record and
// the prepared answer are static.
struct RecordedLookups {
    static inline std::vector<CDuiObject*> objects;
    static inline CControlBase* answer = nullptr;
    // Ignores the name and gives the prepared answer, so a hit proves that the installed function
    // was asked and not the tree.
    static CControlBase* ByName(CDuiObject* pObject, const CString&)
    {
        objects.push_back(pObject);
        return answer;
    }
    static CControlBase* ById(CDuiObject* pObject, UINT)
    {
        objects.push_back(pObject);
        return answer;
    }
};

TEST_F(DuiHandlerTest, InstalledLookupsAreUsedUntilReset)
{
    LookupGuard guard;
    // Static data survives from one run of the test to the next, so the record starts empty here.
    RecordedLookups::objects.clear();
    RecordedLookups::answer = m_pButton;
    DuiControlLookup lookup;
    lookup.pfnByName = &RecordedLookups::ByName;
    lookup.pfnById = &RecordedLookups::ById;
    CDuiHandler::SetControlLookup(lookup);

    EXPECT_EQ(m_pButton, m_handler.GetControl(CString(L"anything")));
    EXPECT_EQ(m_pButton, m_handler.GetControl(5u));
    // SetTitle finds its control through the installed name lookup too, which adds the third entry
    // to the record.
    m_handler.SetTitle(L"anything", L"OK");
    EXPECT_EQ(CString(L"OK"), m_pButton->GetTitle());
    // One entry each for the name, ID and title calls, all with the bound page as the starting
    // object. The extra parentheses keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ((std::vector<CDuiObject*>{&m_page, &m_page, &m_page}), RecordedLookups::objects);

    // A default-constructed DuiControlLookup brings back the built-in search, so "plain" is found
    // in the tree again instead of the prepared button.
    CDuiHandler::SetControlLookup(DuiControlLookup());
    EXPECT_EQ(m_pPlain, m_handler.GetControl(CString(L"plain")));
}

}  // namespace
