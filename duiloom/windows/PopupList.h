// CPopupList: the drop-down list of the combo box. A popup that draws its rows itself through
// the popup's paint and mouse hooks instead of holding one control per row. Each row has a
// name, an optional description shown in the hover row, a value, an optional icon and two text
// colours. The hover row (under the mouse, or moved to with the arrow keys) is highlighted and
// may show a delete button. A click on a row reports "choose", a click on the delete button
// "delete", both to the object that opened the list. With a height limit the list scrolls.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "DlgPopup.h"
#include "DuiSkinImage.h"

class CControlBaseFont;
class CDuiScrollVertical;
class IDuiScrollBar;
class CPopupList;

// One row of the list.
struct PopupListItem {
    UINT uImageID = 0;  // resource id of the icon
    CString strImageFile;  // icon file
    DuiSharedImage pImage;  // the icon, null without one: a file's picture shared with its other holders
    int nImageWidth = 0;
    int nImageHeight = 0;
    CString strName;  // first line
    CString strDesc;  // second line, shown in the hover row only
    CString strValue;
    CRect rcItem;  // content coordinates, set by the layout
    Gdiplus::ARGB clrText = 0xFF000000;
    Gdiplus::ARGB clrDesc = 0xFF000000;
};

// What an opener of a list learns when the list goes: the list's window was destroyed or the
// object is being deleted. After this call the opener must not touch the list again.
class IPopupListOwner {
public:
    virtual void OnPopupListGone(CPopupList* pList) = 0;

protected:
    ~IPopupListOwner() = default;
};

class CPopupList : public CDlgPopup {
    DECLARE_DYNAMIC(CPopupList)
public:
    // Reports to the opener (wParam); lParam is the row index.
    enum : WPARAM { REPORT_CHOOSE = 11, REPORT_DELETE = 12 };
    // Looks of the delete button (its frame in the delete picture).
    enum : int { DELETE_NORMAL = 0, DELETE_HOVER = 1, DELETE_PRESSED = 2 };

    CPopupList();
    ~CPopupList() override;

    // ---- CDlgPopup ----------------------------------------------------------------------------
    // Lays the rows out once the window exists, so an empty list is sized to its rows too.
    void InitPopup(CRect rcClient) override;
    void DrawWindow(CDC& dc, CRect rcClient) override;  // hover fill and texts
    void DrawWindowEx(CDC& dc, CRect rcClient) override;  // delete button and icons
    BOOL OnWindowMouseMove(CPoint point) override;
    BOOL OnWindowLButtonDown(CPoint point) override;
    BOOL OnWindowLButtonUp(CPoint point) override;
    // Up, Down, Enter (choose) and Esc (close without a choice).
    BOOL OnWindowKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    // ---- CDuiObject ---------------------------------------------------------------------------
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The popup's loading, then every "item" child becomes a row.
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;

    // ---- Rows ---------------------------------------------------------------------------------
    // Answers the number of rows. The icon comes from the file when it gives a usable picture,
    // else from the resource id ("PNG"); neither leaves the row without one.
    int AddItem(const CString& strName, const CString& strDesc, const CString& strValue, UINT uImageID,
                const CString& strImageFile, Gdiplus::ARGB clrText, Gdiplus::ARGB clrDesc);
    BOOL DeleteItem(int nIndex);
    int GetItemCount() const { return static_cast<int>(m_vecItems.size()); }
    void SetHoverItem(int nIndex);
    int GetHoverItem() const { return m_nHoverItem; }
    // The first row with exactly that value becomes the hover row; nothing when none has it.
    void SelectItemByValue(const CString& strValue);
    BOOL GetItemName(int nIndex, CString& strName) const;
    BOOL GetItemDesc(int nIndex, CString& strDesc) const;
    BOOL GetItemValue(int nIndex, CString& strValue) const;
    BOOL GetItemImage(int nIndex, UINT& uImageID, CString& strImageFile) const;
    // Content coordinates (before scrolling); an empty rectangle outside the rows.
    CRect GetItemRect(int nIndex) const;
    BOOL HasItemImage(int nIndex) const;
    void LayoutItems();

    // ---- Looks --------------------------------------------------------------------------------
    void SetFont(const CString& strFont, int nFontSize, int nFontStyle);  // used from the next paint
    void SetHoverColor(Gdiplus::ARGB clrHover) { m_clrHover = clrHover; }
    // Held to the work area, as every popup's.
    void SetWidth(int nWidth);
    // The window's height limit; 0 lets the list be as tall as its rows.
    void SetListHeight(int nHeight) { m_nListHeight = nHeight; }
    // A picture that does not load leaves the previous one; FALSE then.
    BOOL SetHeadImage(UINT nResourceID, const CString& strType);
    BOOL SetHeadImageFile(const CString& strFileName);
    BOOL SetDeleteImage(UINT nResourceID, const CString& strType);
    BOOL SetDeleteImageFile(const CString& strFileName);
    // Image values: "skin:" names, files (with ".") or resource ids ("PNG", then "BMP").
    // S_FALSE while loading, S_OK later; E_FAIL when nothing loads.
    HRESULT SetHeadImageValue(const CString& strValue, BOOL bLoading);
    HRESULT SetDeleteImageValue(const CString& strValue, BOOL bLoading);
    HRESULT SetScrollImage(const CString& strValue, BOOL bLoading);

    // ---- Reports ------------------------------------------------------------------------------
    // The event code of the reports to the opener. A window message id is not needed for
    // them: an opener may give its control id here and open the list with no close message,
    // so that id never reaches the owner window as a message.
    void SetReportMessage(UINT uMessage) { m_uReportMessage = uMessage; }
    UINT GetReportMessage() const;

    // ---- State --------------------------------------------------------------------------------
    int GetListWidth() const { return m_nListWidth; }
    int GetListHeight() const { return m_nListHeight; }
    int GetContentHeight() const { return m_nContentHeight; }
    BOOL IsSingleLine() const { return m_bSingleLine; }
    BOOL IsScrolling() const;
    // The tallest the list's window may be: its own height, if any, within the work area.
    int HeightLimit() const;
    // How far the rows are scrolled up, in pixels; 0 without scrolling.
    int GetScrollOffset() const;
    // The bar as the class its caller knows it by, the control layer's "scrollv" by default
    // (the window layer only declares it); null when the factory made none.
    template <typename TScrollBar = CDuiScrollVertical>
    TScrollBar* GetScrollBar() const
    {
        return dynamic_cast<TScrollBar*>(m_pScroll);
    }
    int GetScrollWidth() const { return m_nScrollWidth; }
    CRect GetDeleteButtonRect() const { return m_rcDeleteButton; }
    int GetDeleteButtonState() const { return m_nDeleteButtonState; }
    const CString& GetFontName() const { return m_strFont; }
    int GetFontSize() const { return m_nFontSize; }
    int GetFontStyle() const { return m_nFontStyle; }
    Gdiplus::ARGB GetHoverColor() const { return m_clrHover; }
    Gdiplus::Image* GetHeadImage() const { return m_pHeadImage.get(); }
    Gdiplus::Image* GetDeleteImage() const { return m_pDeleteImage.get(); }

protected:
    // The opener learns that the list is gone as soon as the window goes.
    void ForgetOpeners() override;

    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

    DECLARE_MESSAGE_MAP()

private:
    HRESULT SetImgScrollAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetScrollWidthAttribute(const CString& strValue, BOOL bLoading);

    // Pictures.
    using FileLoader = BOOL (CPopupList::*)(const CString& strFileName);
    using ResourceLoader = BOOL (CPopupList::*)(UINT nResourceID, const CString& strType);
    HRESULT ApplyImageValue(const CString& strValue, BOOL bLoading, FileLoader pfnFile, ResourceLoader pfnResource);
    // Takes pImage when usable; nFrames side by side give the frame width.
    static BOOL AcceptImage(DuiSharedImage pImage, int nFrames, DuiSharedImage& pTarget, int& nFrameWidth, int& nHeight);
    void LoadItemIcon(PopupListItem& item) const;

    // Layout steps.
    int RowHeight(int nIndex) const;
    void PlaceRows();
    void PlaceDeleteButton();
    void FitWindow(BOOL bScroll);
    void CreateScrollBar();
    void PlaceScrollBar(BOOL bScroll);
    int GetClientHeight() const;
    BOOL IsValidIndex(int nIndex) const { return nIndex >= 0 && nIndex < GetItemCount(); }

    // Input.
    int ItemAtContentPoint(CPoint point) const;
    CPoint ToContent(CPoint point) const { return CPoint(point.x, point.y + GetScrollOffset()); }
    void MoveHover(int nIndex);
    void ScrollHoverIntoView();
    void ScrollToOffset(int nOffset);
    void ReportToOpener(WPARAM wParam, LPARAM lParam);
    void TellOwnerGone();

    // Painting.
    int TextLeft(const PopupListItem& item) const;
    void DrawRowText(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const PopupListItem& item,
                     const CRect& rcRow, BOOL bHover) const;
    void DrawRowIcon(Gdiplus::Graphics& graphics, const PopupListItem& item, const CRect& rcRow, BOOL bHover) const;

    CRect m_rcDeleteButton;  // content coordinates
    int m_nDeleteButtonState = DELETE_NORMAL;
    std::vector<PopupListItem> m_vecItems;
    int m_nHoverItem = -1;  // -1 only while there are no rows
    int m_nListWidth = 191;
    int m_nListHeight = 0;
    CString m_strFont;
    int m_nFontSize = 12;
    int m_nFontStyle = 0;
    Gdiplus::ARGB m_clrHover = 0xE10093D1;
    BOOL m_bSingleLine = TRUE;  // no row has a description
    int m_nContentHeight = 0;
    CControlBaseFont* m_pScroll = nullptr;  // not owned: the first control of the popup's list
    IDuiScrollBar* m_pScrollBar = nullptr;  // the same bar's scroll position and range
    int m_nScrollWidth = 8;
    DuiSharedImage m_pHeadImage;  // two frames: normal, hover; shared, read-only
    int m_nHeadFrameWidth = 0;
    int m_nHeadHeight = 0;
    DuiSharedImage m_pDeleteImage;  // four frames; shared, read-only
    int m_nDeleteFrameWidth = 0;
    int m_nDeleteHeight = 0;
    UINT m_uReportMessage = 0;  // 0: the close message
    BOOL m_bOwnerTold = FALSE;  // the opener heard that the list is gone
};
