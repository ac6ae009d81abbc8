// CDuiMenu: the framework's pop-up menu. A popup built from a "menu" XML element whose rows
// (CMenuItem) and separator lines are stacked top to bottom and sized to their texts. A row with
// child elements opens a sub-menu made from those elements. Choosing a row queues its action or
// calls its handler and closes the menu together with the menus it was opened from. Overrides
// of rows (title, visibility, disabled state, check) are queued before the window opens.
//
// DuiMenu.cpp: XML, attributes, rows, layout and opening; DuiMenuInput.cpp: the choice,
// closing, sub-menu bookkeeping and the keyboard.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <functional>
#include <memory>
#include <vector>

#include "DlgPopup.h"
#include "DuiControlServices.h"
#include "DuiSkinImage.h"

class CDuiMenu;
class CMenuItem;

// One queued override of a control of a menu, applied when the menu window is created.
struct MenuItemState {
    CString strName;  // the control name it applies to
    CString strTitle;  // empty: the title is left
    BOOL bVisible = TRUE;  // FALSE hides the control
    BOOL bDisable = FALSE;  // TRUE disables it
    int nCheck = -1;  // -1: the check is left; else the check state to set
};

// The nearest menu at or above an object of the tree (through controls, popups and dialogs).
CDuiMenu* FindMenuAbove(CDuiObject* pObject);

class CDuiMenu : public CDlgPopup {
public:
    // Callers pass the framework's default face, size 12, style 0.
    CDuiMenu(const CString& strFont, int nFontSize, int nFontStyle);
    ~CDuiMenu() override;

    using CDlgPopup::Create;

    // ---- CDlgPopup ----------------------------------------------------------------------------
    void InitPopup(CRect rcClient) override;  // applies the queued states
    void DrawWindowEx(CDC& dc, CRect rcClient) override;  // draws nothing
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    BOOL RequestClose() override;
    // Up and Down move the hover, Enter or Space choose, Right opens a sub-menu, Left closes
    // a sub-menu, Esc closes this menu.
    BOOL OnWindowKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;  // "menu" and "popup"
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // With bLoadSubControls the window is created (hidden) and the "item" rows are made.
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;

    // ---- Loading and opening ------------------------------------------------------------------
    // Loads the "menu" element of the file (or, with a sub-menu name, the element of that name
    // below it) and creates the hidden window owned by hOwner at (x, y). FALSE when the file,
    // its "menu" element or the named element cannot be loaded: then no window exists and the
    // menu still belongs to the caller.
    BOOL LoadXmlFile(const CString& strFileName, HWND hOwner, int x, int y, UINT uMessageID,
                     const CString& strSubMenu = L"");
    BOOL Create(HWND hOwner, int x, int y, UINT uMessageID);
    // Opens the menu the way the "menu:" action and the tray do: auto-close off while it is
    // built, the opener as parent object, loaded at the point with the close message
    // WM_USER+20, moved to place(window rectangle) when given, registered with an opener
    // control (which then closes it when it goes), shown, auto-close on. Queue states first.
    // FALSE: nothing was shown and the menu still belongs to the caller.
    BOOL Popup(HWND hOwner, CPoint ptScreen, const CString& strXml, CDuiObject* pOpener,
               const std::function<CPoint(const CRect&)>& place = nullptr);
    BOOL Popup(const DuiMenuRequest& request);
    // The corner of a menu opened at rcMenu's corner, moved left or up by its own size.
    static CPoint ShiftedCorner(const CRect& rcMenu, BOOL bShiftLeft, BOOL bShiftUp);

    // ---- Rows ---------------------------------------------------------------------------------
    // A row with the menu's font; the menu widens for its title. nIconID -1: no icon. A
    // negative index (or one past the end) appends. Answer: the number of controls.
    int AddMenuItem(const CString& strTitle, UINT uID, int nIconID = -1, BOOL bSelect = FALSE, int nIndex = -1);
    int AddMenuItem(const CString& strTitle, UINT uID, const CString& strIconFile, BOOL bSelect = FALSE, int nIndex = -1);
    int AddSeparator(int nIndex = -1);
    void LayoutItems();
    // Rows placed by every menu's layouts since the start of the process: what a menu's rows
    // cost to lay out.
    static long long GetRowsLaidOut();
    CMenuItem* GetHoverMenuItem() const;
    CMenuItem* GetMenuItemAt(CPoint point) const;  // client coordinates

    // ---- Queued states (apply to the window created next, and to sub-menus opened later) -----
    void SetItemTitle(const CString& strName, const CString& strTitle);
    void SetItemVisible(const CString& strName, BOOL bVisible);
    void SetItemDisable(const CString& strName, BOOL bDisable);
    void SetItemCheck(const CString& strName, int nCheck);
    void AddItemStates(const std::vector<MenuItemState>& vecStates);
    const std::vector<MenuItemState>& GetItemStates() const { return m_vecItemState; }

    // ---- The menus above ----------------------------------------------------------------------
    CDuiMenu* GetParentMenu() const;
    // The choice ends every menu of the chain: the menus this one was opened from, then itself.
    void CloseMenuChain();

    // ---- Pictures (owned by the menu; rows get pointers at layout) ---------------------------
    BOOL SetRowHoverImage(UINT nResourceID, const CString& strType);
    BOOL SetRowHoverImageFile(const CString& strFileName);
    BOOL SetPopupArrowImage(UINT nResourceID, const CString& strType);
    BOOL SetPopupArrowImageFile(const CString& strFileName);

    // ---- Sub-menus and included files ---------------------------------------------------------
    // Depth first below node: the element whose "name" is strName is loaded as this menu.
    BOOL LoadSubMenuNode(DuiXmlNode node, const CString& strName);
    // The children of another file's "menu" element become controls of this menu; a file that
    // is already being included further up is skipped.
    void IncludeMenuXml(const CString& strFileName, const CString& strSubMenu);
    BOOL LoadMenuChildren(DuiXmlNode node, const CString& strFileName);

    // ---- Values -------------------------------------------------------------------------------
    const CString& GetTitle() const { return m_strTitle; }
    const CString& GetFontName() const { return m_strFont; }
    int GetFontSize() const { return m_nFontSize; }
    int GetMenuWidth() const { return m_nMenuWidth; }
    int GetItemHeight() const { return m_nItemHeight; }
    int GetLeft() const { return m_nLeft; }
    int GetFrameWidth() const { return m_nFrameWidth; }
    Gdiplus::Color GetRowHoverColor() const { return m_clrRowHover; }
    void SetRowHoverColor(Gdiplus::Color clr) { m_clrRowHover = clr; }
    CPoint GetMenuPoint() const { return m_ptMenu; }

protected:
    void ForgetOpeners() override;

private:
    // Attribute handlers.
    HRESULT SetTitleAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFontAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFontWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetItemHeightAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTopHeightAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBottomHeightAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetLeftAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetSepHeightAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetRowHoverColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetRowHoverImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetPopupArrowImageAttribute(const CString& strValue, BOOL bLoading);

    // A picture attribute: skin names, files and resource ids ("PNG", then "BMP").
    HRESULT LoadImageAttribute(const CString& strValue, BOOL bLoading, BOOL (CDuiMenu::*pfnFile)(const CString&),
                               BOOL (CDuiMenu::*pfnResource)(UINT, const CString&));
    // The picture replaces the old one when it is usable; rows follow at once.
    BOOL AcceptImage(DuiSharedImage pImage, DuiSharedImage& pTarget, CSize& size);

    // Rows.
    CMenuItem* NewMenuItem(const CString& strTitle, UINT uID, BOOL bSelect);
    int InsertRow(CControlBase* pRow, int nIndex);
    CControlBase* NewSeparatorLine();
    void LoadItemRows(DuiXmlNode node);
    void WidenFor(const CString& strTitle);
    int MeasureTitle(const CString& strTitle) const;
    void ApplyRowLooks(CMenuItem* pItem) const;
    void ApplyRowLooksToAll();
    void WidenForFactoryRows();
    std::vector<CMenuItem*> NavigableRows() const;

    // Closing (DuiMenuInput.cpp).
    CMenuItem* ParentRow() const;
    // The opener forgets this menu and this menu its opener.
    void DetachFromOpener();
    // A sub-menu lost activation: the user went back to this menu or elsewhere.
    void OnSubMenuDeactivated();
    void CloseBackToParent();
    void MoveHover(int nStep);
    void RegisterWithOpener(const CRect& rcWindow);

    CString m_strTitle;  // kept, not drawn
    CString m_strFont;
    int m_nFontSize;
    int m_nFontStyle;
    int m_nLeft = 30;  // the icon column; row text starts here
    int m_nItemHeight = 30;
    int m_nMenuWidth = 113;
    int m_nFrameWidth = 0;
    int m_nTopHeight = 0;  // 0 means 2
    int m_nBottomHeight = 0;  // 0 means 2
    int m_nSepHeight = 4;  // kept: separators are 4 pixels high
    BOOL m_bWidthGiven = FALSE;  // the XML gave a "width"
    BOOL m_bLoadingRows = FALSE;  // rows from the XML go in; the menu is laid out after them
    CPoint m_ptMenu;  // screen point where the menu opens
    HWND m_hOwnerWnd = nullptr;  // not owned
    Gdiplus::Color m_clrRowHover{0xFE479CEB};
    std::vector<MenuItemState> m_vecItemState;
    DuiSharedImage m_pRowHoverImage;  // a file's picture shared with its other holders; read-only
    CSize m_sizeRowHoverImage;
    DuiSharedImage m_pPopupArrowImage;  // likewise
    CSize m_sizePopupArrowImage;  // one frame: half the picture's width, its height
    std::vector<CString> m_vecIncluding;  // files being included right now, outermost first
};
