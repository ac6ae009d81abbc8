/*
 * Checks the texts returned by two start helpers: the program path cut from a command line, and
 * the message shown when the skin does not load. Both are called as plain functions with no window
 * built, so the command lines come from a table and the load results are passed in as arguments.
 */
#include <gtest/gtest.h>

#include "AppTestKit.h"
#include "VexanorStart.h"

namespace {

struct ArgumentCase {
    const wchar_t* commandLine;
    const wchar_t* first;
};

class FirstArgument : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(FirstArgument, IsTheProgramAsItWasStarted)
{
    EXPECT_STREQ(FirstCommandLineArgument(GetParam().commandLine).GetString(), GetParam().first);
}

// A quoted path keeps its spaces and loses its quotes and what follows. Empty and null command
// lines both give an empty string.
INSTANTIATE_TEST_SUITE_P(Cases, FirstArgument,
                         ::testing::Values(ArgumentCase{L"\"C:\\Program Files\\V\\Vexanor.exe\" /x",
                                                        L"C:\\Program Files\\V\\Vexanor.exe"},
                                           ArgumentCase{L"Vexanor.exe", L"Vexanor.exe"}, ArgumentCase{L"", L""},
                                           ArgumentCase{nullptr, L""}));

TEST(SkinFailure, NamesTheFileAndTheReason)
{
    const CString missing = AppTest::ProgramFolder() + L"no-such.ui";
    const CString present = AppTest::ProgramFolder() + L"Vexanor.ui";
    EXPECT_TRUE(DescribeSkinFailure(present, TRUE, TRUE).IsEmpty());
    // The failures in order: the file is absent, the file is there but did not open, and it opened
    // without yielding the main dialog. The last one names dlg_main.
    const CString reasons[] = {DescribeSkinFailure(missing, FALSE, FALSE), DescribeSkinFailure(present, FALSE, FALSE),
                               DescribeSkinFailure(present, TRUE, FALSE)};
    EXPECT_NE(reasons[0].Find(L"no-such.ui"), -1);
    EXPECT_NE(reasons[1].Find(L"Vexanor.ui"), -1);
    EXPECT_NE(reasons[2].Find(L"dlg_main"), -1);
    EXPECT_NE(reasons[0], reasons[1]);
    EXPECT_NE(reasons[1], reasons[2]);

    // A package that could not be read gives its own reason, whether its archive opened or not.
    const CString strReason = L"Vexanor.ui\\xml\\resource.xml: the resource list of the skin does not parse";
    for (BOOL bOpen : {TRUE, FALSE}) {
        const CString strText = DescribeSkinFailure(present, bOpen, FALSE, strReason);
        EXPECT_NE(strText.Find(strReason), -1) << CStringA(strText).GetString();
        EXPECT_EQ(strText.Find(L"dlg_main"), -1) << CStringA(strText).GetString();
    }
    // An absent file is reported by name even when a reason is passed too.
    EXPECT_NE(DescribeSkinFailure(missing, FALSE, FALSE, strReason).Find(L"no-such.ui"), -1) << "a missing package first";
}

}  // namespace
