// The settings dialog over the product skin, with the shell's blocking calls answered here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppPaths.h"
#include "AppTestKit.h"
#include "ButtonFace.h"
#include "ControlBaseFont.h"
#include "DownManager.h"
#include "DownloadFolder.h"
#include "DuiHandlerSetting.h"
#include "ScratchFolder.h"
#include "ShellCalls.h"
#include "DuiText.h"
#include "VexanorStart.h"

namespace {

using AppTest::MainWindow;
using AppTest::ShellRecord;

using AppTest::RecordingShell;
ShellRecord& g_shell = RecordingShell::Record();

CString ModuleFolder()
{
    wchar_t folder[kPathChars] = {};
    GetModuleDir(folder);
    return CString(folder) + L"\\";
}

UINT AlwaysC(const char* root) { return root[0] == 'C' ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR; }
int SataBus(const char*, WORD& bus)
{
    bus = 11;
    return 0;
}
BOOL SomeFreeSpace(const char*, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters)
{
    *sectorsPerCluster = 8;
    *bytesPerSector = 512;
    *freeClusters = 1000;
    return TRUE;
}
const DriveQueries kDriveC{&AlwaysC, &SataBus, &SomeFreeSpace};

// The settings dialog made modeless over the main window, with its handler bound as the
// program binds it, so each test presses its buttons itself.
class SettingDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_shell = std::make_unique<RecordingShell>();
        BrowseInitialFolder().Empty();
        ::DeleteFileW(GetSettingsFilePath());
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, DefaultFolderRegistryKey());
        m_window = std::make_unique<MainWindow>();
        ASSERT_NE(m_window->Dialog(), nullptr);
    }
    void TearDown() override
    {
        m_window.reset();
        SaveDownloadPath(L"");
        ::DeleteFileW(GetSettingsFilePath());
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, DefaultFolderRegistryKey());
        SetDriveQueries(nullptr);
        m_shell.reset();
        BrowseInitialFolder().Empty();
    }
    void Open()
    {
        m_pDlg = DuiSystem::CreateDialogFromXml(L"dlg_setting", m_window->Dialog(), L"", FALSE, 0, TRUE);
        ASSERT_NE(m_pDlg, nullptr);
        m_pHandler = new CDuiHandlerSetting;
        m_pHandler->SetDialog(m_pDlg);
        ASSERT_TRUE(DuiSystem::BindDuiHandler(m_pDlg, m_pHandler, L"", FALSE));
        m_pHandler->OnInit();
    }
    LRESULT Click(const wchar_t* name) { return m_pHandler->OnDuiMessage(0, name, 2, 0, 0); }
    // The user's press of a control: the pointer over its centre, the button down and up.
    void Press(const wchar_t* name)
    {
        CControlBase* pControl = m_pDlg->GetControl(name);
        ASSERT_NE(pControl, nullptr) << CStringA(name).GetString();
        const CPoint point = pControl->GetRect().CenterPoint();
        const HWND hWnd = m_pDlg->GetSafeHwnd();
        CPoint screen = point;
        ::ClientToScreen(hWnd, &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
        ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    }
    CControlBaseFont* Edit() { return dynamic_cast<CControlBaseFont*>(m_pDlg->GetControl(L"edit.path")); }
    CString EditText() { return Edit() ? Edit()->GetTitle() : CString(L"<no edit>"); }

    std::unique_ptr<RecordingShell> m_shell;
    std::unique_ptr<MainWindow> m_window;
    CDlgBase* m_pDlg = nullptr;
    CDuiHandlerSetting* m_pHandler = nullptr;  // not owned: the framework's
};

TEST_F(SettingDialog, ShowsTheSavedFolder)
{
    ASSERT_TRUE(SaveDownloadPath(L"C:\\下载\\"));
    Open();
    EXPECT_STREQ(EditText().GetString(), L"C:\\下载\\");
    m_pDlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::PumpPending();
    EXPECT_FALSE(VxTest::SaveWindowPng(m_pDlg->GetSafeHwnd(), L"app_dlg_setting").empty());
}

TEST_F(SettingDialog, SureSavesTheTextReachesTheEngineAndEndsWithOk)
{
    ASSERT_NE(theDownManager.Init(), 0);
    Open();
    const CString folder = ModuleFolder();
    Edit()->SetTitle(folder);
    EXPECT_EQ(Click(L"button.sure"), 1);
    EXPECT_STREQ(GetDownloadPath().GetString(), folder.GetString());
    EXPECT_TRUE(PathExistsAs(GetSettingsFilePath(), 0));
    EXPECT_STREQ(theDownManager.GetSavePath().c_str(), folder.GetString());
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, m_pDlg->GetSafeHwnd(), WM_USER + 5, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    theDownManager.Uninit();
}

// A folder saved but never made is replaced by the default at the next start, while the
// engine still writes where the user chose: "button.sure" makes it first.
TEST_F(SettingDialog, SureMakesAMissingFolderThenSavesItAndEndsWithOk)
{
    VxTest::ScratchFolder scratch;
    const CString folder = CString((scratch / L"新的下载").c_str()) + L"\\软件\\";
    ASSERT_FALSE(IsExistingDirectory(folder));
    Open();
    Edit()->SetTitle(folder);
    Press(L"button.sure");
    EXPECT_TRUE(IsExistingDirectory(folder));
    EXPECT_STREQ(GetDownloadPath().GetString(), folder.GetString());
    EXPECT_TRUE(g_shell.messages.empty());
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, m_pDlg->GetSafeHwnd(), WM_USER + 5, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
}

struct RefusedCase {
    const char* name;
    const wchar_t* folder;  // "<exe>" stands for the test program's own path
};

class RefusedFolder : public SettingDialog, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFolder, SureTellsTheUserSavesNothingAndStaysOpen)
{
    const CString saved = ModuleFolder();
    ASSERT_TRUE(SaveDownloadPath(saved));
    CString folder = GetParam().folder;
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    folder.Replace(L"<exe>", exe);
    Open();
    Edit()->SetTitle(folder);
    Press(L"button.sure");
    EXPECT_STREQ(GetDownloadPath().GetString(), saved.GetString());
    EXPECT_EQ(g_shell.messages,
              std::vector<std::wstring>{(L"无法创建下载目录：" + folder + L"\n请选择其他目录。|提示|48").GetString()});
    MSG msg{};
    EXPECT_FALSE(::PeekMessageW(&msg, m_pDlg->GetSafeHwnd(), WM_USER + 5, WM_USER + 5, PM_REMOVE));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedFolder,
                         ::testing::Values(RefusedCase{"empty", L""}, RefusedCase{"missing_drive", L"Q:\\nowhere\\at all"},
                                           RefusedCase{"below_a_file", L"<exe>\\downloads"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Installers' paths below the folder, with the engine's part and record beside them, must stay
// within what a path takes: the longest folder that leaves room for a name of 64 characters is
// saved; one character more is refused before anything is made, and the dialog stays open.
TEST_F(SettingDialog, SureTakesTheLongestFolderAndRefusesOneCharacterMore)
{
    VxTest::ScratchFolder scratch;
    const std::wstring base = scratch / L"";
    const CString fits = (base + std::wstring(185 - base.size(), L'l')).c_str(), over = fits + L"l";
    const CString saved = ModuleFolder();
    ASSERT_TRUE(SaveDownloadPath(saved));
    Open();
    Edit()->SetTitle(over);
    Press(L"button.sure");
    EXPECT_STREQ(GetDownloadPath().GetString(), saved.GetString());
    EXPECT_FALSE(IsExistingDirectory(over));
    EXPECT_EQ(g_shell.messages,
              std::vector<std::wstring>{(L"下载目录的路径太长：" + over +
                                         L"\n安装包的路径会超出系统允许的长度，请选择不超过 185 个字符的目录。|提示|48")
                                            .GetString()});
    MSG msg{};
    EXPECT_FALSE(::PeekMessageW(&msg, m_pDlg->GetSafeHwnd(), WM_USER + 5, WM_USER + 5, PM_REMOVE));

    Edit()->SetTitle(fits + L"\\");
    Press(L"button.sure");
    EXPECT_STREQ(GetDownloadPath().GetString(), (fits + L"\\").GetString());
    EXPECT_TRUE(IsExistingDirectory(fits));
    EXPECT_EQ(g_shell.messages.size(), 1u);
    ASSERT_TRUE(::PeekMessageW(&msg, m_pDlg->GetSafeHwnd(), WM_USER + 5, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
}

TEST_F(SettingDialog, OpenDirOnASavedFolderThatIsGoneTellsTheUser)
{
    ASSERT_TRUE(SaveDownloadPath(L"Q:\\nowhere\\at all"));
    Open();
    EXPECT_EQ(Click(L"opendir"), 1);
    EXPECT_TRUE(g_shell.opened.empty());
    EXPECT_EQ(g_shell.messages, std::vector<std::wstring>{L"目录未创建。|提示|48"});
}

TEST_F(SettingDialog, DefaultMakesTheStoredDefaultFolderWhenItIsGone)
{
    VxTest::ScratchFolder scratch;
    const std::wstring folder = scratch / L"默认\\";
    HKEY hKey = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, DefaultFolderRegistryKey(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &hKey, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(hKey, L"DownLoadPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                     static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(hKey);
    Open();
    Press(L"default_dir");
    EXPECT_TRUE(IsExistingDirectory(folder.c_str()));
    EXPECT_STREQ(GetDownloadPath().GetString(), folder.c_str());
}

TEST_F(SettingDialog, OpenDirOpensTheSavedFolderNotTheTypedOne)
{
    const CString folder = ModuleFolder();
    ASSERT_TRUE(SaveDownloadPath(folder));
    Open();
    Edit()->SetTitle(L"C:\\typed\\");
    EXPECT_EQ(Click(L"opendir"), 1);
    EXPECT_EQ(g_shell.opened, std::vector<std::wstring>{folder.GetString()});
    EXPECT_TRUE(g_shell.messages.empty());
}

TEST_F(SettingDialog, DefaultWithAnEmptyRegistryStoresTheFolderInBothAtOnce)
{
    SetDriveQueries(&kDriveC);
    Open();
    EXPECT_EQ(Click(L"default_dir"), 1);
    EXPECT_STREQ(EditText().GetString(), L"C:\\SoftDownLoad\\");
    EXPECT_STREQ(m_pHandler->GetChosenFolder(), L"C:\\SoftDownLoad\\");
    EXPECT_STREQ(GetDownloadPath().GetString(), L"C:\\SoftDownLoad\\");
    wchar_t value[kPathChars] = {};
    DWORD size = sizeof(value);
    EXPECT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, DefaultFolderRegistryKey(), L"DownLoadPath", RRF_RT_REG_SZ, nullptr,
                             value, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(value, L"C:\\SoftDownLoad\\");
    EXPECT_TRUE(IsExistingDirectory(L"C:\\SoftDownLoad"));
}

struct PickerCase {
    const char* name;
    BOOL choice;
    bool existing;  // the picker answers an existing folder (else pickerPath below)
    const wchar_t* path;
    bool taken;
};

class FolderPicker : public SettingDialog, public ::testing::WithParamInterface<PickerCase> {};

TEST_P(FolderPicker, TakesOnlyAnExistingFileSystemFolder)
{
    ASSERT_TRUE(SaveDownloadPath(L"C:\\saved\\"));
    Open();
    g_shell.pickerChoice = GetParam().choice;
    g_shell.pickerPath = GetParam().existing ? ModuleFolder().GetString() : GetParam().path;
    EXPECT_EQ(Click(L"button.choose"), 1);
    EXPECT_STREQ(EditText().GetString(), GetParam().taken ? g_shell.pickerPath.c_str() : L"C:\\saved\\");
    EXPECT_EQ(CString(m_pHandler->GetChosenFolder()).IsEmpty(), !GetParam().taken);
    EXPECT_EQ(m_pHandler->GetFreeSpaceText().IsEmpty(), !GetParam().taken);
    EXPECT_STREQ(GetDownloadPath().GetString(), L"C:\\saved\\");  // only "button.sure" saves
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderPicker,
                         ::testing::Values(PickerCase{"existing_folder", TRUE, true, nullptr, true},
                                           PickerCase{"cancelled", FALSE, true, nullptr, false},
                                           PickerCase{"no_file_system_path", TRUE, false, L"", false},
                                           PickerCase{"missing_folder", TRUE, false, L"C:\\gone\\away", false}),
                         [](const ::testing::TestParamInfo<PickerCase>& info) { return std::string(info.param.name); });

// What opened over the settings dialog while one of its buttons ran: found from a timer of the
// modal loop that runs it, noted and ended as a user would end it.
struct OpenedOver {
    HWND known[2] = {};
    UINT uEndCommand = IDCANCEL;
    HWND hWnd = nullptr;
    HWND hOwner = nullptr;
    CRect rc;
    bool bFramework = false;
};
OpenedOver g_opened;

BOOL CALLBACK NoteOpenedWindow(HWND hWnd, LPARAM)
{
    wchar_t cls[64] = {};
    ::GetClassNameW(hWnd, cls, 64);
    if (!::IsWindowVisible(hWnd) || wcscmp(cls, L"#32770") != 0 || hWnd == g_opened.known[0] ||
        hWnd == g_opened.known[1])
        return TRUE;
    g_opened.hWnd = hWnd;
    g_opened.hOwner = ::GetWindow(hWnd, GW_OWNER);
    ::GetWindowRect(hWnd, &g_opened.rc);
    return FALSE;
}

// What a framework message box shows, as drawn on the screen.
struct BoxLook {
    bool bWholeText = false;  // the text laid out fits its place: nothing cut, no bar
    int nAmber = 0, nGreen = 0;  // the sign's pixels: the warning's amber, the success tick's green
    int nInkRows = 0;  // rows of the text's place with dark pixels
    int nLowestInk = 0, nBottom = 0;  // the lowest such row, and the place's bottom
    int nFirstInk = -1;  // the highest row with ink
    int nLines = 0;  // the lines drawn: the ink's height in the font's line pitches, rounded up
    CString strShown;  // the text the box shows
};
BoxLook g_boxLook;
const wchar_t* g_pszBoxPng = L"app_msgbox";

void NoteBoxLook(CDlgBase& box)
{
    g_boxLook = BoxLook{};
    const HWND hWnd = box.GetSafeHwnd();
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::SaveWindowPng(hWnd, g_pszBoxPng);
    const VxTest::Capture capture = VxTest::Capture::FromWindow(hWnd);
    auto* pText = dynamic_cast<CDuiText*>(box.GetControl(L"msgbox.text"));
    CControlBase* pIcon = box.GetControl(L"msgbox.icon");
    if (pText == nullptr || pIcon == nullptr || capture.IsEmpty()) return;
    const CRect rcText = pText->GetRect();
    CRect rcClient;
    ::GetClientRect(hWnd, &rcClient);
    g_boxLook.bWholeText = pText->GetContentHeight() <= rcText.Height() && rcClient.PtInRect(rcText.TopLeft()) &&
                           rcText.bottom <= rcClient.bottom && rcText.right <= rcClient.right;
    const CRect rcIcon = pIcon->GetRect();
    for (int y = rcIcon.top; y < rcIcon.bottom; ++y)
        for (int x = rcIcon.left; x < rcIcon.right; ++x) {
            const COLORREF c = capture.Pixel(x, y);
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            if (r > 200 && g > 120 && g < 210 && b < 90) ++g_boxLook.nAmber;
            if (g > 140 && r < 120 && b < 140) ++g_boxLook.nGreen;
        }
    // The lowest row with ink: a last line cut by the text's place reaches its bottom edge.
    g_boxLook.nInkRows = 0;
    for (int y = rcText.top; y < rcText.bottom; ++y)
        for (int x = rcText.left; x < rcText.right; ++x) {
            const COLORREF c = capture.Pixel(x, y);
            if (GetRValue(c) < 120 && GetGValue(c) < 120 && GetBValue(c) < 120) {
                if (g_boxLook.nFirstInk < 0) g_boxLook.nFirstInk = y;
                g_boxLook.nLowestInk = y;
                ++g_boxLook.nInkRows;
                break;
            }
        }
    g_boxLook.nBottom = rcText.bottom;
    g_boxLook.strShown = pText->GetTitle();
    const auto font = DuiButtonFace::CreateTitleFont(pText->GetFontFace(), pText->GetFontSize(), pText->GetFontStyle());
    if (g_boxLook.nFirstInk >= 0)
        g_boxLook.nLines = static_cast<int>((g_boxLook.nLowestInk - g_boxLook.nFirstInk) / font->GetHeight(0.0f)) + 1;
}

void CALLBACK EndOpenedWindow(HWND, UINT, UINT_PTR uTimer, DWORD)
{
    if (g_opened.hWnd != nullptr) return;
    ::EnumThreadWindows(::GetCurrentThreadId(), &NoteOpenedWindow, 0);
    if (g_opened.hWnd == nullptr) return;
    ::KillTimer(nullptr, uTimer);
    CDlgBase* pBox = DuiSystem::GetInstance()->FindDuiDialog(L"dlg_msgbox");
    g_opened.bFramework = pBox != nullptr && pBox->GetSafeHwnd() == g_opened.hWnd;
    if (g_opened.bFramework) NoteBoxLook(*pBox);
    if (g_opened.bFramework)
        pBox->EndWithOk();
    else
        ::PostMessageW(g_opened.hWnd, WM_COMMAND, g_opened.uEndCommand, 0);
}

// The user's own windows, not answered by the test: what a button of the dialog opens is owned
// by the dialog and shown over it, drawn as the program's other windows are.
class SettingDialogOwnWindows : public SettingDialog {
protected:
    void SetUp() override
    {
        SettingDialog::SetUp();
        m_shell.reset();
        Open();
        g_opened = OpenedOver{};
        g_opened.known[0] = m_window->Dialog()->GetSafeHwnd();
        g_opened.known[1] = m_pDlg->GetSafeHwnd();
    }
    void RunPress(const wchar_t* name, UINT uEndCommand)
    {
        g_opened.uEndCommand = uEndCommand;
        const UINT_PTR uTimer = ::SetTimer(nullptr, 0, 50, &EndOpenedWindow);
        Press(name);
        ::KillTimer(nullptr, uTimer);
        VxTest::PumpPending();
    }
    CRect DialogRect()
    {
        CRect rc;
        m_pDlg->GetWindowRect(&rc);
        return rc;
    }
};

TEST_F(SettingDialogOwnWindows, ATooLongFolderIsRefusedInTheProgramsOwnBoxOverTheDialog)
{
    VxTest::ScratchFolder scratch;
    const std::wstring base = scratch / L"";
    Edit()->SetTitle((base + std::wstring(186 - base.size(), L'l')).c_str());
    RunPress(L"button.sure", IDOK);
    ASSERT_NE(g_opened.hWnd, nullptr);
    EXPECT_TRUE(g_opened.bFramework) << "the framework's message box";
    EXPECT_EQ(g_opened.hOwner, m_pDlg->GetSafeHwnd());
    EXPECT_LT(g_opened.rc.Width(), ::GetSystemMetrics(SM_CXSCREEN) / 2) << g_opened.rc.Width();
    // The refusal is whole (its reason and its limit after the long folder) under a warning sign.
    EXPECT_TRUE(g_boxLook.bWholeText);
    EXPECT_GT(g_boxLook.nInkRows, 15);
    EXPECT_LT(g_boxLook.nLowestInk, g_boxLook.nBottom - 4) << "the last line is not cut";
    EXPECT_GT(g_boxLook.nAmber, 100) << "a warning sign";
    EXPECT_EQ(g_boxLook.nGreen, 0) << "no success tick";
    // The folder, too long for a line, gives up its middle: its drive and the end of its last
    // folder show on the reason's line, and the limit has the next line to itself.
    const CString strShown = g_boxLook.strShown;
    const CString strFirst = strShown.Left(strShown.Find(L'\n'));
    EXPECT_EQ(0, strFirst.Find(CString(L"下载目录的路径太长：") + base.substr(0, 3).c_str()))
        << CStringA(strShown).GetString();
    EXPECT_NE(-1, strFirst.Find(L"\x2026l")) << CStringA(strShown).GetString();
    EXPECT_EQ(L'l', strFirst[strFirst.GetLength() - 1]);
    EXPECT_NE(-1, strShown.Find(L"185 个字符的目录。"));
    EXPECT_EQ(2, g_boxLook.nLines) << "the reason's line and the limit's";
}

// The start-up notice about a stored folder that cannot serve, over the main window as the
// program shows it: whole, under a warning sign.
TEST_F(SettingDialogOwnWindows, TheStartUpNoticeOfAnUnusableFolderIsWholeUnderAWarningSign)
{
    SetDriveQueries(&kDriveC);
    ASSERT_TRUE(SaveDownloadPath((L"C:\\" + std::wstring(200, L'l') + L"\\").c_str()));
    SettleDownloadFolder();
    const CString strNotice = TakeDownloadFolderNotice();
    ASSERT_FALSE(strNotice.IsEmpty());
    g_opened = OpenedOver{};
    g_opened.known[0] = m_pDlg->GetSafeHwnd();
    g_pszBoxPng = L"app_msgbox_start_notice";
    const UINT_PTR uTimer = ::SetTimer(nullptr, 0, 50, &EndOpenedWindow);
    DuiSystem::ShowMessageBox(m_window->Dialog(), strNotice, L"提示", MB_OK | MB_ICONWARNING);
    ::KillTimer(nullptr, uTimer);
    g_pszBoxPng = L"app_msgbox";
    ASSERT_TRUE(g_opened.bFramework);
    EXPECT_TRUE(g_boxLook.bWholeText);
    EXPECT_GT(g_boxLook.nInkRows, 15);
    EXPECT_LT(g_boxLook.nLowestInk, g_boxLook.nBottom - 4) << "the last line is not cut";
    EXPECT_GT(g_boxLook.nAmber, 100);
    CRect rcWork;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
    EXPECT_LE(g_opened.rc.Height(), rcWork.Height());
}

// A stored folder that cannot serve is what the dialog shows, with why this run downloads
// elsewhere: pressing 确定 must not put the stand-in over the user's choice unasked.
TEST_F(SettingDialog, ShowsTheStoredFolderThatCannotServeAndWhy)
{
    SetDriveQueries(&kDriveC);
    const CString stored = (L"C:\\" + std::wstring(200, L's') + L"\\").c_str();
    ASSERT_TRUE(SaveDownloadPath(stored));
    const CString used = SettleDownloadFolder();
    TakeDownloadFolderNotice();
    ASSERT_STRNE(used.GetString(), stored.GetString());
    Open();
    EXPECT_STREQ(EditText().GetString(), stored.GetString());
    auto* pNote = dynamic_cast<CControlBaseFont*>(m_pDlg->GetControl(L"text.path_note"));
    ASSERT_NE(pNote, nullptr);
    EXPECT_TRUE(pNote->GetVisible());
    EXPECT_NE(pNote->GetTitle().Find(L"路径太长"), -1) << CStringA(pNote->GetTitle()).GetString();
    EXPECT_NE(pNote->GetTitle().Find(used), -1);
    m_pDlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::SaveWindowPng(m_pDlg->GetSafeHwnd(), L"app_setting_unusable_folder");
    const std::string settings = VxTest::ReadWholeFile(std::wstring(GetSettingsFilePath()));
    Click(L"button.sure");
    EXPECT_EQ(VxTest::ReadWholeFile(std::wstring(GetSettingsFilePath())), settings) << "the choice stays";
}

TEST_F(SettingDialogOwnWindows, TheFolderChooserIsOwnedByTheDialogAndOpensOverIt)
{
    RunPress(L"button.choose", IDCANCEL);
    ASSERT_NE(g_opened.hWnd, nullptr);
    EXPECT_EQ(g_opened.hOwner, m_pDlg->GetSafeHwnd());
    CRect rcOver;
    EXPECT_TRUE(rcOver.IntersectRect(g_opened.rc, DialogRect()));
    EXPECT_TRUE(g_opened.rc.PtInRect(DialogRect().CenterPoint()))
        << "chooser at " << g_opened.rc.left << "," << g_opened.rc.top;
}

TEST_F(SettingDialog, ThePickerStartsWhereAnEarlierOpeningLeftIt)
{
    g_shell.pickerChoice = TRUE;
    g_shell.pickerPath = ModuleFolder().GetString();
    Open();
    Click(L"button.choose");  // nothing chosen yet: no start
    Click(L"button.choose");  // starts at the folder just chosen
    m_pDlg = nullptr;
    Open();                   // a new opening, the same run
    Click(L"button.choose");
    EXPECT_EQ(g_shell.pickerStarts, (std::vector<std::wstring>{L"", g_shell.pickerPath, g_shell.pickerPath}));
}

struct SpaceCase {
    double bytes;
    const wchar_t* text;
};

class FreeSpaceText : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(FreeSpaceText, PicksTheTemplateByTheGigabytesFree)
{
    EXPECT_STREQ(FormatFreeSpaceText(GetParam().bytes).GetString(), GetParam().text);
}

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeSpaceText,
    ::testing::Values(
        SpaceCase{10 * kGiB, L"<f 1>可用空间： <c #00c000><f 3>10.00 G</f></c>  空间充足，适合安装</f>"},
        SpaceCase{5 * kGiB, L"<f 1>可用空间： <c #808000><f 3>5.00 G</f></c>  空间不足，建议更换</f>"},
        SpaceCase{1.5 * kGiB, L"<f 1>可用空间： <c #808000><f 3>1.50 G</f></c>  空间不足，建议更换</f>"},
        SpaceCase{1 * kGiB, L"<f 1>可用空间： <c #ff0000><f 3>1024.00 M</f></c>  空间太小，不适合安装</f>"},
        SpaceCase{0, L"<f 1>可用空间： <c #ff0000><f 3>0.00 M</f></c>  空间太小，不适合安装</f>"}));

// Ends the settings dialog from inside its modal run, after noting what it showed.
CString g_shownFolder;
std::wstring g_picture;
void CALLBACK EndSettingDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    CDlgBase* pDlg = DuiSystem::GetInstance() ? DuiSystem::GetInstance()->FindDuiDialog(L"dlg_setting") : nullptr;
    if (pDlg == nullptr) return;
    if (auto* pEdit = dynamic_cast<CControlBaseFont*>(pDlg->GetControl(L"edit.path"))) g_shownFolder = pEdit->GetTitle();
    g_picture = VxTest::SaveWindowPng(pDlg->GetSafeHwnd(), L"app_dlg_setting_modal");
    pDlg->EndWithOk();
}

TEST_F(SettingDialog, TheMainMenuOpensItAndItsHandlerGoesWithIt)
{
    ASSERT_TRUE(SaveDownloadPath(L"C:\\菜单\\"));
    const int nBefore = DuiSystem::GetInstance()->GetDuiHandlerCount();
    g_shownFolder.Empty();
    ::SetTimer(nullptr, 0, 50, &EndSettingDialog);
    EXPECT_EQ(m_window->Handler()->OnDuiMessage(0, L"item_setting", 2, 0, 0), 1);
    EXPECT_STREQ(g_shownFolder.GetString(), L"C:\\菜单\\");
    EXPECT_FALSE(g_picture.empty());
    EXPECT_EQ(DuiSystem::GetInstance()->GetDuiHandlerCount(), nBefore);
    EXPECT_EQ(DuiSystem::GetInstance()->FindDuiDialog(L"dlg_setting"), nullptr);
}

}  // namespace
