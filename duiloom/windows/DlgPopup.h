// CDlgPopup: the base of the short-lived DirectUI windows that open over a dialog (menus, the
// drop-down list, the skin chooser). A borderless, owned tool window whose every pixel is
// rendered off screen and handed to UpdateLayeredWindow, so its background picture gives it its
// shape and transparency. It closes itself when it loses activation (auto-close), tells its
// owner window that it closed, and deletes itself once its window is gone.
//
// What it shares with the dialog (control lists, hot and focus control, mouse routing, paint
// buffer, common attributes) is CDuiWindowHost's. The messages the host routes are in
// CDuiWindowBase's map, the popup's own ones in its own.
//
// DlgPopup.cpp: structure, XML, attributes, creation and lifetime; DlgPopupPaint.cpp:
// rendering; DlgPopupInput.cpp: the subclass hooks of the input routing, keys and activation.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "ControlBase.h"
#include "DuiObject.h"
#include "DuiSkinImage.h"
#include "DuiWindowBase.h"
#include "DuiXmlNode.h"
#include "IDuiPopupWindow.h"

class DuiXmlDocument;

// Background modes ("bkmode").
enum : int {
    DUI_POPUP_BACK_IMAGE = 0,  // the picture at its own size; the window takes that size
    DUI_POPUP_BACK_FRAME = 1,  // nine parts with equal corners ("framesize")
    DUI_POPUP_BACK_MID = 2,  // nine parts with four border sizes ("width-lt" ...)
};

class CDlgPopup : public CDuiWindowBase<CWnd>, public IDuiPopupWindow {
    DECLARE_DYNAMIC(CDlgPopup)
public:
    CDlgPopup();
    ~CDlgPopup() override;

    // ---- Own operations, overridable ---------------------------------------------------------
    // The object that opened it; may be null.
    CDuiObject* GetParentObject() const override { return CDuiWindowHost::GetParentObject(); }
    virtual void InitPopup(CRect rcClient);  // while the window is created; empty here
    virtual void InitUI(CRect rc, DuiXmlNode node);  // the controls of the node's children
    virtual void DrawWindow(CDC& dc, CRect rcClient);  // after the background; empty here
    virtual void DrawWindowEx(CDC& dc, CRect rcClient);  // after DrawWindow; empty here
    // Hooks of subclasses that draw their own content: TRUE asks for an immediate repaint
    // (DlgPopupInput.cpp says when each runs). All answer FALSE here.
    virtual BOOL OnWindowMouseMove(CPoint point);
    virtual BOOL OnWindowLButtonDown(CPoint point);
    virtual BOOL OnWindowLButtonUp(CPoint point);
    virtual BOOL OnWindowLButtonDblClk(CPoint point);
    virtual BOOL OnWindowRButtonDown(CPoint point);
    virtual BOOL OnWindowRButtonUp(CPoint point);
    virtual BOOL OnWindowRButtonDblClk(CPoint point);
    // A key no control took; FALSE lets the default window handling see it.
    virtual BOOL OnWindowKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    // An event of a control of the list: its own OnMessage (action, handler chain).
    virtual LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Deactivation of an auto-close popup: posts WM_CLOSE.
    virtual BOOL RequestClose();
    // The control setters and RefreshAllControls are the window host's.

    // ---- CTimer -------------------------------------------------------------------------------
    void OnTimer(UINT uTimerID) override;  // the 30 ms animation tick

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // Attributes; with bLoadSubControls the controls of the children and the handler's OnInit.
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;

    // ---- IDuiPopupWindow ----------------------------------------------------------------------
    HWND GetPopupHWnd() const override { return m_hWnd; }
    void SetParentObject(CDuiObject* pParent) override { CDuiWindowHost::SetParentObject(pParent); }
    // Creates the hidden window owned by hOwner at the screen rectangle; the opener shows it.
    // A popup whose window exists already (a menu makes it while its XML loads) is moved to
    // the rectangle's corner and takes the new close message.
    BOOL Create(HWND hOwner, CRect rc, UINT uMessageID) override;
    // Posts WM_CLOSE; FALSE once the window is gone.
    BOOL CloseWindow() override;

    // ---- Class library hooks ------------------------------------------------------------------
    // Counts the messages being handled, so that the object outlives its own running code.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The window is gone: openers forget the popup, then the object deletes itself.
    void PostNcDestroy() override;

    // ---- XML ----------------------------------------------------------------------------------
    // A "popup" element from an XML name or file, or from text. FALSE when the XML cannot be
    // read, has no "popup" element or that element does not load; the popup then has no controls.
    BOOL LoadXmlFile(const CString& strFileName);
    BOOL LoadXmlContent(const CString& strXmlContent);
    const CString& GetXmlFile() const { return m_strXmlFile; }

    // ---- Creation with a picture --------------------------------------------------------------
    // The picture is a file name or a resource id ("PNG"); the size is always the rectangle's.
    BOOL Create(HWND hOwner, CRect rc, UINT uMessageID, const CString& strPicture, int nBackMode, int nFrameSize);
    BOOL Create(HWND hOwner, CRect rc, UINT uMessageID, UINT nPictureID, int nBackMode, int nFrameSize);
    // The same at (x, y) with a square of nSize.
    BOOL Create(HWND hOwner, int x, int y, UINT uMessageID, const CString& strPicture, int nFrameSize, int nSize,
                int nBackMode);
    BOOL Create(HWND hOwner, int x, int y, UINT uMessageID, UINT nPictureID, int nFrameSize, int nSize, int nBackMode);

    // ---- Reports to the opener and the owner window -------------------------------------------
    // An event of the popup itself (its object id) to the parent object: a dialog's
    // OnControlMessage, a popup's OnControlMessage or a control's OnMessage.
    void SendMessageToParent(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // A window message to the owner window; FALSE without one.
    BOOL SendMessageToParentWnd(UINT uMsg, WPARAM wParam, LPARAM lParam);
    BOOL PostMessageToParentWnd(UINT uMsg, WPARAM wParam, LPARAM lParam);
    HWND GetOwnerHWnd() const;

    // ---- Controls -----------------------------------------------------------------------------
    // GetControl, GetControlById and CreateControl are the window host's.
    // Appends a control of this popup (the popup owns it from here on) to the control list,
    // or to the background list for "area" and "frame"; null is ignored.
    void AddControl(CControlBase* pControl);
    void InsertControl(CControlBase* pControl, int nIndex);  // a negative index appends
    const std::vector<CControlBase*>& GetControls() const { return m_vecControl; }
    const std::vector<CControlBase*>& GetBackgroundControls() const { return m_vecArea; }
    // A tab stop under the mouse is searched inside as well.
    CControlBase* GetNextTabStop() const { return FindTabTarget(TRUE, TRUE); }
    CControlBase* GetPrevTabStop() const { return FindTabTarget(FALSE, TRUE); }

    // ---- State --------------------------------------------------------------------------------
    BOOL GetAutoClose() const { return m_bAutoClose; }
    void SetAutoClose(BOOL bAutoClose) { m_bAutoClose = bAutoClose; }
    BOOL IsCreated() const { return m_bCreated; }
    UINT GetCloseMessage() const { return m_uMessageID; }
    CSize GetPopupSize() const { return CSize(m_nWidth, m_nHeight); }
    int GetBackMode() const { return m_nBackMode; }
    Gdiplus::Image* GetBackgroundImage() const { return m_pImage.get(); }
    CSize GetBackgroundImageSize() const { return m_sizeBKImage; }

    // ---- Background ---------------------------------------------------------------------------
    // In "image" mode with a picture the window first takes the picture's size.
    void SetBackMode(int nBackMode);
    void SetFrameSize(int nFrameSize);
    // A picture that does not load leaves the previous one; FALSE then.
    BOOL SetBackgroundImageFile(const CString& strFileName);
    BOOL SetBackgroundImage(UINT nResourceID);

    // ---- Painting (DlgPopupPaint.cpp) ---------------------------------------------------------
    // Renders the popup and hands it to the layered window; nothing before creation.
    void Paint(CDC* pDC);
    void PaintTo(CDC* pDC);
    void RedrawNow();
    // The mouse-move routing at the cursor, as if the mouse had moved there; only a popup on the
    // screen has a control under the cursor.
    void RefreshHover() override;
    void RetrackHover() { RefreshHover(); }
    // The UpdateLayeredWindow flags of this popup: none without "bkalpha", else per-pixel
    // alpha with a background picture and the black colour key without one.
    DWORD GetLayeredFlags() const;

protected:
    // Holds a size to the bound of a dialog's, with one log line for the popup.
    void HoldToDialogSize(int& nWidth, int& nHeight);
    BOOL m_bSizeHeld = FALSE;  // its line is written
    // Message handlers; the mouse routing is the window host's (CDuiWindowBase's map).
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);

    DECLARE_MESSAGE_MAP()

    // ---- CDuiWindowHost -----------------------------------------------------------------------
    // The subclass hooks after the controls, then the whole popup is invalidated.
    void AfterMouseMove(CPoint point, BOOL bHotControlOnly) override;
    void AfterMouseLeave(BOOL bHotControlTold) override;
    void AfterButtonRelease(UINT uMessage, CPoint point) override;
    // An auto-close popup asks to close; another one lets go of the mouse.
    BOOL OnDeactivate() override;

    // Its background, DrawWindow and DrawWindowEx; every paint that does not go on from an
    // unfinished one renders the whole popup.
    void DrawUnderControls(CDC& dc, const CRect& rcClient, const CRect& rcChanged) override;
    BOOL ComposesWholeWindow() const override { return TRUE; }

    // The window is gone: every pointer that openers keep to this popup is cleared. Subclasses
    // that are known to more openers extend it (and call this one).
    virtual void ForgetOpeners();

    // Creation: the window itself, once the rectangle is settled.
    BOOL CreatePopupWindow(HWND hOwner, CRect rc, UINT uMessageID);
    // For destructors: the window goes while the object is still whole, and does not delete it.
    void DestroyWindowBeforeDelete();
    // While a message or tick of this popup is being handled the object must stay alive.
    BOOL IsDispatching() const { return m_nDispatchDepth > 0; }

    std::unique_ptr<Gdiplus::Image> m_pImage;  // "bkimg"
    CSize m_sizeBKImage;
    int m_nX = 0;  // screen position given at creation
    int m_nY = 0;
    UINT m_uMessageID = 0;  // sent to the owner window when the popup closes
    int m_nBackMode = DUI_POPUP_BACK_FRAME;
    BOOL m_bBackAlpha = TRUE;  // "bkalpha"
    int m_nTranslucent = 255;
    BOOL m_bCreated = FALSE;  // WM_CREATE ran; nothing is painted before
    BOOL m_bAutoClose = TRUE;
    CString m_strXmlFile;
    CString m_strXmlContent;

private:
    // Attribute handlers.
    HRESULT SetBackModeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBkImgAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBkAlphaAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTranslucentAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetAutoCloseAttribute(const CString& strValue, BOOL bLoading);

    BOOL LoadPopupDocument(const DuiXmlDocument& xmlDoc);
    BOOL AcceptBackgroundImage(DuiImagePtr pImage);
    void ApplyCreatedStyle();

    // Painting (DlgPopupPaint.cpp).
    void DrawBackground(CDC& dc, const CRect& rcClient);

    // Input (DlgPopupInput.cpp).
    void AfterButtonHook(BOOL bRedraw);

    // Every message and tick of this popup runs between these two; the last one out deletes
    // an object whose window went meanwhile.
    void EnterDispatch();
    void LeaveDispatch();

    int m_nDispatchDepth = 0;  // messages and ticks of this popup being handled right now
    BOOL m_bDeletePending = FALSE;  // the window went while its own code was running
    BOOL m_bDeleting = FALSE;  // the destructor runs: the window must not delete the object
};
