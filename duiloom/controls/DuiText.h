// CDuiText ("text"): a label drawn with GDI+ that wraps at its width, optionally after a small
// icon, with a one-pixel shadow, a hover colour, a filled or half-transparent background, and a
// mark: one substring of the title, found from a given position, drawn in its own colour. A
// title taller than the control scrolls through a vertical bar (child id 1) and the wheel.
//
// The whole laid-out title is rendered into the draw buffer (control width x content height);
// a paint copies the rows the bar's position shows. With a hover colour (and no mark) the buffer
// has room for the hover look beside the normal one; it is drawn there the first time it shows,
// after which the mouse going on and off costs a copy. A title drawn again with the same inputs
// is put down from its ink (SolidInk) instead of by DrawString.
// GDI+ measuring is slow (a family lookup and a layout per call), so the measured height and the
// font are kept until an input of theirs changes: a paint with a valid image is one copy.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>

#include "ControlBaseFont.h"
#include "DuiLimits.h"
#include "SolidInk.h"

class CDuiScrollVertical;

class CDuiText : public CControlBaseFont {
public:
    // Hover states.
    enum : int { HOVER_NORMAL = 0, HOVER_OVER = 1, HOVER_PRESSED = 2 };
    // The id of the scroll bar among the children.
    enum : UINT { SCROLL_BAR_ID = 1 };
    // A title is measured and drawn up to this many characters (a surrogate pair is not split):
    // GDI+ under Wine measures the rest of a text again for every line it wraps, so a longer
    // title would cost the square of its length (300 KB: minutes). The title itself is kept whole;
    // what is cut ends in "…".
    static constexpr int kMaxShownTitle = kDuiMaxShownTitleChars;

    // The factory's constructor.
    CDuiText(HWND hWnd, CDuiObject* pParent);
    // For labels made in code: no mouse response, the given font and text colour.
    CDuiText(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, const CString& strTitle,
             Gdiplus::Color clrText = Gdiplus::Color(0xFE000000), const CString& strFont = L"", int nFontWidth = 12,
             int nFontStyle = 0, BOOL bIsVisible = TRUE);
    ~CDuiText() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject / CControlBase ------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    // Every event of the scroll bar goes to OnMessage; the answer is 0.
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // The bar's repaint requests go on to this control's parent.
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void LayoutInRect(CRect rc) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    // The bar moved (id 1, DUIMSG_VALUECHANGE): rebuild; then the base's routing.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // ---- Mark ---------------------------------------------------------------------------------
    // Each stores and repaints with a rebuilt image only when something differs.
    void SetMarkText(const CString& strMark);
    void SetMarkText(const CString& strMark, Gdiplus::Color clrMark, int nMarkStart);
    void SetTitleMarkText(const CString& strTitle, const CString& strMark);
    void SetTitleMarkText(const CString& strTitle, const CString& strMark, Gdiplus::Color clrMark, int nMarkStart);

    // "img-scroll": an image value loaded into the bar. S_FALSE/S_OK on success; E_FAIL (and
    // the bar without an image) otherwise.
    HRESULT SetScrollImage(const CString& strValue);

    // Lays the title out at the width it is drawn with and answers its height, at least the
    // control's; shows or hides the bar and sets its maximum to the laid-out height.
    int GetContentHeight();

    // The bar while it is still a child; null once the child list lost it (RemoveControl).
    CDuiScrollVertical* GetScrollBar() const;
    int GetHoverState() const { return m_nHoverState; }
    BOOL GetScrollImageSet() const { return m_bScrollImageSet; }
    int GetScrollWidth() const { return m_nScrollWidth; }
    BOOL GetHoverColorSet() const { return m_bHoverColorSet; }
    BOOL GetShadowColorSet() const { return m_bShadowColorSet; }
    BOOL GetBackColorSet() const { return m_bBackColorSet ? TRUE : FALSE; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    Gdiplus::Color GetHoverColor() const { return m_clrTextHover; }
    Gdiplus::Color GetShadowColor() const { return m_clrTextShadow; }
    Gdiplus::Color GetBackColor() const { return m_clrBack; }
    Gdiplus::Color GetMarkColor() const { return m_clrMark; }
    const CString& GetMarkText() const { return m_strMark; }
    int GetMarkStart() const { return m_nStart; }
    int GetBackTransparency() const { return m_nBkTransparent; }
    // Whether the title in the text colour is put down from its ink (SolidInk) by rebuilds.
    BOOL IsTitleInked() const { return m_inkNormal.IsUsable(); }
    // The content height of the last paint, and the first content row it showed.
    int GetLastContentHeight() const { return m_nVirtualHeight; }
    int GetScrollOffset() const;

private:
    void InitTextDefaults();

    HRESULT SetScrollImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetScrollWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTextColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHoverColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShadowColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBackColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetMarkColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetMarkAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBkTransparentAttribute(const CString& strValue, BOOL bLoading);
    BOOL LoadScrollImage(const CString& strValue);

    // Everything the measured height depends on; the measurement is redone when it differs.
    struct FontInputs {
        CString strFace;
        int nSize = 0;
        int nStyle = 0;
        bool operator==(const FontInputs& other) const;
    };
    struct LayoutInputs {
        CString strTitle;
        FontInputs font;
        UINT uAlignment = 0;
        UINT uVAlignment = 0;
        int nWidth = 0;
        int nRoom = 0;  // the height its lines can be seen in; 0: any height, through the bar
        bool bMarked = false;
        bool operator==(const LayoutInputs& other) const;
    };
    LayoutInputs CurrentLayoutInputs() const;
    int MeasureTextHeight();
    // What of the title is measured and drawn: up to the cut, and without a bar only the lines
    // the control shows and one more, until the wheel first scrolls it.
    CString ShownTitle(const Gdiplus::Font& font, const Gdiplus::StringFormat& format, const LayoutInputs& inputs) const;

    // Text setup shared by measuring and drawing; the font is made again only for another face,
    // size or style.
    const Gdiplus::Font& TextFont();
    void InitTextFormat(Gdiplus::StringFormat& format) const;
    // Where the text starts (after the icon) and how wide it may run before it wraps.
    int TextLeft() const;
    int TextWidth() const;
    // The index of the mark in the title, or -1 when the plain path is drawn.
    int FindMark() const;

    // Rendering steps of a rebuild, in buffer coordinates.
    // The normal look and, with a hover colour, the hover look beside it. Rows scrolled into
    // view lie anywhere in the content, so a text that scrolls keeps its columns whole.
    CDuiSlotStrip Columns(CDC* pDC) const;
    void RenderContent(CDC& dc, int nOffset, const CDuiSlotStrip& columns);
    void PaintBackground(CDC& dc, int nOffset);
    // One look of the plain title (icon and text) in the buffer column starting at nLeft.
    void RenderPlainLook(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                         int nLeft, Gdiplus::Color color);
    // The plain title of one look put into the buffer column at nLeft: from its ink when the
    // inputs are those of the last rebuilds, else drawn (in a clipped column when bClipped).
    struct InkInputs {
        LayoutInputs layout;
        Gdiplus::ARGB clr = 0;
        int nColumnWidth = 0;
        int nHeight = 0;
        int nLeft = 0;  // where the text starts
        bool bClipped = false;
        bool bShadow = false;
        bool operator==(const InkInputs& other) const;
    };
    using InkedTitle = KeyedSolidInk<InkInputs>;
    void PutPlainTitle(InkedTitle& title, const Gdiplus::Font& font, const Gdiplus::StringFormat& format, int nLeft,
                       Gdiplus::Color color, bool bClipped);
    void DrawIcon(Gdiplus::Graphics& graphics);
    void DrawPlainTitle(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                        Gdiplus::Color color);
    void DrawMarkedTitle(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                         int nMark);

    // Answers whether the state changed, repainting when it did.
    BOOL ChangeHoverState(int nState);
    // Whether the title has a hover look at all, and whether it shows in that state.
    bool HasHoverLook() const;
    bool ShowsHoverColor(int nState) const;

    CDuiScrollVertical* m_pScrollBar = nullptr;  // not owned: the child list owns it
    BOOL m_bScrollImageSet = FALSE;
    bool m_bWheeled = false;  // laid out whole since the wheel first scrolled it
    int m_nScrollWidth = 8;
    BOOL m_bHoverColorSet = FALSE;
    BOOL m_bShadowColorSet = FALSE;
    bool m_bBackColorSet = false;
    Gdiplus::Color m_clrBack;
    Gdiplus::Color m_clrText;
    Gdiplus::Color m_clrTextHover;
    Gdiplus::Color m_clrTextShadow;
    Gdiplus::Color m_clrMark;
    CString m_strMark;
    int m_nStart = 0;
    int m_nHoverState = HOVER_NORMAL;
    int m_nVirtualHeight = 0;  // content height, refreshed on every paint
    int m_nBkTransparent = 0;
    int m_nRenderedOffset = -1;  // the first content row the cached image was built for
    bool m_bRenderedHoverLook = false;  // the cached image holds the hover look at its right
    CSize m_sizeColumn{0, 0};  // what the cached image keeps of each look

    InkedTitle m_inkNormal;  // the plain title in the text colour
    InkedTitle m_inkHover;  // in the hover colour
    std::unique_ptr<Gdiplus::Font> m_pFont;  // owned; made for m_fontInputs
    FontInputs m_fontInputs;
    LayoutInputs m_measuredInputs;
    int m_nMeasuredHeight = 0;  // height of the title laid out for m_measuredInputs
    CString m_strShown;  // what of the title is laid out for m_measuredInputs
    bool m_bMeasured = false;
};
