// CDuiObject: the root of every DirectUI object (controls, top-level windows, popups), and the
// attribute text syntaxes that every control shares.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <cstddef>
#include <vector>

#include "DuiXmlNode.h"

class CControlBase;
class CDuiHandler;

// ---- Position strings ---------------------------------------------------------------------

// One parsed item of a position string ("pos", "menupos").
struct PositionItem {
    enum : int { TYPE_PLAIN = 0, TYPE_CENTER = 1, TYPE_PERCENT = 2 };

    int nType = TYPE_PLAIN;  // 0 plain, 1 centred ("|"), 2 per cent ("%")
    BOOL bNegative = FALSE;  // written with "-"
    float fValue = 0.0f;
};

// A "pos" or "menupos" string holds at most this many items; later ones are ignored.
constexpr int DUI_MAX_POSITION_ITEMS = 4;

// Parses one item; answers the text after the next ",", or null when there is none.
// A null text gives a zero item and null.
LPCTSTR ParsePositionItem(LPCTSTR lpszText, PositionItem& item);
// The item's coordinate on the span nMin..nMax.
int PositionItemToValue(const PositionItem& item, int nMin, int nMax);
// Parses items while text remains, at most nMaxItems; answers the count. A trailing ","
// yields one more item of value 0; a null text yields none.
int ParsePositionItems(LPCTSTR lpszText, PositionItem* pItems, int nMaxItems);

// ---- Numbers and booleans -----------------------------------------------------------------

// The shell's StrToInt rule: 0 when the text does not start with a number; null reads as 0.
int DuiStrToInt(LPCTSTR lpszText);
// The "true rule": a number above 0, or exactly "true".
BOOL ParseTrueRule(const CString& strValue);
// The "number rule": a number above 0 ("true" is FALSE).
BOOL ParseNumberRule(const CString& strValue);
// The answer of attribute handlers that answer "loading": S_FALSE while XML is being loaded.
inline HRESULT LoadingResult(BOOL bLoading) { return bLoading ? S_FALSE : S_OK; }

// ---- Colours ------------------------------------------------------------------------------

// The value of at most nDigits hexadecimal digits; stops at the end of the text; any other
// character makes the whole result 0.
int HexStringToInt(LPCTSTR lpszText, int nDigits);
// Red, green, blue from characters 1-2, 3-4, 5-6; alpha 255. A pair the text does not reach
// reads as 0, a pair cut short by the end of the text reads its one digit.
Gdiplus::Color HexStringToColor(LPCTSTR lpszText);
// Any colour string: "" gives crDefault, hex digits, "r,g,b" or "a,r,g,b".
Gdiplus::Color StringToColor(const CString& strText, Gdiplus::Color crDefault = Gdiplus::Color(0, 0, 0));
// The same six hex digits as a GDI colour 0x00BBGGRR.
COLORREF HexStringToColorRef(LPCTSTR lpszText);
// How controls read a colour attribute: StringToColor with "," in it, else HexStringToColor.
Gdiplus::Color ParseColorAttribute(const CString& strValue);

// ---- Shortcuts, cursors, event masks ------------------------------------------------------

// Key modifier codes of shortcut strings and key events (the virtual keys of the modifiers).
enum : UINT { DUI_MODIFIER_SHIFT = 0x10, DUI_MODIFIER_CTRL = 0x11, DUI_MODIFIER_ALT = 0x12 };

// Shortcut string ("CTRL+S", "F10", "Z") to a virtual-key code and a modifier code; both 0
// when there is no key.
void ParseHotkey(const CString& strText, UINT& uKey, UINT& uModifier);

// The system cursor id (IDC_...) of a "cursor" word; null for an unknown word.
LPCTSTR SystemCursorFromName(const CString& strName);

// The event flags of a control, in the order of its flag array.
enum DuiEventFlag : int {
    DUI_EVENT_MOUSEMOVE = 0,  // DUIMSG_MOUSEMOVE and DUIMSG_MOUSELEAVE
    DUI_EVENT_LDOWN,
    DUI_EVENT_LUP,
    DUI_EVENT_LDBLCLK,
    DUI_EVENT_RDOWN,
    DUI_EVENT_RUP,
    DUI_EVENT_RDBLCLK,
    DUI_EVENT_KEYDOWN,
    DUI_EVENT_FLAG_COUNT
};
// The flag of a "duimsg" word ("mousemove", "mouseldown", ...); -1 for an unknown word.
int EventFlagFromName(const CString& strWord);
// The words of a "duimsg" list: cut at every "|", taken exactly as written, empty ones skipped.
std::vector<CString> SplitEventMaskList(const CString& strValue);

// ---- Attribute tables ---------------------------------------------------------------------

// One row of a class's attribute-name -> handler table.
template <typename T>
struct DuiAttributeEntry {
    LPCTSTR lpszName;
    HRESULT (T::*pfnApply)(const CString& strValue, BOOL bLoading);
};

// Applies the first row whose name equals strName exactly; E_FAIL when none does. A row that
// answers E_FAIL refused the value, which the object notes for its loader's log.
template <typename T, size_t N>
HRESULT ApplyAttributeTable(T* pObject, const DuiAttributeEntry<T> (&table)[N], const CString& strName,
                            const CString& strValue, BOOL bLoading)
{
    for (const DuiAttributeEntry<T>& entry : table) {
        if (strName == entry.lpszName) {
            const HRESULT hr = (pObject->*entry.pfnApply)(strValue, bLoading);
            if (FAILED(hr)) pObject->NoteAttributeRefused();
            return hr;
        }
    }
    return E_FAIL;
}

// ---- The object ---------------------------------------------------------------------------

class CDuiObject {
public:
    CDuiObject();
    virtual ~CDuiObject();
    CDuiObject(const CDuiObject&) = delete;
    CDuiObject& operator=(const CDuiObject&) = delete;

    // Class tags: each class compares its own tag, then asks its base class.
    virtual BOOL IsClass(LPCTSTR lpszTag) const;
    virtual LPCTSTR GetClassTag() const;  // null in the base
    virtual LPCTSTR GetBaseClassTag() const;  // null in the base
    // A child control with id uID reports event code uMsg; containers route it to that child.
    virtual LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // A child asks for rcUpdate to be repainted; bRebuild: its cached image is stale.
    virtual LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl);
    // S_OK / S_FALSE: handled; E_FAIL: not handled (derived classes then try their own).
    virtual HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading);
    // Applies the element's attributes in document order, "pos" last. FALSE for a null node.
    virtual BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls);
    virtual BOOL OnAttributesLoaded();
    virtual void SetRect(CRect rc);
    virtual CRect GetRect() const;

    UINT GetID() const { return m_uID; }
    void SetID(UINT uID) { m_uID = uID; }  // for parts a window makes by tag and knows by id
    CString GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }
    CDuiHandler* GetDuiHandler() const { return m_pDuiHandler; }
    // Null answers FALSE and changes nothing; otherwise binds both ways.
    BOOL SetDuiHandler(CDuiHandler* pDuiHandler);
    // FALSE when uID is 0 or strName is ""; else whether the id or the exact name matches.
    BOOL MatchesIdOrName(UINT uID, const CString& strName) const;

    // Expands "[name]" string references in place through the framework's string table.
    static void ParseDuiString(CString& strText);
    // The attribute of an element with its references expanded, charged to the running load as
    // a text a control keeps (cut past the load's bound): the texts of items, rows and nodes.
    static CString KeptAttributeText(const DuiXmlNode& node, LPCWSTR lpszName);

    // Null-safe exact comparison of class tags.
    static BOOL IsSameTag(LPCTSTR lpszTag, LPCTSTR lpszOwnTag);

    // A handler of the attribute's name refused its value (a picture that is missing, a value
    // out of its syntax). Set by ApplyAttributeTable; LoadXmlNode tells it from an attribute
    // that no class knows, which stays silent.
    void NoteAttributeRefused() { m_bAttributeRefused = TRUE; }

protected:
    UINT m_uID;
    CString m_strName;
    CRect m_rc;

private:
    friend class CDuiHandler;  // clears m_pDuiHandler when the handler goes first

    HRESULT SetIdAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetNameAttribute(const CString& strValue, BOOL bLoading);

    CDuiHandler* m_pDuiHandler = nullptr;  // not owned: handlers belong to DuiSystem
    BOOL m_bAttributeRefused = FALSE;  // of the attribute LoadXmlNode applies right now

    static inline UINT s_uNextObjectId = 1000;  // UI thread only
};
