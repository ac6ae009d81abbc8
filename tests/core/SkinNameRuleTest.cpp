// Which names a skin may give for its files: those that stay inside the folder they are joined
// to, and name a file there rather than a device of the system.
#include <gtest/gtest.h>

#include "DuiPathText.h"

namespace {

struct NameRow {
    const wchar_t* name;
    bool bInside;
};

// Rows from the rules of Windows paths: a drive, a stream or a root makes a name absolute; a
// segment of two or more dots (trailing spaces and dots are dropped) climbs; and the reserved
// device names, alone or followed by an extension, in any case, name a device wherever they
// stand (CON, PRN, AUX, NUL, COM0-COM9, COM¹-COM³, LPT0-LPT9, LPT¹-LPT³, and the console's
// CONIN$ and CONOUT$).
const NameRow kNames[] = {
    {L"", false},
    {L"C:\\Windows\\win.ini", false},
    {L"c:relative.png", false},
    {L"\\rooted.png", false},
    {L"/rooted.png", false},
    {L"\\\\server\\share\\a.png", false},
    {L"\\\\?\\C:\\a.png", false},
    {L"a.png:stream", false},
    {L"..\\a.png", false},
    {L"xml\\..\\..\\a.png", false},
    {L"xml/../a.png", false},
    {L"...\\a.png", false},
    {L".. \\a.png", false},
    {L"CON", false},
    {L"con", false},
    {L"Con.png", false},
    {L"PRN", false},
    {L"aux.xml", false},
    {L"NUL", false},
    {L"nul.tar.gz", false},
    {L"COM0", false},
    {L"COM1", false},
    {L"com9.bmp", false},
    {L"COM\u00b9", false},
    {L"COM\u00b3.png", false},
    {L"LPT0", false},
    {L"lpt1", false},
    {L"LPT9.txt", false},
    {L"LPT\u00b2", false},
    {L"CONIN$", false},
    {L"conout$", false},
    {L"CON .png", false},
    {L"xml\\NUL.png", false},
    {L"skins/aux/a.png", false},
    {L"a.png", true},
    {L"xml\\dlg_main.xml", true},
    {L"skins/bg.png", true},
    {L".\\a.png", true},
    {L"a..b.png", true},
    {L"..a.png", true},
    {L"console.png", true},
    {L"con_bg.png", true},
    {L"icon.png", true},
    {L"xml\\contact.xml", true},
    {L"COM10", true},
    {L"LPT", true},
    {L"lpt10.png", true},
    {L"com.png", true},
    {L"nul2.xml", true},
    {L"auxiliary.png", true},
    {L"prnt.png", true},
    {L"CONIN", true},
    {L"COMx.png", true},
    {L"\u5b57\\\u56fe.png", true},
};

TEST(SkinNameRule, ANameStaysInsideOnlyWhenItIsRelativeDoesNotClimbAndNamesNoDevice)
{
    for (const NameRow& row : kNames) {
        SCOPED_TRACE(CStringA(row.name).GetString());
        EXPECT_EQ(row.bInside, DuiPathText::StaysInside(row.name) != FALSE);
    }
}

}  // namespace
