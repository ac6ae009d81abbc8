// Dialogs built from XML by the framework: what a template names, template ids, modeless and
// modal dialogs in the dialog list, lookups by name, removal (also during a modal run), and XML
// that does not load.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DuiEvent.h"
#include "SystemTestKit.h"

using namespace SystemTest;

namespace {

// Writes to a flag owned by the test when it is destroyed, so the flag must outlive the probe. A
// delete that happens inside the framework can then be checked without touching the freed pointer.
class DeleteProbe : public CDlgBase {
public:
    explicit DeleteProbe(bool* pDeleted) : CDlgBase(DuiSystem::GetDefaultTemplateId()), m_pDeleted(pDeleted) {}
    ~DeleteProbe() override { *m_pDeleted = true; }

private:
    bool* m_pDeleted;
};

// Each test gets a new fixture, and with it a new framework, which is why the tests can expect
// exact dialog counts. Members are destroyed in reverse order, so inLoop goes before framework.
class DialogFromXmlTest : public ::testing::Test {
protected:
    void SetUp() override { ::SetCursorPos(0, 0); }

    Framework framework;
    LoopActions inLoop;
};

TEST_F(DialogFromXmlTest, ATemplateNamesAnXmlTableEntryAFileOrTheXmlItself)
{
    struct Case {
        const wchar_t* pszTemplate;
        const wchar_t* pszXmlFile;  // null: no dialog
    };
    // A bare name is looked up in the XML table and gives that entry's file, while a name that
    // already ends in .xml only gains the "xml:" prefix. A full path stays as it is. XML text
    // makes a dialog with an empty file name, since no file is involved.
    const Case cases[] = {
        {L"dlg_child", L"dlg_child.xml"},
        {L"dlg_child.xml", L"xml:dlg_child.xml"},
        {L"skins\\dlg_x.xml", L"xml:skins\\dlg_x.xml"},
        {L"C:\\skin\\dlg_child.xml", L"C:\\skin\\dlg_child.xml"},
        {L"<?xml version='1.0'?><dlg/>", L""},
        {L"dlg_unknown", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(c.pszTemplate, nullptr, L"", TRUE, 0, FALSE);
        // The null cases leave the loop here because every check below dereferences pDlg.
        if (c.pszXmlFile == nullptr) {
            EXPECT_EQ(nullptr, pDlg) << CStringA(c.pszTemplate).GetString();
            continue;
        }
        ASSERT_NE(nullptr, pDlg) << CStringA(c.pszTemplate).GetString();
        EXPECT_EQ(CString(c.pszXmlFile), pDlg->GetXmlFile()) << CStringA(c.pszTemplate).GetString();
        EXPECT_EQ(nullptr, pDlg->GetSafeHwnd()) << "a modal dialog gets its window when it runs";
        // Removal also deletes the dialog, so pDlg dangles from here on. Doing it in every round
        // is what lets the count after the loop be 0.
        framework->RemoveDuiDialog(pDlg);
    }
    EXPECT_EQ(0, framework->GetDuiDialogCount());
}

TEST_F(DialogFromXmlTest, AModelessDialogOpensAtOnceFromInlineXmlAndJoinsTheList)
{
    // FALSE as the fourth argument asks for a modeless dialog, so the window and its controls must
    // exist as soon as the call returns. The third argument is the name that FindDuiDialog matches
    // further down.
    CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(
        L"<?xml version='1.0' encoding='utf-8'?><dlg width='200' height='100'><body>"
        L"<text name='text.inline' pos='10,10,190,40' title='内联'/></body></dlg>",
        nullptr, L"dlg.inline", FALSE, 0, TRUE);
    ASSERT_NE(nullptr, pDlg);
    EXPECT_TRUE(::IsWindow(pDlg->GetSafeHwnd()));
    ASSERT_NE(nullptr, pDlg->GetControl(L"text.inline"));
    EXPECT_EQ(pDlg, framework->FindDuiDialog(L"dlg.inline"));
    EXPECT_EQ(pDlg, framework->GetDuiDialogAt(0));
    // With one dialog listed, 0 is the only valid index. One past the end and a negative index
    // both answer null instead of reading outside the list.
    EXPECT_EQ(nullptr, framework->GetDuiDialogAt(1));
    EXPECT_EQ(nullptr, framework->GetDuiDialogAt(-1));

    // The answer 0 does not tell success from failure here: a modeless open of broken XML answers
    // 0 as well. Only the lookup by name shows that the dialog was made.
    EXPECT_EQ(0, DuiSystem::OpenDialogFromXml(L"dlg_other", nullptr, L"", FALSE));
    CDlgBase* pOther = framework->FindDuiDialog(L"dlg_other");
    ASSERT_NE(nullptr, pOther) << "named by its XML";
    EXPECT_TRUE(::IsWindowVisible(pOther->GetSafeHwnd()));
}

TEST_F(DialogFromXmlTest, TemplateIdsComeFromTheParentDialogElseTheProcessDefault)
{
    ASSERT_EQ(102u, DuiSystem::GetDefaultTemplateId());
    std::unique_ptr<CDlgBase> pParent = std::make_unique<CDlgBase>(103);
    // A template id of 0 means that none was given, so the child takes 103 from its parent. pLoose
    // has no parent and falls back to the default 102, and pGiven keeps its explicit 104 although
    // its parent has 103.
    CDlgBase* pChild = DuiSystem::CreateDialogFromXml(L"dlg_child", pParent.get(), L"", TRUE, 0, TRUE);
    ASSERT_NE(nullptr, pChild);
    EXPECT_EQ(103u, pChild->GetIDTemplate());
    EXPECT_EQ(static_cast<CDuiObject*>(pParent.get()), pChild->GetParentObject());
    CDlgBase* pLoose = DuiSystem::CreateDialogFromXml(L"dlg_child", nullptr, L"", TRUE, 0, TRUE);
    EXPECT_EQ(102u, pLoose->GetIDTemplate());
    CDlgBase* pGiven = DuiSystem::CreateDialogFromXml(L"dlg_child", pParent.get(), L"", TRUE, 104, TRUE);
    EXPECT_EQ(104u, pGiven->GetIDTemplate());
    EXPECT_EQ(0, DuiSystem::ResolveDialogTemplate(L"dlg_child", pParent.get(), 0));
    // pParent is a local and is destroyed when the body ends, before the fixture's members, so the
    // release cannot be left to the fixture.
    framework.Release();  // the listed dialogs go before the parent they point at
}

TEST_F(DialogFromXmlTest, FindDialogAnswersTheFirstOfTwoWithTheSameName)
{
    CDlgBase* pFirst = DuiSystem::CreateDialogFromXml(L"dlg_child", nullptr, L"twin", TRUE, 0, TRUE);
    CDlgBase* pSecond = DuiSystem::CreateDialogFromXml(L"dlg_child", nullptr, L"twin", TRUE, 0, TRUE);
    // The lookup goes by the order in which the dialogs were added, so the second twin is found
    // only once the first is gone.
    EXPECT_EQ(pFirst, framework->FindDuiDialog(L"twin"));
    framework->RemoveDuiDialog(pFirst);
    EXPECT_EQ(pSecond, framework->FindDuiDialog(L"twin"));
    // The second dialog is still listed as "twin", so a null answer here shows that names are
    // compared with their case.
    EXPECT_EQ(nullptr, framework->FindDuiDialog(L"Twin"));
}

TEST_F(DialogFromXmlTest, RemovingADialogDeletesItListedOrNot)
{
    bool bListedDeleted = false;
    bool bLooseDeleted = false;
    // The probes must come from the heap, because RemoveDuiDialog deletes what it is given.
    auto* pListed = new DeleteProbe(&bListedDeleted);
    framework->AddDuiDialog(pListed);
    // Adding null must leave the list alone: the count below is 1, for the probe only.
    framework->AddDuiDialog(nullptr);
    EXPECT_EQ(1, framework->GetDuiDialogCount());
    framework->RemoveDuiDialog(pListed);
    EXPECT_TRUE(bListedDeleted);
    EXPECT_EQ(0, framework->GetDuiDialogCount());
    framework->RemoveDuiDialog(new DeleteProbe(&bLooseDeleted));
    EXPECT_TRUE(bLooseDeleted);
    framework->RemoveDuiDialog(nullptr);
}

TEST_F(DialogFromXmlTest, AModalDialogRunsUntilItsButtonEndsItAndIsThenDeleted)
{
    CDlgBase* pSeen = nullptr;
    CDuiObject* pSeenParent = nullptr;
    CDlgBase* pParent = OpenMainDialog();
    // The action has to be registered before the dialog is opened, since the modal open does not
    // return until the run ends. With nothing waiting to click the button, the test would hang.
    inLoop.When([]() { return IsUp(LastDialog()); },
                [&]() {
                    pSeen = LastDialog();
                    // The parent is read while the dialog is alive. After the run the dialog has
                    // been deleted, so pSeen may only be compared and not dereferenced.
                    pSeenParent = pSeen->GetParentObject();
                    ClickControl(*pSeen, pSeen->GetControl(L"button.cancel"));
                });
    EXPECT_EQ(IDCANCEL, DuiSystem::OpenDialogFromXml(L"dlg_child", pParent, L"child", TRUE));
    EXPECT_NE(nullptr, pSeen);
    EXPECT_EQ(static_cast<CDuiObject*>(pParent), pSeenParent);
    EXPECT_EQ(nullptr, framework->FindDuiDialog(L"child")) << "removed after its run";
    // The one dialog left is the main dialog, which served as the parent.
    EXPECT_EQ(1, framework->GetDuiDialogCount());
}

TEST_F(DialogFromXmlTest, RemovingADialogDuringItsModalRunEndsTheRunWhichThenDeletesIt)
{
    // The dialog is removed from inside its own message loop, where deleting it at once would pull
    // the object from under the running DoModal. The run therefore ends first, with IDCANCEL as
    // its result.
    inLoop.When([]() { return IsUp(LastDialog()); },
                [this]() { framework->RemoveDuiDialog(framework->FindDuiDialog(L"child")); });
    EXPECT_EQ(IDCANCEL, DuiSystem::OpenDialogFromXml(L"dlg_child", nullptr, L"child", TRUE));
    EXPECT_EQ(0, framework->GetDuiDialogCount());
}

TEST_F(DialogFromXmlTest, WhatCannotBeMadeAnswersNothing)
{
    EXPECT_EQ(0, DuiSystem::OpenDialogFromXml(L"dlg_unknown", nullptr, L"", TRUE));
    EXPECT_EQ(nullptr, DuiSystem::CreateDialogFromXml(L"dlg_child", nullptr, L"", FALSE, 9999, TRUE))
        << "no template 9999: no window, no dialog";
    EXPECT_EQ(0, framework->GetDuiDialogCount());
}

// lParam carries the address of the caller's int. Returning TRUE keeps the enumeration going to
// the last window.
BOOL CALLBACK CountVisibleWindow(HWND hWnd, LPARAM lParam)
{
    if (::IsWindowVisible(hWnd)) ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

int VisibleWindowsOfThisThread()
{
    int nCount = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), CountVisibleWindow, reinterpret_cast<LPARAM>(&nCount));
    return nCount;
}

TEST_F(DialogFromXmlTest, XmlThatDoesNotLoadMakesNoDialogAndShowsNoWindow)
{
    // The text stops in the middle of an attribute name, so no element is ever closed. The string
    // is a local because the lambdas below capture it by reference.
    const CString strCut = L"<?xml version='1.0'?><dlg width='200' height='100'><body>"
                           L"<text name='text.cut' pos='10,10,190,40' tit";
    const UINT nTemplate = DuiSystem::GetDefaultTemplateId();
    // Each entry makes one attempt and answers true when it failed in the expected way: null from
    // a create, 0 from an open, FALSE from Create, or -1 from DoModal.
    const struct {
        const char* what;
        std::function<bool()> fails;
    } cases[] = {
        {"modeless, from cut text",
         [&]() { return DuiSystem::CreateDialogFromXml(strCut, nullptr, L"", FALSE, 0, TRUE) == nullptr; }},
        {"modal, from cut text",
         [&]() { return DuiSystem::CreateDialogFromXml(strCut, nullptr, L"", TRUE, 0, TRUE) == nullptr; }},
        {"opened modeless", [&]() { return DuiSystem::OpenDialogFromXml(strCut, nullptr, L"", FALSE) == 0; }},
        {"opened modal", [&]() { return DuiSystem::OpenDialogFromXml(strCut, nullptr, L"", TRUE) == 0; }},
        {"a dialog object created with cut text",
         [&]() {
             CDlgBase dialog(nTemplate);
             dialog.SetXmlContent(L"<dlg width='200' height='100'><body><text ");
             return !dialog.Create(nTemplate, nullptr) && dialog.GetSafeHwnd() == nullptr;
         }},
        {"a dialog object run modally with cut text",
         [&]() {
             CDlgBase dialog(nTemplate);
             dialog.SetXmlContent(L"<dlg width='200' height='100'><body><text ");
             return dialog.DoModal() == -1;
         }},
        {"a dialog object naming a file that does not exist",
         [&]() {
             CDlgBase dialog(nTemplate);
             dialog.SetXmlFile(L"xml:dlg_missing.xml");
             return !dialog.Create(nTemplate, nullptr);
         }},
    };
    // The thread may already own visible windows, so the later counts are compared with this one
    // and not with 0.
    const int nVisibleBefore = VisibleWindowsOfThisThread();
    for (const auto& c : cases) {
        EXPECT_TRUE(c.fails()) << c.what;
        // Messages still in the queue are handled before counting, so a window that would appear
        // late is caught too.
        VxTest::PumpPending();
        EXPECT_EQ(nVisibleBefore, VisibleWindowsOfThisThread()) << c.what;
        EXPECT_EQ(0, framework->GetDuiDialogCount()) << c.what;
    }
}

}  // namespace
