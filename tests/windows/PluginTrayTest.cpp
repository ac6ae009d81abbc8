// Two services that reach outside the framework: UI plug-in DLLs loaded through their
// "CreateObject" export, and the notification-area icon of the main window (through Wine's
// system tray, with a hidden main window).
#include <afxwin.h>

#include <gtest/gtest.h>

#include <shellapi.h>

#include <string>

#include "../core/ScratchFolder.h"
#include "WindowTestKit.h"
#include "helpers/SamplePlugin.h"

using namespace WindowTest;

namespace {

// ---- Plug-ins -----------------------------------------------------------------------------------

constexpr wchar_t kPlugin[] = L"vx_sample_plugin.dll";
constexpr wchar_t kNoPlugin[] = L"vx_sample_noplugin.dll";  // a DLL without "CreateObject"

// A program folder of its own: the two DLLs beside the "program", a resource list naming one of
// them in the XML table, and the framework log.
class PluginTest : public ::testing::Test {
protected:
    // The folder is filled here first, so that the files exist when the framework object below is
    // built.
    PluginTest()
    {
        ::CreateDirectoryW((folder / L"xml").c_str(), nullptr);
        ::CreateDirectoryW((folder / L"log").c_str(), nullptr);
        CopyBuiltDll(kPlugin, folder / kPlugin);
        CopyBuiltDll(kNoPlugin, folder / kNoPlugin);
        // The logfile entry names the file ReadLog opens. The plugin.sample entry lets a test ask
        // for the DLL by a resource name instead of its file name.
        VxTest::WriteWholeFile(folder / L"xml\\resource.xml",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<root>\n"
                               "  <res type=\"cfg\" name=\"logfile\" value=\"plugin.log\"/>\n"
                               "  <res type=\"xml\" name=\"plugin.sample\" file=\"vx_sample_plugin.dll\"/>\n"
                               "</root>\n");
        // Set before the framework object is built, which receives its resource list as a path
        // relative to this root.
        DuiSystem::SetRootPath(CString(folder.Path().c_str()) + L"\\");
        pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", 11161, kTemplate, L"");
    }
    ~PluginTest() override
    {
        // Runs before the folder member is destroyed, so the framework is released while its
        // program folder still exists. The root path is static and would otherwise carry over into
        // later tests.
        DuiSystem::ReleaseInstance();
        DuiSystem::SetRootPath(L"");
    }

    static void CopyBuiltDll(const wchar_t* pszName, const std::wstring& target)
    {
        // A fatal assertion returns from its function, which a constructor does not allow, hence
        // this void helper. A failed copy ends only the helper, and the constructor carries on.
        ASSERT_TRUE(::CopyFileW((VxTest::ExeDir() + L"\\" + pszName).c_str(), target.c_str(), FALSE)) << target;
    }
    std::string ReadLog() const { return VxTest::ReadWholeFile(folder / L"log\\plugin.log"); }

    VxTest::ScratchFolder folder;
    DuiSystem* pSystem = nullptr;  // owned by the framework's instance pointer
};

TEST_F(PluginTest, ObjectComesFromCreateObjectOrTheFailureIsLoggedAndNothingStaysLoaded)
{
    struct Case {
        const char* pszWhat;
        const wchar_t* pszFile;
        const wchar_t* pszType;
        // Also set in failing rows where the DLL is loaded before the failure shows, so that its
        // release can be checked.
        const wchar_t* pszLoaded;  // the DLL that gets loaded; null when none does
        bool bCreated;
        const char* pszLogged;
    };
    const Case cases[] = {
        {"DLL named", kPlugin, kSamplePluginType, kPlugin, true,
         "Create UI plugin vx_sample_plugin.dll - IDuiPluginPanel object succ"},
        {"name from the XML table", L"plugin.sample", kSamplePluginType, kPlugin, true,
         "Load UI plugin vx_sample_plugin.dll succ"},
        {"object type it does not make", kPlugin, L"IDuiOther", kPlugin, false,
         "Create UI plugin vx_sample_plugin.dll - IDuiOther object failed"},
        {"DLL without CreateObject", kNoPlugin, kSamplePluginType, kNoPlugin, false,
         "Load UI plugin vx_sample_noplugin.dll failed, not found CreateObject function"},
        {"plain name not in the table", L"sample_missing", kSamplePluginType, nullptr, false,
         "Load UI plugin sample_missing failed, errorcode is 2"},
    };
    for (const Case& c : cases) {
        // Both outputs start as a non-null dummy, so finding null after a failure proves that the
        // call cleared them.
        HINSTANCE hModule = reinterpret_cast<HINSTANCE>(1);
        LPVOID pObject = reinterpret_cast<LPVOID>(1);
        EXPECT_EQ(c.bCreated ? TRUE : FALSE, pSystem->LoadPluginFile(c.pszFile, c.pszType, hModule, pObject)) << c.pszWhat;
        EXPECT_NE(std::string::npos, ReadLog().find(c.pszLogged)) << c.pszWhat;
        // GetModuleHandleW adds no reference, so asking does not keep the DLL loaded. The full
        // path singles out the copy in this test's folder.
        const HMODULE hStillLoaded = c.pszLoaded ? ::GetModuleHandleW((folder / c.pszLoaded).c_str()) : nullptr;
        if (!c.bCreated) {
            EXPECT_EQ(nullptr, hModule) << c.pszWhat;
            EXPECT_EQ(nullptr, pObject) << c.pszWhat;
            EXPECT_EQ(nullptr, hStillLoaded) << c.pszWhat << ": released again";
            continue;
        }
        // The caller gives this reference back at the end of the round. Without that the DLL would
        // stay loaded, and the third row, which uses the same file, would wrongly find it still in
        // memory.
        EXPECT_EQ(hStillLoaded, hModule) << c.pszWhat << ": the module is the caller's";
        const auto* pSample = static_cast<const SamplePluginObject*>(pObject);
        ASSERT_NE(nullptr, pSample) << c.pszWhat;
        // The object arrives as an untyped pointer, so the magic number confirms that the cast
        // above fits.
        EXPECT_EQ(kSamplePluginMagic, pSample->dwMagic) << c.pszWhat;
        EXPECT_STREQ(kSamplePluginType, pSample->szType) << c.pszWhat;
        EXPECT_EQ(0, pSample->nResultOnEntry) << c.pszWhat;
        EXPECT_EQ(0, pSample->nReserved) << c.pszWhat;
        ::FreeLibrary(hModule);
    }
}

TEST_F(PluginTest, OnlyTheDllBesideTheProgramIsLoadedNeverOneOfTheCurrentFolder)
{
    const std::wstring current = folder / L"current";
    ::CreateDirectoryW(current.c_str(), nullptr);
    // The two files share a name but differ inside: only the one beside the program exports
    // CreateObject. A successful load therefore already tells which of them was taken.
    CopyBuiltDll(kPlugin, folder / L"same.dll");
    CopyBuiltDll(kNoPlugin, current + L"\\same.dll");
    wchar_t szSaved[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, szSaved);
    // The current folder belongs to the whole process, so the old one was saved above and is set
    // back at the end. Windows also refuses to remove a folder while it is the current one.
    ASSERT_TRUE(::SetCurrentDirectoryW(current.c_str()));

    HINSTANCE hModule = nullptr;
    LPVOID pObject = nullptr;
    EXPECT_TRUE(pSystem->LoadPluginFile(L"same.dll", kSamplePluginType, hModule, pObject));
    EXPECT_EQ(::GetModuleHandleW((folder / L"same.dll").c_str()), hModule);
    // Released before the file is deleted below, since Windows does not delete a DLL that is still
    // mapped.
    if (hModule != nullptr) ::FreeLibrary(hModule);

    // Without it, nothing is loaded: the current folder's file never runs.
    ASSERT_TRUE(::DeleteFileW((folder / L"same.dll").c_str()));
    EXPECT_FALSE(pSystem->LoadPluginFile(L"same.dll", kSamplePluginType, hModule, pObject));
    // Error 2 is ERROR_FILE_NOT_FOUND, although a file of that name lies in the current folder:
    // the search did not go there.
    EXPECT_NE(std::string::npos, ReadLog().find("Load UI plugin same.dll failed, errorcode is 2"));
    EXPECT_EQ(nullptr, ::GetModuleHandleW((current + L"\\same.dll").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((current + L"\\same.dll.ran").c_str()));

    ::SetCurrentDirectoryW(szSaved);
}

// ---- Tray icon ----------------------------------------------------------------------------------

constexpr wchar_t kMissingIcon[] = L"skins\\missing_icon.ico";
const wchar_t kTrayMainXml[] = L"<dlg width='200' height='120'><base/><body/></dlg>";

// Asks the shell itself whether it shows the icon of that window.
bool ShellShowsIcon(HWND hWnd)
{
    // With no flags set, NIM_MODIFY changes nothing, yet it fails when the shell has no icon under
    // this window and id. The id must be the one the framework uses, which is 1.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = hWnd;
    data.uID = 1;
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// A 16 x 16 icon file of one colour (32-bit colour, empty mask).
void WriteIconFile(const std::wstring& path, BYTE red, BYTE green, BYTE blue)
{
    constexpr int kSide = 16;
    // 16 x 16 pixels of 4 bytes make 1024 bytes.
    constexpr DWORD kPixelBytes = kSide * kSide * 4;
    // 16 one-bit pixels need 2 bytes, padded to 4, so 16 rows make 64 bytes.
    constexpr DWORD kMaskBytes = kSide * 4;  // one bit a pixel, rows padded to 32 bits
    // 40 + 1024 + 64 = 1128 bytes, the size written into the directory entry below.
    constexpr DWORD kImageBytes = sizeof(BITMAPINFOHEADER) + kPixelBytes + kMaskBytes;
    std::string bytes;
    // Copies memory as it stands, so the little-endian order of Windows gives the byte order the
    // icon format asks for. The arrays written this way have no padding between their elements.
    auto put = [&bytes](const void* pData, size_t nSize) { bytes.append(static_cast<const char*>(pData), nSize); };
    const WORD header[3] = {0, 1, 1};  // reserved, icon, one image
    put(header, sizeof(header));
    // Width and height, then a colour count of 0 because there is no palette, then a reserved
    // byte.
    const BYTE entry[4] = {kSide, kSide, 0, 0};
    put(entry, sizeof(entry));
    const WORD planesAndBits[2] = {1, 32};
    put(planesAndBits, sizeof(planesAndBits));
    // The picture starts at byte 22, behind the 6-byte header and this one 16-byte entry.
    const DWORD sizeAndOffset[2] = {kImageBytes, 6 + 16};
    put(sizeAndOffset, sizeof(sizeAndOffset));
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = kSide;
    info.biHeight = kSide * 2;  // colour and mask
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biSizeImage = kPixelBytes + kMaskBytes;
    put(&info, sizeof(info));
    // Pixels are stored blue first, with an alpha of 0xFF for opaque. Rows run bottom-up in the
    // file, which makes no difference with a single colour.
    const BYTE pixel[4] = {blue, green, red, 0xFF};
    for (int i = 0; i < kSide * kSide; ++i) put(pixel, sizeof(pixel));
    bytes.append(kMaskBytes, '\0');
    ASSERT_TRUE(VxTest::WriteWholeFile(path, bytes)) << path.c_str();
}

bool IconAlive(HICON hIcon)
{
    // GetIconInfo fails on a destroyed handle, which is what answers the question. When it
    // succeeds it creates two bitmaps that belong to the caller, so they are deleted here to keep
    // repeated checks from leaking them.
    ICONINFO info{};
    if (hIcon == nullptr || !::GetIconInfo(hIcon, &info)) return false;
    if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
    return true;
}

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteIconFile(blueIcon, 0x20, 0x60, 0xE0);
        WriteIconFile(redIcon, 0xE0, 0x30, 0x20);
        pMain = OpenDialog(kTrayMainXml);
        pMain->ShowWindow(SW_HIDE);
        // The framework learns of the main window through this service. A test that sets it to
        // null makes the program look as if it had none.
        windowServices.pMainDialog = pMain.get();
    }
    // Runs before the members are destroyed, so the icon goes while its window and the framework
    // still exist. Some tests have removed it already or never had one, so the call must also work
    // without an icon.
    void TearDown() override { framework->RemoveTrayIcon(); }

    // The skin's own icon and application name, which the tray falls back to.
    void AddSkinIconAndName()
    {
        // Not part of SetUp, because one test needs a skin without a tray icon.
        const std::wstring list = folder / L"tray.xml";
        const std::string iconFile(blueIcon.begin(), blueIcon.end());  // a temporary path: ASCII
        VxTest::WriteWholeFile(list, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                     "<root>\n"
                                     "  <res type=\"img\" name=\"IDB_TRAY_ICON\" file=\"" + iconFile + "\"/>\n"
                                     "  <res type=\"str\" name=\"APP_NAME\" value=\"Vexanor\"/>\n"
                                     "</root>\n");
        ASSERT_TRUE(framework->LoadResourceXml(list.c_str(), L""));
    }
    HWND MainWindow() const { return pMain->GetSafeHwnd(); }
    const NOTIFYICONDATAW& Tray() const { return framework->GetTrayIconData(); }

    // Order matters here: the icon paths are built from the folder, so it comes first. The dialog
    // comes last and is therefore destroyed before the services and the framework.
    VxTest::ScratchFolder folder;
    const std::wstring blueIcon = folder / L"blue.ico";
    const std::wstring redIcon = folder / L"red.ico";
    Framework framework;
    RecordingWindowServices windowServices;
    RecordingControlServices controlServices;
    std::unique_ptr<CDlgBase> pMain;
};

TEST_F(TrayTest, InitShowsOneIconOnTheMainWindowAndRemoveTakesItAway)
{
    AddSkinIconAndName();
    RecordingHandler handler;
    // The empty icon and tip select the skin's fallbacks, the blue icon and "Vexanor".
    ASSERT_TRUE(framework->InitTrayIcon(&handler, L"", L"", L"menu_custom"));
    EXPECT_EQ(sizeof(NOTIFYICONDATAW), Tray().cbSize);
    EXPECT_EQ(MainWindow(), Tray().hWnd);
    EXPECT_EQ(1u, Tray().uID);
    EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP), Tray().uFlags);
    EXPECT_EQ(static_cast<UINT>(WM_USER + 4), Tray().uCallbackMessage);
    EXPECT_TRUE(IconAlive(Tray().hIcon));
    EXPECT_STREQ(L"Vexanor", Tray().szTip);
    EXPECT_TRUE(ShellShowsIcon(MainWindow()));

    // The main window now opens the tray menu of that name, for that handler.
    pMain->SendMessage(WM_DUI_TRAY, 1, WM_RBUTTONUP);
    // SendMessage returns only after the window has handled the message, so the request is already
    // recorded.
    ASSERT_EQ(1u, windowServices.trayMenus.size());
    EXPECT_EQ(CString(L"menu_custom"), windowServices.trayMenus[0].strMenu);
    EXPECT_EQ(&handler, windowServices.trayMenus[0].pHandler);

    // Copied first, because Tray() refers to the framework's live data, which the removal clears.
    const HICON hIcon = Tray().hIcon;
    framework->RemoveTrayIcon();
    EXPECT_EQ(0u, Tray().cbSize);
    EXPECT_EQ(nullptr, Tray().hWnd);
    EXPECT_FALSE(IconAlive(hIcon));
    EXPECT_FALSE(ShellShowsIcon(MainWindow()));
}

TEST_F(TrayTest, InitThatCannotShowAnIconChangesNothing)
{
    struct Case {
        const char* pszWhat;
        bool bMainWindow;
        const wchar_t* pszIcon;
    };
    const Case cases[] = {
        {"no main window", false, blueIcon.c_str()},
        {"no icon named, none in the skin", true, L""},
        {"icon file missing", true, kMissingIcon},
        {"resource id the program lacks", true, L"32123"},
    };
    for (const Case& c : cases) {
        windowServices.pMainDialog = c.bMainWindow ? pMain.get() : nullptr;
        EXPECT_FALSE(framework->InitTrayIcon(nullptr, c.pszIcon, L"tip", L"")) << c.pszWhat;
        EXPECT_EQ(0u, Tray().cbSize) << c.pszWhat;
        EXPECT_EQ(nullptr, Tray().hIcon) << c.pszWhat;
        // MainWindow() reads the dialog and not the service, so the shell can be asked even in the
        // row without a main window.
        EXPECT_FALSE(ShellShowsIcon(MainWindow())) << c.pszWhat;
    }
}

TEST_F(TrayTest, FailedAddLeavesNoHalfFilledIcon)
{
    // The shell already shows an icon under that window and id, so it refuses the add.
    NOTIFYICONDATAW other{};
    // Added by the test and unknown to the framework, so the test itself deletes it at the end.
    other.cbSize = sizeof(other);
    other.hWnd = MainWindow();
    other.uID = 1;
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_ADD, &other));

    // The main window and the icon file are both fine, which leaves the shell's refusal as the
    // reason for the failure.
    EXPECT_FALSE(framework->InitTrayIcon(nullptr, blueIcon.c_str(), L"tip", L""));
    EXPECT_EQ(0u, Tray().cbSize);
    EXPECT_EQ(nullptr, Tray().hIcon);
    EXPECT_EQ(L'\0', Tray().szTip[0]);
    EXPECT_FALSE(framework->SetTrayTip(L"text"));  // there is no icon to change

    ::Shell_NotifyIconW(NIM_DELETE, &other);
}

TEST_F(TrayTest, SecondInitShowsTheNewIconInPlaceOfTheOld)
{
    ASSERT_TRUE(framework->InitTrayIcon(nullptr, blueIcon.c_str(), L"first", L""));
    const HICON hFirst = Tray().hIcon;
    // The shell refuses a second add under the same window and id, as the previous test relies on.
    // This call can succeed only if the old entry is removed or taken over.
    ASSERT_TRUE(framework->InitTrayIcon(nullptr, redIcon.c_str(), L"second", L""));
    EXPECT_FALSE(IconAlive(hFirst));
    EXPECT_TRUE(IconAlive(Tray().hIcon));
    EXPECT_STREQ(L"second", Tray().szTip);
    framework->RemoveTrayIcon();
    EXPECT_FALSE(ShellShowsIcon(MainWindow())) << "one icon, not two";
}

TEST_F(TrayTest, IconAndTipChangesNeedAnIcon)
{
    // With a usable icon and name in the skin, the refusals below come from the lack of a tray
    // icon and not from a missing resource.
    AddSkinIconAndName();
    EXPECT_FALSE(framework->SetTrayIcon(redIcon.c_str()));
    EXPECT_FALSE(framework->SetTrayTip(L"text"));
    EXPECT_EQ(0u, Tray().cbSize);
    EXPECT_EQ(nullptr, Tray().hIcon);
    EXPECT_FALSE(ShellShowsIcon(MainWindow()));
}

TEST_F(TrayTest, SetTrayIconSwapsTheOwnedIconOnlyWhenTheShellTookIt)
{
    ASSERT_TRUE(framework->InitTrayIcon(nullptr, blueIcon.c_str(), L"tip", L""));
    const HICON hFirst = Tray().hIcon;

    ASSERT_TRUE(framework->SetTrayIcon(redIcon.c_str()));
    const HICON hSecond = Tray().hIcon;
    // Windows may reuse the value of a destroyed handle. The two are sure to differ only when the
    // new icon is loaded while the old one still exists.
    EXPECT_NE(hFirst, hSecond);
    EXPECT_FALSE(IconAlive(hFirst));
    EXPECT_TRUE(IconAlive(hSecond));

    EXPECT_FALSE(framework->SetTrayIcon(kMissingIcon));
    EXPECT_EQ(hSecond, Tray().hIcon);
    EXPECT_TRUE(IconAlive(hSecond));

    // Gone from the shell behind the framework's back: every retry fails, the icon stays.
    NOTIFYICONDATAW gone = Tray();
    // Deleted through a copy, so the framework's own record still claims an icon that the shell no
    // longer has.
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &gone));
    EXPECT_FALSE(framework->SetTrayIcon(blueIcon.c_str()));
    // The record must keep the old handle, since the framework still owns that icon and has to
    // destroy it later.
    EXPECT_EQ(hSecond, Tray().hIcon);
    EXPECT_TRUE(IconAlive(hSecond));
}

TEST_F(TrayTest, TipsAreTheApplicationNameThenTheTextCutToTheField)
{
    AddSkinIconAndName();
    // Longer than szTip, which holds 128 characters including the closing null, so 127 remain.
    // With "Vexanor" and the line break in front, which take 8, 119 characters of the text fit.
    const std::wstring strLong(300, L'长');
    struct Case {
        const char* pszWhat;
        bool bInit;  // InitTrayIcon's tip, else SetTrayTip's text
        std::wstring text;
        std::wstring tip;
    };
    const Case cases[] = {
        {"init without a tip", true, L"", L"Vexanor"},
        {"init with a tip", true, L"正在下载", L"正在下载"},
        {"init with a long tip", true, strLong, strLong.substr(0, 127)},
        {"tip without text", false, L"", L"Vexanor"},
        {"tip with text", false, L"3 个更新", L"Vexanor\n3 个更新"},
        {"tip with a long text", false, strLong, (L"Vexanor\n" + strLong).substr(0, 127)},
    };
    // The tip rows need an icon to change, so one exists before the loop. The init rows then
    // replace it.
    ASSERT_TRUE(framework->InitTrayIcon(nullptr, L"", L"", L""));
    for (const Case& c : cases) {
        // SetTrayTip starts from the application name and not from the tip shown before: right
        // after the long init tip, an empty text gives just "Vexanor".
        const BOOL bDone = c.bInit ? framework->InitTrayIcon(nullptr, L"", c.text.c_str(), L"")
                                   : framework->SetTrayTip(c.text.c_str());
        EXPECT_TRUE(bDone) << c.pszWhat;
        EXPECT_EQ(c.tip, std::wstring(Tray().szTip)) << c.pszWhat;
    }
}

}  // namespace
