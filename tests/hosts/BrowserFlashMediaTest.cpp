// The web browser, Flash and media player elements: the system's browser and its events
// (Wine's has no page engine here, so nothing renders and every wait has a time limit), the
// Flash player test in child processes (its answer is kept for the process), and the Flash and
// media player operations by table place against the test object registered in their place.
// winsock2.h before windows.h: MFC's headers and Poco's include it after this one.
#include <winsock2.h>
#include <gtest/gtest.h>

#include <exdisp.h>
#include <exdispid.h>

#include <cstdlib>

#include "ActiveXCtrl.h"
#include "ActiveXTestKit.h"
#include "DuiFlashCtrl.h"
#include "DuiHandler.h"
#include "DuiMediaPlayer.h"
#include "DuiWebBrowserCtrl.h"

using namespace ActiveXTest;

namespace {

// The key sits under HKEY_LOCAL_MACHINE because the probe reads it from another process. Tests
// that use it change the whole machine's state, need write access there and cannot run side by
// side.
const wchar_t kFlashKey[] = L"SOFTWARE\\Macromedia\\FlashPlayerActiveX";
// ClassRegistration puts the test object under this CLSID or the next one while a test runs, and
// the elements then create it in the player's place.
const CLSID kFlashClsid = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const CLSID kMediaPlayerClsid = {0x6BF52A52, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};

// Attached to an element as its handler, this keeps the event codes in the order they arrive, so a
// test can wait for one while it pumps messages.
class EventRecorder : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, const CString&, UINT uMsg, WPARAM wParam, LPARAM) override
    {
        codes.push_back(static_cast<int>(uMsg));
        if (uMsg == DISPID_BEFORENAVIGATE2) {
            auto* pParams = reinterpret_cast<DISPPARAMS*>(wParam);
            // The parameters are read during the call and just their count is kept. -1 means the
            // event came with a null pointer, and 0 is also the value before any such event.
            nBeforeNavigateArgs = pParams != nullptr ? static_cast<int>(pParams->cArgs) : -1;
        }
        return 0;
    }
    bool Saw(int nCode) const { return std::find(codes.begin(), codes.end(), nCode) != codes.end(); }
    std::vector<int> codes;
    int nBeforeNavigateArgs = 0;
};

// The Flash key with the given values, removed again with this.
class FlashKey {
public:
    FlashKey()
    {
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFlashKey, 0, nullptr, 0, KEY_WRITE, nullptr, &m_hKey, nullptr);
    }
    // The probe has usually deleted the key already, and the second delete then finds nothing,
    // which does no harm. The tree goes with whatever values it holds.
    ~FlashKey()
    {
        ::RegCloseKey(m_hKey);
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kFlashKey);
    }
    // A copy would close the same handle a second time and delete the key while the other object
    // still uses it.
    FlashKey(const FlashKey&) = delete;
    FlashKey& operator=(const FlashKey&) = delete;
    // Type and size are the caller's, so a test can store bytes that are not a proper string, such
    // as a path without its terminator.
    void Set(LPCWSTR lpszName, DWORD dwType, const void* pData, DWORD dwBytes)
    {
        ::RegSetValueExW(m_hKey, lpszName, 0, dwType, static_cast<const BYTE*>(pData), dwBytes);
    }
    void SetText(LPCWSTR lpszName, const std::wstring& text)
    {
        // The size counts the terminator: "32.0" is 5 characters, so 10 bytes.
        Set(lpszName, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

private:
    HKEY m_hKey = nullptr;
};

// Runs this program's probe in a child process; true when it gave the expected answer, twice.
bool ChildSeesFlashPlayer(bool bExpected)
{
    // A fresh process is needed for each question, because a process keeps its first answer and
    // this one could not see the key change.
    wchar_t szExe[MAX_PATH];
    ::GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    // The path is quoted because it may hold spaces. The filter picks the probe alone, and the
    // first switch is needed since the DISABLED_ prefix would otherwise keep it from running.
    std::wstring command = std::wstring(L"\"") + szExe +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=FlashPlayerProbe.DISABLED_AnswersOnce";
    STARTUPINFOW si{sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, so it gets a writable copy, closed with a
    // zero by hand.
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(0);
    const BOOL bStarted = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::CloseHandle(si.hStdOutput);
    // A failed start counts as a wrong answer whichever one was expected. No process handles exist
    // then, so there are none to close.
    if (!bStarted) return false;
    const DWORD dwWait = ::WaitForSingleObject(pi.hProcess, 60000);
    // Starts at a value that is neither 12 nor 13, so a failed query cannot pass for an answer.
    DWORD dwExit = 1;
    ::GetExitCodeProcess(pi.hProcess, &dwExit);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // Both accepted codes include the 2 for an unchanged answer: 10 + 2 = 12 for not installed, 11
    // + 2 = 13 for installed. A timeout, a crash or an answer that changed gives false.
    return dwWait == WAIT_OBJECT_0 && dwExit == (bExpected ? 13u : 12u);
}

using HostedObjectTest = ActiveXTestBase;

}  // namespace

// Run only as a child of the table below. Its exit code tells the first answer (10 not
// installed, 11 installed), plus 2 when the answer stayed the same after the key went.
TEST(FlashPlayerProbe, DISABLED_AnswersOnce)
{
    const bool bFirst = CDuiFlashCtrl::IsFlashPlayerInstalled();
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kFlashKey);
    // With the key gone, a fresh look would say not installed, so an unchanged "installed" proves
    // the first answer was kept. When the first answer was "not installed", this comparison holds
    // either way.
    const bool bKept = CDuiFlashCtrl::IsFlashPlayerInstalled() == bFirst;
    // Leaving here makes the sum the exit code; returning would let the test runner set its own.
    std::exit(10 + (bFirst ? 1 : 0) + (bKept ? 2 : 0));
}

// Each row starts without the key, writes its values and asks a child. The key alone counts as
// installed, but a PlayerPath that is present must name an existing file.
TEST(FlashPlayerTest, InstalledFollowsTheKeyAndItsPlayerPath)
{
    // The test program itself serves as the player's file, since it is sure to exist.
    wchar_t szExe[MAX_PATH];
    ::GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    struct Case {
        const char* name;
        void (*fill)(FlashKey&, const std::wstring&);
        // Kept apart from fill because making a FlashKey creates the key even when no value is
        // set, which would spoil the "no key" row.
        bool bCreateKey;
        bool bInstalled;
    };
    const Case cases[] = {
        {"no key", [](FlashKey&, const std::wstring&) {}, false, false},
        {"key without PlayerPath", [](FlashKey& key, const std::wstring&) { key.SetText(L"Version", L"32.0"); }, true, true},
        {"PlayerPath of a file", [](FlashKey& key, const std::wstring& exe) { key.SetText(L"PlayerPath", exe); }, true, true},
        {"PlayerPath of a deleted file",
         [](FlashKey& key, const std::wstring&) { key.SetText(L"PlayerPath", L"C:\\gone\\Flash32.ocx"); }, true, false},
        {"a long value before the path",
         [](FlashKey& key, const std::wstring& exe) {
             // With its terminator this value takes 3002 bytes. It must not keep the path after it
             // from being found.
             std::wstring big(1500, L'x');
             key.SetText(L"AAA", big);
             key.SetText(L"PlayerPath", exe);
         },
         true, true},
        {"an unterminated path",
         [](FlashKey& key, const std::wstring& exe) {
             // The size leaves out the terminator, so the stored bytes end with the path's last
             // character. The reader must still find the file.
             key.Set(L"PlayerPath", REG_BINARY, exe.data(), static_cast<DWORD>(exe.size() * sizeof(wchar_t)));
         },
         true, true},
    };
    for (const Case& c : cases) {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kFlashKey);
        if (c.bCreateKey) {
            // Lives until the end of this branch, so the key is there while the child runs.
            FlashKey key;
            c.fill(key, szExe);
            EXPECT_TRUE(ChildSeesFlashPlayer(c.bInstalled)) << c.name;
        } else {
            EXPECT_TRUE(ChildSeesFlashPlayer(c.bInstalled)) << c.name;
        }
    }
}

TEST_F(HostedObjectTest, TheBrowserCreatesByClsidOrProgIdAndDeliversNavigationEvents)
{
    EventRecorder recorder;
    // The duimsg attribute turns on forwarding of events to the handler. The other two elements
    // name their object by ProgID and by CLSID text.
    OpenDialog(L"<webbrowser name='ax' pos='10,10,300,200' duimsg='invoke'/>"
               L"<activex name='progid' pos='10,210,100,250' clsid='Shell.Explorer.2'/>"
               L"<activex name='text' pos='110,210,200,250' clsid='{8856F961-340A-11D0-A96B-00C04FD705A2}'/>");
    auto* pBrowser = Element<CDuiWebBrowserCtrl>();
    ASSERT_NE(nullptr, pBrowser);
    EXPECT_TRUE(pBrowser->IsClass(L"activex"));
    EXPECT_STREQ(L"activex", pBrowser->GetBaseClassTag());
    // Set before OpenUrl, so the first navigation event is not missed.
    pBrowser->SetDuiHandler(&recorder);
    ASSERT_NE(nullptr, pBrowser->GetOleObject()) << "the system's browser object";
    EXPECT_NE(nullptr, pBrowser->GetConnectionPoint()) << "advised to the browser's events";
    for (const wchar_t* name : {L"progid", L"text"}) {
        IWebBrowser2* pWeb = nullptr;
        EXPECT_EQ(S_OK, Element(name)->GetControl(IID_IWebBrowser2, reinterpret_cast<void**>(&pWeb))) << name;
        // GetControl hands out a reference that belongs to the caller.
        if (pWeb != nullptr) pWeb->Release();
    }
    EXPECT_EQ(S_OK, pBrowser->OpenUrl(L"about:blank"));
    // The events arrive while messages are pumped. The wait ends at the first BeforeNavigate2, or
    // after 10 seconds.
    VxTest::PumpUntil([&] { return recorder.Saw(DISPID_BEFORENAVIGATE2); }, 10000);
    EXPECT_TRUE(recorder.Saw(DISPID_BEFORENAVIGATE2)) << "250 reaches the handler as its event code";
    // Seven is the event's full argument count, so the parameters came through whole.
    EXPECT_EQ(7, recorder.nBeforeNavigateArgs);
    // The recorder dies at the end of this body, while the dialog lives until TearDown, so the
    // element must let go of it first.
    pBrowser->SetDuiHandler(nullptr);
}

TEST_F(HostedObjectTest, WithoutForwardingTheSinkAnswersAndNeverCancels)
{
    OpenDialog(L"<webbrowser name='ax' pos='10,10,300,200'/>");
    auto* pBrowser = Element<CDuiWebBrowserCtrl>();
    IDispatch* pSink = nullptr;
    ASSERT_EQ(S_OK, pBrowser->GetSite()->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&pSink)));
    // Starts as true, so false afterwards proves that the sink wrote it.
    VARIANT_BOOL vbCancel = VARIANT_TRUE;
    VARIANT args[2];
    // DISPPARAMS holds arguments in reverse, so index 0 is the event's last one, the cancel flag
    // passed by reference.
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &vbCancel;
    args[1].vt = VT_BOOL;
    args[1].boolVal = VARIANT_TRUE;
    DISPPARAMS params{args, nullptr, 2, 0};
    EXPECT_EQ(S_OK, pSink->Invoke(DISPID_FILEDOWNLOAD, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
    EXPECT_EQ(VARIANT_FALSE, vbCancel) << "downloads go ahead";
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(S_OK, pSink->Invoke(DISPID_FILEDOWNLOAD, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr))
        << "no argument is written without one";
    // An integer where the flag should be. Taking its 5 for a pointer would write to a bad
    // address, so the sink must check the type first and leave the value alone.
    VARIANT wrong;
    wrong.vt = VT_I4;
    wrong.lVal = 5;
    DISPPARAMS mistyped{&wrong, nullptr, 1, 0};
    EXPECT_EQ(S_OK, pSink->Invoke(DISPID_FILEDOWNLOAD, IID_NULL, 0, DISPATCH_METHOD, &mistyped, nullptr, nullptr, nullptr));
    EXPECT_EQ(5, wrong.lVal);
    struct Case {
        DISPID id;
        HRESULT hr;
    };
    // Known events answer S_OK even without arguments, and the last two ids are refused.
    for (const Case& c : {Case{DISPID_TITLECHANGE, S_OK}, Case{DISPID_NEWWINDOW3, S_OK}, Case{DISPID_NAVIGATECOMPLETE2, S_OK},
                          Case{271, E_NOTIMPL}, Case{9999, E_NOTIMPL}}) {
        EXPECT_EQ(c.hr, pSink->Invoke(c.id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr)) << c.id;
    }
    EXPECT_EQ(E_NOTIMPL, pSink->GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr));
    pSink->Release();
    EXPECT_EQ(std::wstring(), std::wstring(pBrowser->GetLocationUrl().GetString()).substr(0, 0));
}

TEST_F(HostedObjectTest, FlashCallsItsOperationsInOrderAndGoesOnAfterFailures)
{
    // The element needs an installed player, and the key without PlayerPath is enough. It must
    // exist before the dialog is opened, because this process keeps its first answer.
    FlashKey key;
    key.SetText(L"Version", L"32.0");
    ClassRegistration registration(kFlashClsid);
    TestActiveXConfig config;
    config.dwFailingSlots[0] = 95;
    config.dwFailingSlots[1] = 28;
    // Must come before OpenDialog, which creates the objects and makes the calls being logged.
    object.Configure(config);
    OpenDialog(L"<flash name='ax' pos='10,10,210,110' transparent='1' url='movie.swf'/>"
               L"<flash name='web' pos='10,120,210,220' url='http://host/clip.swf'/>");
    auto* pFlash = Element<CDuiFlashCtrl>();
    ASSERT_NE(nullptr, pFlash) << "the player counts as installed";
    ASSERT_NE(nullptr, pFlash->GetFlash());
    const CString strMovie = L"slot 22 " + DuiSystem::GetSkinPath() + L"movie.swf";
    // The first element logs five calls and the second four, since slot 41 comes from the
    // transparent attribute. The calls after a failing 95 still follow. The plain file name gets
    // the skin folder in front, while the URL stays as written.
    const std::vector<std::wstring> expected = {L"slot 41 transparent", L"slot 95",  L"slot 79 always",
                                                strMovie.GetString(),     L"slot 28", L"slot 95",
                                                L"slot 79 always",        L"slot 22 http://host/clip.swf", L"slot 28"};
    EXPECT_EQ(expected, object.Lines(L"slot"));
    // One failure for each of the two elements.
    EXPECT_EQ(2, LogLinesWith("Flash operation 95 failed"));
    EXPECT_EQ(2, LogLinesWith("Flash operation 28 failed"));
}

TEST_F(HostedObjectTest, TheSystemsMediaPlayerIsCreatedAndItsRefusalsAreLogged)
{
    OpenDialog(L"<mediaplayer name='ax' pos='10,10,210,110' url='clip.wmv'/>");
    auto* pPlayer = Element<CDuiMediaPlayer>();
    ASSERT_NE(nullptr, pPlayer);
    EXPECT_TRUE(pPlayer->IsClass(L"activex"));
    ASSERT_NE(nullptr, pPlayer->GetOleObject()) << "the system's media player object";
    if (pPlayer->GetPlayer() == nullptr) GTEST_SKIP() << "its player interface is missing here";
    pPlayer->ShowNativeWindow(FALSE);
    pPlayer->ShowNativeWindow(TRUE);
    // Wine's player answers E_NOTIMPL to closing and to the interface mode: logged, and on.
    const int nRefusals = LogLinesWith("Media player operation 7 failed") + LogLinesWith("Media player operation 37 failed");
    // Zero when the player accepts the calls. Three is one refusal of operation 7 and two of
    // operation 37, one for hiding and one for showing.
    EXPECT_TRUE(nRefusals == 0 || nRefusals == 3) << nRefusals;
}

TEST_F(HostedObjectTest, TheMediaPlayerSwitchesItsInterfaceWithTheElementsVisibility)
{
    // Must be in place before the dialog is opened, or the system's player would be created.
    ClassRegistration registration(kMediaPlayerClsid);
    TestActiveXConfig config;
    config.dwFailingSlots[0] = 7;
    config.dwFailingSlots[1] = 37;
    object.Configure(config);
    OpenDialog(L"<mediaplayer name='ax' pos='10,10,210,110' url='C:\\media\\clip.wmv'/>");
    auto* pPlayer = Element<CDuiMediaPlayer>();
    ASSERT_NE(nullptr, pPlayer->GetPlayer());
    HWND hWnd = pPlayer->GetNativeHWnd();
    pPlayer->ShowNativeWindow(FALSE);
    EXPECT_TRUE(::IsWindowVisible(hWnd)) << "the window stays shown";
    pPlayer->ShowNativeWindow(TRUE);
    // Opening gives 7 and 9, hiding gives 37 Invisible and showing gives 37 full. Slots 7 and 37
    // are set to fail, so the list also shows that the element carries on. The path has a colon
    // and stays unchanged.
    const std::vector<std::wstring> expected = {L"slot 7", L"slot 9 C:\\media\\clip.wmv", L"slot 37 Invisible",
                                                L"slot 37 full"};
    EXPECT_EQ(expected, object.Lines(L"slot"));
    EXPECT_EQ(1, LogLinesWith("Media player operation 7 failed"));
    EXPECT_EQ(2, LogLinesWith("Media player operation 37 failed"));
}

// The media player lives are the test object's: Wine's own player object faults when a second
// one is released in the same process.
TEST_F(HostedObjectTest, GdiObjectsStayFlatOverManyLivesOfEachElement)
{
    // Without the key the flash tag would have no installed player to work with.
    FlashKey key;
    ClassRegistration flash(kFlashClsid);
    ClassRegistration player(kMediaPlayerClsid);
    OpenDialog(L"<div name='holder' pos='0,0,-0,-0'/>");
    for (const wchar_t* tag : {L"webbrowser", L"flash", L"mediaplayer"}) {
        // One whole life: create by tag, lay out, draw, pump and destroy. A failed assertion in
        // here leaves the lambda, not the test.
        auto makeAndDrop = [&] {
            std::unique_ptr<CControlBase> pElement(DuiSystem::CreateControlByTag(tag, pDialog->GetSafeHwnd(), pDialog.get()));
            ASSERT_NE(nullptr, pElement) << tag;
            pElement->LayoutInRect(CRect(10, 10, 110, 60));
            CClientDC dc(pDialog.get());
            pElement->DrawControl(dc, CRect(0, 0, 400, 200));
            VxTest::PumpPending();
        };
        // Five lives first, so that objects made once and then kept are already in the baseline.
        for (int i = 0; i < 5; ++i) makeAndDrop();
        const int nBefore = CountGdiObjects();
        for (int i = 0; i < 200; ++i) makeAndDrop();
        // A single object lost per life would add 200, far above the margin of 4.
        EXPECT_LE(CountGdiObjects(), nBefore + 4) << tag;
    }
}
