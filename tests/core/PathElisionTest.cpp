// The message box's rule for a path too long for its line: the middle folders give way to "…".
// Widths here are one pixel a UTF-16 unit, so each case can be followed by counting.
#include <gtest/gtest.h>

#include "DuiPathElision.h"

namespace {

int UnitWidth(const CString& strLine) { return strLine.GetLength(); }

struct ElisionCase {
    const wchar_t* pszLine;
    int nMaxWidth;
    const wchar_t* pszShown;
};

const ElisionCase kElisionCases[] = {
    // A line that fits, or has no path, or cannot show even the root and the mark, stays.
    {L"P：C:\\one\\two\\three\\last", 23, L"P：C:\\one\\two\\three\\last"},
    {L"一行没有路径的很长的文字", 5, L"一行没有路径的很长的文字"},
    {L"P：C:\\one\\two\\three\\last", 5, L"P：C:\\one\\two\\three\\last"},
    {L"abC:\\one\\two\\three", 8, L"abC:\\one\\two\\three"},
    // Root and last folder always; then folders from the end and the start in turn while they fit.
    {L"P：C:\\one\\two\\three\\last", 22, L"P：C:\\one\\…\\three\\last"},
    {L"P：C:\\one\\two\\three\\last", 20, L"P：C:\\…\\three\\last"},
    {L"P：C:\\one\\two\\three\\last", 11, L"P：C:\\…\\last"},
    {L"P：C:/one/two/three/last", 11, L"P：C:/…/last"},
    // A last folder too wide for the line keeps its end, never half of a surrogate pair.
    {L"P：C:\\one\\two\\three\\last", 10, L"P：C:\\…last"},
    {L"P：C:\\one\\two\\three\\last", 8, L"P：C:\\…st"},
    {L"C:\\d\\x\U0001F600y", 7, L"C:\\…\U0001F600y"},
    {L"C:\\d\\x\U0001F600y", 6, L"C:\\…y"},
    {L"C:\\" L"llllllllllllllllllll", 10, L"C:\\…llllll"},
    // A separator at the end stays; a share keeps its server and share name.
    {L"C:\\a\\bb\\ccc\\", 9, L"C:\\…\\ccc\\"},
    {L"\\\\srv\\share\\a\\b\\c.txt", 19, L"\\\\srv\\share\\…\\c.txt"},
    // Each line on its own: the path's line is shortened, the lines after it stay whole.
    {L"下载目录的路径太长：C:\\aa\\bb\\cc\n之后的一行", 17, L"下载目录的路径太长：C:\\…\\cc\n之后的一行"},
    {L"路径：C:\\aa\\bb\\cc\r\n之后的一行很长很长很长很长", 10, L"路径：C:\\…\\cc\r\n之后的一行很长很长很长很长"},
};

TEST(PathElision, APathTooLongForItsLineLosesItsMiddleFolders)
{
    for (const ElisionCase& c : kElisionCases) {
        const CString strShown = DuiElidePathsInText(c.pszLine, c.nMaxWidth, &UnitWidth);
        EXPECT_STREQ(c.pszShown, strShown.GetString()) << CStringA(c.pszLine).GetString() << " in " << c.nMaxWidth;
    }
}

}  // namespace
