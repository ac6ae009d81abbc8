// CWndShadow: a soft drop shadow for a top-level window. The shadow is a separate,
// click-through, per-pixel-alpha layered window owned by the window it shadows, kept in step
// with it by subclassing it. It is either computed from the parent's window region (a blurred
// halo, hollow where the parent lies, so that the owned shadow window never darkens the window
// itself) or drawn from a nine-part picture stretched around the window.
//
// UI thread only: the class registration, the parent map and the subclassing have no lock.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>

class CDlgBase;

class CWndShadow {
public:
    // State flags.
    enum : BYTE {
        STATE_ENABLED = 1,  // attached to a parent
        STATE_SHOWN = 2,  // the shadow window is visible
        STATE_PARENT_VISIBLE = 4,
    };
    static constexpr int kMaxSize = 20;  // size and offsets lie in -20..20
    static constexpr UINT kMaxSharpness = 20;
    static constexpr UINT kMaxDarkness = 255;

    CWndShadow();
    // The parent's window procedure is restored (or, when another subclass sits above it, left
    // forwarding until the parent goes) and the shadow window destroyed, so the parent may
    // outlive this object.
    virtual ~CWndShadow();
    CWndShadow(const CWndShadow&) = delete;
    CWndShadow& operator=(const CWndShadow&) = delete;

    // Registers the window class once; FALSE when already done or when the system has no
    // UpdateLayeredWindow (then no shadow is ever made).
    static BOOL RegisterShadowClass(HINSTANCE hInstance);
    // Creates the shadow window owned by hParent and subclasses hParent. FALSE, nothing changed,
    // without a registered class, without layered windows or for a handle that is no window.
    // A parent that already has a shadow hands it over to this object.
    BOOL AttachToParent(HWND hParent);
    // What a dialog asks for: its picture with the four border sizes, else its computed size,
    // at offset (0, 0). FALSE when the dialog asks for no shadow or none could be attached.
    BOOL AttachToDialog(CDlgBase& dialog);

    // The picture is copied: the caller keeps its own. Null goes back to the computed shadow.
    // No refresh.
    BOOL SetShadowImage(Gdiplus::Image* pImage, int nLeft, int nTop, int nRight, int nBottom);
    // Each refuses an out-of-range value with FALSE, keeping the old one, and refreshes while
    // the shadow is shown.
    BOOL SetShadowSize(int nSize);
    BOOL SetShadowSharpness(UINT nSharpness);
    BOOL SetShadowDarkness(UINT nDarkness);
    BOOL SetShadowOffset(int nX, int nY);
    BOOL SetShadowColor(COLORREF crColor);

    // Redraws and places the shadow window; FALSE when nothing was drawn (no shadow window,
    // or a size that leaves no pixel).
    BOOL Refresh(HWND hParent);
    // The computed shadow of a parent of rcParent's size into pBits: a bottom-up buffer of
    // (width + 2 × size) × (height + 2 × size) premultiplied pixels, cleared by the caller.
    void ComputeShadowBits(DWORD* pBits, HWND hParent, const CRect& rcParent) const;
    // Red, green and blue each scaled by nAlpha / 255, packed red << 16 | green << 8 | blue.
    static DWORD PremultiplyColor(COLORREF crColor, BYTE nAlpha);
    static LRESULT CALLBACK ParentWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // The size of the shadow bitmap and the screen position of the shadow window for a parent
    // window rectangle.
    CSize GetBitmapSize(const CSize& sizeParent) const;
    CPoint GetShadowPosition(const CRect& rcParent) const;

    HWND GetShadowHWnd() const { return m_hWnd; }
    HWND GetParentHWnd() const { return m_hParent; }
    BYTE GetState() const { return m_nState; }
    BOOL IsRefreshPending() const { return m_bRefreshPending ? TRUE : FALSE; }
    int GetShadowSize() const { return m_nSize; }
    UINT GetShadowSharpness() const { return m_nSharpness; }
    UINT GetShadowDarkness() const { return m_nDarkness; }
    CPoint GetShadowOffset() const { return CPoint(m_nxOffset, m_nyOffset); }
    COLORREF GetShadowColor() const { return m_crColor; }
    Gdiplus::Image* GetShadowImage() const { return m_pImage.get(); }
    static BOOL IsClassRegistered() { return s_hInstance != nullptr; }

private:
    // The parent's messages (before its previous procedure sees them).
    void OnParentMessage(HWND hParent, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnParentSize(HWND hParent, WPARAM nType, LPARAM lSize);
    void OnParentShow(HWND hParent, BOOL bShown);
    void ShowShadow(BOOL bShow);
    // Refreshes when the shadow window is visible.
    void RefreshIfShown();
    // Leaves the parent: procedure restored where possible, shadow window destroyed.
    void Detach();
    // The parent is going or was handed to another shadow.
    void ForgetParent();
    BOOL HasState(BYTE nFlag) const { return (m_nState & nFlag) != 0; }

    HWND m_hWnd = nullptr;  // owned: the layered shadow window
    HWND m_hParent = nullptr;  // the shadowed window; not owned
    BYTE m_nState = 0;
    BYTE m_nDarkness = 150;
    BYTE m_nSharpness = 5;
    signed char m_nSize = 0;
    signed char m_nxOffset = 5;
    signed char m_nyOffset = 5;
    DWORD m_dwLastParentSize = 0;  // the parent's client size from its last WM_SIZE (LOWORD width)
    bool m_bRefreshPending = false;  // redraw at the parent's next WM_PAINT
    COLORREF m_crColor = RGB(0, 0, 0);
    std::unique_ptr<Gdiplus::Image> m_pImage;  // owned copy of the picture; null: computed shadow
    int m_nImageLeft = 0;  // borders of the picture's nine-part frame
    int m_nImageTop = 0;
    int m_nImageRight = 0;
    int m_nImageBottom = 0;

    static inline HINSTANCE s_hInstance = nullptr;  // where the class was registered
};
