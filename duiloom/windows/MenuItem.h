// CMenuItem ("menuitem"): one row of a CDuiMenu. An icon, a text, an optional check (a "select"
// row, alone or in a radio group), an optional sub-menu that opens while the mouse rests on the
// row, or a separator. Every look of the row is rendered once, side by side, into one strip;
// a state change only shows another frame of it.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <vector>

#include "ControlBaseFont.h"

class CDuiMenu;

class CMenuItem : public CControlBaseFont {
public:
    // Visual states, also the frames of the strip. A plain row has 4 frames, a select row 6
    // (checked looks from 2 on) and a separator 1.
    enum : int {
        STATE_NORMAL = 0,
        STATE_HOVER = 1,
        STATE_PRESSED = 2,  // plain row: pressed; select row: checked
        STATE_DISABLED = 3,
        STATE_CHECKED_HOVER = 4,
        STATE_CHECKED_DISABLED = 5,
    };

    // The factory's constructor.
    CMenuItem(HWND hWnd, CDuiObject* pParent);
    // For rows made in code: the default face, size 12, no style, until the menu sets its font.
    CMenuItem(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, const CString& strTitle, int nLeft,
              BOOL bSelect, BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    // An open sub-menu is closed and no longer reports to this row.
    ~CMenuItem() override;

    // Factory record parts: the tag, and a new row when asked for exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject / CControlBase ------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // A row with a "menu" attribute stands for the rows of that file: the menu takes them in
    // and the answer is FALSE, so that this row is dropped.
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;
    BOOL OnAttributesLoaded() override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetDisableState(BOOL bIsDisable) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    // ---- Check --------------------------------------------------------------------------------
    BOOL GetCheck() const { return m_bCheck; }
    // The check and its resting look, whatever kind of row this is; no group handling.
    void SetCheckState(BOOL bCheck);
    // Select rows only (others answer FALSE); a disabled row keeps its check. Checking a row
    // of a group unchecks the other visible, enabled rows of the group.
    BOOL SetCheck(BOOL bCheck);
    // FALSE when the row has no parent.
    BOOL ResetGroupCheck();
    // The "value" of the first checked row of the group among the siblings; "" when none.
    CString GetGroupValue() const;
    const CString& GetGroupName() const { return m_strGroup; }
    const CString& GetValue() const { return m_strValue; }

    // ---- Kind and state -----------------------------------------------------------------------
    BOOL IsSeparator() const { return m_bSeparator; }
    BOOL IsSelect() const { return m_bSelect; }
    BOOL HasSubMenu() const { return m_bHasSubMenu; }
    BOOL IsHover() const { return m_nState == STATE_HOVER; }
    // Hovered, checked or not.
    BOOL IsHot() const { return m_nState == STATE_HOVER || m_nState == STATE_CHECKED_HOVER; }
    // The hover look as the keyboard moves it; the mouse sets it again on its next move.
    void SetHot(BOOL bHot);
    int GetState() const { return m_nState; }
    // What a press and release inside do: a sub-menu opens, a select row reports and flips
    // its check, a plain row reports its click.
    void Choose();

    // ---- The menu above -----------------------------------------------------------------------
    CDuiMenu* GetParentMenu() const;
    // The open sub-menu; the sub-menu clears it when it closes.
    CDuiMenu* GetSubMenu() const { return m_pSubMenu; }
    void SetSubMenu(CDuiMenu* pSubMenu) { m_pSubMenu = pSubMenu; }
    void ShowSubMenu();
    // Closes the open sub-menu, which then no longer reports to this row.
    void CloseSubMenu();
    const CString& GetSubMenuFile() const { return m_strSubMenuFile; }
    void SetSubMenuFile(const CString& strFileName) { m_strSubMenuFile = strFileName; }

    // ---- Looks the menu hands down (the pictures stay the menu's) -----------------------------
    void SetFrameWidth(int nFrameWidth);
    void SetLeft(int nLeft);
    int GetLeft() const { return m_nLeft; }
    void SetHoverColor(Gdiplus::Color clr);
    Gdiplus::Color GetHoverColor() const { return m_clrHover; }
    void SetHoverImage(Gdiplus::Image* pImage, CSize size);  // null: the hover colour is used
    void SetArrowImage(Gdiplus::Image* pImage, CSize sizeFrame);  // null: no arrow picture

private:
    HRESULT SetSelectAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetSeparatorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetMenuAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetCheckAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetGroupAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetValueAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHoverColorAttribute(const CString& strValue, BOOL bLoading);

    // The rows that share a radio group with this one: the parent's controls.
    const std::vector<CControlBase*>* GetSiblings() const;
    CMenuItem* AsGroupMember(CControlBase* pControl) const;
    void FlipCheckOnRelease();
    int RestingState() const;  // not hovered: 2 when checked, else 0
    BOOL ChangedFrom(int nOldState);  // repaints and answers TRUE when the state moved
    void PlaceSubMenu(CDuiMenu* pMenu, CPoint ptScreen) const;
    void GiveActivationBack(CDuiMenu* pParentMenu);

    // Drawing.
    int GetFrameCount() const;
    BOOL ShowsHoverBackground(int nFrame) const;
    void RenderStrip(CDC& dc, int nWidth, int nHeight, int nFrames);
    void DrawHoverBackground(Gdiplus::Graphics& graphics, int x0, int nWidth, int nHeight) const;
    void DrawIcon(Gdiplus::Graphics& graphics, int nFrame, int x0, int nWidth, int nHeight) const;
    void DrawArrow(Gdiplus::Graphics& graphics, int nFrame, int x0, int nWidth, int nHeight) const;
    void DrawTitle(Gdiplus::Graphics& graphics, int nFrames, int nWidth, int nHeight) const;
    static Gdiplus::Color TitleColor(int nFrame, BOOL bSelect);

    int m_nState = STATE_NORMAL;
    BOOL m_bCheck = FALSE;
    BOOL m_bPressed = FALSE;  // the left button went down inside the row
    BOOL m_bSelect = FALSE;
    BOOL m_bSeparator = FALSE;
    BOOL m_bHasSubMenu = FALSE;  // the element has child elements
    CDuiMenu* m_pSubMenu = nullptr;  // not owned: deletes itself with its window
    CString m_strSubMenuFile;  // the "menu" attribute, or the file the row was included from
    int m_nLeft = 30;
    int m_nFrameWidth = 0;
    CString m_strGroup;
    CString m_strValue;
    int m_nLoadedCheck = -1;  // "check" of the XML, applied once every attribute is in
    Gdiplus::Color m_clrHover{0xFE479CEB};
    Gdiplus::Image* m_pHoverImage = nullptr;  // not owned: the menu's
    CSize m_sizeHoverImage;
    Gdiplus::Image* m_pArrowImage = nullptr;  // not owned: the menu's
    CSize m_sizeArrowImage;  // one frame
};
