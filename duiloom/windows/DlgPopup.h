// CDlgPopup: the base of the short-lived DirectUI windows that open over a dialog (menus, the
// drop-down list, the skin chooser). A borderless, owned tool window whose every pixel is
// rendered off screen and handed to UpdateLayeredWindow, so its background picture gives it its
// shape and transparency. It closes itself when it loses activation (auto-close), tells its
// owner window that it closed, and deletes itself once its window is gone.
//
// DlgPopup.cpp: structure, XML, attributes, creation and lifetime; DlgPopupPaint.cpp:
// rendering; DlgPopupInput.cpp: mouse, keys, activation and the tab order.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "ControlBase.h"
#include "DuiObject.h"
#include "DuiSkinImage.h"
#include "DuiXmlNode.h"
#include "IDuiPopupWindow.h"
#include "Timer.h"

class DuiXmlDocument;

// Background modes ("bkmode").
enum : int {
    DUI_POPUP_BACK_IMAGE = 0,  // the picture at its own size; the window takes that size
    DUI_POPUP_BACK_FRAME = 1,  // nine parts with equal corners ("framesize")
    DUI_POPUP_BACK_MID = 2,  // nine parts with four border sizes ("width-lt" ...)
};

class CDlgPopup : public CWnd, public CTimer, public CDuiObject, public IDuiPopupWindow {
    DECLARE_DYNAMIC(CDlgPopup)
public:
    CDlgPopup();
    ~CDlgPopup() override;

    using CTimer::KillTimer;  // the popup's timers are windowless CTimer timers
    using CTimer::SetTimer;

    // ---- Own operations, overridable ---------------------------------------------------------
    CDuiObject* GetParentObject() const override;  // the object that opened it; may be null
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
    // Each changes the control, then works out again which control is under the cursor.
    virtual CControlBase* SetControlRect(CControlBase* pControl, CRect rc);
    virtual CControlBase* SetControlRectById(UINT uControlID, CRect rc);
    virtual CControlBase* SetControlVisible(CControlBase* pControl, BOOL bVisible);
    virtual CControlBase* SetControlVisibleById(UINT uControlID, BOOL bVisible);
    virtual CControlBase* SetControlDisable(CControlBase* pControl, BOOL bDisable);
    virtual CControlBase* SetControlDisableById(UINT uControlID, BOOL bDisable);
    virtual void RefreshAllControls();  // every image rebuilt, the whole window repainted

    // ---- CTimer -------------------------------------------------------------------------------
    void OnTimer(UINT uTimerID) override;  // the 30 ms animation tick

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // Attributes; with bLoadSubControls the controls of the children and the handler's OnInit.
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;

    // ---- IDuiPopupWindow ----------------------------------------------------------------------
    HWND GetPopupHWnd() const override { return m_hWnd; }
    void SetParentObject(CDuiObject* pParent) override { m_pParentObject = pParent; }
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
    // The control list (each control, then its descendants), then the background list.
    CControlBase* GetControl(const CString& strName) const;
    CControlBase* GetControlById(UINT uControlID) const;
    // A new control of the tag with this popup as parent; the caller owns it.
    CControlBase* CreateControl(LPCTSTR lpszTag);
    // Appends a control of this popup (the popup owns it from here on) to the control list,
    // or to the background list for "area" and "frame"; null is ignored.
    void AddControl(CControlBase* pControl);
    void InsertControl(CControlBase* pControl, int nIndex);  // a negative index appends
    const std::vector<CControlBase*>& GetControls() const { return m_vecControl; }
    const std::vector<CControlBase*>& GetBackgroundControls() const { return m_vecArea; }
    void SetFocusControl(CControlBase* pControl);  // tells the old and the new control
    CControlBase* GetFocusControl() const { return m_pFocusControl; }
    CControlBase* GetHotControl() const { return m_pControl; }
    CControlBase* GetNextTabStop();
    CControlBase* GetPrevTabStop();

    // ---- State --------------------------------------------------------------------------------
    BOOL GetAutoClose() const { return m_bAutoClose; }
    void SetAutoClose(BOOL bAutoClose) { m_bAutoClose = bAutoClose; }
    BOOL IsInitialized() const { return m_bInit; }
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
    // Renders the whole popup and hands it to the layered window; nothing before creation.
    void Paint(CDC* pDC);
    void PaintTo(CDC* pDC);
    void RedrawNow();
    // The mouse-move routing at the cursor, as if the mouse had moved there.
    void RetrackHover();
    // The UpdateLayeredWindow flags of this popup: none without "bkalpha", else per-pixel
    // alpha with a background picture and the black colour key without one.
    DWORD GetLayeredFlags() const;

protected:
    // Message handlers.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnCaptureChanged(CWnd* pWnd);

    DECLARE_MESSAGE_MAP()

    // The window is gone: every pointer that openers keep to this popup is cleared. Subclasses
    // that are known to more openers extend it (and call this one).
    virtual void ForgetOpeners();

    // Creation: the window itself, once the rectangle is settled.
    BOOL CreatePopupWindow(HWND hOwner, CRect rc, UINT uMessageID);
    // Deletes every control of both lists (the hot and focus controls are forgotten first).
    void DeleteControls();
    // For destructors: the window goes while the object is still whole, and does not delete it.
    void DestroyWindowBeforeDelete();
    // While a message or tick of this popup is being handled the object must stay alive.
    BOOL IsDispatching() const { return m_nDispatchDepth > 0; }

    BOOL m_bInit = FALSE;  // controls created; the window created; FALSE after a close request
    BOOL m_bTracking = FALSE;  // a leave/hover tracking request is pending
    BOOL m_bIsLButtonDown = FALSE;  // the left button was pressed on the hot control
    BOOL m_bIsSetCapture = FALSE;  // the popup holds the mouse capture
    CDuiObject* m_pParentObject = nullptr;  // not owned: the opener
    std::unique_ptr<Gdiplus::Image> m_pImage;  // "bkimg"
    CSize m_sizeBKImage;
    int m_nX = 0;  // screen position given at creation
    int m_nY = 0;
    int m_nWidth = 0;  // "width"/"height", else the creation rectangle's
    int m_nHeight = 0;
    UINT m_uMessageID = 0;  // sent to the owner window when the popup closes
    int m_nBackMode = DUI_POPUP_BACK_FRAME;
    BOOL m_bBackAlpha = TRUE;  // "bkalpha"
    int m_nTranslucent = 255;
    int m_nFrameSize = 4;
    int m_nWLT = 0;  // borders of the "mid" mode
    int m_nHLT = 0;
    int m_nWRB = 0;
    int m_nHRB = 0;
    BOOL m_bCreated = FALSE;  // WM_CREATE ran; nothing is painted before
    BOOL m_bAutoClose = TRUE;
    BOOL m_bTopMost = TRUE;
    BOOL m_bImageUseECM = FALSE;
    std::vector<CControlBase*> m_vecControl;  // owned
    std::vector<CControlBase*> m_vecArea;  // owned: "area" and "frame"
    CControlBase* m_pControl = nullptr;  // not owned: the hot control, one of m_vecControl
    CControlBase* m_pFocusControl = nullptr;  // not owned: the control last pressed
    UINT m_uTimerAnimation = 0;
    CString m_strXmlFile;
    CString m_strXmlContent;

private:
    // Attribute handlers.
    HRESULT SetBackModeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBkImgAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBkAlphaAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTranslucentAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHeightAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameSizeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetWLTAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHLTAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetWRBAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHRBAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetImageEcmAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetAutoCloseAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTopMostAttribute(const CString& strValue, BOOL bLoading);

    BOOL LoadPopupDocument(const DuiXmlDocument& xmlDoc);
    BOOL AcceptBackgroundImage(DuiImagePtr pImage);
    void ApplyCreatedStyle();

    // Painting (DlgPopupPaint.cpp).
    void DrawBackground(CDC& dc, const CRect& rcClient);
    void DrawControls(CDC& dc, const CRect& rcClient);

    // Input (DlgPopupInput.cpp).
    void HandleMouseMove(UINT nFlags, CPoint point);
    void ChooseHotControl(UINT nFlags, CPoint point);
    BOOL HotControlTakes(UINT nFlags, CPoint point) const;
    void DropFocusUnlessHot();
    BOOL CanTakeCapture(UINT nFlags, CPoint point) const;
    void ReleaseHotAfterButton(BOOL (CControlBase::*pfnDispatch)(UINT, CPoint), UINT nFlags, CPoint point);
    void AfterButtonHook(BOOL bRedraw);
    BOOL ScrollOneStep(BOOL bDown, CPoint point);
    BOOL DispatchKeyToControls(UINT nChar, UINT nRepCnt, UINT nModifier);
    template <typename Iterator>
    CControlBase* FindTabStop(Iterator itBegin, Iterator itEnd, BOOL bNext) const;

    // Every message and tick of this popup runs between these two; the last one out deletes
    // an object whose window went meanwhile.
    void EnterDispatch();
    void LeaveDispatch();

    int m_nDispatchDepth = 0;  // messages and ticks of this popup being handled right now
    BOOL m_bDeletePending = FALSE;  // the window went while its own code was running
    BOOL m_bDeleting = FALSE;  // the destructor runs: the window must not delete the object
};
