// The feedback and about dialogs of the main window's menu, run modally from the product skin.
#include <gtest/gtest.h>

#include <string>

#include "AppTestKit.h"
#include "DuiEditBase.h"
#include "DuiHandlerAboutUS.h"
#include "DuiHandlerSuggest.h"
#include "VexanorFunTest.h"

namespace {

using AppTest::MainWindow;

std::wstring Journal()
{
    wchar_t text[8192] = {};
    VxFunTest_GetJournal(text, 8192);
    return text;
}

int Count(const std::wstring& text, const std::wstring& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

template <typename Handler>
Handler* NewestHandler()
{
    DuiSystem* pSystem = DuiSystem::GetInstance();
    return pSystem ? dynamic_cast<Handler*>(pSystem->GetDuiHandlerAt(pSystem->GetDuiHandlerCount() - 1)) : nullptr;
}

CString g_seenVersion;

// Runs inside the modal run: presses "提交" as the user would, with the edits as they are.
void CALLBACK CommitFeedback(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    if (auto* pHandler = NewestHandler<CDuiHandlerSuggest>()) pHandler->OnDuiMessage(0, L"button.commit", DUIMSG_CLICK, 0, 0);
}

void CALLBACK ReadVersionAndClose(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    DuiSystem* pSystem = DuiSystem::GetInstance();
    CDlgBase* pDlg = pSystem ? pSystem->GetDuiDialogAt(pSystem->GetDuiDialogCount() - 1) : nullptr;
    if (pDlg == nullptr) return;
    VxTest::SaveWindowPng(pDlg->GetSafeHwnd(), L"app_about_dialog");
    if (auto* pControl = dynamic_cast<CControlBaseFont*>(pDlg->GetControl(L"soft.version"))) g_seenVersion = pControl->GetTitle();
    pDlg->EndWithOk();
}

TEST(FeedbackDialog, EmptyEditsStillSendOnceAndEndTheDialog)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    VxFunTest_ClearJournal();
    CDlgBase* pDlg = DuiSystem::CreateDialogFromXml(L"dlg_suggest", window.Dialog(), L"", TRUE, 0, TRUE);
    ASSERT_NE(pDlg, nullptr);
    auto* pHandler = new CDuiHandlerSuggest;
    pHandler->SetDialog(pDlg);
    DuiSystem::BindDuiHandler(pDlg, pHandler, L"", FALSE);
    ::SetTimer(nullptr, 0, 50, &CommitFeedback);
    EXPECT_EQ(pDlg->DoModal(), 2);
    DuiSystem::GetInstance()->RemoveDuiHandler(pHandler);
    DuiSystem::GetInstance()->RemoveDuiDialog(pDlg);
    const std::wstring journal = Journal();
    EXPECT_EQ(Count(journal, L"6 SubmitFeedback(1.0.0.1, "), 1) << journal;
    EXPECT_NE(journal.find(L", 0 characters) = 1"), std::wstring::npos) << journal;
}

TEST(FeedbackDialog, TheMenuItemOpensItAndLeavesNoHandlerBehind)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    VxFunTest_ClearJournal();
    const int nBefore = DuiSystem::GetInstance()->GetDuiHandlerCount();
    ::SetTimer(nullptr, 0, 50, &CommitFeedback);
    EXPECT_EQ(window.Handler()->OnDuiMessage(0, L"item_suggest", DUIMSG_CLICK, 0, 0), 1);
    EXPECT_EQ(DuiSystem::GetInstance()->GetDuiHandlerCount(), nBefore);
    EXPECT_EQ(Count(Journal(), L"6 SubmitFeedback("), 1);
}

struct AboutCase {
    const char* name;
    const wchar_t* programFolderIni;  // null: no "Version.ini" beside the program
    const wchar_t* expected;
};

class AboutDialog : public ::testing::TestWithParam<AboutCase> {};

// The program here is the test executable: its folder is the one that counts, not the
// current directory (the build's program folder, whose "Version.ini" says otherwise).
TEST_P(AboutDialog, ShowsTheProgramFoldersVersion)
{
    const std::wstring ini = VxTest::ExeDir() + L"\\Version.ini";
    ::DeleteFileW(ini.c_str());
    if (GetParam().programFolderIni) ::WritePrivateProfileStringW(L"ROOT", L"Version", GetParam().programFolderIni, ini.c_str());
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    g_seenVersion.Empty();
    ::SetTimer(nullptr, 0, 200, &ReadVersionAndClose);
    EXPECT_EQ(window.Handler()->OnDuiMessage(0, L"item_aboutus", DUIMSG_CLICK, 0, 0), 1);
    EXPECT_EQ(g_seenVersion, GetParam().expected);
    ::DeleteFileW(ini.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, AboutDialog,
                         ::testing::Values(AboutCase{"Written", L"2.3.4.5", L"当前版本：V2.3.4.5"},
                                           AboutCase{"Missing", nullptr, L"当前版本：V1.0.0.1"}),
                         [](const ::testing::TestParamInfo<AboutCase>& info) { return std::string(info.param.name); });

}  // namespace
