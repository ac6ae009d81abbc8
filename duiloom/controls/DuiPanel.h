// CDuiPanel ("div"): the general container. It owns child controls made from its own XML
// element or from a separate XML file, scrolls them with two bars of its own when they reach
// beyond its rectangle, and can give its whole surface and input to a UI plug-in from a DLL.
// Tab pages are panels; the item controls and the windowless rich edit derive from it.
//
// Children keep their rectangles in unscrolled window coordinates; scrolling only shifts how
// they are drawn and how mouse points are converted for them.
//
// DuiPanel.cpp: structure, XML, layout, scrolled drawing, states and events.
// DuiPanelHost.cpp: the plug-in, the hooks that hand work to it and the host interface.
#pragma once

#include <afxwin.h>

#include <memory>
#include <type_traits>

#include "vx/OwnedHandle.h"
#include "ControlBaseFont.h"
#include "DuiXmlNode.h"
#include "IDuiHostWnd.h"
#include "IDuiPluginPanel.h"

class CDuiScrollHorizontal;
class CDuiScrollVertical;

class CDuiPanel : public CControlBaseFont {
public:
    // The panel's own scroll bars: always its first two children, with these ids.
    enum : UINT { VSCROLL_ID = 1, HSCROLL_ID = 2 };
    static constexpr int kDefaultScrollWidth = 8;

    CDuiPanel(HWND hWnd, CDuiObject* pParent);
    ~CDuiPanel() override;

    // Factory record parts: the tag, and a new panel when asked for exactly that tag.
    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
    // A child that is a container itself (panel, tab control, layout) and passes its visibility
    // on to its own children.
    static BOOL IsContainerControl(const CControlBase* pControl);

    // ---- CDuiObject ---------------------------------------------------------------------------
    BOOL IsClass(LPCTSTR lpszTag) const override;  // "div" only
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // null
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // Applies the element's attributes to the panel and loads its child elements (always).
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;

    // ---- CControlBase -------------------------------------------------------------------------
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL DrawChildren(CDC& dc, CRect rcUpdate) override;
    void SetCacheValid(BOOL bValid, COLORREF crBack = 0) override;
    void LayoutInRect(CRect rc) override;
    // Re-places the panel and its children, then counts the children where they now stand.
    void RecalcPosition() override;
    // Only nested containers ("div", "tabctrl", "layout") take the state; other children only
    // show or hide their native windows.
    void SetVisibleState(BOOL bIsVisible) override;
    void SetHideState(BOOL bIsHide) override;
    void SetDisableState(BOOL bIsDisable) override;
    BOOL OnFocusChange(BOOL bFocus) override;
    BOOL AdjustMousePoint(CPoint& point) override;
    BOOL AcceptsMouse(UINT nFlags, CPoint point) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point) override;
    // The wheel always scrolls vertically, one row of the vertical bar per step.
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifier) override;
    BOOL OnRButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnRButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnRButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnTimerTick() override;
    // The first child with that id takes the event; else the plug-in, else the panel's own.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // The external host, if one was set; not counted.
    IDuiHostWnd* GetPluginHostWnd() override;

    // ---- Own operations -----------------------------------------------------------------------
    // Creates the child controls of the node's elements; rc is not used.
    virtual BOOL LoadChildControls(CRect rc, DuiXmlNode node);
    // The panel's host interface, counted (IDuiHostWnd::AddRef).
    virtual IDuiHostWnd* QueryHostWnd();

    // Loads the "div" element of an XML file or XML-table name into the panel.
    BOOL LoadXmlFile(const CString& strFileName);
    // A new control of the tag from the framework's factory (or, while the framework has no
    // factory records, from the panels and simple controls of this layer), with this panel as
    // parent and the panel's window as owner; null for an unknown tag or when the panel is in no
    // window. The caller owns it.
    CControlBase* CreateControl(LPCTSTR lpszTag);
    // Removes and deletes every child except the scroll bars; each goes through
    // CControlBase::RemoveControl, so focus and tooltip held by it are dropped.
    void RemoveChildControls();

    // Attribute handlers, also for code.
    HRESULT SetVScrollImage(const CString& strValue, BOOL bLoading);
    HRESULT SetHScrollImage(const CString& strValue, BOOL bLoading);
    HRESULT SetXmlFile(const CString& strValue, BOOL bLoading);
    HRESULT LoadPlugin(const CString& strValue, BOOL bLoading);

    // A host interface for controls of this panel that sit in no dialog (not owned, may be
    // null); CControlBase::FindHostWnd answers it. Nothing in the framework sets it.
    void SetExternalHostWnd(IDuiHostWnd* pHost) { m_pExternalHost = pHost; }

    // ---- State --------------------------------------------------------------------------------
    // The bars, found in the child list (which owns them) rather than kept: the list is open to
    // the base class's removal. Null once removed.
    CDuiScrollVertical* GetVScrollBar() const;
    CDuiScrollHorizontal* GetHScrollBar() const;
    int GetContentHeight() const { return m_nVirtualHeight; }
    int GetContentWidth() const { return m_nVirtualWidth; }
    int GetScrollWidth() const { return m_nScrollWidth; }
    BOOL IsScrollEnabled() const { return m_bEnableScroll ? TRUE : FALSE; }
    BOOL IsChildrenLoaded() const { return m_bInit; }
    const CString& GetXmlFileName() const { return m_strXmlFile; }
    const CString& GetPluginName() const { return m_strPluginFile; }
    IDuiPluginPanel* GetPluginObject() const { return m_pDuiPluginObject.get(); }
    HINSTANCE GetPluginModule() const { return m_hPluginHandle.get(); }
    // How far the content is scrolled: (horizontal, vertical), 0 along an axis whose content fits
    // or while scrolling is off.
    CSize GetScrollOffset() const;

protected:
    // The host interface handed to the plug-in; lives inside the panel.
    class XDuiPanel : public IDuiHostWnd {
    public:
        explicit XDuiPanel(CDuiPanel* pPanel) : m_pPanel(pPanel) {}
        XDuiPanel(const XDuiPanel&) = delete;
        XDuiPanel& operator=(const XDuiPanel&) = delete;

        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        CString STDMETHODCALLTYPE GetAppName() override;
        CString STDMETHODCALLTYPE GetAppPath() override;
        CString STDMETHODCALLTYPE GetAppVersion() override;
        int STDMETHODCALLTYPE GetLanguageId() override;
        CString STDMETHODCALLTYPE GetRegistryKey() override;
        CString STDMETHODCALLTYPE GetCopyright() override;
        CString STDMETHODCALLTYPE GetHomeUrl() override;
        CString STDMETHODCALLTYPE GetDownloadUrl() override;
        int STDMETHODCALLTYPE ReservedOp1(UINT uValue1, UINT uValue2) override;
        int STDMETHODCALLTYPE ReservedOp2(UINT uValue1, UINT uValue2) override;
        int STDMETHODCALLTYPE ReservedOp3(UINT uValue1, UINT uValue2, UINT uValue3, UINT uValue4) override;
        int STDMETHODCALLTYPE ReservedOp4(UINT uValue1, UINT uValue2, UINT uValue3) override;
        UINT STDMETHODCALLTYPE GetAppId() override;
        BOOL STDMETHODCALLTYPE GetWindowBackground(int* pType, int* pResourceId, COLORREF* pColor,
                                                   CString* pFile) override;
        BOOL STDMETHODCALLTYPE SetWindowBackground(int nType, int nResourceId, COLORREF color,
                                                   LPCTSTR lpszFile) override;
        void STDMETHODCALLTYPE ClientToScreen(POINT* pPoint) override;
        HWND STDMETHODCALLTYPE GetHostHWnd() override;
        void STDMETHODCALLTYPE ShowTooltip(UINT uControlId, LPCTSTR lpszText, RECT rc, int nMaxWidth) override;
        void STDMETHODCALLTYPE HideTooltip() override;
        void STDMETHODCALLTYPE SetTooltipOwnerId(UINT uId) override;
        UINT STDMETHODCALLTYPE GetTooltipOwnerId() override;

    private:
        CDuiPanel* m_pPanel;  // not owned: the panel this object is a member of
    };

    // Content size: the far edges of the given controls, never below the current values.
    void MeasureContent(CControlBase* pControl);
    // Measures every child but the bars, and the background controls when asked.
    void MeasureChildren(BOOL bWithBackgrounds);
    // Shows each bar exactly when the content is larger along its axis; its maximum is the
    // content extent.
    void UpdateScrollBars();
    BOOL IsScrollBar(const CControlBase* pControl) const;
    BOOL HasVerticalOverflow() const { return m_nVirtualHeight > m_rc.Height(); }
    BOOL HasHorizontalOverflow() const { return m_nVirtualWidth > m_rc.Width(); }
    // The window handle children are created with; FALSE when the panel is in no window.
    BOOL FindOwnerWindow(HWND& hWnd) const;

    XDuiPanel m_xDuiPanel{this};
    int m_nRefCount = 0;  // of m_xDuiPanel
    BOOL m_bInit = FALSE;  // children loaded: repaints of a child also refresh those drawn over it
    CString m_strXmlFile;
    int m_nVirtualHeight = 0;  // content height below the panel's top
    int m_nVirtualWidth = 0;  // content width right of the panel's left
    int m_nScrollWidth = kDefaultScrollWidth;
    int m_nVirtualTop = 0;  // vertical offset of the last scrolled drawing
    int m_nVirtualLeft = 0;  // horizontal offset of the last scrolled drawing
    int m_bEnableScroll = 1;  // "scroll"
    IDuiHostWnd* m_pExternalHost = nullptr;  // not owned

private:
    struct PluginReleaser {
        void operator()(IDuiPluginPanel* pPlugin) const { pPlugin->Release(); }
    };

    // Releases the plug-in object, then its module.
    void UnloadPlugin();
    void InitializePlugin();
    // Applies an image value to a bar's strip image.
    static HRESULT SetBarImage(CControlBaseFont* pBar, const CString& strValue, BOOL bLoading);
    // Nested loads of the same XML file would never end.
    BOOL LoadXmlFileNode(const CString& strFileName, BOOL bLogFailures);
    // The area a child's repaint request takes along: the later children it lies under.
    void AddControlsAbove(const CControlBase* pControl, const CRect& rcUpdate, CRect& rcArea);
    BOOL DrawChildrenScrolled(CDC& dc, CRect rcUpdate);

    HRESULT SetScrollWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetScrollAttribute(const CString& strValue, BOOL bLoading);

    // Declared module first: the object is released before its code is unloaded.
    vx::ModuleHandle m_hPluginHandle;
    std::unique_ptr<IDuiPluginPanel, PluginReleaser> m_pDuiPluginObject;
    CString m_strPluginFile;
};
