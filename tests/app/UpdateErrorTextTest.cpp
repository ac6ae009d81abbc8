// The update library's result codes and their texts.
#include <gtest/gtest.h>

#include <cwchar>

#include "UpdateErrorText.h"

namespace {

struct CodeCase {
    int code;
    const wchar_t* text;
};

class UpdateErrorText : public ::testing::TestWithParam<CodeCase> {};

TEST_P(UpdateErrorText, NamesTheCode)
{
    EXPECT_STREQ(GetUpdateErrorText(GetParam().code), GetParam().text) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, UpdateErrorText,
    ::testing::Values(CodeCase{-1, L"未知错误"}, CodeCase{0, L"更新成功"}, CodeCase{5, L"已经是最新的版本，无需更新"},
                      CodeCase{7, L"不再支持此版本，请前往官网下载。"},
                      CodeCase{23, L"在替换文件的过程中发生了错误。目标文件可能被占用/保护"},
                      CodeCase{33, L"在下载任务之前，必须执行一次查询的操作。"},
                      // Outside the table: the new-version code without a text, past the end, below it.
                      CodeCase{8, L"未知错误"}, CodeCase{34, L"未知错误"}, CodeCase{-2, L"未知错误"}));

TEST(UpdateErrorTextTable, EveryCodeFromZeroTo33ButEightHasItsOwnText)
{
    for (int code = 0; code <= 33; ++code) {
        if (code == 8) continue;
        EXPECT_STRNE(GetUpdateErrorText(code), L"未知错误") << code;
    }
}

}  // namespace
