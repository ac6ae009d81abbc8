// CDuiComboBox ("combobox"): an edit box with a drop-down list of items. The box shows the name
// of the chosen item as its title and keeps the item's value; handlers read and set the value.
// The edit's clickable small image (a four-frame strip) is the drop-down button; the list is a
// CPopupList that exists only while it is open. After the user chose an item the box reports
// DUIMSG_PRESS with wParam 0 and lParam 0.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "DuiEdit.h"
#include "PopupList.h"

// One entry of a combo box.
struct ComboItem {
    UINT uImageID = 0;  // 0 when a file is used or there is no picture
    CString strImageFile;  // empty when an id is used or there is no picture
    CString strName;  // the row's text and, once chosen, the box's title
    CString strDesc;  // the row's second line
    CString strValue;  // the value the box takes when the item is chosen
    Gdiplus::ARGB clrText = 0xFF001423;
    Gdiplus::ARGB clrDesc = 0xFFFFFFFF;
};

class CDuiComboBox : public CDuiEdit, public IPopupListOwner {
public:
    // The factory's constructor: a read-only edit unless the skin sets "readonly" off.
    CDuiComboBox(HWND hWnd, CDuiObject* pParent);
    // Closes an open list first: it must neither report to nor point back at this box.
    ~CDuiComboBox() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject / CControlBase ------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;  // "combobox" and "edit"
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The attributes, then every "item" child becomes an entry.
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;
    // Down (no modifier) opens the list while the box has the focus and is editing; every other
    // key is left to others.
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier) override;
    // Opens the list on a press of the drop-down button, takes the list's choices and deletes,
    // then passes the event on as every control does.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // ---- IPopupListOwner ----------------------------------------------------------------------
    void OnPopupListGone(CPopupList* pList) override;

    // ---- Items and value ----------------------------------------------------------------------
    CString GetValue() const { return m_strValue; }
    // The title becomes the name of the first item with that value (empty when none has it).
    void SetValue(const CString& strValue);
    // The image text is a "skin:" name, a file (with ".") or a resource id; empty keeps
    // uImageID. Answers the open list's row count, or 0 while no list is open.
    int AddItem(const CString& strName, const CString& strDesc, const CString& strValue, UINT uImageID = 0,
                const CString& strImage = L"", Gdiplus::ARGB clrText = 0xFF001423, Gdiplus::ARGB clrDesc = 0xFFFFFFFF);
    // Removes every item and closes the list; the title and the value stay.
    void ClearItems();
    int GetItemCount() const { return static_cast<int>(m_vecItems.size()); }
    const std::vector<ComboItem>& GetItems() const { return m_vecItems; }

    // ---- State --------------------------------------------------------------------------------
    // Not owned: the list deletes itself with its window; null while none is open.
    CPopupList* GetPopupList() const { return m_pPopupList; }
    UINT GetHeadImageID() const { return m_uHeadImageID; }
    UINT GetDeleteImageID() const { return m_uDeleteImageID; }
    const CString& GetHeadImageFile() const { return m_strHeadImageFile; }
    const CString& GetDeleteImageFile() const { return m_strDeleteImageFile; }
    int GetListHeight() const { return m_nListHeight; }
    const CString& GetScrollImage() const { return m_strScrollImage; }
    const CString& GetListXml() const { return m_strListXml; }
    Gdiplus::ARGB GetHoverColor() const { return m_clrHover; }
    BOOL HasDeleteImage() const { return (m_uDeleteImageID != 0 || !m_strDeleteImageFile.IsEmpty()) ? TRUE : FALSE; }

private:
    // Attribute handlers.
    HRESULT SetHeadImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetDeleteImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetScrollImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetValueAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetXmlAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetListHeightAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetDescColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHoverColorAttribute(const CString& strValue, BOOL bLoading);

    // An image value to an id or a file; FALSE for an empty value or a missing "skin:" entry.
    static BOOL ResolveImage(const CString& strValue, UINT& uImageID, CString& strImageFile);
    void AppendItem(ComboItem item);
    const ComboItem* FindItem(const CString& strValue) const;  // the first with that value

    // The list's life.
    BOOL IsDropDownPress(UINT uMsg, WPARAM wParam, LPARAM lParam) const;
    BOOL IsListReport(UINT uID, UINT uMsg) const;
    void OpenList();
    void PreparePictures(CPopupList& list) const;
    BOOL ShowList(CPopupList* pList);
    void ChooseItem(int nIndex);
    void DeleteListItem(int nIndex);
    // Closes the list and forgets it; the list no longer knows this box either. With
    // bThroughDialog the dialog that opened it forgets it too.
    void CloseList(BOOL bThroughDialog);

    UINT m_uHeadImageID = 0;
    UINT m_uDeleteImageID = 0;
    CString m_strHeadImageFile;
    CString m_strDeleteImageFile;
    int m_nListHeight = 0;  // 0: as tall as its rows
    CString m_strScrollImage;
    CString m_strListXml;  // loaded into the list when it opens
    CPopupList* m_pPopupList = nullptr;  // not owned: the open list, cleared when it goes
    std::vector<ComboItem> m_vecItems;
    CString m_strValue;
    Gdiplus::ARGB m_clrHover = 0xE10093D1;
    // Handlers run from this box's events may delete the box: code that goes on afterwards
    // checks that the token still lives.
    std::shared_ptr<char> m_pLifeToken = std::make_shared<char>(0);
};
