// CDuiRichEdit ("richedit"): a text box without a window of its own. Its text is kept, edited
// and drawn by the system's windowless rich edit engine through a CTxtWinHost; the control
// draws a skinned frame, an optional picture at its left ("left-image") and an optional,
// clickable picture at its right ("small-image"), and turns its dialog's key-downs into engine
// messages while it has the focus.
//
// Mouse events go to the parent with the control's own id as the event code (wParam 1 for the
// small picture, 2 for the rest; lParam 1 down, 2 up), not a DUIMSG_ code: the skins that use
// the picture as a button are written against that.
#pragma once

#include <afxwin.h>

#include <richedit.h>

#include "DuiGdiCharge.h"
#include "DuiPanel.h"
#include "LoadedImage.h"

class CTxtWinHost;

class CDuiRichEdit : public CDuiPanel {
public:
    CDuiRichEdit(HWND hWnd, CDuiObject* pParent);
    ~CDuiRichEdit() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;  // "richedit", "div"
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // "div"
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    BOOL OnAttributesLoaded() override;

    // ---- CControlBase -------------------------------------------------------------------------
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL IsHoverChanged(CPoint point) override;
    void LayoutInRect(CRect rc) override;
    void ShowNativeWindow(BOOL bShow) override;
    void SetDisableState(BOOL bIsDisable) override;
    BOOL OnFocusChange(BOOL bFocus) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier) override;
    void SetTitleText(const CString& strTitle) override;

    // ---- Own operations -----------------------------------------------------------------------
    // To the engine; S_FALSE without a host. Enter passes only as "wantreturn" and, with Ctrl
    // down, "wantctrlreturn" allow, and then as the character it types.
    virtual HRESULT SendTextServicesMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* plResult);
    virtual BOOL OnTxViewChange(BOOL bUpdate);
    virtual void OnTxNotify(DWORD dwCode, void* pData);

    // Text operations; without a host they answer 0, false or "".
    long GetTextLength(DWORD dwFlags = GTL_DEFAULT);
    CString GetText();
    bool GetModify();
    void SetModify(bool bModified);
    CHARRANGE GetSel();
    int SetSel(long nStart, long nEnd);
    int SetSelAll() { return SetSel(0, -1); }
    int SetSelNone() { return SetSel(-1, 0); }
    void ReplaceSel(const CString& strText, bool bCanUndo);
    CString GetSelText();
    CString GetTextRange(long nStart, long nEnd);
    long InsertText(long nPosition, const CString& strText, bool bCanUndo = false);
    long AppendText(const CString& strText, bool bCanUndo = false);
    bool GetDefaultCharFormat(CHARFORMAT2W& cf);
    bool SetDefaultCharFormat(const CHARFORMAT2W& cf);
    bool GetSelectionCharFormat(CHARFORMAT2W& cf);
    bool SetSelectionCharFormat(const CHARFORMAT2W& cf);
    bool SetWordCharFormat(const CHARFORMAT2W& cf);
    bool GetParaFormat(PARAFORMAT2& pf);
    bool SetParaFormat(const PARAFORMAT2& pf);
    bool Undo();
    bool Redo();
    LRESULT Copy();
    LRESULT Cut();
    LRESULT Paste();
    LRESULT Clear();
    int GetLineCount();
    long LineIndex(int nLine = -1);
    int LineLength(int nLine = -1);
    CString GetLine(int nIndex, int nMaxLength);
    bool LineScroll(int nLines, int nChars = 0);
    long LineFromChar(long nIndex);
    CPoint PosFromChar(UINT nChar);
    int CharFromPos(CPoint pt);
    // Numerator and denominator at most 64 each; 0, 0 switches zoom off.
    bool GetZoom(int& nNum, int& nDen);
    bool SetZoom(int nNum, int nDen);
    bool SetZoomOff();
    WORD GetSelectionType();
    bool GetAutoURLDetect();
    bool SetAutoURLDetect(bool bAutoDetect = true);
    bool EnableLinkNotify();
    void HideSelection(bool bHide = true, bool bChangeStyle = false);
    void ScrollCaret();
    void EmptyUndoBuffer();
    UINT SetUndoLimit(UINT nLimit);
    long StreamIn(int nFormat, EDITSTREAM& es);
    long StreamOut(int nFormat, EDITSTREAM& es);
    void LineUp() { Send(WM_VSCROLL, SB_LINEUP); }
    void LineDown() { Send(WM_VSCROLL, SB_LINEDOWN); }
    void PageUp() { Send(WM_VSCROLL, SB_PAGEUP); }
    void PageDown() { Send(WM_VSCROLL, SB_PAGEDOWN); }
    void HomeUp() { Send(WM_VSCROLL, SB_TOP); }
    void EndDown() { Send(WM_VSCROLL, SB_BOTTOM); }
    void LineLeft() { Send(WM_HSCROLL, SB_LINELEFT); }
    void LineRight() { Send(WM_HSCROLL, SB_LINERIGHT); }
    void PageLeft() { Send(WM_HSCROLL, SB_PAGELEFT); }
    void PageRight() { Send(WM_HSCROLL, SB_PAGERIGHT); }
    void HomeLeft() { Send(WM_HSCROLL, SB_LEFT); }
    void EndRight() { Send(WM_HSCROLL, SB_RIGHT); }
    // A window-message filter for a host that wants the engine to see mouse, cursor, help and
    // context-menu messages; nothing in the framework calls it.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    DWORD GetEventMask();
    DWORD SetEventMask(DWORD dwMask);
    IDropTarget* GetDropTarget();
    // The file's text (UTF-16, a leading byte-order mark dropped) replaces all text; false
    // without a host or without the file.
    bool LoadFile(const CString& strPath);
    void SetRich(BOOL bRich);
    void SetReadOnly(BOOL bReadOnly);
    void SetWordWrap(BOOL bWordWrap);
    void SetMaxChar(int nMax);
    void SetTextColor(Gdiplus::ARGB crText);

    // A font from DEFAULT_GUI_FONT with the face, the size as pixel height and the style bits;
    // the caller's.
    static HFONT CreateLogFont(const CString& strFace, int nSize, int nStyle);

    CTxtWinHost* GetHost() const { return m_pHost; }
    BOOL IsRich() const { return m_bRich; }
    int GetMaxChar() const { return m_nMaxChar; }
    Gdiplus::ARGB GetTextColor() const { return m_crText; }
    DWORD GetStyle() const { return m_dwStyle; }
    BOOL GetWantReturn() const { return m_bWantReturn; }
    BOOL GetWantCtrlReturn() const { return m_bWantCtrlReturn; }
    void SetWantReturn(BOOL b) { m_bWantReturn = b; }
    void SetWantCtrlReturn(BOOL b) { m_bWantCtrlReturn = b; }
    BOOL IsInitialised() const { return m_bInit != 0; }
    int GetControlState() const { return m_nControlState; }
    int GetImageState() const { return m_nImageState; }
    CRect GetTextRect() const { return m_rcText; }
    CRect GetSmallImageRect() const;
    BOOL IsSmallImageClickable() const { return m_bSmallClickable; }
    int GetSmallImageFrames() const { return m_smallImage.nFrames; }
    CSize GetSmallImageFrameSize() const { return m_smallImage.sizeFrame; }

protected:
    // The control's font (face, size in pixels, style bits) becomes the engine's default
    // format: what it answers is what it shows. SetFont calls it only for a new font.
    void OnFontChanged() override;

private:
    struct Picture {
        CLoadedImage image;
        CSize sizeFrame;
        int nFrames = 0;
    };
    void InitRichEdit();
    DWORD StyleFromFlags() const;
    void LoadFileAttribute();
    HRESULT SetPicture(Picture& picture, const CString& strValue, BOOL bLoading);
    void DrawPicture(Gdiplus::Graphics& graphics, const Picture& picture, int x, int nState) const;
    BOOL SetStates(int nControlState, int nImageState);
    void InvalidateInHost();
    LRESULT Send(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL TypeCharacter(UINT nKey, BOOL bShift, LPARAM lKeyData);
    HRESULT SendEnter(LPARAM lParam, LRESULT* plResult);

    HRESULT SetFlagAttribute(BOOL& bFlag, const CString& strValue);
    HRESULT SetFileAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetCrTextAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetLeftImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetSmallImageAttribute(const CString& strValue, BOOL bLoading);

    Picture m_leftImage;
    Picture m_smallImage;
    BOOL m_bSmallClickable = FALSE;
    BYTE m_bPressed = 0;
    BYTE m_bButtonDown = 0;
    int m_nImageState = 0;  // 0 normal, 1 hover over the small picture, 2 focused or pressed, 3 disabled
    int m_nControlState = 0;  // 0 normal, 1 hover, 2 focused, 3 disabled
    CRect m_rcText;
    CString m_strFile;
    CTxtWinHost* m_pHost = nullptr;  // owned: one reference
    CDuiGdiCharge m_engineCharge;     // what the engine holds of the process's GDI objects
    BOOL m_bPassword = FALSE;
    BOOL m_bMultiLine = FALSE;
    BOOL m_bWantReturn = TRUE;
    BOOL m_bWantCtrlReturn = TRUE;
    BOOL m_bHScrollBar = FALSE;
    BOOL m_bVScrollBar = FALSE;
    BOOL m_bAutoHScroll = FALSE;
    BOOL m_bAutoVScroll = FALSE;
    BOOL m_bReadOnly = FALSE;
    BOOL m_bNumber = FALSE;  // stored only
    BOOL m_bRich = TRUE;
    BOOL m_bWordWrap = FALSE;
    Gdiplus::ARGB m_crText = 0xFF000000;
    int m_nMaxChar = 32767;
    long m_nStartChar = -1;
    long m_nEndChar = -1;
    DWORD m_dwStyle = ES_MULTILINE;
    BYTE m_bInit = 0;
};
