// CDuiFlashCtrl ("flash"): the Flash player object in a dialog, playing the movie of its "url".
// The factory makes the element only when the Flash player is installed (HKEY_LOCAL_MACHINE
// "SOFTWARE\Macromedia\FlashPlayerActiveX" exists and its "PlayerPath", if any, names an
// existing file); the answer is found once per process.
#pragma once

#include "DuiActiveX.h"

class CDuiFlashCtrl : public CDuiActiveX {
public:
    CDuiFlashCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiFlashCtrl() override;

    static LPCTSTR GetControlTag();
    // Null without the Flash player.
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
    static bool IsFlashPlayerInstalled();
    // The registry test itself, uncached.
    static bool ReadFlashPlayerInstalled();

    BOOL IsClass(LPCTSTR lpszTag) const override;  // "flash", "activex"
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // "activex"
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;

    void SetDefaultClsid() override;
    void AttachControl(IUnknown* pUnknown) override;
    HRESULT OpenUrl(const CString& strUrl) override;

    IUnknown* GetFlash() const { return m_pFlash; }
    bool IsTransparent() const { return m_bTransparent != 0; }

private:
    void ReleaseFlash();

    IUnknown* m_pFlash = nullptr;  // the object's IShockwaveFlash, one reference
    BYTE m_bTransparent = 0;
};
