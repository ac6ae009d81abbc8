// CDuiEditBase: what the two edit controls ("edit", "Myedit") share. A windowless text box that
// draws its frame (the four-frame strip image: normal, hover, editing, disabled), a left picture,
// a small image at its right end and its text or placeholder; only while the user edits does a
// native Win32 edit, a child of the host window, lie over the text rectangle. When editing ends
// the native text is copied back into the title and the window is hidden.
//
// A small image that is a strip of four frames is clickable and reports presses (the combo box
// uses it as its drop-down button). The two leaf classes differ in their tags, how such a press
// is reported and which colour edit they create; neither derives from the other.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>

#include "ControlBaseFont.h"
#include "vx/MemoryCanvas.h"

class CDuiEditBase : public CControlBaseFont {
public:
    // Looks of the small image (and of the left image's frames).
    enum : int { SMALL_NORMAL = 0, SMALL_HOVER = 1, SMALL_DOWN = 2, SMALL_DISABLED = 3 };
    // Frames of the background strip.
    enum : int { EDIT_NORMAL = 0, EDIT_HOVER = 1, EDIT_EDITING = 2, EDIT_DISABLED = 3 };
    // Where a notification happened (wParam) and what happened (lParam).
    enum : WPARAM { WHERE_SMALL_IMAGE = 1, WHERE_TEXT = 2 };
    enum : LPARAM { WHAT_PRESS = 1, WHAT_RELEASE = 2 };

    ~CDuiEditBase() override;

    // ---- CDuiObject / CControlBase ------------------------------------------------------------
    // The leaf's own tag; neither edit has a base tag.
    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL IsHoverChanged(CPoint point) override;
    // Lays the text rectangle out and deletes the native edit (it is re-made at the new place).
    void LayoutInRect(CRect rc) override;
    void ShowNativeWindow(BOOL bShow) override;
    void SetDisableState(BOOL bIsDisable) override;
    BOOL OnFocusChange(BOOL bFocus) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    // Enter goes to the shown native edit as WM_CHAR; answers "wantreturn" for it, FALSE otherwise.
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier) override;
    // Also puts the text into the native edit, caret after its end.
    void SetTitleText(const CString& strTitle) override;

    // ---- The native edit ----------------------------------------------------------------------
    // The typed text: the native edit's text when its window exists (it becomes the title).
    CString GetCurrentText();
    // Creates the native edit on first use, shows it and gives it the keyboard focus; nothing
    // for a read-only or disabled control.
    void ShowEditWnd();
    // Copies the native text into the title and hides the window.
    void HideEditWnd();
    // As HideEditWnd, then destroys the window and forgets the object.
    void DeleteEditWnd();
    // The native edit's font, made once.
    void CreateEditFont();
    // Not owned; null while none was made.
    CEdit* GetNativeEdit() const { return m_pEdit.get(); }
    HFONT GetEditFont() const { return m_pEditFont != nullptr ? static_cast<HFONT>(m_pEditFont->GetSafeHandle()) : nullptr; }

    // ---- Side images --------------------------------------------------------------------------
    // An image value as "img-btn" takes it: "skin:" name, file (contains "."), or resource id
    // ("PNG", then "BMP"). S_FALSE while loading, S_OK later; E_FAIL when nothing usable loads.
    HRESULT SetLeftImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetSmallImageAttribute(const CString& strValue, BOOL bLoading);
    // Each drops the old image first; FALSE (no image) when the load fails or the picture has
    // no area to cut frames from.
    BOOL SetLeftImage(const CString& strFile);
    BOOL SetLeftImageFromResource(UINT nResourceID, const CString& strType);
    BOOL SetSmallImage(const CString& strFile);
    BOOL SetSmallImageFromResource(UINT nResourceID, const CString& strType);
    HRESULT SetBackColorAttribute(const CString& strValue, BOOL bLoading);

    // ---- State --------------------------------------------------------------------------------
    BOOL IsSmallImageDown() const { return m_nSmallImageState == SMALL_DOWN ? TRUE : FALSE; }
    BOOL IsEditing() const { return m_bEditing; }
    int GetSmallImageState() const { return m_nSmallImageState; }
    int GetEditState() const { return m_nEditState; }
    CRect GetTextRect() const { return m_rcText; }
    CRect GetSmallImageRect() const;
    BOOL IsSmallImageClickable() const { return m_bSmallImageClickable; }
    CSize GetLeftFrameSize() const { return m_sizeLeftFrame; }
    int GetLeftFrameCount() const { return m_nLeftFrameCount; }
    CSize GetSmallFrameSize() const { return m_sizeSmallFrame; }
    int GetSmallFrameCount() const { return m_nSmallFrameCount; }
    BOOL GetPassword() const { return m_bPassword; }
    BOOL GetMultiLine() const { return m_bMultiLine; }
    BOOL GetWantReturn() const { return m_bWantReturn; }
    BOOL GetAutoHScroll() const { return m_bAutoHScroll; }
    BOOL GetAutoVScroll() const { return m_bAutoVScroll; }
    BOOL GetHScroll() const { return m_bHScroll; }
    BOOL GetVScroll() const { return m_bVScroll; }
    BOOL GetNumber() const { return m_bNumber; }
    BOOL GetReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(BOOL bReadOnly) { m_bReadOnly = bReadOnly ? TRUE : FALSE; }
    int GetMaxChar() const { return m_nMaxChar; }
    BOOL GetHasBackColor() const { return m_bHasBackColor; }
    Gdiplus::Color GetBackColor() const { return m_clrBack; }
    Gdiplus::Color GetTextColor() const { return m_clrText; }
    Gdiplus::Color GetTipColor() const { return m_clrTooltip; }

protected:
    // The factory's constructor and the one for edits made in code (default face, size 12);
    // lpszTag is the leaf's tag, a constant.
    CDuiEditBase(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
    CDuiEditBase(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, const CString& strTitle,
                 BOOL bPassword, BOOL bIsVisible, BOOL bIsDisable);

    // The native edit that paints the background colour; the caller owns it.
    virtual CEdit* NewColorEdit(COLORREF crBack) const = 0;
    // A press on a clickable small image, reported to the parent.
    virtual void NotifySmallImagePress() = 0;

    // The two looks before an input operation; the operation repaints only when one changed.
    struct LookSnapshot {
        int nSmallImageState;
        int nEditState;
    };
    LookSnapshot TakeLook() const { return {m_nSmallImageState, m_nEditState}; }
    BOOL LookChanged(const LookSnapshot& before) const;
    // A repaint without rebuild when a look changed; answers whether one did.
    BOOL RepaintIfChanged(const LookSnapshot& before);
    void SetLook(int nSmallImageState, int nEditState);

    DuiSharedImage m_pLeftImage;  // "left-image": a file's picture shared with its other holders; read-only
    CSize m_sizeLeftFrame;
    int m_nLeftFrameCount = 0;
    DuiSharedImage m_pSmallImage;  // "small-image": likewise
    CSize m_sizeSmallFrame;
    BOOL m_bSmallImageClickable = FALSE;
    int m_nSmallFrameCount = 0;
    BOOL m_bPassword = FALSE;
    BOOL m_bMultiLine = FALSE;
    BOOL m_bWantReturn = TRUE;
    BOOL m_bAutoHScroll = FALSE;
    BOOL m_bAutoVScroll = FALSE;
    BOOL m_bHScroll = FALSE;
    BOOL m_bVScroll = FALSE;
    BOOL m_bNumber = FALSE;
    BOOL m_bReadOnly = FALSE;
    int m_nMaxChar = -1;  // 0 or less: no limit
    BOOL m_bEditing = FALSE;
    int m_nSmallImageState = SMALL_NORMAL;
    int m_nEditState = EDIT_NORMAL;
    CRect m_rcText;  // where the text is drawn and the native edit lies
    BOOL m_bHasBackColor = FALSE;
    Gdiplus::Color m_clrBack;
    Gdiplus::Color m_clrText;
    Gdiplus::Color m_clrTooltip;  // the placeholder ("tip") text
    std::shared_ptr<CFont> m_pEditFont;  // shared with every edit of the same font: the native edit's
    std::unique_ptr<CEdit> m_pEdit;  // owned: the native edit, or null
    vx::MemoryCanvas m_shownPicture;  // the native window's last picture, or empty
    CString m_strPictured;  // the title that picture shows
    CRect m_rcPictured;  // where the native window lay, in the host's coordinates

private:
    void InitEditDefaults();

    LPCTSTR m_lpszTag;  // not owned: the leaf's constant tag

    HRESULT SetPasswordAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetMultiLineAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetWantReturnAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetAutoHScrollAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetAutoVScrollAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHScrollAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetVScrollAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetNumberAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetReadOnlyAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetMaxCharAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTextColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTipColorAttribute(const CString& strValue, BOOL bLoading);

    // Side images: resolving a value, loading and cutting into frames.
    using ImageAcceptor = BOOL (CDuiEditBase::*)(DuiSharedImage pImage);
    HRESULT ApplyImageValue(const CString& strValue, BOOL bLoading, DuiSharedImage& pTarget, ImageAcceptor pfnAccept);
    BOOL AcceptLeftImage(DuiSharedImage pImage);
    BOOL AcceptSmallImage(DuiSharedImage pImage);
    // Cuts the image into frames (see DuiEditBase.cpp); FALSE for an image without area.
    static BOOL MeasureFrames(Gdiplus::Image* pImage, CSize& sizeFrame, int& nFrameCount, BOOL& bFourFrames);
    void UpdateTextRect();

    // Drawing steps, on the target in window coordinates.
    void DrawFrame(Gdiplus::Graphics& graphics);
    void DrawSideImages(Gdiplus::Graphics& graphics);
    void DrawTitleText(Gdiplus::Graphics& graphics, HDC hdc);
    // A box of several lines left by the focus shows what its native window showed last (its
    // wrap, the lines in view and the bar), kept while the title is the one typed.
    void KeepShownPicture();
    BOOL DrawShownPicture(CDC& dc);
    void ApplyNativeTextColor();
    // The native font is made again from the new face and size; a native edit takes it at once.
    void OnFontChanged() override;

    // The native edit's steps.
    BOOL CreateNativeEdit();
    CRect NativeEditRect();
    DWORD NativeEditStyle() const;
    void CopyNativeText();
    BOOL HasNativeWindow() const;
    BOOL PtInSmallImage(CPoint point) const;
};
