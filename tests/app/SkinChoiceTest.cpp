// The skin chooser of the main window, used as a user does: the skin button, the chooser's
// page button and one of its cells, all pressed with real mouse messages. The choice must
// change what the main window shows, at once and after a restart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AppTestKit.h"
#include "ControlBaseFont.h"
#include "GeneratedPictures.h"
#include "ScratchFolder.h"

namespace {

using AppTest::MainWindow;

const wchar_t kKey[] = L"Software\\Vexanor\\DuiLoom\\Config";

// Points of the main window where the background the user chose must show: the title band
// above the tabs, and the window's frame beside and below the pages.
const POINT kHeaderPoint = {330, 20};
const POINT kFramePoints[] = {{2, 400}, {897, 400}, {450, 617}};

struct Sample {
    COLORREF header;
    std::vector<COLORREF> frame;
};

Sample Take(const VxTest::Capture& capture)
{
    Sample sample{capture.Pixel(kHeaderPoint.x, kHeaderPoint.y), {}};
    for (const POINT& point : kFramePoints) sample.frame.push_back(capture.Pixel(point.x, point.y));
    return sample;
}

// Warm colours (the red of the colour page, the orange picture): red well above blue, which
// neither the default blue picture nor the page's white has.
bool Warm(COLORREF colour) { return GetRValue(colour) > GetBValue(colour) + 60; }

std::string Hex(COLORREF colour)
{
    char text[16];
    snprintf(text, sizeof(text), "%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

void MouseTo(HWND hWnd, POINT point)
{
    POINT screen = point;
    ::ClientToScreen(hWnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
}

void Click(HWND hWnd, POINT point)
{
    MouseTo(hWnd, point);
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    VxTest::PumpPending();
}

struct ChooserSearch {
    HWND owner;
    HWND found;
};

// A routine of its own: a lambda has the wrong calling convention on 32-bit Windows.
BOOL CALLBACK TakeOwnedVisibleWindow(HWND hWnd, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<ChooserSearch*>(lParam);
    if (hWnd == pSearch->owner || !::IsWindowVisible(hWnd) || ::GetWindow(hWnd, GW_OWNER) != pSearch->owner) return TRUE;
    pSearch->found = hWnd;
    return FALSE;
}

// The visible window the main window owns: the chooser.
HWND FindChooser(HWND hOwner)
{
    ChooserSearch search{hOwner, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), TakeOwnedVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct ChoiceCase {
    const char* name;
    POINT pageButton;  // in the chooser
    POINT cell;        // in the chooser: the colour or picture chosen
};

VxTest::Capture ShotOfMain(MainWindow& window)
{
    window.Dialog()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    VxTest::PumpPending();
    return VxTest::Capture::FromWindow(window.Dialog()->GetSafeHwnd());
}

class SkinChoice : public ::testing::TestWithParam<ChoiceCase> {
protected:
    void SetUp() override { ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }
};

TEST_P(SkinChoice, ChangesTheMainWindowAtOnceAndAfterARestart)
{
    const std::string name = GetParam().name;
    Sample before;
    {
        MainWindow window;
        ASSERT_NE(window.Dialog(), nullptr);
        HWND hMain = window.Dialog()->GetSafeHwnd();
        const VxTest::Capture shot = ShotOfMain(window);
        shot.SavePng(L"app_skin_choice_before");
        before = Take(shot);
        EXPECT_FALSE(Warm(before.header)) << Hex(before.header);

        // The skin button in the title band opens the chooser under it.
        CControlBase* pSkinButton = window.Dialog()->GetBaseControl(L"button.skin");
        ASSERT_NE(pSkinButton, nullptr);
        Click(hMain, pSkinButton->GetRect().CenterPoint());
        HWND hChooser = FindChooser(hMain);
        ASSERT_NE(hChooser, nullptr) << "the chooser opened";
        Click(hChooser, GetParam().pageButton);
        MouseTo(hChooser, GetParam().cell);  // the select box picks the cell under the mouse
        Click(hChooser, GetParam().cell);

        const VxTest::Capture after = ShotOfMain(window);
        after.SavePng(L"app_skin_choice_" + std::wstring(name.begin(), name.end()));
        const Sample chosen = Take(after);
        EXPECT_TRUE(Warm(chosen.header)) << "title band " << Hex(chosen.header);
        for (size_t i = 0; i < chosen.frame.size(); ++i)
            EXPECT_TRUE(Warm(chosen.frame[i])) << "frame point " << i << " " << Hex(chosen.frame[i]);
        if (::IsWindow(hChooser)) ::SendMessageW(hChooser, WM_CLOSE, 0, 0);
        VxTest::PumpPending();
    }
    MainWindow restarted;
    ASSERT_NE(restarted.Dialog(), nullptr);
    const VxTest::Capture shot = ShotOfMain(restarted);
    shot.SavePng(L"app_skin_choice_" + std::wstring(name.begin(), name.end()) + L"_restarted");
    const Sample kept = Take(shot);
    EXPECT_TRUE(Warm(kept.header)) << "title band after a restart " << Hex(kept.header);
    for (size_t i = 0; i < kept.frame.size(); ++i)
        EXPECT_TRUE(Warm(kept.frame[i])) << "frame point " << i << " after a restart " << Hex(kept.frame[i]);
}

// The chooser's layout ("dlg_skin"): page buttons at the top, a 4 x 2 colour grid (red third)
// and a 2 x 2 picture grid (orange third) at (10, 36) - (222, 132).
INSTANTIATE_TEST_SUITE_P(Cases, SkinChoice,
                         ::testing::Values(ChoiceCase{"colour", {70, 17}, {142, 60}},
                                           ChoiceCase{"picture", {30, 17}, {63, 108}}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// ---- Choosing on one page, then again on the other ----------------------------------------------

struct ReturnCase {
    const char* name;
    POINT warmPage, warmCell;  // a warm choice: the orange picture or the red colour
    POINT coolPage, coolCell;  // then a cool one on the other page: the blue colour or picture
};

class SkinChoiceReturn : public ::testing::TestWithParam<ReturnCase> {
protected:
    void SetUp() override { ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }
};

// One press on a cell applies it even when it was the page's last choice: a choice on the other
// page has put another background in its place since.
TEST_P(SkinChoiceReturn, TheFirstPagesChoiceAppliesAgainAfterAChoiceOnTheOtherPage)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    const HWND hMain = window.Dialog()->GetSafeHwnd();
    Click(hMain, window.Dialog()->GetBaseControl(L"button.skin")->GetRect().CenterPoint());
    const HWND hChooser = FindChooser(hMain);
    ASSERT_NE(hChooser, nullptr);
    const ReturnCase& c = GetParam();
    Click(hChooser, c.warmPage);
    Click(hChooser, c.warmCell);
    ASSERT_TRUE(Warm(Take(ShotOfMain(window)).header));
    Click(hChooser, c.coolPage);
    Click(hChooser, c.coolCell);
    ASSERT_FALSE(Warm(Take(ShotOfMain(window)).header));
    Click(hChooser, c.warmPage);
    Click(hChooser, c.warmCell);
    const VxTest::Capture shot = ShotOfMain(window);
    shot.SavePng(L"app_skin_choice_again_" + std::wstring(c.name, c.name + strlen(c.name)));
    EXPECT_TRUE(Warm(Take(shot).header)) << "title band " << Hex(Take(shot).header);
    if (::IsWindow(hChooser)) ::SendMessageW(hChooser, WM_CLOSE, 0, 0);
    VxTest::PumpPending();
}

INSTANTIATE_TEST_SUITE_P(Cases, SkinChoiceReturn,
                         ::testing::Values(ReturnCase{"picture", {30, 17}, {63, 108}, {70, 17}, {36, 60}},
                                           ReturnCase{"colour", {70, 17}, {142, 60}, {30, 17}, {63, 60}}),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

// ---- A picture of the user's own that the loader refuses ---------------------------------------

std::wstring g_chosenPicture;
std::wstring g_refusalText;

BOOL CALLBACK TakeVisibleFileDialog(HWND hWnd, LPARAM lParam)
{
    wchar_t szClass[16] = {};
    ::GetClassNameW(hWnd, szClass, 16);
    if (lstrcmpW(szClass, L"#32770") != 0 || !::IsWindowVisible(hWnd)) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}

// Ends the message box of the refusal from inside its modal run, keeping its text.
void CALLBACK EndRefusalBox(HWND, UINT, UINT_PTR id, DWORD)
{
    CDlgBase* pBox = DuiSystem::GetInstance()->FindDuiDialog(L"dlg_msgbox");
    if (pBox == nullptr) return;  // not up yet
    ::KillTimer(nullptr, id);
    auto* pText = dynamic_cast<CControlBaseFont*>(pBox->GetControl(L"msgbox.text"));
    g_refusalText = pText != nullptr ? pText->GetTitle().GetString() : L"(no text)";
    VxTest::SaveWindowPng(pBox->GetSafeHwnd(), L"app_skin_refused_message");
    pBox->EndWithOk();
}

// Types the picture's path into the file dialog and confirms it, as a user does.
void CALLBACK ChooseInFileDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND hDialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), TakeVisibleFileDialog, reinterpret_cast<LPARAM>(&hDialog));
    if (hDialog == nullptr) return;  // not up yet
    ::KillTimer(nullptr, id);
    const int kFileNameCombo = 0x47C, kFileNameEdit = 0x480;  // the explorer style's, the old style's
    if (!::SetDlgItemTextW(hDialog, kFileNameCombo, g_chosenPicture.c_str()))
        ::SetDlgItemTextW(hDialog, kFileNameEdit, g_chosenPicture.c_str());
    ::SetTimer(nullptr, 0, 20, EndRefusalBox);
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

bool StoredKind(DWORD& kind)
{
    DWORD size = sizeof(kind);
    return ::RegGetValueW(HKEY_CURRENT_USER, kKey, L"BkType", RRF_RT_REG_DWORD, nullptr, &kind, &size) == ERROR_SUCCESS;
}

struct ChosenPictureCase {
    const char* name;
    const wchar_t* file;
    std::string (*make)();
    const char* refusal;  // what the log line says of the bound
    LONGLONG fileSize;  // when not 0, the file is made this long (zeros after the picture)
};

std::string ManyScanJpeg() { return VxTest::ProgressiveJpeg(4096, 10000); }
std::string ManyChunkPng() { return VxTest::GreyPng(64, 64, 200000); }
std::string SmallPng() { return VxTest::GreyPng(64, 64); }
std::string ManyFrameGif() { return VxTest::AnimatedGif(1, 1, 100000); }
// The scans behind one zero byte after the frame header, which a decoder skips as junk.
std::string ScansAfterZeroJpeg()
{
    const std::string jpeg = VxTest::ProgressiveJpeg(4096, 10000);
    const size_t frame = jpeg.find("\xFF\xC2");
    const size_t end = frame + 2 + ((static_cast<BYTE>(jpeg[frame + 2]) << 8) | static_cast<BYTE>(jpeg[frame + 3]));
    return jpeg.substr(0, end) + std::string(1, '\0') + jpeg.substr(end);
}

bool Lengthen(const std::wstring& path, LONGLONG size)
{
    HANDLE hFile = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = size;
    const bool bDone = ::SetFilePointerEx(hFile, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(hFile);
    ::CloseHandle(hFile);
    return bDone;
}

size_t TimesFound(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class RefusedPicture : public ::testing::TestWithParam<ChosenPictureCase> {
protected:
    void SetUp() override { ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }
};

TEST_P(RefusedPicture, IsNotStoredAndOneStoredBeforeIsPassedOverAtStart)
{
    const ChosenPictureCase& c = GetParam();
    VxTest::ScratchFolder folder;
    g_chosenPicture = folder / c.file;
    ASSERT_TRUE(VxTest::WriteWholeFile(g_chosenPicture, c.make()));
    if (c.fileSize != 0) {
        ASSERT_TRUE(Lengthen(g_chosenPicture, c.fileSize));
    }
    g_refusalText.clear();
    const std::wstring log = std::wstring(AppTest::ProgramFolder().GetString()) + L"log\\duiloom.log";
    const size_t nLogBefore = VxTest::ReadWholeFile(log).size();

    Sample defaults;
    {
        MainWindow window;
        ASSERT_NE(window.Dialog(), nullptr);
        HWND hMain = window.Dialog()->GetSafeHwnd();
        defaults = Take(ShotOfMain(window));
        Click(hMain, window.Dialog()->GetBaseControl(L"button.skin")->GetRect().CenterPoint());
        HWND hChooser = FindChooser(hMain);
        ASSERT_NE(hChooser, nullptr) << "the chooser opened";
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ChooseInFileDialog);
        Click(hChooser, {116, 150});  // "使用本地图片..."
        EXPECT_TRUE(VxTest::PumpUntil([]() { return !g_refusalText.empty(); }));
        ::KillTimer(nullptr, timer);
        EXPECT_NE(std::wstring::npos, g_refusalText.find(g_chosenPicture)) << CStringA(g_refusalText.c_str()).GetString();
        DWORD kind = 0;
        EXPECT_FALSE(StoredKind(kind)) << "stored kind " << kind;
        EXPECT_EQ(Take(ShotOfMain(window)).header, defaults.header);
        if (::IsWindow(hChooser)) ::SendMessageW(hChooser, WM_CLOSE, 0, 0);
        VxTest::PumpPending();
    }

    // Stored before the loader checked it (by hand here): the next start passes over it.
    HKEY hKey = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr), ERROR_SUCCESS);
    const DWORD kindFile = 2;
    ::RegSetValueExW(hKey, L"BkType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kindFile), sizeof(kindFile));
    ::RegSetValueExW(hKey, L"BkPicFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(g_chosenPicture.c_str()),
                     static_cast<DWORD>((g_chosenPicture.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(hKey);
    {
        MainWindow restarted;
        ASSERT_NE(restarted.Dialog(), nullptr);
        const VxTest::Capture shot = ShotOfMain(restarted);
        shot.SavePng(L"app_skin_refused_" + std::wstring(c.name, c.name + strlen(c.name)) + L"_restarted");
        const Sample kept = Take(shot);
        EXPECT_EQ(kept.header, defaults.header) << Hex(kept.header);
        EXPECT_EQ(kept.frame, defaults.frame);
    }
    const std::string written = VxTest::ReadWholeFile(log).substr(nLogBefore);
    const std::string name = CStringA(c.file).GetString();
    EXPECT_EQ(2u, TimesFound(written, name + " failed, it has more than " + c.refusal)) << written;
    EXPECT_EQ(1u, TimesFound(written, name + " is passed over, the default shown")) << written;
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedPicture,
                         ::testing::Values(ChosenPictureCase{"many_scans", L"many_scans.jpg", ManyScanJpeg, "64 JPEG scans"},
                                           ChosenPictureCase{"many_chunks", L"many_chunks.png", ManyChunkPng, "256 PNG chunks besides image data"},
                                           ChosenPictureCase{"scans_after_zero", L"scans_after_zero.jpg", ScansAfterZeroJpeg, "64 JPEG scans"},
                                           ChosenPictureCase{"many_frames", L"many_frames.png", ManyFrameGif, "1024 frames or pages"},
                                           ChosenPictureCase{"huge_file", L"huge_file.png", SmallPng, "68157440 bytes of file", 1536ll * 1024 * 1024}),
                         [](const ::testing::TestParamInfo<ChosenPictureCase>& info) { return std::string(info.param.name); });

// The chooser opens under the skin button and stays within the main window: nothing of it hangs
// past the window's right edge.
TEST(SkinChooserLayout, OpensUnderTheSkinButtonWithinTheMainWindow)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    HWND hMain = window.Dialog()->GetSafeHwnd();
    const CRect rcButton = window.Dialog()->GetBaseControl(L"button.skin")->GetRect();
    Click(hMain, rcButton.CenterPoint());
    HWND hChooser = FindChooser(hMain);
    ASSERT_NE(hChooser, nullptr);
    CRect rcChooser, rcMain;
    ::GetWindowRect(hChooser, &rcChooser);
    ::GetWindowRect(hMain, &rcMain);
    CRect rcButtonOnScreen = rcButton;
    ::MapWindowPoints(hMain, nullptr, reinterpret_cast<POINT*>(&rcButtonOnScreen), 2);
    EXPECT_LE(rcChooser.right, rcMain.right);
    EXPECT_GE(rcChooser.left, rcMain.left);
    EXPECT_EQ(rcButtonOnScreen.bottom, rcChooser.top) << "just below the button";
    EXPECT_TRUE(rcChooser.left <= rcButtonOnScreen.left && rcButtonOnScreen.right <= rcChooser.right)
        << "under the button";
    ::SendMessageW(hChooser, WM_CLOSE, 0, 0);
    VxTest::PumpPending();
}

// Both pages of the chooser show their grids whole: the frame line round the right column and
// the last row is drawn, not cut off with them.
TEST(SkinChooserLayout, TheRightColumnIsNotCutByTheChoosersEdge)
{
    MainWindow window;
    ASSERT_NE(window.Dialog(), nullptr);
    HWND hMain = window.Dialog()->GetSafeHwnd();
    Click(hMain, window.Dialog()->GetBaseControl(L"button.skin")->GetRect().CenterPoint());
    HWND hChooser = FindChooser(hMain);
    ASSERT_NE(hChooser, nullptr);
    const struct {
        const wchar_t* page;
        POINT pageButton;
    } pages[] = {{L"colour", {70, 17}}, {L"picture", {30, 17}}};
    for (const auto& page : pages) {
        Click(hChooser, page.pageButton);
        MouseTo(hChooser, {2, 2});
        ::RedrawWindow(hChooser, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        VxTest::PumpPending();
        // A layered window: its pixels are the screen's.
        CRect rcWindow;
        ::GetWindowRect(hChooser, &rcWindow);
        HDC hScreen = ::GetDC(nullptr);
        HDC hCopy = ::CreateCompatibleDC(hScreen);
        HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, rcWindow.Width(), rcWindow.Height());
        HGDIOBJ hOld = ::SelectObject(hCopy, hBitmap);
        ::BitBlt(hCopy, 0, 0, rcWindow.Width(), rcWindow.Height(), hScreen, rcWindow.left, rcWindow.top, SRCCOPY);
        const VxTest::Capture shot = VxTest::Capture::FromDC(hCopy, rcWindow.Width(), rcWindow.Height());
        ::SelectObject(hCopy, hOld);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hCopy);
        ::ReleaseDC(nullptr, hScreen);
        shot.SavePng(std::wstring(L"app_skin_chooser_") + page.page);
        // The last pixel of the grid to the right, on a row through its cells, and the last one
        // down, on a column through them, inside the chooser's one-pixel border: the frame
        // line that closes the grid, not a cell cut off.
        auto dark = [](COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60; };
        auto white = [](COLORREF c) { return VxTest::ColorNear(c, RGB(255, 255, 255), 8); };
        int nRight = -1;
        for (int x = 1; x < shot.Width() - 1; ++x)
            if (!white(shot.Pixel(x, 60))) nRight = x;
        int nBottom = -1;
        for (int y = 36; y < 136; ++y)
            if (!white(shot.Pixel(40, y))) nBottom = y;
        ASSERT_GE(nRight, 0);
        ASSERT_GE(nBottom, 0);
        EXPECT_TRUE(dark(shot.Pixel(nRight, 60))) << CStringA(page.page).GetString() << ": the right column ends at " << nRight;
        EXPECT_TRUE(dark(shot.Pixel(40, nBottom))) << CStringA(page.page).GetString() << ": the last row ends at " << nBottom;
    }
    ::SendMessageW(hChooser, WM_CLOSE, 0, 0);
    VxTest::PumpPending();
}

}  // namespace
