// The control factory: the built-in records in their fixed order, exact tags, records added by
// the application (asked only after the built-in ones, shut down once) and removed by tag.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "SystemTestKit.h"

using namespace SystemTest;

namespace {

// Every built-in tag, in registration order; a tag whose control is not part of the library
// yet has no record, but the others keep this order.
const wchar_t* const kBuiltinOrder[] = {
    L"div",       L"layout",      L"nativewnd", L"button",    L"imgbtn",   L"chkbtn",    L"radiobtn",   L"hidebtn",
    L"linkbtn",   L"textbtn",     L"listctrl",  L"gridctrl",  L"treectrl", L"area",      L"frame",      L"imgstr",
    L"rect",      L"animateimg",  L"scrollv",   L"scrollh",   L"selectbox", L"img",      L"progress",   L"slider",
    L"tabctrl",   L"text",        L"menuitem",  L"edit",      L"richedit", L"combobox",  L"activex",    L"webbrowser",
    L"flash",     L"mediaplayer", L"mytreectrl", L"mygridctrl", L"Myedit",
};

// Gives the index in kBuiltinOrder, so "div" is 0 and "layout" is 1, or -1 for a tag that is not
// listed. The comparison is exact, upper and lower case included.
int BuiltinPosition(const CString& strTag)
{
    auto it = std::find_if(std::begin(kBuiltinOrder), std::end(kBuiltinOrder),
                           [&strTag](const wchar_t* pszTag) { return strTag == pszTag; });
    return it == std::end(kBuiltinOrder) ? -1 : static_cast<int>(it - std::begin(kBuiltinOrder));
}

// The application's own control and the record that makes it, counting what happens to it.
class AppControl : public CControlBase {
public:
    using CControlBase::CControlBase;
    // Answers to "appctrl" alone, even when the object was made for the tag "div". That lets a
    // test tell it from the built-in panel.
    BOOL IsClass(LPCTSTR lpszTag) const override { return IsSameTag(lpszTag, L"appctrl"); }
    void DrawControl(CDC&, CRect) override {}
};

// Globals, because the record holds plain function pointers that carry no state. The tests share
// them, so SetUp sets both back to zero.
int g_nAppCreatorCalls = 0;
int g_nAppShutdowns = 0;

LPCTSTR AppTag() { return L"appctrl"; }
LPCTSTR AppDivTag() { return L"div"; }
// Counts each request before looking at the tag, so refusals are counted too. It accepts both
// application tags and returns null for others, which lets the search go on.
CControlBase* CreateAppControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    ++g_nAppCreatorCalls;
    return lstrcmpW(lpszTag, L"appctrl") == 0 || lstrcmpW(lpszTag, L"div") == 0 ? new AppControl(hWnd, pParent)
                                                                                 : nullptr;
}
void ShutdownApp() { ++g_nAppShutdowns; }

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nAppCreatorCalls = 0;
        g_nAppShutdowns = 0;
        pMain = OpenMainDialog();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use pMain
        // without checking it.
        ASSERT_NE(nullptr, pMain);
    }

    // The caller owns the control. The main dialog is its parent and window, so it must be gone
    // before the framework is released.
    std::unique_ptr<CControlBase> Create(LPCTSTR lpszTag)
    {
        return std::unique_ptr<CControlBase>(DuiSystem::CreateControlByTag(lpszTag, pMain->m_hWnd, pMain));
    }

    Framework framework;
    // A plain pointer that the fixture never deletes.
    CDlgBase* pMain = nullptr;
};

TEST_F(FactoryTest, BuiltinRecordsComeFirstInTheirOrderAndEachMakesItsOwnTag)
{
    const std::vector<DuiControlFactory*>& factories = *framework->GetControlFactoryList();
    ASSERT_FALSE(factories.empty());
    // Starts below the first index, so "div" passes with 0 > -1. As each position must be greater
    // than the last, a repeated tag fails, and so does an unlisted one, whose -1 is never greater.
    int nLastPosition = -1;
    for (DuiControlFactory* pFactory : factories) {
        ASSERT_NE(nullptr, pFactory->pfnGetTag);
        const CString strTag = pFactory->pfnGetTag();
        const int nPosition = BuiltinPosition(strTag);
        EXPECT_GT(nPosition, nLastPosition) << CStringA(strTag).GetString() << ": out of order or not built in";
        nLastPosition = nPosition;
        // Built-in records have nothing to shut down, so their pointer stays null.
        EXPECT_EQ(nullptr, pFactory->pfnShutdown) << CStringA(strTag).GetString();

        // Goes through the normal search by tag instead of calling this record's creator, so an
        // earlier record that wrongly claimed the tag would show up in the class check.
        std::unique_ptr<CControlBase> pControl = Create(strTag);
        if (strTag == L"flash" && pControl == nullptr) continue;  // only where the Flash player is installed
        ASSERT_NE(nullptr, pControl) << CStringA(strTag).GetString();
        EXPECT_TRUE(pControl->IsClass(strTag)) << CStringA(strTag).GetString();
        EXPECT_EQ(static_cast<CDuiObject*>(pMain), pControl->GetParent());
        EXPECT_EQ(pMain->m_hWnd, pControl->GetHWND());
    }
}

TEST_F(FactoryTest, TagsCompareExactly)
{
    // Wrong case, a trailing space, an empty tag and an unknown one are all refused. The built-in
    // tag is spelt "Myedit", so "myedit" and "MyEdit" fail as well.
    for (LPCTSTR lpszTag : {L"Div", L"DIV", L"div ", L"myedit", L"MyEdit", L"", L"nosuchtag"})
        EXPECT_EQ(nullptr, Create(lpszTag)) << CStringA(lpszTag).GetString();
    EXPECT_EQ(nullptr, DuiSystem::CreateControlByTag(nullptr, pMain->m_hWnd, pMain));
    EXPECT_NE(nullptr, Create(L"Myedit"));
}

TEST_F(FactoryTest, TheDialogBuildsItsXmlThroughTheRecords)
{
    EXPECT_TRUE(pMain->GetControl(L"btn.plain")->IsClass(L"textbtn"));
    EXPECT_TRUE(pMain->GetControl(L"panel.side")->IsClass(L"div"));
    EXPECT_TRUE(pMain->GetControl(L"btn.inner")->IsClass(L"textbtn")) << "a panel's children too";
    EXPECT_TRUE(pMain->GetControl(L"text.status")->IsClass(L"text"));
}

TEST_F(FactoryTest, AnApplicationRecordMakesOnlyTheTagsNoBuiltinRecordClaims)
{
    framework->AddControlFactory(new DuiControlFactory{&AppTag, &CreateAppControl, &ShutdownApp});
    // This record claims a built-in tag on purpose. It stands behind the built-in one and has no
    // shutdown function.
    framework->AddControlFactory(new DuiControlFactory{&AppDivTag, &CreateAppControl, nullptr});

    std::unique_ptr<CControlBase> pApp = Create(L"appctrl");
    ASSERT_NE(nullptr, pApp);
    EXPECT_TRUE(pApp->IsClass(L"appctrl"));
    // Both application records share this creator, so a count of 1 also shows that the search
    // stopped at the first record that made a control.
    EXPECT_EQ(1, g_nAppCreatorCalls) << "asked once, after every built-in record refused";

    g_nAppCreatorCalls = 0;
    std::unique_ptr<CControlBase> pDiv = Create(L"div");
    EXPECT_TRUE(pDiv->IsClass(L"div")) << "the built-in panel";
    EXPECT_EQ(0, g_nAppCreatorCalls) << "never reached for a built-in tag";

    pApp.reset();  // controls go before the dialog they were made for
    pDiv.reset();
    framework.Release();
    // Of the two application records only the first has a shutdown function, so releasing the
    // framework calls it once.
    EXPECT_EQ(1, g_nAppShutdowns);
}

TEST_F(FactoryTest, ARecordIsAddedOnceAndRemovedByTagWithoutItsShutdown)
{
    // A reference to the framework's own list, so size() shows each change made below.
    std::vector<DuiControlFactory*>& factories = *framework->GetControlFactoryList();
    const size_t nBuiltins = factories.size();
    auto* pRecord = new DuiControlFactory{&AppTag, &CreateAppControl, &ShutdownApp};
    const int nCount = static_cast<int>(nBuiltins) + 1;
    EXPECT_EQ(nCount, framework->AddControlFactory(pRecord)) << "answers the count";
    // Adding the same record again or a null one changes nothing and still answers the current
    // count.
    EXPECT_EQ(nCount, framework->AddControlFactory(pRecord));
    EXPECT_EQ(nCount, framework->AddControlFactory(nullptr));
    EXPECT_EQ(nBuiltins + 1, factories.size());

    EXPECT_TRUE(framework->RemoveControlFactory(L"appctrl"));
    EXPECT_EQ(nBuiltins, factories.size());
    EXPECT_EQ(nullptr, Create(L"appctrl"));
    // The record went with the first removal, so a second one finds nothing and answers false.
    EXPECT_FALSE(framework->RemoveControlFactory(L"appctrl"));

    // Built-in records can be removed in the same way, and then their tag makes nothing.
    EXPECT_TRUE(framework->RemoveControlFactory(L"img"));
    EXPECT_EQ(nullptr, Create(L"img"));
    EXPECT_FALSE(framework->RemoveControlFactory(L"Img"));

    framework.Release();
    // The record was taken out before the release, so its shutdown function is never called.
    EXPECT_EQ(0, g_nAppShutdowns);
}

// A plain TEST without the fixture, so no framework is made here. The first check confirms that
// none is left over from another test.
TEST(FactoryWithoutFramework, MakesNothing)
{
    EXPECT_FALSE(DuiSystem::HasInstance());
    EXPECT_EQ(nullptr, DuiSystem::CreateControlByTag(L"div", nullptr, nullptr));
    EXPECT_FALSE(DuiSystem::HasInstance()) << "no framework is started for it";
}

}  // namespace
