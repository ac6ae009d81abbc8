// CDuiMediaPlayer ("mediaplayer"): the media player object in a dialog, playing the media of
// its "url". Hiding the element switches the player's interface to "Invisible" and leaves its
// window shown; showing it switches back to "full".
#pragma once

#include "DuiActiveX.h"

class CDuiMediaPlayer : public CDuiActiveX {
public:
    CDuiMediaPlayer(HWND hWnd, CDuiObject* pParent);
    ~CDuiMediaPlayer() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    BOOL IsClass(LPCTSTR lpszTag) const override;  // "mediaplayer", "activex"
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;  // "activex"
    void ShowNativeWindow(BOOL bShow) override;

    void SetDefaultClsid() override;
    void AttachControl(IUnknown* pUnknown) override;
    HRESULT OpenUrl(const CString& strUrl) override;

    IUnknown* GetPlayer() const { return m_pPlayer; }

private:
    void ReleasePlayer();

    IUnknown* m_pPlayer = nullptr;  // the object's IWMPPlayer4, one reference
};
