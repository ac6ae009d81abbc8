// CDuiTabCtrl ("tabctrl"): a strip of tabs laid out in a row or a column, each with an image
// and a title, and one page (a "div" panel) per tab of which only the selected one shows.
// Choosing a tab reports DUIMSG_PRESS with its index (and queues the tab's action); a page
// switch may slide the old page out and the new one in on the window's animation tick.
//
// DuiTabCtrl.cpp: tabs, XML and layout; DuiTabCtrlPaint.cpp: the strip's drawing and the
// slide; DuiTabCtrlInput.cpp: selection, mouse, keys and tooltips.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "ControlBaseFont.h"

// One tab. Kept by value in the control's list, so the application may copy it; the image and
// the page belong to the tab control, never to the record.
struct TabItem {
    TabItem() = default;

    BOOL bVisible = TRUE;  // a hidden tab has an empty rectangle and takes no room
    DuiSharedImage pImage;  // the tab's own image, or null: a file's picture shared with every tab naming it; read-only
    int nFrameWidth = 0;  // one frame of the tab's image, or of the control's strip image
    int nFrameHeight = 0;
    int nImageCount = 1;  // frames side by side in the tab's own image
    int nImageIndex = -1;  // frame of the control's strip image; -1 for none
    CRect rc;  // the tab's box, in window coordinates
    CString strTitle;
    CString strAction;  // queued as an action task when the tab is chosen
    UINT uID = 0;
    CString strName;  // tabs are found by it
    BOOL bOutLink = FALSE;  // only reports the click, never becomes selected
    CRect rcButton;  // the tab button, relative to the control's top-left corner
    int nButtonState = 0;  // 0 normal, 1 under the mouse, 2 pressed
    BOOL bTitleTip = FALSE;  // the title was cut off when last drawn: it is the tooltip
    CControlBase* pPage = nullptr;  // not owned here: one of the tab control's children, or null
    int nData1 = 0;  // data 1..3: the application's, never read by the control
    int nData2 = 0;
    int nData3 = 0;
    int nReserved = 0;  // copied along, never read
};

class CDuiTabCtrl : public CControlBaseFont {
public:
    enum : int { TAB_HORIZONTAL = 0, TAB_VERTICAL = 1 };
    enum : int { IMAGE_MODE_NORMAL = 0, IMAGE_MODE_EXTRUDE = 1, IMAGE_MODE_MID = 2 };
    enum : int { BUTTON_NORMAL = 0, BUTTON_HOVER = 1, BUTTON_PRESSED = 2 };

    // The factory's constructor.
    CDuiTabCtrl(HWND hWnd, CDuiObject* pParent);
    // For tab controls made in code: default face, size 12, no style, answering the mouse.
    CDuiTabCtrl(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = L"",
                BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiTabCtrl() override;

    // Factory record parts: the tag, and a new tab control when lpszTag is exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject / CControlBase ------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // Own attributes, then one tab and page per "tab" child element. bFinish: show the
    // selected page and hide the others afterwards.
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bFinish) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL DrawChildren(CDC& dc, CRect rcUpdate) override;
    void LayoutInRect(CRect rc) override;
    // Pass the state on to the pages only; the strip keeps its own flags.
    void SetVisibleState(BOOL bIsVisible) override;
    void SetHideState(BOOL bIsHide) override;
    BOOL AcceptsMouse(UINT nFlags, CPoint point) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier) override;
    BOOL OnTimerTick() override;

    // ---- Tabs ---------------------------------------------------------------------------------
    // Each inserts before nPosition (appends when it is out of range) and lays the strip out.
    // The page, when given, must already be one of this control's children.
    // Own image from a file ("" for none); an image count below 1 counts as 3.
    BOOL InsertItem(int nPosition, UINT uID, const CString& strName, const CString& strTitle,
                    const CString& strAction, const CString& strImage, CControlBase* pPage, int nImageCount = -1,
                    BOOL bOutLink = FALSE, int nItemWidth = 0);
    // Own image from a program resource of that type.
    BOOL InsertItem(int nPosition, UINT uID, const CString& strName, const CString& strTitle,
                    const CString& strAction, UINT nResourceID, CControlBase* pPage, int nImageCount,
                    BOOL bOutLink, int nItemWidth, const CString& strType);
    // A frame of the control's strip image.
    BOOL InsertItem(int nPosition, UINT uID, const CString& strName, const CString& strTitle,
                    const CString& strAction, int nImageIndex, CControlBase* pPage, BOOL bOutLink = FALSE,
                    int nItemWidth = 0);
    // Deletes the tab, its image and its page; the selected page stays the selected one.
    void RemoveTab(int nIndex);
    void RemoveTab(const CString& strName);
    int FindTab(const CString& strName) const;  // -1 for none and for ""
    // Valid until the next insertion or removal; null when out of range.
    TabItem* GetTab(int nIndex);
    int GetTabCount() const { return static_cast<int>(m_vecItem.size()); }
    int GetSelectedTab() const { return m_nSelectedItem; }
    void SetTabVisible(int nIndex, BOOL bVisible);
    void SetTabVisible(const CString& strName, BOOL bVisible);
    BOOL IsTabVisible(int nIndex) const;
    BOOL IsTabVisible(const CString& strName) const;
    void SetTabTitle(int nIndex, const CString& strTitle);
    void SetTabTitle(const CString& strName, const CString& strTitle);
    // FALSE when no tab has that name or the file does not load (the tab then has no image).
    BOOL SetTabImage(const CString& strName, const CString& strImage);
    // Appends the tabs of the file's "tabctrl" element; FALSE when there is none.
    BOOL LoadTabsFromXml(const CString& strFileName);
    void SetPushColor(Gdiplus::ARGB argb) { m_clrTextPush = Gdiplus::Color(argb); }
    // Selects a tab (an outlink tab is only reported); answers the index selected before.
    int SelectTab(int nIndex);

    // ---- Layout -------------------------------------------------------------------------------
    // Store the size attribute and its minimum; the size shrinks to share the room when a
    // minimum is given. bLayout: lay the strip out when the size changed.
    void SetItemWidth(int nWidth, int nMinWidth, BOOL bLayout);
    void SetItemHeight(int nHeight, int nMinHeight, BOOL bLayout);
    // Places every tab, separator and tab button; fixes the selection; shows the selected page.
    void LayoutTabs();

    // ---- Images and tab buttons ---------------------------------------------------------------
    // Image values: "skin:" name, file (contains "."), or resource id ("PNG", then "BMP").
    HRESULT SetSepImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHoverImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTabBtnImageAttribute(const CString& strValue, BOOL bLoading);
    // The old image goes first, so a failed load leaves none.
    BOOL SetSepImage(const CString& strFile);
    BOOL SetSepImage(UINT nResourceID, const CString& strType);
    BOOL SetHoverImage(const CString& strFile);  // two frames: normal-tab hover, selected tab
    BOOL SetHoverImage(UINT nResourceID, const CString& strType);
    BOOL SetTabBtnImage(const CString& strFile);  // four frames, one per button state
    BOOL SetTabBtnImage(UINT nResourceID, const CString& strType);
    HRESULT SetTabBtnPos(const CString& strValue, BOOL bLoading);
    BOOL PtInTabButton(CPoint point, const TabItem& item) const;

    // ---- Tooltips -----------------------------------------------------------------------------
    void ShowTabTooltip(int nIndex, const CString& strTooltip);
    void ClearTabTooltip();

    // ---- State, for the application and for tests ---------------------------------------------
    int GetTabType() const { return m_nTabType; }
    int GetHoverTab() const { return m_nHoverItem; }
    int GetPreviousTab() const { return m_nPreviousItem; }
    int GetTooltipTab() const { return m_nTipItem; }
    int GetItemWidth() const { return m_nTabItemWidth; }
    int GetItemHeight() const { return m_nTabItemHeight; }
    int GetTabHeight() const { return m_nTabCtrlHeight; }
    int GetTabWidth() const { return m_nTabCtrlWidth; }
    int GetAnimateCount() const { return m_nAnimateCount; }
    CPoint GetAnimateOffset() const { return CPoint(m_nAnimateOffsetX, m_nAnimateOffsetY); }
    int GetImageMode() const { return m_nImageMode; }
    const std::vector<CRect>& GetSeparatorRects() const { return m_vecRcSeperator; }
    Gdiplus::Image* GetSepImage() const { return m_sepImage.pImage.get(); }
    Gdiplus::Image* GetHoverImage() const { return m_hoverImage.pImage.get(); }
    Gdiplus::Image* GetTabBtnImage() const { return m_tabBtnImage.pImage.get(); }
    CSize GetHoverFrameSize() const { return CSize(m_hoverImage.nFrameWidth, m_hoverImage.nHeight); }
    CSize GetTabBtnFrameSize() const { return CSize(m_tabBtnImage.nFrameWidth, m_tabBtnImage.nHeight); }

protected:
    // The page of a tab: a new "div" made through the factory with this control as parent and
    // the window of the dialog or popup above as owner; null when there is none.
    CControlBase* CreateControl(LPCTSTR lpszTag);

private:
    // The window of the dialog or popup above (or the control's own); FALSE when there is none.
    BOOL FindOwnerWindow(HWND& hWnd) const;
    // An image of the control cut into equal frames side by side.
    struct FramedImage {
        // Replaces the image; FALSE (and no image) when nothing usable loads.
        BOOL LoadFile(const CString& strFile, BOOL bUseEcm, UINT nFrames);
        BOOL LoadResource(UINT nResourceID, const CString& strType, BOOL bUseEcm, UINT nFrames);
        BOOL Accept(DuiImagePtr pLoaded, UINT nFrames);

        std::unique_ptr<Gdiplus::Image> pImage;
        int nFrameWidth = 0;
        int nHeight = 0;
    };

    void InitTabDefaults();

    // Attribute handlers (DuiTabCtrl.cpp).
    HRESULT SetTabTypeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetImageModeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTextColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHoverColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetPushColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT ApplyImageValue(const CString& strValue, BOOL bLoading, FramedImage& image, UINT nFrames);
    // The integer attributes, each stored as it is read.
    BOOL SetIntegerAttribute(const CString& strName, const CString& strValue);

    // XML (DuiTabCtrl.cpp).
    void ApplyHoverImageDefaults();
    // One "tab" element; answers the next index.
    int LoadTabNode(DuiXmlNode node, int nIndex, BOOL& bAnyHidden);
    CControlBase* CreatePage(DuiXmlNode node, const CString& strName, CString& strTitle);
    void InsertTabOfNode(DuiXmlNode node, UINT uID, const CString& strName, const CString& strTitle,
                         CControlBase* pPage);
    void ShowSelectedPageOnly();
    void HideAllPages();

    // Insertion and layout (DuiTabCtrl.cpp).
    TabItem MakeItem(UINT uID, const CString& strName, const CString& strTitle, const CString& strAction,
                     CControlBase* pPage, BOOL bOutLink) const;
    void SetItemOwnImage(TabItem& item, DuiSharedImage pImage, int nImageCount) const;
    // The box before layout: the given width, else the frame width (else the hover frame's).
    void PlaceNewItem(TabItem& item, int nItemWidth, BOOL bHoverFallback) const;
    BOOL InsertCommon(int nPosition, const TabItem& item);
    void PlaceTabs();  // rectangles of tabs, separators and tab buttons
    void PlaceHorizontalTab(int nIndex, int& x, int y);
    void PlaceVerticalTab(int nIndex, int x, int& y);
    void FixSelectionAfterLayout();
    void ShowSelectedPage();
    int LastSelectableTab() const;
    void ShiftIndexesAfterRemoval(int nRemoved);
    BOOL IsIndex(int nIndex) const { return nIndex >= 0 && nIndex < GetTabCount(); }
    // The tab's page while it is still one of the children; null otherwise.
    CControlBase* PageOf(int nIndex) const;

    // Drawing (DuiTabCtrlPaint.cpp).
    // The strip: bands of nBand pixels, rows (bColumns FALSE) or columns.
    CSize StripSize(int nBand, BOOL bColumns) const;
    BOOL IsStripCurrent(int nBand, BOOL bColumns) const;
    BOOL RenderBands(CDC& dc, int nBand, BOOL bColumns);
    BOOL RenderChangedTabs(CDC& dc, int nBand, BOOL bColumns);
    size_t StripLayoutStamp() const;
    struct TextStyle;
    void RenderTab(Gdiplus::Graphics& graphics, const TextStyle& text, int nIndex, int nState, int x, int y);
    void RenderTabImage(Gdiplus::Graphics& graphics, const TabItem& item, int nState, int x, int y,
                        const CSize& sizeBox);
    void RenderTitle(Gdiplus::Graphics& graphics, const TextStyle& text, TabItem& item, int nIndex,
                     const Gdiplus::RectF& rcTitle);
    Gdiplus::ARGB TitleColor(int nIndex) const;
    void RenderTabButtons(CDC& dcCache, int nStride, BOOL bColumns);
    void ComposeStrip(CDC& dc, int nStride, BOOL bColumns);
    BOOL DrawSlide(CDC& dc, CRect rcUpdate);
    void BlitOldPage(CDC& dc, CDC& dcOld, const CRect& rcPage) const;
    void BlitNewPage(CDC& dc, CDC& dcNew, const CRect& rcOldPage, const CRect& rcNewPage) const;

    // Input (DuiTabCtrlInput.cpp).
    int HitTab(CPoint point) const;  // first tab whose box holds the point; -1 for none
    CString TooltipOf(int nIndex) const;
    void UpdateTabTooltip(int nIndex);
    BOOL UpdateButtonStates(CPoint point);
    BOOL IsAnimationValid() const;
    void ClearWindowTooltips();
    void ShowPagesOfSelection();

    int m_nTabType = TAB_HORIZONTAL;  // "tab-type"
    std::vector<TabItem> m_vecItem;  // in display order
    std::vector<CRect> m_vecRcSeperator;  // one per gap: rectangle i follows tab i
    Gdiplus::Color m_clrText;  // "crtext"
    Gdiplus::Color m_clrTextHover;  // "crhover"; 0 is unset
    Gdiplus::Color m_clrTextPush;  // "crpush"; 0 is unset
    int m_nTabItemWidth = 0;  // as laid out (horizontal strips)
    int m_nTabItemWidthAttr = 0;  // "item-width"
    int m_nTabItemMinWidth = 0;  // "item-width-min"
    int m_nTabCtrlHeight = 0;  // "tab-height": the strip's and each box's height (horizontal)
    int m_nTabItemHeight = 0;  // as laid out (vertical strips)
    int m_nTabItemHeightAttr = 0;  // "item-height"
    int m_nTabItemMinHeight = 0;  // "item-height-min"
    int m_nTabCtrlWidth = 0;  // "tab-width": the strip's and each box's width (vertical)
    int m_nHoverItem = 0;  // -1 none; never the selected tab while the mouse moves
    int m_nSelectedItem = 0;  // -1 none
    int m_nRenderedHover = -2;  // the hover and selection the strip's titles were rendered with
    int m_nRenderedSelected = -2;
    size_t m_uRenderedLayout = 0;  // StripLayoutStamp of the rendered strip
    int m_nAnimate = 0;  // "animate": non-zero slides the pages on a switch
    int m_nPreviousItem = -1;  // selected before the last switch
    int m_nAnimateCount = 10;  // "animate-count": steps of a slide
    int m_nAnimateOffsetX = 0;
    int m_nAnimateOffsetY = 0;
    int m_nLeftPading = 0;  // "tab-left-pading" and the three others
    int m_nRightPading = 0;
    int m_nTopPading = 0;
    int m_nBottomPading = 0;
    int m_nTabBtnPosCount = 0;
    PositionItem m_posTabBtn[DUI_MAX_POSITION_ITEMS];  // "tabbtnpos": x, then y
    int m_nImageMode = IMAGE_MODE_NORMAL;  // "tabimg-mode"
    int m_nWLT = 0;  // "width-lt" .. "height-rb": corners of the nine-part frame
    int m_nHLT = 0;
    int m_nWRB = 0;
    int m_nHRB = 0;
    int m_nTabTip = 1;  // "tab-tip"
    int m_nTipItem = -1;  // the tab whose tooltip shows
    FramedImage m_sepImage;  // "img-sep": one frame
    FramedImage m_hoverImage;  // "img-hover": two frames
    FramedImage m_tabBtnImage;  // "img-tabbtn": four frames
    std::vector<CString> m_vecLoadingFiles;  // tab files being loaded, outermost first
};
