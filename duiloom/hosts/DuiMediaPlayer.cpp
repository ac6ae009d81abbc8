/*
 * Puts the media player object into a dialog as an element on top of CDuiActiveX. SetDefaultClsid
 * names the COM class, AttachControl keeps the player interface of the object it is given in
 * m_pPlayer, and OpenUrl and ShowNativeWindow drive the player through that pointer by table
 * place. Until an object is attached, both of them do nothing.
 */
#include "DuiMediaPlayer.h"

#include "ComSlotCall.h"
#include "DuiActiveX.h"
#include "DuiSystem.h"

namespace {

const wchar_t kMediaPlayerTag[] = L"mediaplayer";

// IWMPPlayer4 {6C497D62-8919-413C-82DB-E935FB3EC584} and its operations by table place.
const IID kIidWmpPlayer4 = {0x6C497D62, 0x8919, 0x413C, {0x82, 0xDB, 0xE9, 0x35, 0xFB, 0x3E, 0xC5, 0x84}};
const CLSID kMediaPlayerClsid = {0x6BF52A52, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};
enum PlayerSlot : int { kSlotClose = 7, kSlotUrl = 9, kSlotUiMode = 37 };

}  // namespace

CDuiMediaPlayer::CDuiMediaPlayer(HWND hWnd, CDuiObject* pParent) : CDuiActiveX(hWnd, pParent) {}

CDuiMediaPlayer::~CDuiMediaPlayer()
{
    // Runs while this class's overrides can still be reached; in the base destructor virtual calls
    // would stop at the base.
    ReleaseControl();
    ReleasePlayer();
}

LPCTSTR CDuiMediaPlayer::GetControlTag() { return kMediaPlayerTag; }

CControlBase* CDuiMediaPlayer::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kMediaPlayerTag) ? new CDuiMediaPlayer(hWnd, pParent) : nullptr;
}

BOOL CDuiMediaPlayer::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kMediaPlayerTag) || IsSameTag(lpszTag, CDuiActiveX::GetControlTag()); }

LPCTSTR CDuiMediaPlayer::GetClassTag() const { return kMediaPlayerTag; }

LPCTSTR CDuiMediaPlayer::GetBaseClassTag() const { return CDuiActiveX::GetControlTag(); }

void CDuiMediaPlayer::SetDefaultClsid() { m_clsid = kMediaPlayerClsid; }

void CDuiMediaPlayer::ReleasePlayer()
{
    if (m_pPlayer != nullptr) m_pPlayer->Release();
    m_pPlayer = nullptr;
}

void CDuiMediaPlayer::AttachControl(IUnknown* pUnknown)
{
    // Attaching again, or attaching null, must first give back the reference held so far.
    ReleasePlayer();
    if (pUnknown == nullptr || FAILED(pUnknown->QueryInterface(kIidWmpPlayer4, reinterpret_cast<void**>(&m_pPlayer))))
        m_pPlayer = nullptr;
}

// A failing operation is logged and the next one still runs.
HRESULT CDuiMediaPlayer::OpenUrl(const CString& strUrl)
{
    if (m_pPlayer == nullptr) return 0;
    // Closing comes before the test for an empty address, so an empty one ends the current media
    // and opens nothing.
    DuiLoom::CallSlotLogged(m_pPlayer, L"Media player", kSlotClose);
    if (strUrl.IsEmpty()) return 0;
    SetUrl(strUrl);
    const CString strMedia = ResolveContentPath(strUrl);
    DuiLoom::CallSlotLogged(m_pPlayer, L"Media player", kSlotUrl, &strMedia);
    return 0;
}

void CDuiMediaPlayer::ShowNativeWindow(BOOL bShow)
{
    if (m_hNativeWnd == nullptr || m_pPlayer == nullptr) return;
    if (bShow) ::ShowWindow(m_hNativeWnd, SW_SHOW);
    // The stored address is untouched by the switch; only the interface mode changes.
    const CString strMode = bShow ? L"full" : L"Invisible";
    DuiLoom::CallSlotLogged(m_pPlayer, L"Media player", kSlotUiMode, &strMode);
}
