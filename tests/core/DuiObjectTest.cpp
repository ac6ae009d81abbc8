// The object base: ids, attribute dispatch, element loading with "pos" last, and the
// two-way binding to a handler.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DuiHandler.h"
#include "DuiObject.h"
#include "DuiXmlDocument.h"
#include "SkinTestSupport.h"

namespace {

// A class built the way every framework class is: its own table, asked after the base.
class TestWidget : public CDuiObject {
public:
    // Records every call before dispatching it, so m_applied also lists attributes that no class
    // accepts. The base is asked first; only when it fails is this class's own table searched.
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override
    {
        m_applied.push_back(std::wstring(strName.GetString()) + L"=" + strValue.GetString());
        const HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
        // S_FALSE is 1 and still counts as handled. Comparing with S_OK instead would send "id" on
        // to a table that lacks it and turn its answer into E_FAIL.
        if (hr >= 0) return hr;
        static const DuiAttributeEntry<TestWidget> kAttributes[] = {
            {L"show", &TestWidget::SetShowAttribute},
            {L"width", &TestWidget::SetWidthAttribute},
            {L"pos", &TestWidget::SetPosAttribute},
            {L"crtext", &TestWidget::SetTextColorAttribute},
        };
        return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
    }

    // Stores how many attributes had arrived when the hook ran, which lets a test prove that none
    // came after it.
    BOOL OnAttributesLoaded() override
    {
        m_nAppliedBeforeHook = static_cast<int>(m_applied.size());
        return TRUE;
    }

    // One "name=value" entry per SetAttribute call, in order of arrival, refused ones included.
    std::vector<std::wstring> m_applied;
    // Stays -1 until the hook runs, so a load that never reached it differs from one without
    // attributes, which gives 0.
    int m_nAppliedBeforeHook = -1;
    BOOL m_bShow = TRUE;
    int m_nWidth = 0;
    // The width as it stood when "pos" was applied. A "pos" handled too early would leave 0 here,
    // the initial m_nWidth.
    int m_nWidthWhenPlaced = -1;
    CString m_strPos;
    Gdiplus::Color m_crText;

private:
    // Ignores the loading flag and answers S_OK both ways, unlike width and pos, whose answer goes
    // through LoadingResult.
    HRESULT SetShowAttribute(const CString& strValue, BOOL)
    {
        m_bShow = ParseTrueRule(strValue);
        return S_OK;
    }
    // An empty value is refused before anything is stored, so the earlier width survives.
    // Otherwise LoadingResult decides: S_FALSE while loading, S_OK for a later change.
    HRESULT SetWidthAttribute(const CString& strValue, BOOL bLoading)
    {
        if (strValue.IsEmpty()) return E_FAIL;
        m_nWidth = DuiStrToInt(strValue);
        return LoadingResult(bLoading);
    }
    // Reads m_nWidth at the moment of the call, which makes the order of attributes visible to the
    // tests.
    HRESULT SetPosAttribute(const CString& strValue, BOOL bLoading)
    {
        if (strValue.IsEmpty()) return E_FAIL;
        m_strPos = strValue;
        m_nWidthWhenPlaced = m_nWidth;
        return LoadingResult(bLoading);
    }
    HRESULT SetTextColorAttribute(const CString& strValue, BOOL)
    {
        m_crText = ParseColorAttribute(strValue);
        return S_OK;
    }
};

// Adds no state or behaviour; the binding tests need only what CDuiHandler itself does.
class CountingHandler : public CDuiHandler {};

TEST(DuiObject, IdsComeFromOneProcessWideCounter)
{
    CDuiObject first;
    CDuiObject second;
    auto third = std::make_unique<TestWidget>();
    // Earlier tests in the same process may have used up ids, so only the lower bound and the
    // distance between neighbours can be checked.
    EXPECT_GE(first.GetID(), 1000u);
    EXPECT_EQ(first.GetID() + 1, second.GetID());
    EXPECT_EQ(second.GetID() + 1, third->GetID());
}

TEST(DuiObject, FreshObjectIsEmpty)
{
    CDuiObject object;
    EXPECT_EQ(CString(), object.GetName());
    EXPECT_EQ(CRect(0, 0, 0, 0), object.GetRect());
    EXPECT_EQ(nullptr, object.GetDuiHandler());
    EXPECT_EQ(nullptr, object.GetClassTag());
    EXPECT_EQ(nullptr, object.GetBaseClassTag());
    EXPECT_FALSE(object.IsClass(L"dlg"));
    // The object has no class tag, yet a null argument must not match it: two null tags are not
    // equal.
    EXPECT_FALSE(object.IsClass(nullptr));
    EXPECT_EQ(0, object.OnChildMessage(1, 2, 3, 4));
    EXPECT_EQ(0, object.OnChildUpdate(CRect(1, 2, 3, 4), TRUE, nullptr));
    EXPECT_TRUE(object.OnAttributesLoaded());
    object.SetRect(CRect(1, 2, 30, 40));
    EXPECT_EQ(CRect(1, 2, 30, 40), object.GetRect());
}

TEST(DuiObject, TagComparisonIsExactAndNullSafe)
{
    EXPECT_TRUE(CDuiObject::IsSameTag(L"dlg", L"dlg"));
    EXPECT_FALSE(CDuiObject::IsSameTag(L"Dlg", L"dlg"));
    EXPECT_FALSE(CDuiObject::IsSameTag(nullptr, L"dlg"));
    EXPECT_FALSE(CDuiObject::IsSameTag(L"dlg", nullptr));
    EXPECT_FALSE(CDuiObject::IsSameTag(nullptr, nullptr));
}

// One SetAttribute call and the exact HRESULT it must give. S_OK and S_FALSE are kept apart,
// though both mean success.
struct DispatchCase {
    LPCTSTR name;
    LPCTSTR value;
    BOOL loading;
    HRESULT expected;
};

const DispatchCase kDispatchCases[] = {
    {L"id", L"42", TRUE, S_FALSE},       // base attributes answer 1 either way
    {L"id", L"42", FALSE, S_FALSE},
    {L"name", L"btn.ok", FALSE, S_FALSE},
    {L"show", L"0", TRUE, S_OK},         // derived attributes answer as their table says
    {L"width", L"120", TRUE, S_FALSE},   // "loading"
    {L"width", L"120", FALSE, S_OK},
    {L"width", L"", TRUE, E_FAIL},       // an empty value is not handled
    {L"crtext", L"ff0000", FALSE, S_OK},
    {L"ID", L"42", TRUE, E_FAIL},        // names compare exactly
    {L"name ", L"x", TRUE, E_FAIL},
    {L"unknown", L"1", TRUE, E_FAIL},
};

TEST(DuiObject, AttributeDispatchAnswers)
{
    for (const DispatchCase& c : kDispatchCases) {
        SCOPED_TRACE(testing::Message() << CStringA(c.name).GetString() << "=" << CStringA(c.value).GetString()
                                        << " loading " << c.loading);
        // A new widget for each row, so no row depends on what an earlier one stored.
        TestWidget widget;
        EXPECT_EQ(c.expected, widget.SetAttribute(c.name, c.value, c.loading));
    }
}

TEST(DuiObject, BaseAttributesSetIdAndName)
{
    CDuiObject object;
    EXPECT_EQ(S_FALSE, object.SetAttribute(L"id", L"905", TRUE));
    EXPECT_EQ(905u, object.GetID());
    EXPECT_EQ(S_FALSE, object.SetAttribute(L"id", L"abc", TRUE));  // no number reads 0
    EXPECT_EQ(0u, object.GetID());
    EXPECT_EQ(S_FALSE, object.SetAttribute(L"name", L"skin.wnd", FALSE));
    EXPECT_EQ(CString(L"skin.wnd"), object.GetName());
    EXPECT_EQ(E_FAIL, object.SetAttribute(L"pos", L"1,2", TRUE));  // the base knows only two
}

// Loads the first element of an XML text into the widget.
BOOL LoadWidget(TestWidget& widget, LPCWSTR xml)
{
    // The document ends with this function while the widget lives on, so callers check only what
    // the widget copied.
    DuiXmlDocument document;
    EXPECT_TRUE(document.LoadText(xml, DUIXML_PARSE_FILE));
    return widget.LoadXmlNode(document.GetChild(L"w"), TRUE);
}

TEST(DuiObject, LoadingAppliesPosAfterEveryOtherAttribute)
{
    TestWidget widget;
    ASSERT_TRUE(LoadWidget(widget, L"<w pos=\"10,10\" width=\"20\" name=\"a\" show=\"true\"/>"));
    // "pos" is written first but arrives last; the other three keep their written order. Applied
    // as written, it would have seen width 0 instead of 20.
    const std::vector<std::wstring> expected = {L"width=20", L"name=a", L"show=true", L"pos=10,10"};
    EXPECT_EQ(expected, widget.m_applied);
    EXPECT_EQ(20, widget.m_nWidthWhenPlaced);  // "pos" saw the width written after it
    EXPECT_EQ(4, widget.m_nAppliedBeforeHook);  // the hook runs last
    EXPECT_EQ(CString(L"a"), widget.GetName());
}

TEST(DuiObject, LoadingUsesTheLastPosAndSkipsAnEmptyOne)
{
    TestWidget last;
    ASSERT_TRUE(LoadWidget(last, L"<w pos=\"1,1\" id=\"7\" pos=\"2,2\"/>"));
    // Of two "pos" values only the second is applied, and only once, after "id". The first never
    // reaches SetAttribute.
    EXPECT_EQ((std::vector<std::wstring>{L"id=7", L"pos=2,2"}), last.m_applied);
    EXPECT_EQ(7u, last.GetID());

    TestWidget empty;
    ASSERT_TRUE(LoadWidget(empty, L"<w pos=\"\" show=\"0\"/>"));
    // The empty "pos" is not even offered to SetAttribute; otherwise "pos=" would appear in this
    // list.
    EXPECT_EQ((std::vector<std::wstring>{L"show=0"}), empty.m_applied);
    EXPECT_EQ(CString(), empty.m_strPos);
    EXPECT_FALSE(empty.m_bShow);
}

TEST(DuiObject, LoadingIgnoresUnknownAttributesAndKeepsGoing)
{
    TestWidget widget;
    ASSERT_TRUE(LoadWidget(widget, L"<w bogus=\"1\" crtext=\"10,20,30\" width=\"\" name=\"n\"/>"));
    // All four attributes were offered, although "bogus" and the empty width are refused. A
    // refusal neither stops the loop nor makes the load fail.
    EXPECT_EQ(4u, widget.m_applied.size());
    EXPECT_EQ(Gdiplus::Color(255, 10, 20, 30).GetValue(), widget.m_crText.GetValue());
    EXPECT_EQ(CString(L"n"), widget.GetName());
}

TEST(DuiObject, LoadingANullNodeFails)
{
    TestWidget widget;
    EXPECT_FALSE(widget.LoadXmlNode(DuiXmlNode(), FALSE));
    // The load gave up before the hook, so the counter still holds its initial -1.
    EXPECT_EQ(-1, widget.m_nAppliedBeforeHook);
}

TEST(DuiObject, MatchesIdOrNameNeedsBothKeys)
{
    CDuiObject object;
    object.SetAttribute(L"id", L"50", TRUE);
    object.SetName(L"tab.home");
    // With both keys given, a match on either one is enough. An id of 0 or an empty name rules out
    // a match even when the other key fits: 0 with "tab.home" fails.
    const struct {
        UINT id;
        LPCTSTR name;
        BOOL expected;
    } cases[] = {
        {50, L"other", TRUE},    {7, L"tab.home", TRUE}, {50, L"tab.home", TRUE}, {7, L"other", FALSE},
        {0, L"tab.home", FALSE}, {50, L"", FALSE},       {7, L"TAB.HOME", FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " / " << CStringA(c.name).GetString());
        EXPECT_EQ(c.expected, object.MatchesIdOrName(c.id, c.name));
    }
}

TEST(DuiObject, BindingAHandlerLinksBothWays)
{
    CDuiObject object;
    CountingHandler handler;
    // A null handler is refused both before and after a real binding, so this call cannot be used
    // to unbind an object.
    EXPECT_FALSE(object.SetDuiHandler(nullptr));
    EXPECT_EQ(nullptr, object.GetDuiHandler());
    EXPECT_TRUE(object.SetDuiHandler(&handler));
    EXPECT_EQ(&handler, object.GetDuiHandler());
    EXPECT_EQ(&object, handler.GetDuiObject());
    EXPECT_FALSE(object.SetDuiHandler(nullptr));  // null changes nothing
    EXPECT_EQ(&handler, object.GetDuiHandler());
}

TEST(DuiObject, HandlerDeletedFirstLeavesNoDanglingPointer)
{
    // The framework deletes its handlers before its dialogs.
    CDuiObject first;
    CDuiObject second;
    auto handler = std::make_unique<CountingHandler>();
    first.SetDuiHandler(handler.get());
    second.SetDuiHandler(handler.get());
    EXPECT_EQ(&second, handler->GetDuiObject());  // the last binding is the handler's object
    // The handler names only second as its object, but first still points at it too. Its
    // destructor has to clear both, or first would keep a freed pointer.
    handler.reset();
    EXPECT_EQ(nullptr, first.GetDuiHandler());
    EXPECT_EQ(nullptr, second.GetDuiHandler());
}

TEST(DuiObject, ObjectDeletedFirstLeavesNoDanglingPointer)
{
    CountingHandler handler;
    auto kept = std::make_unique<CDuiObject>();
    kept->SetDuiHandler(&handler);
    {
        CDuiObject gone;
        gone.SetDuiHandler(&handler);
        EXPECT_EQ(&gone, handler.GetDuiObject());
    }
    // The handler falls back to null and not to kept, although kept is still bound to it.
    EXPECT_EQ(nullptr, handler.GetDuiObject());
    kept.reset();  // still bound: must not touch anything freed
    EXPECT_EQ(nullptr, handler.GetDuiObject());
}

TEST(DuiObject, RebindingMovesTheObjectToTheNewHandler)
{
    CDuiObject object;
    auto oldHandler = std::make_unique<CountingHandler>();
    CountingHandler newHandler;
    object.SetDuiHandler(oldHandler.get());
    object.SetDuiHandler(&newHandler);
    EXPECT_EQ(&newHandler, object.GetDuiHandler());
    EXPECT_EQ(&object, newHandler.GetDuiObject());
    // The old handler loses its link at the moment of rebinding; otherwise deleting it later could
    // clear the object's new binding.
    EXPECT_EQ(nullptr, oldHandler->GetDuiObject());
    oldHandler.reset();  // the old handler no longer reaches the object
    EXPECT_EQ(&newHandler, object.GetDuiHandler());
}

TEST(DuiObject, StringReferencesExpandThroughTheFramework)
{
    // ParseDuiString is static and takes no framework argument, so one must be alive when it is
    // called. An unknown name keeps its brackets.
    SkinTest::Framework framework(SkinTest::FixtureSkinFolder(), L"xml\\resource.xml", 2052);
    CString text = L"[APP_NAME] v1 [NOT_A_STRING]";
    CDuiObject::ParseDuiString(text);
    EXPECT_EQ(CString(L"Vexanor v1 [NOT_A_STRING]"), text);
}

TEST(DuiObject, StringReferencesStayWithoutAFramework)
{
    // The instance is process-wide state; with one alive the text could be expanded and the check
    // below would say nothing.
    if (DuiSystem::HasInstance()) GTEST_SKIP() << "another test left a framework alive";
    CString text = L"[APP_NAME] v1";
    CDuiObject::ParseDuiString(text);
    EXPECT_EQ(CString(L"[APP_NAME] v1"), text);
}

}  // namespace
