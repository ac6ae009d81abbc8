// A change the function library refuses while another program holds its files: the child
// process that holds them for the page tests, and the refusal's words.
#include <gtest/gtest.h>

#include "AppTestKit.h"
#include "HoldingChild.h"
#include "RefusedChange.h"

namespace {

// The child of the page tests that meet a refusal: holds the lock every process loading the
// function library from this folder shares around its changes, until it is let go.
TEST(RefusedChange, DISABLED_ChildHoldsTheLibraryFiles)
{
    if (!VxTest::HoldingChild::IsChild()) GTEST_SKIP() << "run by its parent only";
    ASSERT_EQ(VxFunTest_HoldSharedLock(1), 1);
    VxTest::HoldingChild::ReadyAndWait();
    VxFunTest_HoldSharedLock(0);
    ::ExitProcess(0);  // the parent's files stay as they are: no clean-up of a test run
}

// Refused twice, the box comes twice; "取消" gives up with the library's 0, and an answer
// other than 0 shows nothing.
TEST(RefusedChange, IsToldUntilTheUserGivesUpOrTheChangeIsMade)
{
    AppTest::RecordingShell shell;
    auto& record = AppTest::RecordingShell::Record();
    int asked = 0;
    record.whenShown = [&] { record.messageAnswer = asked >= 3 ? IDCANCEL : IDOK; };
    EXPECT_EQ(ChangeOrTellRefusal(nullptr, L"卸载", [&] { ++asked; return 0; }), 0);
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(record.messages.size(), 3u);
    EXPECT_EQ(record.messages[0], L"卸载未能完成，请稍后重试。|提示|" + std::to_wstring(MB_RETRYCANCEL | MB_ICONWARNING));
    record.messages.clear();
    EXPECT_EQ(ChangeOrTellRefusal(nullptr, L"卸载", [] { return 1; }), 1);
    EXPECT_TRUE(record.messages.empty());
}

}  // namespace
