/*
 * Turns attribute text into the values that item records hold. Both alignment parsers search their
 * own word table through one template; the column versions preset ITEM_ALIGN_INHERIT, so a failed
 * search leaves that value standing. No state is kept here, and only the picture syntax consults
 * DuiSystem.
 */
#include "ItemAttributeSyntax.h"

#include "DuiObject.h"
#include "DuiSystem.h"

namespace {

struct AlignWord {
    LPCTSTR lpszWord;
    UINT uValue;
};

const AlignWord kHAlignWords[] = {{L"left", 0}, {L"center", 0x4000}, {L"right", 0x8000}};
const AlignWord kVAlignWords[] = {{L"top", 0}, {L"middle", 0x1000}, {L"bottom", 0x2000}};

template <size_t N>
BOOL FindAlignWord(const AlignWord (&words)[N], const CString& strValue, UINT& uAlign)
{
    // The comparison is exact, case included: "Left" matches nothing and uAlign keeps what the
    // caller put there.
    for (const AlignWord& word : words) {
        if (strValue == word.lpszWord) {
            uAlign = word.uValue;
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

Gdiplus::ARGB ParseItemColor(const CString& strValue)
{
    return strValue.IsEmpty() ? 0 : ParseColorAttribute(strValue).GetValue();
}

int ParseItemInt(const CString& strValue, int nDefault)
{
    return strValue.IsEmpty() ? nDefault : DuiStrToInt(strValue);
}

BOOL ParseHAlignWord(const CString& strValue, UINT& uAlign) { return FindAlignWord(kHAlignWords, strValue, uAlign); }

BOOL ParseVAlignWord(const CString& strValue, UINT& uAlign) { return FindAlignWord(kVAlignWords, strValue, uAlign); }

UINT ParseColumnHAlign(const CString& strValue)
{
    UINT uAlign = ITEM_ALIGN_INHERIT;
    ParseHAlignWord(strValue, uAlign);
    return uAlign;
}

UINT ParseColumnVAlign(const CString& strValue)
{
    UINT uAlign = ITEM_ALIGN_INHERIT;
    ParseVAlignWord(strValue, uAlign);
    return uAlign;
}

ItemPictureValue ParseItemPictureValue(const CString& strValue)
{
    ItemPictureValue value;
    CString strPicture = strValue;
    if (strPicture.Left(5) == L"skin:") {
        DuiSystem* pSystem = DuiSystem::HasInstance() ? DuiSystem::GetInstance() : nullptr;
        // GetSkin receives the whole name, prefix included. Without a framework object the text
        // becomes empty, which ends as no picture.
        strPicture = pSystem != nullptr ? pSystem->GetSkin(strPicture) : CString();
    }
    // Tested after the skin lookup, so a skin entry may itself be either kind: "a.png" gives a
    // file, "3" gives frame 3.
    if (strPicture.Find(L'.') >= 0) {
        value.strFile = strPicture;
    } else if (!strPicture.IsEmpty()) {
        value.nIndex = DuiStrToInt(strPicture);
    }
    return value;
}
