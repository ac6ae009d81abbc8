// Hostile packages pushed through the few places where a window spends what the machine has:
// pixel memory, GDI objects, time (a load's and the idle window's) and the screen. Each sink is
// pushed through several kinds of control, and each package is judged by what was spent, not
// by what its XML holds.
#include <afxwin.h>

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ButtonFace.h"
#include "ControlBase.h"
#include "DlgBase.h"
#include "DlgPopup.h"
#include "DuiComboBox.h"
#include "DuiEditBase.h"
#include "DuiLimits.h"
#include "DuiLoadBudget.h"
#include "DuiMenu.h"
#include "MenuItem.h"
#include "DuiPaintBudget.h"
#include "DuiProgress.h"
#include "DuiScroll.h"
#include "DuiSystem.h"
#include "DuiText.h"
#include "DuiWindowHost.h"
#include "DuiWorkArea.h"
#include "GeneratedPictures.h"
#include "HostileSkinKit.h"
#include "PopupList.h"
#include "PopupTestKit.h"
#include "TestSupport.h"

using namespace HostileSkin;

namespace {

// GetGuiResources answers 0 under Wine; a live GDI handle there is a small number that
// GetObjectType knows.
int LiveGdiObjects()
{
    int nCount = 0;
    for (UINT_PTR i = 1; i <= 0xFFFF; ++i) nCount += ::GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0 ? 1 : 0;
    return nCount;
}

double Seconds(const FILETIME& ft)
{
    return static_cast<double>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 1e7;
}

double CpuSeconds()
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser;
    ::GetProcessTimes(::GetCurrentProcess(), &ftCreation, &ftExit, &ftKernel, &ftUser);
    return Seconds(ftKernel) + Seconds(ftUser);
}

CDlgBase* OpenSinkDialog()
{
    CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_sink.xml", nullptr, L"", FALSE, 0, TRUE);
    if (pDialog != nullptr) pDialog->UpdateWindow();
    return pDialog;
}

// `nCount` dialogs of the package's "dlg_sink.xml", each painted once; null where one failed.
std::vector<CDlgBase*> OpenSinkDialogs(int nCount)
{
    std::vector<CDlgBase*> dialogs;
    for (int i = 0; i < nCount; ++i) dialogs.push_back(OpenSinkDialog());
    return dialogs;
}

// Controls made from the skin, inside others too; a control's own scroll bars are not.
int ControlsMade(const std::vector<CControlBase*>& vecControls)
{
    int nCount = 0;
    for (const CControlBase* pControl : vecControls) {
        if (dynamic_cast<const CDuiScroll*>(pControl) == nullptr) nCount += 1 + ControlsMade(pControl->GetControls());
    }
    return nCount;
}

// 160 long titles: each lays out about a thousand characters the first time it is drawn.
std::string LongTitles()
{
    std::string body;
    for (int i = 0; i < 160; ++i) {
        const int x = (i % 8) * 100;
        const int y = (i / 8) * 30;
        body += "<text pos='" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + 96) + "," +
                std::to_string(y + 28) + "' title='" + std::string(1400, 'w') + "'/>";
    }
    return body;
}

std::vector<const CDuiText*> TextsOf(const std::vector<CControlBase*>& vecControls)
{
    std::vector<const CDuiText*> texts;
    for (const CControlBase* pControl : vecControls) {
        if (const auto* pText = dynamic_cast<const CDuiText*>(pControl)) texts.push_back(pText);
    }
    return texts;
}

// Texts not drawn yet.
int Undrawn(const std::vector<const CDuiText*>& texts)
{
    return static_cast<int>(
        std::count_if(texts.begin(), texts.end(), [](const CDuiText* pText) { return pText->GetLastContentHeight() == 0; }));
}

int g_nCountedTicks = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_nCountedTicks; }

struct SinkPackage {
    const char* what;
    std::vector<VxTest::ZipTestEntry> files;
};

// Memory a package may make a window spend in pixels: a few screens' worth, far below what
// the same controls took when each kept its whole rectangle (0.8 to 3 GB).
constexpr SIZE_T kPixelSpendBound = 256u * 1024 * 1024;

}  // namespace

// Every buffer a control draws into is as large as what can show of it, and all of them
// together are one bounded cache.
TEST(SkinSinks, PixelsAreSpentOnWhatShowsWhateverTheControl)
{
    const SinkPackage packages[] = {
        {"a text of 20000 x 20000 in a 400 x 300 dialog",
         {{"xml/dlg_sink.xml", SizedDialogXml(400, 300, "<text pos='0,0,20000,20000' title='a large text'/>")}}},
        {"an area of 20000 x 20000",
         {{"xml/dlg_sink.xml",
           SizedDialogXml(400, 300, "<area pos='0,0,20000,20000' color='336699' begin-transparent='0' end-transparent='100'/>")}}},
        {"a frame of 20000 x 20000",
         {{"xml/dlg_sink.xml", SizedDialogXml(400, 300, "<frame pos='0,0,20000,20000' crframe='FF336699'/>")}}},
        {"a progress bar of 20000 x 20000",
         {{"xml/bar.png", VxTest::GreyPng(40, 10)},
          {"xml/dlg_sink.xml",
           SizedDialogXml(400, 300,
                          "<progress pos='0,0,20000,20000' img-back='xml\\bar.png' img-fore='xml\\bar.png' value='50' "
                          "max-value='100' show-text='true'/>")}}},
        {"200 texts as large as a full-screen window",
         {{"xml/dlg_sink.xml", SizedDialogXml(1280, 1024, Repeat("<text pos='0,0,-0,-0' title='t'/>", 200))}}},
        {"an animated picture of 5000 frames of 200 x 200",
         {{"xml/frames.png", VxTest::GreyPng(5000, 4)},
          {"xml/dlg_sink.xml",
           SizedDialogXml(400, 300, "<animateimg pos='0,0,200,200' image='xml\\frames.png' maxindex='5000' run='true'/>")}}},
        {"a button of 20000 x 2000",
         {{"xml/dlg_sink.xml", SizedDialogXml(400, 300, "<button pos='0,0,20000,2000' title='press'/>")}}},
        {"a picture of 20000 x 20000",
         {{"xml/pic.png", VxTest::GreyPng(64, 64)},
          {"xml/dlg_sink.xml", SizedDialogXml(400, 300, "<img pos='0,0,20000,20000' image='xml\\pic.png' mode='extrude'/>")}}},
        {"a web view of 20000 x 20000",
         {{"xml/dlg_sink.xml", SizedDialogXml(400, 300, "<wkeview pos='0,0,20000,20000' url=''/>")}}},
    };
    for (const auto& package : packages) {
        SCOPED_TRACE(package.what);
        PackageSkin skin(package.files);
        const PROCESS_MEMORY_COUNTERS before = MemoryCounters();
        CDlgBase* pDialog = OpenSinkDialog();
        ASSERT_NE(nullptr, pDialog);
        pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const SIZE_T nSpent = HeldSince(before);
        EXPECT_TRUE(Answers(pDialog));
        std::printf("%s: %llu MB held after the paint\n", package.what, static_cast<unsigned long long>(nSpent >> 20));
        EXPECT_LT(nSpent, kPixelSpendBound);
        VxTest::Capture::FromWindow(pDialog->m_hWnd)
            .SavePng((L"skin_sink_pixels_" + std::to_wstring(&package - packages)).c_str());
        DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
    }
}

// Thousands of controls hold few GDI objects between them, however many dialogs show them.
TEST(SkinSinks, GdiObjectsStayWellUnderTheProcessQuotaWhateverTheControls)
{
    const SinkPackage packages[] = {
        {"three dialogs of 2,900 buttons",
         {{"xml/dlg_sink.xml", SizedDialogXml(400, 300, Repeat("<button pos='0,0,60,20' title='b'/>", 2900))}}},
        {"three dialogs of 2,900 edits with a title",
         {{"xml/dlg_sink.xml", SizedDialogXml(400, 300, Repeat("<edit pos='0,0,60,20' title='e'/>", 2900))}}},
    };
    // The 32-bit build runs under emulation, several times slower: the buttons alone there.
    const size_t nRows = sizeof(void*) == 4 ? 1 : std::size(packages);
    for (const auto& package : std::vector<SinkPackage>(packages, packages + nRows)) {
        SCOPED_TRACE(package.what);
        PackageSkin skin(package.files);
        const int nBefore = LiveGdiObjects();
        const std::vector<CDlgBase*> dialogs = OpenSinkDialogs(3);
        ASSERT_EQ(0, std::count(dialogs.begin(), dialogs.end(), nullptr));
        const int nHeld = LiveGdiObjects() - nBefore;
        std::printf("%s: %d GDI objects held\n", package.what, nHeld);
        EXPECT_LT(nHeld, 2 * kDuiMaxLiveDrawCanvases + 1000);
        for (CDlgBase* pDialog : dialogs) {
            EXPECT_TRUE(Answers(pDialog));
            DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        }
    }
}

// Controls and windows of one font and colour share one GDI object between them: edits typed in
// once keep their native window, whose brush and font are those of every edit of that look, and
// dialogs of one font hold one.
TEST(SkinSinks, ControlsOfOneFontAndColourShareOneGdiObject)
{
    std::string body;
    for (int i = 0; i < 200; ++i) {
        const int x = (i % 20) * 20, y = (i / 20) * 14;
        body += "<edit name='e" + std::to_string(i) + "' pos='" + std::to_string(x) + "," + std::to_string(y) + "," +
                std::to_string(x + 18) + "," + std::to_string(y + 12) + "' title='e' crback='FFEEDD'/>";
    }
    PackageSkin skin({{"xml/dlg_sink.xml", SizedDialogXml(400, 300, body)}});
    const int nBefore = LiveGdiObjects();
    const std::vector<CDlgBase*> dialogs = OpenSinkDialogs(3);
    ASSERT_EQ(0, std::count(dialogs.begin(), dialogs.end(), nullptr));
    const int nOpened = LiveGdiObjects() - nBefore;
    // Wine keeps a few objects for each of the first hundred or so native windows: the second
    // hundred edits typed in show what each costs.
    int anHeld[2] = {};
    for (int nHalf = 0; nHalf < 2; ++nHalf) {
        for (int i = nHalf * 100; i < (nHalf + 1) * 100; ++i) {
            auto* pEdit = dynamic_cast<CDuiEditBase*>(dialogs[0]->GetControl(CString(L"e") + std::to_wstring(i).c_str()));
            ASSERT_NE(nullptr, pEdit);
            pEdit->ShowEditWnd();
            pEdit->HideEditWnd();
            ASSERT_NE(nullptr, pEdit->GetNativeEdit());
        }
        anHeld[nHalf] = LiveGdiObjects() - nBefore;
    }
    std::printf("three dialogs of 200 edits hold %d GDI objects; with 100 edits typed in %d, with 200 %d\n", nOpened,
                anHeld[0], anHeld[1]);
    EXPECT_LE(anHeld[1], anHeld[0] + 10);
    for (CDlgBase* pDialog : dialogs) DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
}

// A paint that has laid out its share of text leaves the controls after it to the next paints,
// with one line: the window shows at once and fills in.
TEST(SkinSinks, APaintPastItsShareOfTextLeavesTheRestToTheNextPaints)
{
    PackageSkin skin({{"xml/dlg_sink.xml", SizedDialogXml(800, 600, LongTitles())}});
    CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_sink.xml", nullptr, L"", FALSE, 0, TRUE);
    ASSERT_NE(nullptr, pDialog);
    const std::vector<const CDuiText*> texts = TextsOf(pDialog->GetBodyControls());
    ASSERT_EQ(160u, texts.size());
    auto undrawn = [&texts] { return Undrawn(texts); };
    const long long llBefore = DuiButtonFace::GetCharsLaidOut();
    pDialog->UpdateWindow();
    const long long llFirstPaint = DuiButtonFace::GetCharsLaidOut() - llBefore;
    const auto nLeft = undrawn();
    std::printf("first paint: %lld characters laid out, %d of 160 texts left to the next paints\n", llFirstPaint,
                static_cast<int>(nLeft));
    EXPECT_LT(llFirstPaint, 2 * kDuiMaxPaintLaidOutChars);
    EXPECT_GT(nLeft, 0);
    EXPECT_TRUE(Answers(pDialog));
    EXPECT_TRUE(VxTest::PumpUntil([&undrawn] { return undrawn() == 0; }, 60000));
    VxTest::Capture::FromWindow(pDialog->m_hWnd).SavePng(L"skin_sink_paint_share");
    DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
    const std::string log = skin.Log();
    EXPECT_EQ(1u, CountOf(log, "controls are drawn by the next paints")) << log.substr(0, 2000);
}

// A popup's paint takes the same share as a dialog's: it shows at once and fills in.
TEST(SkinSinks, APopupsPaintPastItsShareOfTextLeavesTheRestToTheNextPaints)
{
    PackageSkin skin({{"xml/dlg_sink.xml", SizedDialogXml(400, 300, "")}});
    CDlgBase* pDialog = OpenSinkDialog();
    ASSERT_NE(nullptr, pDialog);
    auto* pPopup = new CDlgPopup;
    ASSERT_TRUE(pPopup->LoadXmlContent(CString(("<popup name='popup.sink' width='800' height='600' autoclose='0'>" +
                                                LongTitles() + "</popup>")
                                                   .c_str())));
    const std::vector<const CDuiText*> texts = TextsOf(pPopup->GetControls());
    ASSERT_EQ(160u, texts.size());
    ASSERT_TRUE(pPopup->Create(pDialog->m_hWnd, CRect(0, 0, 800, 600), 0));
    const long long llBefore = DuiButtonFace::GetCharsLaidOut();
    pPopup->ShowWindow(SW_SHOWNOACTIVATE);
    pPopup->UpdateWindow();
    const long long llFirstPaint = DuiButtonFace::GetCharsLaidOut() - llBefore;
    const int nLeft = Undrawn(texts);
    std::printf("popup's first paint: %lld characters laid out, %d of 160 texts left to the next paints\n", llFirstPaint,
                nLeft);
    EXPECT_LT(llFirstPaint, 2 * kDuiMaxPaintLaidOutChars);
    EXPECT_GT(nLeft, 0);
    EXPECT_TRUE(VxTest::PumpUntil([&texts] { return Undrawn(texts) == 0; }, 60000));
    // Layered: composed on the screen, not in the window's DC.
    CRect rcPopup;
    pPopup->GetWindowRect(&rcPopup);
    PopupTest::ScreenShot(rcPopup).SavePng(L"skin_sink_popup_paint_share");
    pPopup->DestroyWindow();  // a popup's window takes its object along
    DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
    const std::string log = skin.Log();
    EXPECT_EQ(1u, CountOf(log, "controls are drawn by the next paints")) << log.substr(0, 2000);
}

// `nCount` copies of a control, one on the other. A "{right}" in the control becomes a right
// edge of its own for each copy, so that no two copies draw at one size.
std::string Pile(int nCount, const std::string& control)
{
    const size_t nMark = control.find("{right}");
    std::string body;
    for (int i = 0; i < nCount; ++i) {
        if (nMark == std::string::npos) {
            body += control;
        } else {
            body += control.substr(0, nMark) + std::to_string(80 + i % 300) + control.substr(nMark + 7);
        }
    }
    return body;
}

// What a first paint may take: the paint's share is a fraction of a second natively (0.1 to
// 0.6 s), 1 to 3 s under emulation. Piles of pictures that cost a few ms a control took 4 to 32 s.
constexpr DWORD kFirstPaintBound = kEmulated ? 9000 : 3000;

// Whether the window stops repainting within a minute; the compositions of the process
// meanwhile. Its paints are taken one by one: a window that never stops would hold a pump that
// waits for an empty queue for ever.
bool ComesToRest(HWND hWnd, long long& llPaints)
{
    const long long llBefore = CDuiWindowHost::GetCompositions();
    const DWORD dwStart = ::GetTickCount();
    bool bStill = false;
    while (!(bStill = ::GetUpdateRect(hWnd, nullptr, FALSE) == FALSE) && ::GetTickCount() - dwStart < 60000)
        ::UpdateWindow(hWnd);
    llPaints = CDuiWindowHost::GetCompositions() - llBefore;
    return bStill;
}

int PixelsApart(const VxTest::Capture& a, const VxTest::Capture& b)
{
    if (a.Pixels().size() != b.Pixels().size()) return -1;
    int nApart = 0;
    for (size_t i = 0; i < a.Pixels().size(); ++i) nApart += (a.Pixels()[i] & 0xFFFFFF) != (b.Pixels()[i] & 0xFFFFFF);
    return nApart;
}

// Where popups and menus open: away from the pointer, which the tests leave in the far corner.
const CPoint kPopupCorner(40, 40);

// A kind of window the skin opens at 400 x 300 holding a body of controls, owned by a dialog.
struct WindowKind {
    const char* name;
    std::string (*xml)(const std::string& body);  // the package file of such a window
    CWnd* (*open)(const wchar_t* pszFile, HWND hOwner);  // shown; null when it does not open
    void (*close)(CWnd* pWnd);
};

const WindowKind kWindowKinds[] = {
    {"dialog", [](const std::string& body) { return SizedDialogXml(400, 300, body); },
     [](const wchar_t* pszFile, HWND) -> CWnd* { return DuiSystem::CreateDialogFromXml(pszFile, nullptr, L"", FALSE, 0, TRUE); },
     [](CWnd* pWnd) { DuiSystem::GetInstance()->RemoveDuiDialog(static_cast<CDlgBase*>(pWnd)); }},
    {"popup",
     [](const std::string& body) { return "<popup width='400' height='300' autoclose='0'>" + body + "</popup>"; },
     [](const wchar_t* pszFile, HWND hOwner) -> CWnd* {
         auto* pPopup = new CDlgPopup;
         if (!pPopup->LoadXmlFile(pszFile) || !pPopup->Create(hOwner, CRect(kPopupCorner, CSize(400, 300)), 0)) {
             delete pPopup;
             return nullptr;
         }
         pPopup->ShowWindow(SW_SHOWNOACTIVATE);
         return pPopup;
     },
     [](CWnd* pWnd) { pWnd->DestroyWindow(); }},  // a popup's window takes its object along
    {"menu",
     [](const std::string& body) { return "<menu width='400' top-height='150' bottom-height='150'>" + body + "</menu>"; },
     [](const wchar_t* pszFile, HWND hOwner) -> CWnd* {
         auto* pMenu = new CDuiMenu(DuiSystem::GetDefaultFont(L""), 12, 0);
         if (!pMenu->Popup(hOwner, kPopupCorner, pszFile, nullptr)) {
             delete pMenu;
             return nullptr;
         }
         // Windows of other test programs on the display may take the activation at any time.
         pMenu->SetAutoClose(FALSE);
         return pMenu;
     },
     [](CWnd* pWnd) { pWnd->DestroyWindow(); }},
};

// What the user sees of the window: a layered one is composed on the screen, not in its DC.
VxTest::Capture Seen(CWnd* pWnd)
{
    if ((pWnd->GetExStyle() & WS_EX_LAYERED) == 0) return VxTest::Capture::FromWindow(pWnd->m_hWnd);
    return PopupTest::ScreenShot(PopupTest::WindowRect(pWnd->m_hWnd));
}

// Thousands of controls as large as the window cannot all keep their images, so each paint
// draws some again; and pictures cost more than their pixels (a GDI+ call, a source read whole,
// a resampling). A paint draws its share and the next goes on from where it stopped, in a
// window of any kind: it shows at once, answers, stops repainting and shows what the top
// control looks like.
TEST(SkinSinks, APileOfControlsFillsInOverPaintsThatEachGoFurther)
{
    const std::string title = std::string(1400, 'w');
    // Above the pile, covering all of it.
    const std::string top = "<slider pos='0,0,-0,-0' img-back='xml\\grey.png' img-fore='xml\\grey.png' value='70' "
                            "max-value='100' slider-height='300'/>";
    // Each paint of a popup hands its whole picture to the system, several times what a
    // dialog's paint costs: popups and menus take the case that spends both shares, with a pile
    // of a few more window-sized images than the cache holds.
    const int nPastTheCache = static_cast<int>(kDuiMaxDrawBufferBytes / (400 * 300 * 4)) + 50;
    // Making a tab costs a few ms under emulation: more would pass the load's deadline there,
    // and the load would be cut before the top control.
    std::string tabs;
    for (int i = 0; i < (kEmulated ? 500 : 2500); ++i)
        tabs += "<tab title='" + std::to_string(i) + "' image='xml\\strip.png'/>";
    const struct {
        const char* name;
        int nCount;
        std::string control;
        int nPopupCount;  // 0: dialogs only
    } cases[] = {
        {"sliders", 2000, "<slider pos='0,0,-0,-0' value='30' max-value='100'/>", 0},
        {"check buttons with long titles", 500, "<chkbtn pos='0,0,-0,-0' title='" + title + "'/>", nPastTheCache},
        // Few pixels each, but dear ones.
        {"small buttons stretching one picture", 2000, "<button pos='10,10,70,30' image='xml\\strip.png' title='t'/>", 0},
        {"image buttons fading between looks", 600, "<imgbtn pos='10,10,70,30' image='xml\\strip.png' title='t'/>", 0},
        {"scroll bars", 2000, "<scrollv pos='10,10,30,200' image='xml\\strip.png' maxrange='100' pagerange='10'/>", 0},
        {"large pictures in small controls", 300, "<img pos='10,10,70,30' image='xml\\big.png'/>", 0},
        {"pictures framed from a large picture", 300,
         "<img pos='10,10,70,30' image='xml\\big.png' mode='frame' framesize='8'/>", 0},
        {"pictures framed from a large picture, each at its own size", 60,
         "<img pos='10,10,{right},30' image='xml\\big.png' mode='frame' framesize='8'/>", 0},
        // Three large pictures of other formats each stretched into a bar, four looks a slider.
        {"sliders stretching large pictures", 600,
         "<slider pos='10,10,190,40' img-back='xml\\big.jpg' img-fore='xml\\big8.bmp' img-thumb='xml\\big.jpg' "
         "value='50' max-value='100'/>",
         600},
        // One control of many parts, most of them past the window's edge.
        {"tab strips whose tabs mostly lie past the window", 1, "<tabctrl pos='0,0,-0,-0' tab-width='20' tab-height='20'>" + tabs + "</tabctrl>", 0},
    };
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    for (const WindowKind& kind : kWindowKinds) {
        const bool bDialog = &kind == &kWindowKinds[0];
        for (const auto& c : cases) {
            const int nCount = bDialog ? c.nCount : c.nPopupCount;
            if (nCount == 0) continue;
            const std::string what = std::string(kind.name) + " of " + std::to_string(nCount) + " " + c.name;
            SCOPED_TRACE(what);
            PackageSkin skin({{"xml/dlg_owner.xml", SizedDialogXml(200, 100, "")},
                              {"xml/win_sink.xml", kind.xml(Pile(nCount, c.control) + top)},
                              {"xml/win_top.xml", kind.xml(top)},
                              {"xml/grey.png", VxTest::GreyPng(40, 40)},
                              {"xml/strip.png", VxTest::GreyPng(64, 16)},
                              {"xml/big.png", VxTest::GreyPng(1024, 1024)},
                              {"xml/big.jpg", VxTest::ProgressiveJpeg(1024, 3)},
                              {"xml/big8.bmp", VxTest::GreyBmp(1024, 1024, 8)}});
            CDlgBase* pOwner = DuiSystem::CreateDialogFromXml(L"dlg_owner.xml", nullptr, L"", FALSE, 0, TRUE);
            ASSERT_NE(nullptr, pOwner);
            CWnd* pTop = kind.open(L"win_top.xml", pOwner->m_hWnd);
            ASSERT_NE(nullptr, pTop);
            long long llPaints = 0;
            ASSERT_TRUE(ComesToRest(pTop->m_hWnd, llPaints));
            const VxTest::Capture top = Seen(pTop);
            kind.close(pTop);

            CWnd* pWindow = kind.open(L"win_sink.xml", pOwner->m_hWnd);
            ASSERT_NE(nullptr, pWindow);
            const long long llCharsBefore = DuiButtonFace::GetCharsLaidOut();
            const long long llPixelsBefore = CDuiPaintBudget::GetPixelsRebuiltEver();
            const DWORD dwStart = ::GetTickCount();
            pWindow->UpdateWindow();
            const DWORD dwFirstPaint = ::GetTickCount() - dwStart;
            const long long llChars = DuiButtonFace::GetCharsLaidOut() - llCharsBefore;
            const long long llPixels = CDuiPaintBudget::GetPixelsRebuiltEver() - llPixelsBefore;
            EXPECT_TRUE(Answers(pWindow));
            const DWORD dwAnswered = ::GetTickCount() - dwStart;
            const bool bStill = ComesToRest(pWindow->m_hWnd, llPaints);
            const VxTest::Capture shown = Seen(pWindow);
            std::printf("%s: first paint %lld characters, %lld pixels drawn again in %lu ms; answered after %lu ms; "
                        "%lld paints more in %lu ms\n",
                        what.c_str(), llChars, llPixels, dwFirstPaint, dwAnswered, llPaints,
                        ::GetTickCount() - dwStart);
            EXPECT_LT(dwFirstPaint, kFirstPaintBound);
            EXPECT_LT(llChars, 2 * kDuiMaxPaintLaidOutChars);
            EXPECT_LT(llPixels, 2 * kDuiMaxPaintRebuiltPixels);
            EXPECT_TRUE(bStill) << "the window kept repainting";
            EXPECT_EQ(0, PixelsApart(top, shown));
            const wchar_t* const kSaved[] = {L"_sliders", L"_check_buttons", L"_small_buttons"};
            const size_t nCase = static_cast<size_t>(&c - cases);
            if (nCase < std::size(kSaved)) {
                shown.SavePng(L"skin_sink_pile_" + std::wstring(kind.name, kind.name + strlen(kind.name)) +
                              kSaved[nCase]);
            }
            kind.close(pWindow);
            DuiSystem::GetInstance()->RemoveDuiDialog(pOwner);
        }
    }
}

// Piles drawn from a seed: every kind of control that draws a picture, mixed, at sizes and with
// pictures of each kind (a small strip, a large picture, a picture of another format). Whatever
// the mix, the first paint stays within its share, and the window answers and comes to rest.
TEST(SkinSinks, SeededPilesOfPictureControlsShowAtOnceAndComeToRest)
{
    const char* const kControls[] = {
        "<button pos='{pos}' image='{pic}' title='t'/>",
        "<imgbtn pos='{pos}' image='{pic}'/>",
        "<chkbtn pos='{pos}' image='{pic}' title='t'/>",
        "<radiobtn pos='{pos}' image='{pic}' title='t' group='g'/>",
        "<img pos='{pos}' image='{pic}'/>",
        "<img pos='{pos}' image='{pic}' mode='extrude'/>",
        "<img pos='{pos}' image='{pic}' mode='frame' framesize='6'/>",
        "<img pos='{pos}' image='{pic}' mode='tile'/>",
        "<scrollv pos='{pos}' image='{pic}' maxrange='100' pagerange='10'/>",
        "<progress pos='{pos}' img-back='{pic}' img-fore='{pic}' value='40' max-value='100'/>",
        "<slider pos='{pos}' img-back='{pic}' img-fore='{pic}' img-thumb='{pic}' value='40' max-value='100'/>",
        "<animateimg pos='{pos}' image='{pic}' maxindex='4'/>",
        "<imgstr pos='{pos}' image='{pic}' mask='0123' title='3210'/>",
        "<edit pos='{pos}' image='{pic}'/>",
    };
    const char* const kPictures[] = {"xml\\strip.png", "xml\\big.png", "xml\\mid.bmp"};
    const unsigned kSeed = 20261215;
    std::mt19937 random(kSeed);
    auto pick = [&](unsigned nCount) { return static_cast<int>(random() % nCount); };
    auto replaced = [](std::string text, const std::string& mark, const std::string& value) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
        return text;
    };
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    for (int nPackage = 0; nPackage < 3; ++nPackage) {
        std::string body;
        for (int i = 0; i < 250; ++i) {
            const int x = pick(200), y = pick(150);
            const std::string pos = std::to_string(x) + "," + std::to_string(y) + "," +
                                    std::to_string(x + 16 + pick(200)) + "," + std::to_string(y + 12 + pick(140));
            body += replaced(replaced(kControls[pick(static_cast<unsigned>(std::size(kControls)))], "{pos}", pos),
                             "{pic}", kPictures[pick(static_cast<unsigned>(std::size(kPictures)))]);
        }
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", package " + std::to_string(nPackage));
        PackageSkin skin({{"xml/dlg_sink.xml", SizedDialogXml(400, 300, body)},
                          {"xml/strip.png", VxTest::GreyPng(64, 16)},
                          {"xml/big.png", VxTest::GreyPng(1024, 1024)},
                          {"xml/mid.bmp", VxTest::GreyBmp(300, 200, 24)}});
        CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_sink.xml", nullptr, L"", FALSE, 0, TRUE);
        ASSERT_NE(nullptr, pDialog);
        const DWORD dwStart = ::GetTickCount();
        pDialog->UpdateWindow();
        const DWORD dwFirstPaint = ::GetTickCount() - dwStart;
        EXPECT_TRUE(Answers(pDialog));
        long long llPaints = 0;
        EXPECT_TRUE(ComesToRest(pDialog->m_hWnd, llPaints)) << "the window kept repainting";
        std::printf("seed %u, package %d: first paint in %lu ms, %lld paints more, at rest after %lu ms\n", kSeed,
                    nPackage, dwFirstPaint, llPaints, ::GetTickCount() - dwStart);
        EXPECT_LT(dwFirstPaint, kFirstPaintBound);
        DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
    }
}

// A load past its time is cut with one line; the window opens with what was made and answers.
TEST(SkinSinks, ALoadPastItsTimeIsCutWithOneLineAndTheWindowOpens)
{
    const struct {
        const char* what;
        std::vector<VxTest::ZipTestEntry> files;
        int nWritten;  // controls the XML holds, within every other bound
    } packages[] = {
        {"2,990 texts", {{"xml/dlg_sink.xml", DialogXml(Repeat("<text pos='0,0,60,20' title='t'/>", 2990))}}, 2990},
        {"panels including 200 files of texts",
         [] {
             std::vector<VxTest::ZipTestEntry> files;
             std::string includes;
             for (int i = 0; i < 200; ++i) {
                 files.push_back({"xml/p" + std::to_string(i) + ".xml",
                                  "<div pos='0,0,-0,-0'>" + Repeat("<text pos='0,0,60,20' title='t'/>", 13) + "</div>"});
                 includes += "<div pos='0,0,-0,-0' xml='p" + std::to_string(i) + ".xml'/>";
             }
             files.push_back({"xml/dlg_sink.xml", DialogXml(includes)});
             return files;
         }(),
         200 * 14},
        {"2,000 buttons and progress bars",
         {{"xml/dlg_sink.xml",
           DialogXml(Repeat("<button pos='0,0,60,20' title='b'/><progress pos='0,0,60,20' value='1'/>", 1000))}},
         2000},
    };
    const LoadTimeBound loadTime(50);
    for (const auto& package : packages) {
        SCOPED_TRACE(package.what);
        PackageSkin skin(package.files);
        CDlgBase* pDialog = OpenSinkDialog();
        ASSERT_NE(nullptr, pDialog);
        EXPECT_TRUE(Answers(pDialog));
        const int nMade = ControlsMade(pDialog->GetBodyControls());
        std::printf("%s: %d controls made within the time\n", package.what, nMade);
        EXPECT_LT(nMade, package.nWritten);
        DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        const std::string log = skin.Log();
        EXPECT_EQ(1u, CountOf(log, "one load takes at most 4000 milliseconds, the rest is skipped")) << log.substr(0, 2000);
    }
}

// Animations a skin sets step at a bounded pace, however many there are, and a step that
// changes nothing the user sees repaints nothing: the idle window leaves the processor alone.
TEST(SkinSinks, AnimationsOfTheSkinStepAtABoundedPaceWhileTheWindowIsIdle)
{
    const struct {
        const char* what;
        const char* bar;
        bool bLookChanges;  // each step changes what the bar shows
    } rows[] = {
        {"1,000 progress bars at timer-count 0, a step too small to show",
         "<progress pos='0,0,60,20' run='true' timer-count='0' max-value='1000000'/>", false},
        {"1,000 progress bars at timer-count 0 showing their value",
         "<progress pos='0,0,60,20' run='true' timer-count='0' max-value='100' show-text='true'/>", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PackageSkin skin({{"xml/dlg_sink.xml", DialogXml(Repeat(row.bar, 1000))}});
        CDlgBase* pDialog = OpenSinkDialog();
        ASSERT_NE(nullptr, pDialog);
        std::vector<CDuiProgress*> bars;
        for (CControlBase* pControl : pDialog->GetBodyControls()) {
            if (auto* pBar = dynamic_cast<CDuiProgress*>(pControl)) bars.push_back(pBar);
        }
        ASSERT_EQ(1000u, bars.size());
        auto steps = [&bars] {
            long long llSteps = 0;
            for (const CDuiProgress* pBar : bars) llSteps += pBar->GetValue();
            return llSteps;
        };
        VxTest::PumpPending();  // what the opening left to paint
        // The window's own 30 ms tick, counted by a timer of the same period beside it.
        g_nCountedTicks = 0;
        const UINT_PTR uTimer = ::SetTimer(nullptr, 0, 30, &CountTick);
        const long long llStepsBefore = steps();
        const long long llPaintsBefore = CDuiWindowHost::GetCompositions();
        const double dCpuBefore = CpuSeconds();
        const ULONGLONG ullStart = ::GetTickCount64();
        EXPECT_TRUE(VxTest::PumpUntil([] { return g_nCountedTicks >= 40; }, 30000));
        const int nTicks = g_nCountedTicks;
        const double dCpu = CpuSeconds() - dCpuBefore;
        const double dWall = static_cast<double>(::GetTickCount64() - ullStart) / 1000.0;
        ::KillTimer(nullptr, uTimer);
        const long long llSteps = steps() - llStepsBefore;
        const long long llPaints = CDuiWindowHost::GetCompositions() - llPaintsBefore;
        std::printf("%s: %lld steps and %lld paints in %d ticks, %.2f s of CPU in %.2f s (%.2f s per 10 s idle)\n",
                    row.what, llSteps, llPaints, nTicks, dCpu, dWall, dWall > 0 ? dCpu * 10.0 / dWall : 0.0);
        // A tick or two of the window's may fall between the counting timer's.
        EXPECT_LE(llSteps, static_cast<long long>(kDuiMaxAnimationStepsPerTick) * (nTicks + 3));
        EXPECT_GT(llSteps, 0) << "the animations still run";
        // Steps that change no pixel repaint nothing; the few paints allowed are the pointer's
        // and other windows' of the process (the count is the process's).
        if (!row.bLookChanges) {
            EXPECT_LE(llPaints, nTicks / 8);
        }
        EXPECT_TRUE(Answers(pDialog));
        DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
    }
}

namespace {

// What this thread, the windows' own, spent on the processor, in seconds.
double ThreadCpuSeconds()
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser;
    ::GetThreadTimes(::GetCurrentThread(), &ftCreation, &ftExit, &ftKernel, &ftUser);
    return Seconds(ftKernel) + Seconds(ftUser);
}

}  // namespace

// The share of the thread that animations may take is the thread's, however many windows
// animate on it: three dialogs of bars whose every step costs took 61 to 64% of it.
TEST(SkinSinks, AnimationsOfManyWindowsShareOneShareOfTheirThread)
{
    const std::string bars = Repeat("<progress pos='0,0,-0,-0' run='true' timer-count='0' max-value='100' show-text='true'/>", 100);
    for (int nDialogs : {1, 3}) {
        SCOPED_TRACE(std::to_string(nDialogs) + " dialogs");
        PackageSkin skin({{"xml/dlg_sink.xml", DialogXml(bars)}});
        const std::vector<CDlgBase*> dialogs = OpenSinkDialogs(nDialogs);
        ASSERT_EQ(0, std::count(dialogs.begin(), dialogs.end(), nullptr));
        VxTest::PumpPending();
        const double dCpuBefore = ThreadCpuSeconds();
        const ULONGLONG ullStart = ::GetTickCount64();
        VxTest::PumpUntil([ullStart] { return ::GetTickCount64() - ullStart >= 3000; }, 10000);
        const double dShare = (ThreadCpuSeconds() - dCpuBefore) * 1000.0 / static_cast<double>(::GetTickCount64() - ullStart);
        std::printf("%d dialogs of 100 bars showing their value: %.0f%% of the thread while idle\n", nDialogs, dShare * 100);
        // The share, and what the windows do besides their steps (their ticks walking the bars,
        // the pointer): about 10 points more, whether one dialog or three.
        EXPECT_LT(dShare * 100, kDuiMaxAnimationCpuPercent + 20);
        for (CDlgBase* pDialog : dialogs) {
            EXPECT_TRUE(Answers(pDialog));
            DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        }
    }
}

// Dialogs and drop-down lists are held to the screen's work area, whatever their XML asks.
TEST(SkinSinks, DialogsAndDropDownListsAreHeldToTheWorkArea)
{
    std::string items;
    for (int i = 0; i < 2000; ++i) items += "<item name='row " + std::to_string(i) + "' value='" + std::to_string(i) + "'/>";
    PackageSkin skin({{"xml/arrow.png", VxTest::GreyPng(64, 16)},
                      {"xml/dlg_sink.xml",
                       SizedDialogXml(20000, 20000,
                                      "<combobox name='combo' pos='10,10,200,34' small-image='xml\\arrow.png'>" + items +
                                          "</combobox>")}});
    CDlgBase* pDialog = OpenSinkDialog();
    ASSERT_NE(nullptr, pDialog);
    const CSize sizeLargest = DuiLargestWindowSize();
    CRect rcWindow;
    pDialog->GetWindowRect(&rcWindow);
    EXPECT_LE(rcWindow.Width(), sizeLargest.cx);
    EXPECT_LE(rcWindow.Height(), sizeLargest.cy);

    auto* pCombo = dynamic_cast<CDuiComboBox*>(pDialog->GetControl(L"combo"));
    ASSERT_NE(nullptr, pCombo);
    const CPoint point = pCombo->GetSmallImageRect().CenterPoint();
    pDialog->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    pDialog->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    CPopupList* pList = pCombo->GetPopupList();
    ASSERT_NE(nullptr, pList);
    CRect rcList;
    ::GetWindowRect(pList->GetPopupHWnd(), &rcList);
    std::printf("a drop-down list of 2,000 rows: %d x %d\n", rcList.Width(), rcList.Height());
    EXPECT_LE(rcList.Height(), sizeLargest.cy);
    EXPECT_TRUE(pList->IsScrolling());
    EXPECT_TRUE(Answers(pDialog));
    DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
    EXPECT_EQ(1u, CountOf(skin.Log(), "is held to ")) << skin.Log();
}

// Popups, menus and drop-down lists lie within the work area wherever they are asked for: a
// window partly past its edge hides rows no one can reach. Where one fits, it keeps its place.
TEST(SkinSinks, PopupsMenusAndDropDownListsLieWithinTheWorkArea)
{
    const CRect rcWork = DuiWorkArea();
    const CPoint ptCorner(rcWork.right - 60, rcWork.bottom - 40);
    std::string rows20, rows200, items;
    for (int i = 0; i < 20; ++i) rows20 += "<menuitem title='row " + std::to_string(i) + "'/>";
    for (int i = 0; i < 200; ++i) rows200 += "<menuitem title='row " + std::to_string(i) + "'/>";
    for (int i = 0; i < 30; ++i) items += "<item name='row " + std::to_string(i) + "' value='" + std::to_string(i) + "'/>";
    PackageSkin skin({{"xml/dlg_owner.xml", SizedDialogXml(200, 100, "")},
                      {"xml/arrow.png", VxTest::GreyPng(64, 16)},
                      {"xml/dlg_combo.xml",
                       SizedDialogXml(300, 100, "<combobox name='combo' pos='10,60,200,84' small-image='xml\\arrow.png'>" +
                                                    items + "</combobox>")},
                      {"xml/popup_small.xml", "<popup width='400' height='300' autoclose='0'/>"},
                      {"xml/popup_huge.xml", "<popup width='20000' height='20000' autoclose='0'/>"},
                      {"xml/menu_20.xml", "<menu width='200'>" + rows20 + "</menu>"},
                      {"xml/menu_200.xml", "<menu width='200'>" + rows200 + "</menu>"},
                      {"xml/menu_sub.xml", "<menu width='200'><menuitem name='more' title='more'>" + rows200 +
                                               "</menuitem></menu>"}});
    CDlgBase* pOwner = DuiSystem::CreateDialogFromXml(L"dlg_owner.xml", nullptr, L"", FALSE, 0, TRUE);
    ASSERT_NE(nullptr, pOwner);
    const HWND hOwner = pOwner->m_hWnd;
    auto popup = [hOwner](const wchar_t* pszFile, CPoint point) -> HWND {
        auto* pPopup = new CDlgPopup;
        if (!pPopup->LoadXmlFile(pszFile) || !pPopup->Create(hOwner, CRect(point, CSize(400, 300)), 0)) {
            delete pPopup;
            return nullptr;
        }
        pPopup->ShowWindow(SW_SHOWNOACTIVATE);
        return pPopup->m_hWnd;
    };
    auto menu = [hOwner](const wchar_t* pszFile, CPoint point, std::function<CPoint(const CRect&)> place) -> HWND {
        auto* pMenu = new CDuiMenu(DuiSystem::GetDefaultFont(L""), 12, 0);
        if (!pMenu->Popup(hOwner, point, pszFile, nullptr, place)) {
            delete pMenu;
            return nullptr;
        }
        pMenu->SetAutoClose(FALSE);
        return pMenu->m_hWnd;
    };
    const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
    CDlgBase* pComboDialog = nullptr;
    const CPoint ptFits = rcWork.TopLeft() + CSize(100, 100);
    const struct {
        const char* what;
        std::function<HWND()> open;
        const CPoint* pKept;  // where it stays, when it fits
    } cases[] = {
        {"a popup that fits where it is asked for", [&] { return popup(L"popup_small.xml", ptFits); }, &ptFits},
        {"a menu that fits where it is asked for", [&] { return menu(L"menu_20.xml", ptFits, nullptr); }, &ptFits},
        {"a popup asked for at the bottom-right corner", [&] { return popup(L"popup_small.xml", ptCorner); }},
        {"a popup asked for above and left of the work area",
         [&] { return popup(L"popup_small.xml", rcWork.TopLeft() - CSize(200, 150)); }},
        {"a popup as large as the work area asked for at its middle",
         [&] { return popup(L"popup_huge.xml", rcWork.CenterPoint()); }},
        {"a menu at the bottom-right corner", [&] { return menu(L"menu_20.xml", ptCorner, nullptr); }},
        {"a menu opened left of and above a point near the top-left corner",
         [&] {
             return menu(L"menu_20.xml", rcWork.TopLeft() + CSize(20, 20),
                         [](const CRect& rc) { return CDuiMenu::ShiftedCorner(rc, TRUE, TRUE); });
         }},
        {"a menu as tall as the work area opened as the tray opens one",
         [&] {
             return menu(L"menu_200.xml", ptCorner,
                         [cxScreen](const CRect& rc) { return CDlgBase::PlaceTrayMenu(rc, cxScreen); });
         }},
        {"a sub-menu as tall as the work area, of a row at the top",
         [&]() -> HWND {
             const HWND hMenu = menu(L"menu_sub.xml", rcWork.TopLeft() + CSize(10, 10), nullptr);
             auto* pMenu = hMenu ? dynamic_cast<CDuiMenu*>(CWnd::FromHandlePermanent(hMenu)) : nullptr;
             auto* pRow = pMenu ? dynamic_cast<CMenuItem*>(pMenu->GetControl(L"more")) : nullptr;
             if (pRow == nullptr) return nullptr;
             PopupTest::MoveTo(hMenu, pRow->GetRect().CenterPoint());
             return pRow->GetSubMenu() ? pRow->GetSubMenu()->m_hWnd : nullptr;
         }},
        {"a drop-down list of a combo box at the bottom of the work area",
         [&]() -> HWND {
             CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_combo.xml", nullptr, L"", FALSE, 0, TRUE);
             if (pDialog == nullptr) return nullptr;
             pComboDialog = pDialog;
             pDialog->SetWindowPos(nullptr, rcWork.left + 100, rcWork.bottom - 100, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             auto* pCombo = dynamic_cast<CDuiComboBox*>(pDialog->GetControl(L"combo"));
             if (pCombo == nullptr) return nullptr;
             const CPoint point = pCombo->GetSmallImageRect().CenterPoint();
             pDialog->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
             pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
             pDialog->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
             return pCombo->GetPopupList() ? pCombo->GetPopupList()->GetPopupHWnd() : nullptr;
         }},
    };
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND hWnd = c.open();
        ASSERT_NE(nullptr, hWnd);
        CRect rcWindow;
        ::GetWindowRect(hWnd, &rcWindow);
        CRect rcWithin;
        rcWithin.IntersectRect(rcWindow, rcWork);
        EXPECT_EQ(rcWindow, rcWithin) << rcWindow.left << "," << rcWindow.top << "," << rcWindow.right << ","
                                      << rcWindow.bottom;
        EXPECT_GT(rcWindow.Width() * rcWindow.Height(), 0);
        if (c.pKept != nullptr) {
            EXPECT_EQ(*c.pKept, rcWindow.TopLeft());
        }
    }
    if (pComboDialog != nullptr) DuiSystem::GetInstance()->RemoveDuiDialog(pComboDialog);
    DuiSystem::GetInstance()->RemoveDuiDialog(pOwner);
}

// Every bound of a load just under its limit at once: the window opens, bounded in memory.
TEST(SkinSinks, EveryBoundJustUnderItsLimitAtOnceOpensWithinTheBounds)
{
    std::vector<VxTest::ZipTestEntry> files;
    const std::string title(1400, 'w');
    std::string includes;
    // 230 files of 12 texts of 1,400 characters and four pictures of 64 MiB: 2,994 elements, 231
    // files, 3.9 Mi characters and 256 MiB of pictures. Laying all those texts out takes half a
    // minute, so the first paint lays out its share only; the 32-bit build, under emulation, has
    // a quarter of the files.
    const int nFiles = sizeof(void*) == 4 ? 58 : 230;
    for (int i = 0; i < nFiles; ++i) {
        files.push_back({"xml/p" + std::to_string(i) + ".xml",
                         "<div pos='0,0,-0,-0'>" + Repeat("<text pos='0,0,200,40' title='" + title + "'/>", 12) + "</div>"});
        includes += "<div pos='0,0,-0,-0' xml='p" + std::to_string(i) + ".xml'/>";
    }
    for (int i = 0; i < 4; ++i) {
        files.push_back({"xml/big" + std::to_string(i) + ".png", VxTest::GreyPng(4096, 4096)});
        includes += "<img pos='0,0,-0,-0' image='xml\\big" + std::to_string(i) + ".png' mode='extrude'/>";
    }
    files.push_back({"xml/dlg_sink.xml", SizedDialogXml(1280, 1024, includes)});
    PackageSkin skin(files);
    const PROCESS_MEMORY_COUNTERS before = MemoryCounters();
    const int nGdiBefore = LiveGdiObjects();
    const ULONGLONG ullStart = ::GetTickCount64();
    const double dCpuBefore = CpuSeconds();
    CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_sink.xml", nullptr, L"", FALSE, 0, TRUE);
    ASSERT_NE(nullptr, pDialog);
    const ULONGLONG ullLoaded = ::GetTickCount64();
    const long long llLaidOutBefore = DuiButtonFace::GetCharsLaidOut();
    pDialog->UpdateWindow();
    const long long llLaidOut = DuiButtonFace::GetCharsLaidOut() - llLaidOutBefore;
    std::printf("loaded in %llu ms, first paint %llu ms, %lld characters laid out\n", ullLoaded - ullStart,
                ::GetTickCount64() - ullLoaded, llLaidOut);
    // The window shows after a paint of its share of text; the control that passes it finishes.
    EXPECT_LT(llLaidOut, 2 * kDuiMaxPaintLaidOutChars);
    EXPECT_TRUE(Answers(pDialog));
    const SIZE_T nSpent = HeldSince(before);
    const int nGdiHeld = LiveGdiObjects() - nGdiBefore;
    std::printf("every bound at once: %llu ms, %.2f s of CPU, %llu MB held, %d GDI objects, %d controls\n",
                ::GetTickCount64() - ullStart, CpuSeconds() - dCpuBefore, static_cast<unsigned long long>(nSpent >> 20),
                nGdiHeld, ControlsMade(pDialog->GetBodyControls()));
    EXPECT_LT(nSpent, 400u * 1024 * 1024);
    EXPECT_LT(nGdiHeld, 2 * kDuiMaxLiveDrawCanvases + 1000);
    VxTest::Capture::FromWindow(pDialog->m_hWnd).SavePng(L"skin_sink_every_bound");
    DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
}
