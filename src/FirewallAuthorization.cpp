/*
 * Adds a program to the Windows Firewall's authorised applications through COM.
 * AuthorizeDownloadEngine builds the companion's path, enters COM, fetches the current profile and
 * passes it to FirewallAuthorizeApp, which adds an entry only if the program is not enabled yet.
 * Failures travel up as HRESULTs, printed by Report on the way, and end as FALSE. With the default
 * creator, the other public functions need COM already initialised on the calling thread.
 */
#include "FirewallAuthorization.h"

#include <shlwapi.h>

#include <cstdio>

namespace {

const CLSID kFirewallManagerClass = {0x304CE942, 0x6E39, 0x40D8, {0x94, 0x3A, 0xB9, 0x13, 0xC4, 0x0C, 0x9C, 0xD4}};
const CLSID kAuthorizedApplicationClass = {0xEC9846B3, 0x2762, 0x4A6B, {0xA2, 0x14, 0x6A, 0xCB, 0x60, 0x34, 0x62, 0xD2}};

HRESULT CreateInProcess(REFCLSID classId, REFIID interfaceId, void** object)
{
    return ::CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, object);
}

// Both firewall classes are made through this pointer. SetFirewallObjectCreator turns null back
// into CreateInProcess, so it is called without a check.
FirewallObjectCreator g_createObject = CreateInProcess;

// Releases an interface when it goes out of scope.
template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    ~ComRef()
    {
        if (m_pointer) m_pointer->Release();
    }
    // A copy would release the same reference a second time.
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    // The callee overwrites the pointer and nothing releases an earlier one, so fill a ComRef
    // once.
    Interface** Out() { return &m_pointer; }
    Interface* operator->() const { return m_pointer; }
    Interface* Get() const { return m_pointer; }

private:
    Interface* m_pointer = nullptr;
};

// A BSTR freed when it goes out of scope.
class OwnedBstr {
public:
    explicit OwnedBstr(const wchar_t* text) : m_text(::SysAllocString(text)) {}
    ~OwnedBstr() { ::SysFreeString(m_text); }
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    BSTR Get() const { return m_text; }
    // SysAllocString answers null for an empty text as for no memory; both count as failure.
    bool IsValid() const { return m_text != nullptr && ::SysStringLen(m_text) > 0; }

private:
    BSTR m_text;
};

HRESULT Report(const char* format, HRESULT result)
{
    // The format must hold exactly one %lx conversion, which the cast makes the signed HRESULT
    // fit.
    std::printf(format, static_cast<unsigned long>(result));
    return result;
}

// If a later step fails, *app still holds its reference, and the caller's ComRef releases it.
HRESULT NewAuthorizedApplication(const wchar_t* imagePath, const wchar_t* name, INetFwAuthorizedApplication** app)
{
    HRESULT result = g_createObject(kAuthorizedApplicationClass, __uuidof(INetFwAuthorizedApplication), reinterpret_cast<void**>(app));
    if (FAILED(result)) return Report("CoCreateInstance failed: 0x%08lx\n", result);
    OwnedBstr path(imagePath);
    // A null or empty path is answered as E_OUTOFMEMORY as well.
    if (!path.IsValid()) return Report("SysAllocString failed: 0x%08lx\n", E_OUTOFMEMORY);
    result = (*app)->put_ProcessImageFileName(path.Get());
    if (FAILED(result)) return Report("put_ProcessImageFileName failed: 0x%08lx\n", result);
    OwnedBstr label(name);
    if (!label.IsValid()) return Report("SysAllocString failed: 0x%08lx\n", E_OUTOFMEMORY);
    result = (*app)->put_Name(label.Get());
    if (FAILED(result)) return Report("put_Name failed: 0x%08lx\n", result);
    return S_OK;
}

}  // namespace

void SetFirewallObjectCreator(FirewallObjectCreator creator) { g_createObject = creator ? creator : CreateInProcess; }

// The caller owns the returned profile and must release it; the manager and policy are released on
// return.
HRESULT GetFirewallProfile(INetFwProfile** profile)
{
    *profile = nullptr;
    ComRef<INetFwMgr> manager;
    HRESULT result = g_createObject(kFirewallManagerClass, __uuidof(INetFwMgr), reinterpret_cast<void**>(manager.Out()));
    if (FAILED(result)) return Report("CoCreateInstance failed: 0x%08lx\n", result);
    ComRef<INetFwPolicy> policy;
    result = manager->get_LocalPolicy(policy.Out());
    if (FAILED(result)) return Report("get_LocalPolicy failed: 0x%08lx\n", result);
    result = policy->get_CurrentProfile(profile);
    if (FAILED(result)) return Report("get_CurrentProfile failed: 0x%08lx\n", result);
    return S_OK;
}

HRESULT WindowsFirewallAppIsEnabled(INetFwProfile* profile, const wchar_t* imagePath, BOOL* enabled)
{
    *enabled = FALSE;
    ComRef<INetFwAuthorizedApplications> apps;
    HRESULT result = profile->get_AuthorizedApplications(apps.Out());
    if (FAILED(result)) return Report("get_AuthorizedApplications failed: 0x%08lx\n", result);
    OwnedBstr path(imagePath);
    if (!path.IsValid()) return Report("SysAllocString failed: 0x%08lx\n", E_OUTOFMEMORY);
    ComRef<INetFwAuthorizedApplication> app;
    VARIANT_BOOL appEnabled = VARIANT_FALSE;
    // Item fails for a program that is not listed. That is no error here: appEnabled stays
    // VARIANT_FALSE and the answer is S_OK with *enabled FALSE, the same as for an entry that is
    // switched off.
    if (SUCCEEDED(apps->Item(path.Get(), app.Out())) && app.Get()) {
        result = app->get_Enabled(&appEnabled);
        if (FAILED(result)) return Report("get_Enabled failed: 0x%08lx\n", result);
    }
    if (appEnabled != VARIANT_FALSE) {
        *enabled = TRUE;
        std::printf("Authorized application %ls is enabled in the firewall.\n", imagePath);
    } else {
        std::printf("Authorized application %ls is disabled in the firewall.\n", imagePath);
    }
    return S_OK;
}

HRESULT FirewallAuthorizeApp(INetFwProfile* profile, const wchar_t* imagePath, const wchar_t* name)
{
    BOOL enabled = FALSE;
    HRESULT result = WindowsFirewallAppIsEnabled(profile, imagePath, &enabled);
    if (FAILED(result)) return Report("WindowsFirewallAppIsEnabled failed: 0x%08lx\n", result);
    if (enabled) return S_OK;
    ComRef<INetFwAuthorizedApplications> apps;
    result = profile->get_AuthorizedApplications(apps.Out());
    if (FAILED(result)) return Report("get_AuthorizedApplications failed: 0x%08lx\n", result);
    ComRef<INetFwAuthorizedApplication> app;
    result = NewAuthorizedApplication(imagePath, name, app.Out());
    // NewAuthorizedApplication has already printed its failure.
    if (FAILED(result)) return result;
    result = apps->Add(app.Get());
    if (FAILED(result)) return Report("Add failed: 0x%08lx\n", result);
    std::printf("Authorized application %ls is now enabled in the firewall.\n", imagePath);
    return S_OK;
}

BOOL AuthorizeDownloadEngine(const wchar_t* applicationName)
{
    // For a program at C:\App\Main.exe, folder becomes C:\App and companion
    // C:\App\download\MiniThunderPlatform.exe.
    wchar_t folder[MAX_PATH] = {}, companion[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, folder, MAX_PATH);
    ::PathRemoveFileSpecW(folder);
    ::PathCombineW(companion, folder, L"download\\MiniThunderPlatform.exe");
    if (applicationName == nullptr || *applicationName == L'\0') return FALSE;

    const HRESULT initialised = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    BOOL authorised = FALSE;
    // RPC_E_CHANGED_MODE means the thread already runs COM in the other threading model, which
    // will do. That call took no reference, though, so only a successful one, S_FALSE included, is
    // paired with CoUninitialize.
    if (SUCCEEDED(initialised) || initialised == RPC_E_CHANGED_MODE) {
        // This scope ends before CoUninitialize, so the profile is released while COM is still up.
        ComRef<INetFwProfile> profile;
        if (SUCCEEDED(GetFirewallProfile(profile.Out())))
            authorised = SUCCEEDED(FirewallAuthorizeApp(profile.Get(), companion, applicationName));
    }
    if (SUCCEEDED(initialised)) ::CoUninitialize();
    return authorised;
}
