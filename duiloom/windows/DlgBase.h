// CDlgBase: the top-level DirectUI window. A dialog from an empty template whose whole window
// (caption and border included) the framework draws: two layers of windowless controls,
// "base" (the window's chrome) and "body" (the content), each with a control list and a
// background list ("area" and "frame"), built from a "dlg" XML element.
//
// What it shares with the popup window (control lists, hot and focus control, mouse routing,
// paint buffer, common attributes) is CDuiWindowHost's; the base layer is its chrome layer. The
// messages the host routes are in CDuiWindowBase's map, the dialog's own ones in its own.
//
// DlgBase.cpp: structure, XML, attributes and lookups; DlgBasePaint.cpp: painting, background
// and window shape; DlgBaseInput.cpp: what the dialog adds to the mouse and key routing;
// DlgBaseMessages.cpp: the framework's window messages, timers and the end of a dialog.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "ControlBase.h"
#include "DuiWindowBase.h"
#include "DuiLimits.h"
#include "DuiXmlNode.h"
#include "IDuiDialogWindow.h"
#include "WndShadow.h"
#include "vx/OwnedHandle.h"

class CDuiHandler;
class DuiXmlDocument;
class IDuiPopupWindow;
struct SelectBoxChoice;


// A value for a control of the dialog, applied once the controls exist. An empty control name
// addresses the dialog itself ("width" and "height" only).
struct DlgControlValue {
    CString strName;
    CString strAttribute;
    CString strValue;
};

// Fixed ids of the window chrome; a base control is recognised by its id or its name.
enum : UINT {
    DUI_ID_TRAY_ICON = 800,
    DUI_ID_BUTTON_MIN = 900,
    DUI_ID_BUTTON_MAX = 901,
    DUI_ID_BUTTON_CLOSE = 902,
    DUI_ID_FRAME_PICTURE = 903,  // the frame picture and the background picture control
    DUI_ID_BUTTON_SKIN = 904,
    DUI_ID_SKIN_WND = 905,  // the window background exchanged with the first handler
    DUI_ID_WIN_CAPTION = 906,
};

// Window messages a dialog answers besides WM_USER+5 (DuiEvent.h) and WM_USER+3 (task queue).
enum : UINT {
    WM_DUI_SKIN = WM_USER + 1,  // wParam 1001 with a SelectBoxChoice*, or 1002: pick a picture file
    WM_DUI_TRAY = WM_USER + 4,  // lParam: the tray icon's mouse message
};
// DUI_SKIN_PASSED_OVER: posted to itself, the dialog tells the user the stored background was passed over.
enum : WPARAM { DUI_SKIN_CHOICE = 1001, DUI_SKIN_CUSTOMIZE = 1002, DUI_SKIN_PASSED_OVER = 1003 };

class CDlgBase : public CDuiWindowBase<CDialog>, public IDuiDialogWindow {
    DECLARE_DYNAMIC(CDlgBase)
public:
    explicit CDlgBase(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDlgBase() override;

    // ---- Class library hooks ------------------------------------------------------------------
    BOOL PreTranslateMessage(MSG* pMsg) override;  // Tab, keys to the controls, tooltip relay
    void PostNcDestroy() override;  // the object outlives its window: its owner deletes it
    BOOL OnInitDialog() override;
    // Set before its window is made: the window stays hidden until someone shows it.
    void SetCreateHidden(BOOL bHidden) { m_bCreateHidden = bHidden; }

    // ---- Own operations, overridable ---------------------------------------------------------
    // The control setters, DrawControls and RefreshAllControls are the window host's.
    virtual void InitUI(CRect rcClient, DuiXmlNode node);
    virtual void OnResize(CRect rcClient);
    virtual LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnCloseWindow();
    virtual void OnMinimize();
    virtual BOOL OnMaximize();
    virtual void OnSkin();

    // ---- CTimer -------------------------------------------------------------------------------
    void OnNamedTimer(UINT uTimerID, const CString& strTimerName) override;
    void OnTimer(UINT uTimerID) override;

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;

    // ---- IDuiDialogWindow ---------------------------------------------------------------------
    CDlgBase* GetDlgBase() override { return this; }
    HWND GetDialogHWnd() const override { return m_hWnd; }
    CDuiObject* GetParentObject() const override { return CDuiWindowHost::GetParentObject(); }
    CControlBase* GetFocusControl() const override { return m_pFocusControl; }
    void SetFocusControl(CControlBase* pControl) override { CDuiWindowHost::SetFocusControl(pControl); }
    void ResetFocusControl() override { m_pFocusControl = nullptr; }
    void SetTooltip(CControlBase* pControl, const CString& strText, CRect rc, BOOL bControlWidth,
                    int nTipWidth) override;
    void ClearTooltip() override;
    UINT GetTooltipCtrlID() const override { return m_uTooltipCtrlID; }
    void SetTooltipCtrlID(UINT uID) override { m_uTooltipCtrlID = uID; }
    void TestMainThread() override;
    void InvalidateContent(LPCRECT lpRect, BOOL bErase) override;

    // Invalidating the dialog through its class means its content changed: what is invalidated
    // is composed again from the controls. Invalidations from outside (the system, a bare
    // handle) show what the last paints composed.
    void Invalidate(BOOL bErase = TRUE) { InvalidateContent(nullptr, bErase); }
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { InvalidateContent(lpRect, bErase); }

    // ---- Set-up before the window exists ------------------------------------------------------
    void SetXmlFile(const CString& strXmlFile) { m_strXmlFile = strXmlFile; }
    void SetXmlContent(const CString& strXmlContent) { m_strXmlContent = strXmlContent; }
    const CString& GetXmlFile() const { return m_strXmlFile; }
    UINT GetIDTemplate() const { return m_nIDTemplate; }
    // Applied while the window is built, so they must be added before it is created.
    void AddControlValue(const CString& strName, const CString& strAttribute, const CString& strValue);
    // The creation size and the minimum tracking size; the window is not moved.
    void SetMinSize(int cx, int cy);
    CSize GetMinSize() const { return CSize(m_nWidth, m_nHeight); }
    // Set by the tray-icon service: the tray menu's XML name ("menu_tray" when empty) and the
    // handler bound to it (not owned).
    void SetTrayMenu(const CString& strMenu, CDuiHandler* pHandler);

    // ---- Controls -----------------------------------------------------------------------------
    // GetControl and GetControlById (the window host's) look through the body controls with
    // their descendants, then the body backgrounds.
    // Base controls, then base backgrounds, without descending; null when none.
    CControlBase* GetBaseControl(const CString& strName) const;
    CControlBase* GetBaseControlById(UINT uControlID) const;
    void InitBaseUI(CRect rcClient, DuiXmlNode node);
    void ApplySizeValues();
    void BoundDialogSize();
    void ApplyControlValues();
    const std::vector<CControlBase*>& GetBodyControls() const { return m_vecControl; }
    const std::vector<CControlBase*>& GetBodyBackgrounds() const { return m_vecArea; }
    const std::vector<CControlBase*>& GetBaseControls() const { return m_vecBaseControl; }
    const std::vector<CControlBase*>& GetBaseBackgrounds() const { return m_vecBaseArea; }

    // ---- Painting, background and shape (DlgBasePaint.cpp) ------------------------------------
    // The background, then the controls, in rcUpdate.
    void DrawWindow(CDC& dc, CRect rcClient, CRect rcUpdate);
    void LoadBackground();
    BOOL LoadBackgroundFile(const CString& strFileName);
    // The user's stored picture, loaded under the first handler's mark; passed over (the
    // default stored instead, the user told once) when the last start left the mark set.
    BOOL LoadStoredBackgroundFile(const CString& strFile);
    BOOL LoadBackgroundResource(UINT nResourceID, LPCTSTR lpszType);
    void BuildBackgroundCache(CBitmap& bitmap);
    void SetBackgroundColor(COLORREF crBackground);
    void SetBackgroundImage(const CString& strFileName);
    // The window rectangle less pWidths[i] pixels at both ends of row i from the top and from
    // the bottom (rounded corners). The system owns the region it is given.
    void SetWindowRegion(const int* pWidths, int nCount);
    void ApplyLayeredAttributes();
    void ApplyWindowPos(const WINDOWPOS& pos);
    COLORREF GetBackgroundColor() const { return m_crBackground; }
    BOOL HasBackgroundImage() const { return m_bDrawImage; }
    CSize GetFadeSize() const { return CSize(m_nFadeWidth, m_nFadeHeight); }

    // ---- Input and focus (DlgBaseInput.cpp) ---------------------------------------------------
    CControlBase* GetNextTabControl();
    CControlBase* GetPrevTabControl();
    // RefreshHover is the window host's.
    // Not owned: a popup deletes itself once its window is gone. rc is in client coordinates.
    void OpenPopup(IDuiPopupWindow* pPopup, CRect rc, UINT uMessageID, BOOL bShow = TRUE);
    void ClosePopup();

    // ---- Framework messages (DlgBaseMessages.cpp) --------------------------------------------
    void EndWithOk();
    void EndWithCancel();
    void EndWithYes();
    void EndWithNo();
    LRESULT OnButtonMin(UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnButtonMax(UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnButtonClose(UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnButtonSkin(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // 0 turns auto-close off; bHide hides the window instead of ending the dialog.
    void SetAutoCloseTimer(UINT uDelayTime, BOOL bHideWnd = FALSE);
    // The running animation tick (0 at rest), and whether the window still takes ticks (until
    // it ends).
    UINT GetAnimationTimer() const { return m_uTimerAnimation; }
    BOOL TakesAnimationTicks() const { return m_bAnimationTicks; }
    UINT GetAutoCloseTimer() const { return m_uTimerAutoClose; }
    // Top-left corner of a tray menu opened at its own rectangle rcMenu (placed at the cursor):
    // above the cursor, left of it near the right edge of the screen, never above the top.
    static CPoint PlaceTrayMenu(const CRect& rcMenu, int nScreenWidth);

    // ---- Drop shadow (the shadow window attaches through CDuiWindowServices::AttachShadow) ---
    Gdiplus::Image* GetShadowImage() const { return m_pImageShadow.get(); }
    CRect GetShadowBorders() const { return CRect(m_nShadowWLT, m_nShadowHLT, m_nShadowWRB, m_nShadowHRB); }
    int GetShadowSize() const { return m_nShadowSize; }
    CWndShadow& GetShadowWindow() { return m_wndShadow; }

protected:
    // Message handlers; the mouse routing is the window host's (CDuiWindowBase's map).
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg LRESULT OnEndDialogMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRunTask(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSkinMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrayMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInstanceMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnCommandIgnored();

    DECLARE_MESSAGE_MAP()

    // ---- CDuiWindowHost -----------------------------------------------------------------------
    COLORREF GetControlBackdrop() const override { return m_crBackground; }
    // The background colour and the picture cache.
    void DrawUnderControls(CDC& dc, const CRect& rcClient, const CRect& rcUpdate) override;
    // Only while the mouse is over the window; the dialog does not close itself meanwhile.
    BOOL RequestMouseTracking(CPoint point) override;
    void AfterMouseLeave(BOOL bHotControlTold) override;  // the auto-close timer may start
    void AfterButtonRelease(UINT uMessage, CPoint point) override;  // caption double click
    BOOL HotControlTakes(UINT nFlags, CPoint point) const override;  // "response" set too
    BOOL CanTakeCapture(UINT nFlags, CPoint point) const override;  // only while active

private:
    using IconHandle = vx::IconHandle;

    // The framework's skin value of that name, or nothing before the framework is made.
    static CString FrameworkSkin(const CString& strName);

    // Attribute handlers (DlgBase.cpp).
    HRESULT SetAppWinAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTitleAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetResizeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetBkImgAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetCrBkAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetCrTransparentAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetTranslucentAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShadowImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShadowWLTAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShadowHLTAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShadowWRBAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShadowHRBAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetShadowSizeAttribute(const CString& strValue, BOOL bLoading);

    // Building (DlgBase.cpp).
    void LoadIconFromSkin();
    BOOL LoadDialogXml(DuiXmlDocument& xmlDoc);
    void CreateDialogFont();
    void ApplyWindowStyle(UINT uFlags);  // uFlags: extra SetWindowPos flags, 0 for none
    void AcceptDroppedFiles();  // when the skin's "enableDragFile" is "1"
    void LoadLayer(DuiXmlNode node, std::vector<CControlBase*>& vecControls, std::vector<CControlBase*>& vecAreas);
    void ConfigureFramePicture(CControlBase* pPicture, const CString& strImage, BOOL bLoading);
    void AttachShadow();
    LRESULT RouteBaseEvent(CControlBase* pControl, UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void SendToControls(const std::vector<CControlBase*>& vecControls, const std::vector<CControlBase*>& vecAreas,
                        UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // Input (DlgBaseInput.cpp).
    BOOL IsOverWindow(CPoint point) const;
    void RelayToTooltip(MSG* pMsg);
    BOOL MakeTooltip();
    void RelayPointerToTooltip();

    // Messages (DlgBaseMessages.cpp).
    void OnSkinChoice(const SelectBoxChoice* pChoice);
    void OnSkinCustomize();
    void ApplyChosenPicture(const CString& strFile);
    void RestoreFromTray();
    void QueueTrayAction(UINT uMsg);
    void StartAutoCloseTimer();
    void StopAutoCloseTimer();

    // ---- Fields ---------------------------------------------------------------------------
    // The body layer (the host's control and background lists), the routing state, "width",
    // "height" (creation size and minimum tracking size), the frame sizes, "img-ecm" and
    // "topmost" are the window host's.
    UINT m_nIDTemplate;
    CString m_strXmlFile;  // file, "xml:" name or xml-table name
    CString m_strXmlContent;  // the "dlg" XML as text, used when the file gives nothing
    DWORD m_dwCreateThreadID;
    UINT m_uTimerAutoClose = 0;  // 0 while no auto-close timer runs
    BOOL m_bResize = FALSE;
    CString m_strTitle;
    std::shared_ptr<CFont> m_pFont;  // shared with every dialog of that font
    IconHandle m_hIcon;  // owned: big and small window icon
    BOOL m_bAppWin = FALSE;
    BOOL m_bCreateHidden = FALSE;
    IDuiPopupWindow* m_pOpenPopup = nullptr;  // not owned: deletes itself with its window
    HWND m_hOpenPopupWnd = nullptr;  // its window; once gone the popup object may be gone too
    COLORREF m_crBackground = RGB(0xBA, 0xE2, 0xEF);  // 0xEFE2BA
    CSize m_sizeBKImage{100, 100};
    CString m_strFramePicture;  // "frame"
    vx::MemoryCanvas m_backgroundCache;  // the background picture, faded at its right and bottom edges
    BOOL m_bDrawImage = FALSE;  // the cache holds a picture
    CString m_strBkImg;
    CString m_strPassedOverBackground;  // the stored picture passed over, until the user is told
    COLORREF m_crlBack = 0;  // "crbk"; 0 is unset
    COLORREF m_crlTransparent = RGB(0xFF, 0xFF, 0xFF);  // "crtransparent"; white is unset
    int m_nTranslucent = 255;  // 255 is unset
    int m_nBorderWidth = 3;  // sizing band of the hit test; 0 while maximised
    int m_nBorderHeight = 3;
    int m_nFadeWidth = 100;
    int m_nFadeHeight = 100;
    BOOL m_bAutoClose = FALSE;
    BOOL m_bAutoHide = FALSE;
    UINT m_uAutoCloseDelayTime = 0;
    CToolTipCtrl m_wndToolTip;  // tool 1 only; made with the first tip
    UINT m_uTooltipCtrlID = 0;
    CDuiHandler* m_pTrayHandler = nullptr;  // not owned
    CString m_strTrayMenuXml;
    std::vector<DlgControlValue> m_vecControlValue;
    int m_nShadowWLT = 0;
    int m_nShadowHLT = 0;
    int m_nShadowWRB = 0;
    int m_nShadowHRB = 0;
    int m_nShadowSize = 0;
    std::vector<CControlBase*> m_vecBaseControl;  // owned: base layer
    std::vector<CControlBase*> m_vecBaseArea;  // owned: base backgrounds and the frame picture
    std::unique_ptr<Gdiplus::Image> m_pImageShadow;  // "img-shadow"
    CSize m_sizeShadowImage;
    CWndShadow m_wndShadow;  // attached when the window asks for a shadow; goes after the window
};
