#include "DuiObject.h"

#include <shlwapi.h>

#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "DuiLoadBudget.h"
#include "DuiHandler.h"
#include "DuiSystem.h"

namespace {

bool IsDecimalDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

// A decimal floating-point number as the C runtime's atof reads it: leading white space,
// an optional sign, digits with an optional fraction and exponent; 0 when there is none.
// wcstod is not used because it also takes hexadecimal floats, "inf" and "nan".
double ReadDecimal(LPCTSTR p)
{
    while (iswspace(*p)) ++p;
    bool bNegative = false;
    if (*p == L'+' || *p == L'-') bNegative = (*p++ == L'-');
    double dValue = 0.0;
    bool bDigits = false;
    for (; IsDecimalDigit(*p); ++p, bDigits = true) dValue = dValue * 10.0 + (*p - L'0');
    if (*p == L'.') {
        double dScale = 0.1;
        for (++p; IsDecimalDigit(*p); ++p, bDigits = true, dScale /= 10.0) dValue += (*p - L'0') * dScale;
    }
    if (bDigits && (*p == L'e' || *p == L'E')) {
        LPCTSTR q = p + 1;
        bool bNegExp = false;
        if (*q == L'+' || *q == L'-') bNegExp = (*q++ == L'-');
        if (IsDecimalDigit(*q)) {
            int nExp = 0;
            for (; IsDecimalDigit(*q); ++q) nExp = nExp < 1000 ? nExp * 10 + (*q - L'0') : nExp;
            dValue *= std::pow(10.0, bNegExp ? -nExp : nExp);
        }
    }
    return bNegative ? -dValue : dValue;
}

// Truncation toward zero that stays defined for values outside int (and for NaN).
int ClampToInt(double dValue)
{
    if (std::isnan(dValue)) return 0;
    if (dValue >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (dValue <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(dValue);
}

int ClampToInt(long long llValue)
{
    if (llValue > INT_MAX) return INT_MAX;
    if (llValue < INT_MIN) return INT_MIN;
    return static_cast<int>(llValue);
}

int HexDigitValue(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9') return ch - L'0';
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
    return -1;
}

// One hex pair of a six-digit colour. A pair beyond the end of a short text reads 0 rather
// than whatever follows the text in memory.
BYTE HexPairAt(LPCTSTR lpszText, size_t nOffset)
{
    if (lpszText == nullptr || wcsnlen(lpszText, nOffset + 1) <= nOffset) return 0;
    return static_cast<BYTE>(HexStringToInt(lpszText + nOffset, 2));
}

// One item of an "r,g,b" / "a,r,g,b" colour: the atoi rule, low 8 bits.
BYTE ColorComponent(const CString& strItem) { return static_cast<BYTE>(_wtoi(strItem) & 0xFF); }

struct NamedCode {
    LPCTSTR lpszName;
    UINT uCode;
};

const NamedCode kKeyNames[] = {
    {L"RETURN", VK_RETURN}, {L"ESC", VK_ESCAPE}, {L"BACK", VK_BACK},   {L"TAB", VK_TAB},
    {L"SPACE", VK_SPACE},   {L"PRIOR", VK_PRIOR}, {L"NEXT", VK_NEXT},  {L"END", VK_END},
    {L"HOME", VK_HOME},     {L"LEFT", VK_LEFT},   {L"UP", VK_UP},      {L"RIGHT", VK_RIGHT},
    {L"DOWN", VK_DOWN},     {L"SELECT", VK_SELECT}, {L"PRINT", VK_PRINT}, {L"INSERT", VK_INSERT},
    {L"DELETE", VK_DELETE}, {L"F1", VK_F1},       {L"F2", VK_F2},      {L"F3", VK_F3},
    {L"F4", VK_F4},         {L"F5", VK_F5},       {L"F6", VK_F6},      {L"F7", VK_F7},
    {L"F8", VK_F8},         {L"F9", VK_F9},       {L"F10", VK_F10},    {L"F11", VK_F11},
    {L"F12", VK_F12},
};

const NamedCode kModifierNames[] = {
    {L"CTRL", DUI_MODIFIER_CTRL},
    {L"ALT", DUI_MODIFIER_ALT},
    {L"SHIFT", DUI_MODIFIER_SHIFT},
};

template <size_t N>
UINT LookupCode(const NamedCode (&table)[N], const CString& strName)
{
    for (const NamedCode& entry : table) {
        if (strName == entry.lpszName) return entry.uCode;
    }
    return 0;
}

UINT KeyCodeFromWord(const CString& strWord)
{
    if (UINT uCode = LookupCode(kKeyNames, strWord)) return uCode;
    // Digits and (already upper-cased) letters are their own virtual-key codes.
    const wchar_t ch = strWord[0];
    if (IsDecimalDigit(ch) || (ch >= L'A' && ch <= L'Z')) return ch;
    return 0;
}

struct NamedCursor {
    LPCTSTR lpszName;
    LPCTSTR lpszCursor;
};

const NamedCursor kCursorNames[] = {
    {L"arrow", IDC_ARROW},   {L"wait", IDC_WAIT}, {L"cross", IDC_CROSS}, {L"sizewe", IDC_SIZEWE},
    {L"sizens", IDC_SIZENS}, {L"hand", IDC_HAND}, {L"help", IDC_HELP},
};

const LPCTSTR kEventFlagNames[DUI_EVENT_FLAG_COUNT] = {
    L"mousemove", L"mouseldown", L"mouselup", L"mouseldblclk",
    L"mouserdown", L"mouserup", L"mouserdblclk", L"keydown",
};

}  // namespace

// ---- Position strings ---------------------------------------------------------------------

LPCTSTR ParsePositionItem(LPCTSTR lpszText, PositionItem& item)
{
    item = PositionItem();
    if (lpszText == nullptr) return nullptr;
    LPCTSTR p = lpszText;
    while (*p == L' ') ++p;
    if (*p == L'|') {
        item.nType = PositionItem::TYPE_CENTER;
        ++p;
    } else if (*p == L'%') {
        item.nType = PositionItem::TYPE_PERCENT;
        ++p;
    }
    if (*p == L'-') {
        item.bNegative = TRUE;
        ++p;
    }
    item.fValue = static_cast<float>(ReadDecimal(p));
    LPCTSTR pComma = wcschr(p, L',');
    return pComma != nullptr ? pComma + 1 : nullptr;
}

int PositionItemToValue(const PositionItem& item, int nMin, int nMax)
{
    const long long llSpan = static_cast<long long>(nMax) - nMin;
    const long long llValue = ClampToInt(static_cast<double>(item.fValue));
    switch (item.nType) {
    case PositionItem::TYPE_CENTER: {
        const long long llMid = nMin + llSpan / 2;
        return ClampToInt(item.bNegative ? llMid - llValue : llMid + llValue);
    }
    case PositionItem::TYPE_PERCENT: {
        // The sign written before a per-cent item is ignored; only the far edge limits it.
        const int nValue = ClampToInt(nMin + std::trunc(static_cast<double>(item.fValue) * llSpan / 100.0));
        return nValue > nMax ? nMax : nValue;
    }
    default:
        return ClampToInt(item.bNegative ? nMax - llValue : nMin + llValue);
    }
}

int ParsePositionItems(LPCTSTR lpszText, PositionItem* pItems, int nMaxItems)
{
    int nCount = 0;
    for (LPCTSTR p = lpszText; p != nullptr && nCount < nMaxItems; ++nCount) {
        p = ParsePositionItem(p, pItems[nCount]);
    }
    return nCount;
}

// ---- Numbers and booleans -----------------------------------------------------------------

int DuiStrToInt(LPCTSTR lpszText) { return lpszText != nullptr ? StrToIntW(lpszText) : 0; }

BOOL ParseTrueRule(const CString& strValue)
{
    return (DuiStrToInt(strValue) > 0 || strValue == L"true") ? TRUE : FALSE;
}

BOOL ParseNumberRule(const CString& strValue) { return DuiStrToInt(strValue) > 0 ? TRUE : FALSE; }

// ---- Colours ------------------------------------------------------------------------------

int HexStringToInt(LPCTSTR lpszText, int nDigits)
{
    if (lpszText == nullptr) return 0;
    int nResult = 0;
    for (int i = 0; i < nDigits && lpszText[i] != L'\0'; ++i) {
        const int nDigit = HexDigitValue(lpszText[i]);
        if (nDigit < 0) return 0;
        nResult = nResult * 16 + nDigit;
    }
    return nResult;
}

Gdiplus::Color HexStringToColor(LPCTSTR lpszText)
{
    return Gdiplus::Color(255, HexPairAt(lpszText, 0), HexPairAt(lpszText, 2), HexPairAt(lpszText, 4));
}

COLORREF HexStringToColorRef(LPCTSTR lpszText)
{
    return RGB(HexPairAt(lpszText, 0), HexPairAt(lpszText, 2), HexPairAt(lpszText, 4));
}

Gdiplus::Color StringToColor(const CString& strText, Gdiplus::Color crDefault)
{
    if (strText.IsEmpty()) return crDefault;
    const int nComma1 = strText.Find(L',');
    if (nComma1 < 0) return HexStringToColor(strText);

    // Items 2 to 4 exist only when a second comma follows; "10,20" is red 10 alone.
    CString strItems[4];
    strItems[0] = strText.Left(nComma1);
    const int nComma2 = strText.Find(L',', nComma1 + 1);
    if (nComma2 >= 0) {
        strItems[1] = strText.Mid(nComma1 + 1, nComma2 - nComma1 - 1);
        const int nComma3 = strText.Find(L',', nComma2 + 1);
        if (nComma3 >= 0) {
            strItems[2] = strText.Mid(nComma2 + 1, nComma3 - nComma2 - 1);
            strItems[3] = strText.Mid(nComma3 + 1);
        } else {
            strItems[2] = strText.Mid(nComma2 + 1);
        }
    }
    if (!strItems[3].IsEmpty()) {
        return Gdiplus::Color(ColorComponent(strItems[0]), ColorComponent(strItems[1]),
                              ColorComponent(strItems[2]), ColorComponent(strItems[3]));
    }
    return Gdiplus::Color(255, ColorComponent(strItems[0]), ColorComponent(strItems[1]),
                          ColorComponent(strItems[2]));
}

Gdiplus::Color ParseColorAttribute(const CString& strValue)
{
    return strValue.Find(L',') >= 0 ? StringToColor(strValue) : HexStringToColor(strValue);
}

// ---- Shortcuts, cursors, event masks ------------------------------------------------------

void ParseHotkey(const CString& strText, UINT& uKey, UINT& uModifier)
{
    uKey = 0;
    uModifier = 0;
    CString strHotkey = strText;
    strHotkey.Trim();
    strHotkey.MakeUpper();

    CString strModifier;
    CString strKey = strHotkey;
    const int nPlus = strHotkey.Find(L'+');
    if (nPlus >= 0) {
        strModifier = strHotkey.Left(nPlus);
        strKey = strHotkey.Mid(nPlus + 1);
        strModifier.Trim();
        strKey.Trim();
    }
    if (strKey.IsEmpty()) return;

    // Only the first word is a modifier: in "CTRL+ALT+A" the key word "ALT+A" reads as "A".
    uModifier = LookupCode(kModifierNames, strModifier);
    uKey = KeyCodeFromWord(strKey);
}

LPCTSTR SystemCursorFromName(const CString& strName)
{
    for (const NamedCursor& entry : kCursorNames) {
        if (strName == entry.lpszName) return entry.lpszCursor;
    }
    return nullptr;
}

int EventFlagFromName(const CString& strWord)
{
    for (int i = 0; i < DUI_EVENT_FLAG_COUNT; ++i) {
        if (strWord == kEventFlagNames[i]) return i;
    }
    return -1;
}

std::vector<CString> SplitEventMaskList(const CString& strValue)
{
    std::vector<CString> vecWords;
    int nStart = 0;
    while (nStart <= strValue.GetLength()) {
        int nBar = strValue.Find(L'|', nStart);
        if (nBar < 0) nBar = strValue.GetLength();
        if (nBar > nStart) vecWords.push_back(strValue.Mid(nStart, nBar - nStart));
        nStart = nBar + 1;
    }
    return vecWords;
}

// ---- The object ---------------------------------------------------------------------------

CDuiObject::CDuiObject() : m_uID(s_uNextObjectId++) {}

CDuiObject::~CDuiObject()
{
    if (m_pDuiHandler != nullptr) m_pDuiHandler->ForgetObject(this);
}

BOOL CDuiObject::IsSameTag(LPCTSTR lpszTag, LPCTSTR lpszOwnTag)
{
    return (lpszTag != nullptr && lpszOwnTag != nullptr && wcscmp(lpszTag, lpszOwnTag) == 0) ? TRUE : FALSE;
}

BOOL CDuiObject::IsClass(LPCTSTR) const { return FALSE; }

LPCTSTR CDuiObject::GetClassTag() const { return nullptr; }

LPCTSTR CDuiObject::GetBaseClassTag() const { return nullptr; }

LRESULT CDuiObject::OnChildMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

LRESULT CDuiObject::OnChildUpdate(CRect, BOOL, CControlBase*) { return 0; }

HRESULT CDuiObject::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    static const DuiAttributeEntry<CDuiObject> kAttributes[] = {
        {L"id", &CDuiObject::SetIdAttribute},
        {L"name", &CDuiObject::SetNameAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiObject::SetIdAttribute(const CString& strValue, BOOL)
{
    m_uID = static_cast<UINT>(DuiStrToInt(strValue));
    return S_FALSE;
}

HRESULT CDuiObject::SetNameAttribute(const CString& strValue, BOOL)
{
    m_strName = strValue;
    return S_FALSE;
}

BOOL CDuiObject::LoadXmlNode(DuiXmlNode node, BOOL)
{
    if (!node.IsValid()) return FALSE;
    // Refused values are logged once the element is loaded, when the control has its name
    // whatever the order of its attributes: once per load of the skin, never per paint.
    std::vector<DuiXmlAttribute> vecRefused;
    auto apply = [&](const DuiXmlAttribute& attribute) {
        m_bAttributeRefused = FALSE;
        // Whatever text a control keeps from its element is charged to the load; past the
        // bound it keeps the start of it.
        CString strValue(attribute.GetValue());
        CDuiLoadBudget::KeepText(strValue);
        if (FAILED(SetAttribute(attribute.GetName(), strValue, TRUE)) && m_bAttributeRefused)
            vecRefused.push_back(attribute);
        m_bAttributeRefused = FALSE;
    };
    // "pos" may refer to "width" and "height", so it waits until every other attribute is in.
    DuiXmlAttribute attributePos;
    for (DuiXmlAttribute attribute = node.GetFirstAttribute(); attribute.IsValid();
         attribute = attribute.GetNextAttribute()) {
        if (wcscmp(attribute.GetName(), L"pos") == 0) {
            attributePos = attribute;
        } else {
            apply(attribute);
        }
    }
    if (attributePos.IsValid() && attributePos.GetValue()[0] != L'\0') apply(attributePos);
    OnAttributesLoaded();
    for (const DuiXmlAttribute& attribute : vecRefused) {
        // Many controls of a page may name the same refused value (a picture refused once for
        // all): its first line is written, and the load's end sums up the others.
        CString strKind;
        strKind.Format(L"attribute %s=\"%s\" refused", attribute.GetName(), attribute.GetValue());
        if (!CDuiLoadBudget::TakeLogLine(strKind)) continue;
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load control %s (%s) failed, attribute %s=\"%s\" refused",
                            m_strName.GetString(), node.GetName(), attribute.GetName(), attribute.GetValue());
    }
    return TRUE;
}

BOOL CDuiObject::OnAttributesLoaded() { return TRUE; }

void CDuiObject::SetRect(CRect rc) { m_rc = rc; }

CRect CDuiObject::GetRect() const { return m_rc; }

BOOL CDuiObject::SetDuiHandler(CDuiHandler* pDuiHandler)
{
    if (pDuiHandler == nullptr) return FALSE;
    if (m_pDuiHandler != nullptr && m_pDuiHandler != pDuiHandler) m_pDuiHandler->ForgetObject(this);
    m_pDuiHandler = pDuiHandler;
    pDuiHandler->RememberObject(this);
    pDuiHandler->SetDuiObject(this);
    return TRUE;
}

BOOL CDuiObject::MatchesIdOrName(UINT uID, const CString& strName) const
{
    if (uID == 0 || strName.IsEmpty()) return FALSE;
    return (m_uID == uID || m_strName == strName) ? TRUE : FALSE;
}

void CDuiObject::ParseDuiString(CString& strText)
{
    // Never start a framework just to expand a text: without one there is no string table.
    if (DuiSystem::HasInstance()) DuiSystem::GetInstance()->ExpandStringRefs(strText);
}

CString CDuiObject::KeptAttributeText(const DuiXmlNode& node, LPCWSTR lpszName)
{
    CString strText(node.GetAttribute(lpszName).GetValue());
    ParseDuiString(strText);
    CDuiLoadBudget::KeepText(strText);
    return strText;
}
