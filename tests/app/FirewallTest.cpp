// The firewall entry of the download engine's companion, against fake firewall objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FirewallAuthorization.h"

namespace {

// Overrides a method that takes one parameter and makes it answer E_NOTIMPL. The macro has a
// single slot for the parameter's type, so a method with two parameters has to be written out. If
// the tested code starts calling one of these, it meets a failed HRESULT, not a made-up value.
#define VX_NOT_USED(name, type) \
    HRESULT STDMETHODCALLTYPE name(type) override { return E_NOTIMPL; }

// IUnknown and IDispatch for the fakes: counted references, no type information.
template <typename Interface>
class FakeDispatch : public Interface {
public:
    // The COM interfaces declare no virtual destructor. Release deletes through this class, so
    // without this one the strings and vectors of the derived fakes would not be destroyed.
    virtual ~FakeDispatch() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        // IUnknown, IDispatch and the interface form one inheritance chain, so the same pointer
        // serves all three ids.
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(Interface)) {
            *object = this;
            // The pointer handed out carries a reference of its own, which the caller has to
            // release.
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

private:
    // Starts at one for whoever called new, so a single Release destroys an object nobody else
    // holds. The count is not atomic, which keeps the fakes to one thread.
    ULONG m_references = 1;
};

class FakeApp : public FakeDispatch<INetFwAuthorizedApplication> {
public:
    std::wstring name, path;
    VARIANT_BOOL enabled = VARIANT_TRUE;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    // The text is read up to its terminator. A null BSTR, which COM takes for an empty string,
    // must not arrive here.
    HRESULT STDMETHODCALLTYPE put_Name(BSTR text) override { name = text; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_ProcessImageFileName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ProcessImageFileName(BSTR text) override { path = text; return S_OK; }
    VX_NOT_USED(get_IpVersion, NET_FW_IP_VERSION*)
    VX_NOT_USED(put_IpVersion, NET_FW_IP_VERSION)
    VX_NOT_USED(get_Scope, NET_FW_SCOPE*)
    VX_NOT_USED(put_Scope, NET_FW_SCOPE)
    VX_NOT_USED(get_RemoteAddresses, BSTR*)
    VX_NOT_USED(put_RemoteAddresses, BSTR)
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override { *value = enabled; return S_OK; }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override { enabled = value; return S_OK; }
};

enum class Entry { Enabled, Disabled, Missing };

// Plays the list of allowed programs. The test chooses through entry what a lookup finds and
// through addResult what Add answers, then reads the attempts from added.
class FakeApps : public FakeDispatch<INetFwAuthorizedApplications> {
public:
    Entry entry = Entry::Missing;
    HRESULT addResult = S_OK;
    // Holds attempts, not successes: Add records the pair before it answers addResult, so a
    // refused entry is listed too.
    std::vector<std::pair<std::wstring, std::wstring>> added;  // name, path
    VX_NOT_USED(get_Count, LONG*)
    HRESULT STDMETHODCALLTYPE Add(INetFwAuthorizedApplication* app) override
    {
        // Valid only because the application objects come from CreateFakeApp. The fake's getters
        // for name and path answer E_NOTIMPL, so the fields are read directly.
        auto* fake = static_cast<FakeApp*>(app);
        added.emplace_back(fake->name, fake->path);
        return addResult;
    }
    VX_NOT_USED(Remove, BSTR)
    HRESULT STDMETHODCALLTYPE Item(BSTR, INetFwAuthorizedApplication** app) override
    {
        *app = nullptr;
        if (entry == Entry::Missing) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        // The new object's first reference passes to the caller, who has to release it.
        auto* found = new FakeApp;
        found->enabled = entry == Entry::Enabled ? VARIANT_TRUE : VARIANT_FALSE;
        *app = found;
        return S_OK;
    }
    VX_NOT_USED(get__NewEnum, IUnknown**)
};

class FakeProfile : public FakeDispatch<INetFwProfile> {
public:
    explicit FakeProfile(FakeApps* apps) : m_apps(apps) {}
    VX_NOT_USED(get_Type, NET_FW_PROFILE_TYPE*)
    VX_NOT_USED(get_FirewallEnabled, VARIANT_BOOL*)
    VX_NOT_USED(put_FirewallEnabled, VARIANT_BOOL)
    VX_NOT_USED(get_ExceptionsNotAllowed, VARIANT_BOOL*)
    VX_NOT_USED(put_ExceptionsNotAllowed, VARIANT_BOOL)
    VX_NOT_USED(get_NotificationsDisabled, VARIANT_BOOL*)
    VX_NOT_USED(put_NotificationsDisabled, VARIANT_BOOL)
    VX_NOT_USED(get_UnicastResponsesToMulticastBroadcastDisabled, VARIANT_BOOL*)
    VX_NOT_USED(put_UnicastResponsesToMulticastBroadcastDisabled, VARIANT_BOOL)
    VX_NOT_USED(get_RemoteAdminSettings, INetFwRemoteAdminSettings**)
    VX_NOT_USED(get_IcmpSettings, INetFwIcmpSettings**)
    VX_NOT_USED(get_GloballyOpenPorts, INetFwOpenPorts**)
    VX_NOT_USED(get_Services, INetFwServices**)
    HRESULT STDMETHODCALLTYPE get_AuthorizedApplications(INetFwAuthorizedApplications** apps) override
    {
        // The caller releases what a getter hands out. Without this reference that release would
        // use up the test's own.
        m_apps->AddRef();
        *apps = m_apps;
        return S_OK;
    }

private:
    FakeApps* m_apps;  // not owned: the test's
};

// Stands in for the system's object creation. It ignores both ids and hands out an application
// entry, so it suits only a request for that interface. The cast comes first because a void
// pointer no longer knows which interface it was.
HRESULT CreateFakeApp(REFCLSID, REFIID, void** object)
{
    *object = static_cast<INetFwAuthorizedApplication*>(new FakeApp);
    return S_OK;
}

struct FirewallCase {
    const char* name;
    Entry entry;
    HRESULT addResult;
    bool succeeds;
    // Whether Add is called at all, even when it is then refused.
    bool adds;
};

class FirewallEntry : public ::testing::TestWithParam<FirewallCase> {};

TEST_P(FirewallEntry, IsAddedUnlessAlreadyEnabled)
{
    const FirewallCase& c = GetParam();
    auto* apps = new FakeApps;
    apps->entry = c.entry;
    apps->addResult = c.addResult;
    auto* profile = new FakeProfile(apps);
    SetFirewallObjectCreator(CreateFakeApp);
    const HRESULT result = FirewallAuthorizeApp(profile, L"C:\\V\\download\\MiniThunderPlatform.exe", L"Brasko Software Download");
    // Reset before the checks, because a failed ASSERT leaves the function at once and the fake
    // creator would stay in place for later tests.
    SetFirewallObjectCreator(nullptr);
    EXPECT_EQ(SUCCEEDED(result), c.succeeds);
    // Has to stop the test on failure, since added[0] is read below.
    ASSERT_EQ(apps->added.size(), c.adds ? 1u : 0u);
    if (c.adds) {
        EXPECT_EQ(apps->added[0].first, L"Brasko Software Download");
        EXPECT_EQ(apps->added[0].second, L"C:\\V\\download\\MiniThunderPlatform.exe");
    }
    profile->Release();
    apps->Release();
}

// An entry that exists but is switched off is added again, just like one that is not found. In
// AddRefused the E_ACCESSDENIED comes back as a failure, yet one attempt is still recorded.
INSTANTIATE_TEST_SUITE_P(Cases, FirewallEntry,
                         ::testing::Values(FirewallCase{"AlreadyEnabled", Entry::Enabled, S_OK, true, false},
                                           FirewallCase{"Disabled", Entry::Disabled, S_OK, true, true},
                                           FirewallCase{"LookupFails", Entry::Missing, S_OK, true, true},
                                           FirewallCase{"AddRefused", Entry::Missing, E_ACCESSDENIED, false, true}),
                         [](const ::testing::TestParamInfo<FirewallCase>& info) { return std::string(info.param.name); });

TEST(FirewallEntry, AnEmptyNameAddsNothing)
{
    auto* apps = new FakeApps;
    auto* profile = new FakeProfile(apps);
    SetFirewallObjectCreator(CreateFakeApp);
    // The list is left at Missing and S_OK, settings under which the LookupFails case succeeds
    // with a name.
    EXPECT_FALSE(SUCCEEDED(FirewallAuthorizeApp(profile, L"C:\\V\\x.exe", L"")));
    SetFirewallObjectCreator(nullptr);
    EXPECT_TRUE(apps->added.empty());
    EXPECT_FALSE(AuthorizeDownloadEngine(L""));
    EXPECT_FALSE(AuthorizeDownloadEngine(nullptr));
    profile->Release();
    apps->Release();
}

// Answers as a system does on which the firewall's class is not registered.
HRESULT NoFirewallService(REFCLSID, REFIID, void** object)
{
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
}

// What start-up does: the outcome is not needed, only that it comes back.
TEST(FirewallEntry, StartUpGoesOnWithOrWithoutAFirewall)
{
    SetFirewallObjectCreator(NoFirewallService);
    EXPECT_FALSE(AuthorizeDownloadEngine(L"Brasko Software Download"));
    SetFirewallObjectCreator(nullptr);
    AuthorizeDownloadEngine(L"Brasko Software Download");  // the system's own, whatever it answers
    SUCCEED();
}

}  // namespace
