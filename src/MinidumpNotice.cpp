/*
 * Builds the user's notice after a dump attempt, shows it through a replaceable box and passes the
 * outcome back unchanged.
 */
#include "MinidumpNotice.h"

#include <cstdio>
#include <cwchar>

namespace {

int ShowNoticeBox(const wchar_t* text) { return ::MessageBoxW(nullptr, text, nullptr, MB_OK); }

CrashNoticeBox g_noticeBox = ShowNoticeBox;

}  // namespace

void SetCrashNoticeBox(CrashNoticeBox box) { g_noticeBox = box ? box : ShowNoticeBox; }

bool OnMinidumpWritten(const wchar_t*, const wchar_t* dumpId, void*, EXCEPTION_POINTERS*, AssertionRecord*, bool succeeded)
{
    wchar_t text[200];
    if (succeeded) {
        _snwprintf(text, 200, L"程序发生崩溃，Dump文件：%s", dumpId ? dumpId : L"");
        // _snwprintf writes no terminator when the text fills the buffer, so a long dumpId is cut
        // here.
        text[199] = L'\0';
    } else {
        _snwprintf(text, 200, L"%s", L"生成Dump文件失败");
    }
    g_noticeBox(text);
    std::fflush(stdout);
    return succeeded;
}
