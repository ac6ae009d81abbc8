/*
 * Puts the Flash player into a dialog as an element on top of CDuiActiveX. CreateControl makes an
 * element only where the registry test, run once and kept, finds the player. SetDefaultClsid names
 * the COM class, AttachControl receives the object, keeps its Flash interface in m_pFlash and sets
 * it up, and OpenUrl then starts a movie through that pointer. Without the pointer OpenUrl does
 * nothing, so attaching has to come first. The interface is called by table place through
 * CallSlotLogged.
 */
#include "DuiFlashCtrl.h"

#include <vector>

#include "ComSlotCall.h"
#include "DuiActiveX.h"
#include "DuiSystem.h"

namespace {

const wchar_t kFlashCtrlTag[] = L"flash";
const wchar_t kFlashKey[] = L"SOFTWARE\\Macromedia\\FlashPlayerActiveX";
constexpr DWORD kMaxNameChars = 1024;
constexpr DWORD kMaxDataBytes = 1024;

// IShockwaveFlash {D27CDB6C-AE6D-11CF-96B8-444553540000} and its operations by table place.
const IID kIidShockwaveFlash = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const CLSID kFlashClsid = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
enum FlashSlot : int { kSlotMovie = 22, kSlotPlay = 28, kSlotWindowMode = 41, kSlotScriptAccess = 79, kSlotAfterCreation = 95 };

// The value's data as a path: not trusted to end in a terminator, and UTF-16 of whatever size.
CString PathFromData(const std::vector<BYTE>& data, DWORD dwBytes)
{
    const auto* pText = reinterpret_cast<const wchar_t*>(data.data());
    // Whole UTF-16 units only: 11 bytes give 5 characters and the odd byte is dropped. Trailing
    // terminators are then cut, so a value stored with or without one gives the same path.
    size_t nChars = dwBytes / sizeof(wchar_t);
    while (nChars > 0 && pText[nChars - 1] == L'\0') --nChars;
    return CString(pText, static_cast<int>(nChars));
}

bool FlashFileExists(const CString& strPath)
{
    const DWORD dwAttributes = ::GetFileAttributesW(strPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

CDuiFlashCtrl::CDuiFlashCtrl(HWND hWnd, CDuiObject* pParent) : CDuiActiveX(hWnd, pParent) {}

CDuiFlashCtrl::~CDuiFlashCtrl()
{
    // Runs here and not only in the base, because virtual calls made during the base destructor
    // would no longer reach this class.
    ReleaseControl();
    ReleaseFlash();
}

LPCTSTR CDuiFlashCtrl::GetControlTag() { return kFlashCtrlTag; }

// The player test comes before any allocation: without the player no element exists and the
// skin's element is skipped.
CControlBase* CDuiFlashCtrl::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsSameTag(lpszTag, kFlashCtrlTag) || !IsFlashPlayerInstalled()) return nullptr;
    return new CDuiFlashCtrl(hWnd, pParent);
}

bool CDuiFlashCtrl::IsFlashPlayerInstalled()
{
    // A player installed or removed while the process runs goes unnoticed until the next start.
    static const bool s_bInstalled = ReadFlashPlayerInstalled();
    return s_bInstalled;
}

bool CDuiFlashCtrl::ReadFlashPlayerInstalled()
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFlashKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    // The key alone is enough; only a PlayerPath that names no existing file turns the answer to
    // false.
    bool bInstalled = true;
    std::vector<wchar_t> name(kMaxNameChars + 1);
    std::vector<BYTE> data(kMaxDataBytes + sizeof(wchar_t));
    for (DWORD dwIndex = 0;; ++dwIndex) {
        // Both sizes are in-out arguments that the call overwrites with what it found, so they are
        // set again on each pass.
        DWORD dwNameChars = kMaxNameChars;
        DWORD dwBytes = kMaxDataBytes;
        DWORD dwType = 0;
        const LONG lResult = ::RegEnumValueW(hKey, dwIndex, name.data(), &dwNameChars, nullptr, &dwType, data.data(), &dwBytes);
        if (lResult == ERROR_NO_MORE_ITEMS) break;
        // A value too long for the buffers is no player path this test could read; the
        // enumeration goes on with the next one.
        if (lResult == ERROR_MORE_DATA) continue;
        if (lResult != ERROR_SUCCESS) break;
        if (wcscmp(name.data(), L"PlayerPath") != 0) continue;
        if (!FlashFileExists(PathFromData(data, dwBytes))) {
            bInstalled = false;
            break;
        }
    }
    ::RegCloseKey(hKey);
    return bInstalled;
}

BOOL CDuiFlashCtrl::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kFlashCtrlTag) || IsSameTag(lpszTag, CDuiActiveX::GetControlTag()); }

LPCTSTR CDuiFlashCtrl::GetClassTag() const { return kFlashCtrlTag; }

LPCTSTR CDuiFlashCtrl::GetBaseClassTag() const { return CDuiActiveX::GetControlTag(); }

HRESULT CDuiFlashCtrl::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiActiveX::SetAttribute(strName, strValue, bLoading);
    // E_FAIL from the base means it did not take the attribute; only then is the name tried here.
    if (hr != E_FAIL || strName != L"transparent") return hr;
    // Only stored: AttachControl reads it, so a change shows at the next attach.
    m_bTransparent = ParseTrueRule(strValue) ? 1 : 0;
    return S_FALSE;
}

void CDuiFlashCtrl::SetDefaultClsid() { m_clsid = kFlashClsid; }

void CDuiFlashCtrl::ReleaseFlash()
{
    if (m_pFlash != nullptr) m_pFlash->Release();
    m_pFlash = nullptr;
}

// A failing operation is logged and the next one still runs.
void CDuiFlashCtrl::AttachControl(IUnknown* pUnknown)
{
    // The old reference goes first, since QueryInterface overwrites the pointer and hands over a
    // new one.
    ReleaseFlash();
    if (pUnknown == nullptr || FAILED(pUnknown->QueryInterface(kIidShockwaveFlash, reinterpret_cast<void**>(&m_pFlash)))) {
        m_pFlash = nullptr;
        return;
    }
    if (m_bTransparent) {
        const CString strMode = L"transparent";
        DuiLoom::CallSlotLogged(m_pFlash, L"Flash", kSlotWindowMode, &strMode);
    }
    DuiLoom::CallSlotLogged(m_pFlash, L"Flash", kSlotAfterCreation);
    const CString strAccess = L"always";
    DuiLoom::CallSlotLogged(m_pFlash, L"Flash", kSlotScriptAccess, &strAccess);
}

HRESULT CDuiFlashCtrl::OpenUrl(const CString& strUrl)
{
    // Returning before SetUrl leaves the stored address and the running movie as they are.
    if (m_pFlash == nullptr || strUrl.IsEmpty()) return 0;
    SetUrl(strUrl);
    const CString strMovie = ResolveContentPath(strUrl);
    DuiLoom::CallSlotLogged(m_pFlash, L"Flash", kSlotMovie, &strMovie);
    DuiLoom::CallSlotLogged(m_pFlash, L"Flash", kSlotPlay);
    return 0;
}
