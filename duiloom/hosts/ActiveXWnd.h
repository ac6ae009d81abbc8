// CActiveXWnd: the child window ("ActiveXWnd") in which a windowed ActiveX object is active.
// It activates the object when clicked or focused and leaves the painting to the object.
#pragma once

#include "WindowWnd.h"

class CActiveXCtrl;

class CActiveXWnd : public CWindowWnd {
public:
    CActiveXWnd() = default;

    // The same window as CActiveXCtrl::CreateActiveXWnd makes.
    HWND Init(CActiveXCtrl* pSite, HWND hWndParent);
    void SetSite(CActiveXCtrl* pSite) { m_pSite = pSite; }

    static constexpr const wchar_t* kClassName = L"ActiveXWnd";

protected:
    LPCWSTR GetWndClassName() const override { return kClassName; }
    void OnWindowDestroyed(HWND) override {}
    LRESULT OnMouseActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnEraseBkgnd(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    void DoVerb(LONG iVerb);

    CActiveXCtrl* m_pSite = nullptr;  // not owned: the site owns this window
};
