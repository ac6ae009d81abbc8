// Skins that nest their elements without end, and files whose root element is not the one
// their kind needs, all generated here into a small package: each loads what lies within the
// one nesting bound (or nothing), writes its log line, and leaves no stray window.
#include <afxwin.h>

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "../core/ScratchFolder.h"
#include "../core/ZipBuilder.h"
#include "ButtonFace.h"
#include "ControlBaseFont.h"
#include "DlgBase.h"
#include "DlgPopup.h"
#include "DuiGridCtrl.h"
#include "DuiLoadBudget.h"
#include "DuiMenu.h"
#include "DuiPanel.h"
#include "DuiScroll.h"
#include "DuiSystem.h"
#include "DuiTreeCtrl.h"
#include "DuiWorkArea.h"
#include "DuiXmlDocument.h"
#include "DuiXmlNesting.h"
#include "GeneratedPictures.h"
#include "HostileSkinKit.h"
#include "TestSupport.h"

using namespace HostileSkin;

namespace {

const char kNestingLine[] = "elements nested more than 64 deep are skipped";

// The levels of controls below a window: 1 for a window whose controls hold no others.
int ControlLevels(const std::vector<CControlBase*>& vecControls)
{
    int nDeepest = 0;
    for (const CControlBase* pControl : vecControls) {
        if (dynamic_cast<const CDuiScroll*>(pControl) != nullptr) continue;  // a panel's own bars
        int nLevels = 1 + ControlLevels(pControl->GetControls());
        // A tree's nodes are levels of it too.
        if (auto* pTree = dynamic_cast<const CDuiTreeCtrl*>(pControl)) {
            int nNodes = 0;
            while (const_cast<CDuiTreeCtrl*>(pTree)->GetNodeById(CString(L"n") + std::to_wstring(nNodes + 1).c_str()) > 0)
                ++nNodes;
            nLevels = std::max(nLevels, 1 + nNodes);
        }
        nDeepest = std::max(nDeepest, nLevels);
    }
    return nDeepest;
}

// A dialog body holding `nLevels` levels of one kind of nesting element.
struct NestingKind {
    const char* what;
    std::function<std::string(int)> body;
};

std::string NestedDivs(int nLevels) { return Repeat("<div pos='1,1,-1,-1'>", nLevels) + Repeat("</div>", nLevels); }

std::string Numbered(const std::string& before, const std::string& after, int nCount)
{
    std::string out;
    for (int i = 1; i <= nCount; ++i) out += before + std::to_string(i) + after;
    return out;
}

const NestingKind kKinds[] = {
    {"panels", NestedDivs},
    {"tabs and their pages",
     [](int nLevels) {
         return Numbered("<tabctrl pos='0,0,-0,-0'><tab name='t", "'>", nLevels / 2) + Repeat("</tab></tabctrl>", nLevels / 2);
     }},
    {"controls in a grid cell",
     [](int nLevels) {
         return "<gridctrl pos='0,0,-0,-0'><column width='200'/><row id='r'><item title='cell'>" + NestedDivs(nLevels - 1) +
                "</item></row></gridctrl>";
     }},
    {"layouts and their divisions",
     [](int nLevels) {
         nLevels = std::min(nLevels, 40000);  // what one skin file of at most 4 MB holds of these
         return Repeat("<layout pos='0,0,-0,-0' layout-type='vertical'><layout-div div-pos='40'/><layout-div>",
                       nLevels / 2) +
                Repeat("</layout-div></layout>", nLevels / 2);
     }},
    {"tree nodes",
     [](int nLevels) {
         return "<treectrl pos='0,0,-0,-0'>" + Numbered("<node id='n", "'>", nLevels - 1) + Repeat("</node>", nLevels - 1) +
                "</treectrl>";
     }},
};

// Real mouse and key messages across the window: input walks what was loaded. (No press: a
// press that no control takes starts the system's move loop of the window.)
void MoveAcross(HWND hWnd)
{
    for (int x = 5; x < 300; x += 20) ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, x * 2 / 3));
    ::SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(150, 100));
    ::SendMessageW(hWnd, WM_KEYDOWN, VK_TAB, 0);
    ::SendMessageW(hWnd, WM_MOUSELEAVE, 0, 0);
}

}  // namespace

TEST(HostileNesting, EveryKindOfNestingLoadsUpToTheOneBoundAndLogsTheFileOnce)
{
    const LoadTimeBound loadTime(10 * 60 * 1000);  // the bounds under test come first
    ASSERT_EQ(64, kDuiMaxXmlNesting);
    const struct {
        const char* what;
        int nLevels;
        int nLoaded;
        size_t nLines;
    } depths[] = {
        {"at the bound", kDuiMaxXmlNesting, kDuiMaxXmlNesting, 0},
        {"just past it", kDuiMaxXmlNesting + 2, kDuiMaxXmlNesting, 1},
        {"far past it", 100000, kDuiMaxXmlNesting, 1},
    };
    for (const NestingKind& kind : kKinds) {
        for (const auto& depth : depths) {
            SCOPED_TRACE(std::string(kind.what) + ", " + depth.what);
            PackageSkin skin({{"xml/dlg_nested.xml", DialogXml(kind.body(depth.nLevels))}});
            {
                CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_nested.xml", nullptr, L"", FALSE, 0, TRUE);
                ASSERT_NE(nullptr, pDialog);
                EXPECT_EQ(depth.nLoaded, ControlLevels(pDialog->GetBodyControls()));
                EXPECT_EQ(0, CDuiXmlNesting::GetDepth()) << "every level left again";
                pDialog->UpdateWindow();
                MoveAcross(pDialog->GetSafeHwnd());
                VxTest::PumpPending();
                if (depth.nLevels > 1000)
                    VxTest::SaveWindowPng(pDialog->GetSafeHwnd(), L"hostile_nesting_" + std::to_wstring(&kind - kKinds));
                DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
            }
            const std::string log = skin.Log();
            EXPECT_EQ(depth.nLines, CountOf(log, kNestingLine)) << log;
            if (depth.nLines > 0) {
                EXPECT_NE(std::string::npos, log.find("Load xml file dlg_nested.xml failed, " + std::string(kNestingLine)))
                    << log;
            }
        }
    }
}

TEST(HostileNesting, PopupsAndMenusStopAtTheBoundToo)
{
    const LoadTimeBound loadTime(10 * 60 * 1000);  // the bounds under test come first
    const std::string deepMenu = "<menu width='120'>" + Numbered("<menuitem title='m' name='m", "'>", 100000) +
                                 Repeat("</menuitem>", 100000) + "</menu>";
    PackageSkin skin({{"xml/menu_deep.xml", deepMenu}});
    CDlgPopup popup;
    const CString strPopup(("<popup width='200' height='120'>" + NestedDivs(100000) + "</popup>").c_str());
    ASSERT_TRUE(popup.LoadXmlContent(strPopup));
    EXPECT_EQ(kDuiMaxXmlNesting, ControlLevels(popup.GetControls()));

    // A sub-menu is looked for no deeper than anything loads: one far below is none.
    CDuiMenu menu(DuiSystem::GetDefaultFont(L""), 12, 0);
    EXPECT_FALSE(menu.LoadXmlFile(L"menu_deep.xml", nullptr, 10, 10, WM_APP, L"m99999"));
    EXPECT_EQ(nullptr, menu.GetSafeHwnd());
    const std::string log = skin.Log();
    EXPECT_NE(std::string::npos, log.find("Load xml file (popup XML text) failed, " + std::string(kNestingLine))) << log;
}

// A routine of its own: a lambda has the wrong calling convention on 32-bit Windows.
static BOOL CALLBACK CountVisibleWindow(HWND hWnd, LPARAM lParam)
{
    if (::IsWindowVisible(hWnd)) ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

TEST(HostileNesting, AFileWhoseRootIsNotTheElementItsKindNeedsIsRefusedWithNoWindow)
{
    const LoadTimeBound loadTime(10 * 60 * 1000);  // the bounds under test come first
    const std::string wrong = "<?xml version=\"1.0\"?>\n<html><body><div pos='0,0,10,10'/></body></html>\n";
    PackageSkin skin({{"xml/wrong.xml", wrong}});
    int nWindowsBefore = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), CountVisibleWindow, reinterpret_cast<LPARAM>(&nWindowsBefore));
    const struct {
        const char* what;
        const char* root;
        std::function<BOOL()> loads;
    } kinds[] = {
        {"a dialog", "dlg", [] { return DuiSystem::CreateDialogFromXml(L"wrong.xml", nullptr, L"", FALSE, 0, TRUE) != nullptr; }},
        {"a modal dialog", "dlg", [] { return DuiSystem::OpenDialogFromXml(L"wrong.xml", nullptr, L"", TRUE) != 0; }},
        {"a dialog object",
         "dlg",
         [] {
             CDlgBase dialog(102);
             dialog.SetXmlFile(L"xml:wrong.xml");
             return dialog.Create(102, nullptr) || dialog.GetSafeHwnd() != nullptr;
         }},
        {"a popup",
         "popup",
         [] {
             CDlgPopup popup;
             return popup.LoadXmlFile(L"wrong.xml");
         }},
        {"a menu",
         "menu",
         [] {
             CDuiMenu menu(DuiSystem::GetDefaultFont(L""), 12, 0);
             const BOOL bLoaded = menu.LoadXmlFile(L"wrong.xml", nullptr, 10, 10, WM_APP, L"");
             return bLoaded || menu.GetSafeHwnd() != nullptr;
         }},
        {"a panel",
         "div",
         [] {
             CDuiPanel panel(nullptr, nullptr);
             return panel.LoadXmlFile(L"wrong.xml");
         }},
    };
    for (const auto& kind : kinds) {
        EXPECT_FALSE(kind.loads()) << kind.what;
        VxTest::PumpPending();
        EXPECT_EQ(0, skin->GetDuiDialogCount()) << kind.what;
    }
    int nWindowsAfter = 0;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        CountVisibleWindow, reinterpret_cast<LPARAM>(&nWindowsAfter));
    EXPECT_EQ(nWindowsBefore, nWindowsAfter);
    const std::string log = skin.Log();
    for (const char* root : {"dlg", "popup", "menu", "div"}) {
        EXPECT_NE(std::string::npos, log.find(std::string("wrong.xml failed, its root element is <html>, not <") + root + ">"))
            << root << "\n" << log;
    }
}


// ---- One budget per load -----------------------------------------------------------------------

namespace {

const char kBudgetLine[] = "failed, one load takes at most ";

// Every control made from the skin below these, pages and cells' controls included (a panel's
// own bars are not).
int CountControls(const std::vector<CControlBase*>& vecControls)
{
    int nCount = 0;
    for (const CControlBase* pControl : vecControls) {
        if (dynamic_cast<const CDuiScroll*>(pControl) == nullptr) nCount += 1 + CountControls(pControl->GetControls());
    }
    return nCount;
}

// Files "<prefix>0.xml" to "<prefix><n-1>.xml", each a panel holding `wrap` of `nIncludes`
// inclusions of the next: the work doubles (or grows tenfold) per level.
struct WideningKind {
    const char* what;
    std::function<std::string(const std::string& includes)> wrap;
    std::function<std::string(const std::string& next)> include;
};

const WideningKind kWideningKinds[] = {
    {"panels", [](const std::string& inner) { return inner; },
     [](const std::string& next) { return "<div pos='0,0,-0,-0' xml='" + next + "'/>"; }},
    {"tabs", [](const std::string& inner) { return "<tabctrl pos='0,0,-0,-0'>" + inner + "</tabctrl>"; },
     [](const std::string& next) { return "<tab div='" + next + "'/>"; }},
    {"layouts",
     [](const std::string& inner) { return "<layout pos='0,0,-0,-0' layout-type='vertical'>" + inner + "</layout>"; },
     [](const std::string& next) { return "<layout-div div-pos='40' xml='" + next + "'/>"; }},
    {"item-control cells",
     [](const std::string& inner) {
         return "<gridctrl pos='0,0,-0,-0'><column width='200'/><row id='r'><item>" + inner + "</item></row></gridctrl>";
     },
     [](const std::string& next) { return "<div pos='0,0,100,20' xml='" + next + "'/>"; }},
};

std::vector<VxTest::ZipTestEntry> WideningFiles(const WideningKind& kind, int nLevels, int nIncludes)
{
    std::vector<VxTest::ZipTestEntry> files;
    for (int i = 0; i < nLevels; ++i) {
        const std::string next = "w" + std::to_string(i + 1) + ".xml";
        const std::string inner = i + 1 < nLevels ? Repeat(kind.include(next), nIncludes) : "<text title='end'/>";
        files.push_back({"xml/w" + std::to_string(i) + ".xml", "<div pos='0,0,-0,-0'>" + kind.wrap(inner) + "</div>"});
    }
    files.push_back({"xml/dlg_wide.xml", DialogXml("<div pos='0,0,-0,-0' xml='w0.xml'/>")});
    return files;
}

}  // namespace

// What a bounded load costs is linear and small (a second or two on the 64-bit build, about ten
// times that for the 32-bit build under emulation on a loaded machine); what it cost unbounded
// was minutes or no end. The wall-clock bound only tells those apart.
constexpr ULONGLONG kHostileLoadWallMs = 60000;

TEST(HostileBudget, FilesThatIncludeTheNextManyTimesStopAtTheOneBudgetOfTheLoad)
{
    const LoadTimeBound loadTime(10 * 60 * 1000);  // the bounds under test come first
    const struct {
        int nLevels;
        int nIncludes;
    } shapes[] = {{14, 2}, {5, 10}};
    for (const WideningKind& kind : kWideningKinds) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(kind.what) + ", " + std::to_string(shape.nLevels) + " levels of " +
                         std::to_string(shape.nIncludes));
            PackageSkin skin(WideningFiles(kind, shape.nLevels, shape.nIncludes));
            const ULONGLONG ullStart = ::GetTickCount64();
            CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_wide.xml", nullptr, L"", FALSE, 0, TRUE);
            ASSERT_NE(nullptr, pDialog);
            pDialog->UpdateWindow();
            EXPECT_LT(::GetTickCount64() - ullStart, kHostileLoadWallMs);
            EXPECT_LE(CountControls(pDialog->GetBodyControls()), kDuiMaxLoadElements);
            DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
            const std::string log = skin.Log();
            EXPECT_EQ(1u, CountOf(log, kBudgetLine)) << log.substr(0, 2000);
        }
    }
}

TEST(HostileBudget, ResourceListsAreReadOnceEachAndAWrongRootIsRefused)
{
    const LoadTimeBound loadTime(10 * 60 * 1000);  // the bounds under test come first
    // Each list includes the next twice, 30 levels deep; one list has the wrong root element.
    std::vector<VxTest::ZipTestEntry> lists;
    const int nLevels = 30;
    for (int i = 1; i <= nLevels; ++i) {
        const std::string next = "<res type=\"res\" file=\"xml\\r" + std::to_string(i + 1) + ".xml\"/>\n";
        const std::string value = "<res type=\"cfg\" name=\"deepest\" value=\"" + std::to_string(i) + "\"/>\n";
        lists.push_back({"xml/r" + std::to_string(i) + ".xml",
                         "<root>\n" + value + (i < nLevels ? next + next : std::string()) + "</root>\n"});
    }
    lists.push_back({"xml/wrong_list.xml", "<html><res type=\"cfg\" name=\"wrong\" value=\"read\"/></html>"});
    const ULONGLONG ullStart = ::GetTickCount64();
    PackageSkin skin(lists, "<res type=\"res\" file=\"xml\\r1.xml\"/>\n");
    EXPECT_LT(::GetTickCount64() - ullStart, kHostileLoadWallMs);
    EXPECT_EQ(CString(L"30"), skin->GetConfig(L"deepest"));
    // Read once the log is on, which the first list switches on.
    EXPECT_FALSE(skin->LoadResourceXml(L"xml\\wrong_list.xml", L""));
    EXPECT_EQ(CString(L""), skin->GetConfig(L"wrong"));
    const std::string log = skin.Log();
    EXPECT_NE(std::string::npos, log.find("wrong_list.xml failed, its root element is <html>, not <root>")) << log;
}

namespace {

// Strings each made of the next one three times, `nLevels` deep: "[s0]" would be 3^levels long.
std::string DoublingStrings(int nLevels)
{
    std::string entries;
    for (int i = 0; i < nLevels; ++i) {
        const std::string next = "[s" + std::to_string(i + 1) + "]";
        entries += "<res type=\"str\" name=\"s" + std::to_string(i) + "\" value=\"x" + next + next + next + "\"/>\n";
    }
    return entries + "<res type=\"str\" name=\"s" + std::to_string(nLevels) + "\" value=\"abcdefgh\"/>\n";
}

// The log's lines of loads that failed, but for the look-ups of a dialog in places it is not.
std::string BoundLines(const std::string& log)
{
    std::string lines;
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        if (line.find(" failed, ") != std::string::npos && line.find("failed, not found file") == std::string::npos)
            lines += line + "\n";
        at = end + 1;
    }
    return lines;
}

}  // namespace

TEST(HostileBudget, HostilePackagesOpenOrAreRefusedWithinTheBoundsWithOneLogLine)
{
    const LoadTimeBound loadTime(10 * 60 * 1000);  // the bounds under test come first
    std::string spellings;
    for (const char* name : {"d.xmL", "d.xMl", "d.Xml", "D.xml", "d.XML", "D.XML", "xml/d.xml", "xml:d.xml"})
        spellings += std::string("<div pos='0,0,-0,-0' xml='") + name + "'/>";
    const struct {
        const char* what;
        std::vector<VxTest::ZipTestEntry> files;
        std::string listEntries;
        bool bOpens;
        const char* line;
    } packages[] = {
        {"strings each made of the next three times, 14 levels",
         {{"xml/dlg_hostile.xml", DialogXml("<text name='t' pos='0,0,100,20' title='[s0]'/>")}}, DoublingStrings(14), true,
         "failed, at most 65536 characters in one text with its string references"},
        {"100,000 sibling text controls",
         {{"xml/dlg_hostile.xml", DialogXml(Repeat("<text pos='0,0,10,10' title='t'/>", 100000))}}, "", true,
         "failed, one load takes at most 3000 elements, the rest is skipped"},
        {"a tab control with 100,000 tabs",
         {{"xml/dlg_hostile.xml", DialogXml("<tabctrl pos='0,0,-0,-0'>" + Repeat("<tab title='t'/>", 100000) + "</tabctrl>")}},
         "", true, "failed, one load takes at most 3000 elements, the rest is skipped"},
        {"a panel file that includes itself in other spellings",
         {{"xml/d.xml", "<div pos='0,0,-0,-0'>" + spellings + "</div>"},
          {"xml/dlg_hostile.xml", DialogXml("<div pos='0,0,-0,-0' xml='d.xml'/>")}},
         "", true, "failed, already being loaded"},
        {"a dialog 40,000 pixels a side",
         {{"xml/dlg_hostile.xml", "<dlg width='40000' height='40000'><base/><body/></dlg>"}}, "", true,
         "failed, the dialog's size 40000 x 40000 is held to "},
        {"1,000 edits with a frame picture",
         {{"xml/frame.png", VxTest::GreyPng(160, 24)},
          {"xml/dlg_hostile.xml",
           DialogXml(Repeat("<edit pos='10,10,290,40' image='xml\\frame.png' title='t'/>", 1000))}},
         "", true, ""},  // a frame composed once, not per edit
        {"10 picture controls naming one 4096 x 4096 PNG",
         {{"xml/big.png", VxTest::GreyPng(4096, 4096)},
          {"xml/dlg_hostile.xml", DialogXml(Repeat("<img pos='0,0,300,200' image='xml\\big.png' mode='extrude'/>", 10))}},
         "", true, ""},  // one decoded copy, shared
        {"a text control whose title is 300 KB",
         {{"xml/dlg_hostile.xml", DialogXml("<text name='long' pos='0,0,300,200' title='" + Repeat("word ", 60000) + "'/>")}},
         "", true, ""},
        {"a text control whose title is a 3.9 MB attribute",
         {{"xml/dlg_hostile.xml", DialogXml("<text name='long' pos='0,0,300,200' title='" + Repeat("word ", 780000) + "'/>")}},
         "", true, ""},
        {"a progressive JPEG of 4096 px with 10,000 scans",
         {{"xml/scans.jpg", VxTest::ProgressiveJpeg(4096, 10000)},
          {"xml/dlg_hostile.xml", DialogXml("<img pos='0,0,300,200' image='xml\\scans.jpg'/>")}},
         "", true, "scans.jpg failed, it has more than 64 JPEG scans, the limit"},
        {"a PNG with 200,000 text chunks",
         {{"xml/chunks.png", VxTest::GreyPng(16, 16, 200000)},
          {"xml/dlg_hostile.xml", DialogXml("<img pos='0,0,300,200' image='xml\\chunks.png'/>")}},
         "", true, "chunks.png failed, it has more than 256 PNG chunks besides image data, the limit"},
        {"two top-level elements", {{"xml/dlg_hostile.xml", "<doc/><dlg width='300' height='200'><base/><body/></dlg>"}},
         "", false, "dlg_hostile.xml failed, it has 2 top-level elements, not one <dlg>"},
    };
    for (const auto& package : packages) {
        SCOPED_TRACE(package.what);
        PackageSkin skin(package.files, package.listEntries);
        const SIZE_T nPeakBefore = PeakOfWorkingSet();
        const ULONGLONG ullStart = ::GetTickCount64();
        CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_hostile.xml", nullptr, L"", FALSE, 0, TRUE);
        EXPECT_EQ(package.bOpens, pDialog != nullptr);
        if (pDialog != nullptr) {
            pDialog->UpdateWindow();
            CRect rcWindow;
            pDialog->GetWindowRect(&rcWindow);
            EXPECT_LE(rcWindow.Width(), DuiLargestWindowSize().cx);
            EXPECT_LE(rcWindow.Height(), DuiLargestWindowSize().cy);
            if (auto* pText = dynamic_cast<CControlBaseFont*>(pDialog->GetControl(L"t"))) {
                EXPECT_LE(pText->GetTitle().GetLength(), kDuiMaxExpandedTextChars);
            }
            DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        }
        EXPECT_LT(::GetTickCount64() - ullStart, kHostileLoadWallMs);
        EXPECT_LT(PeakOfWorkingSet() - nPeakBefore, 400u * 1024 * 1024);
        const std::string log = skin.Log();
        if (*package.line == '\0')
            EXPECT_EQ("", BoundLines(log)) << "within every bound";
        else
            EXPECT_NE(std::string::npos, log.find(package.line)) << log.substr(0, 2000);
    }
}

namespace {

// Characters of the titles the controls keep, the controls inside them too.
long long KeptTitleChars(const std::vector<CControlBase*>& vecControls)
{
    long long llChars = 0;
    for (const CControlBase* pControl : vecControls) {
        if (auto* pFont = dynamic_cast<const CControlBaseFont*>(pControl)) llChars += pFont->GetTitle().GetLength();
        llChars += KeptTitleChars(pControl->GetControls());
    }
    return llChars;
}

// The log's lines that hold `part`.
size_t LinesWith(const std::string& log, const std::string& part) { return CountOf(log, part); }

// Lines of failures, but for the look-ups of a file in places it is not: each load writes one.
size_t ErrorLines(const std::string& log)
{
    return CountOf(log, " failed") - CountOf(log, "failed, not found file") + CountOf(log, " left out");
}

// Strings s0 .. s<n-1>, each naming the next, the last one a word: a chain of `nLinks` references.
std::string ChainStrings(int nLinks)
{
    std::string entries;
    for (int i = 0; i < nLinks; ++i) {
        const std::string value = i + 1 < nLinks ? "[c" + std::to_string(i + 1) + "]" : std::string("end");
        entries += "<res type=\"str\" name=\"c" + std::to_string(i) + "\" value=\"" + value + "\"/>\n";
    }
    return entries;
}

std::string MenuXml(const std::string& rows) { return "<menu width='120'>" + rows + "</menu>"; }

// `nEach` small controls of every kind that draws a one-line title, each titled `title`.
std::string TitledControls(int nEach, const std::string& title)
{
    std::string controls;
    for (const char* kind : {"button", "textbtn", "linkbtn", "chkbtn", "radiobtn", "hidebtn"})
        controls += Repeat(std::string("<") + kind + " pos='0,0,50,20' title='" + title + "'/>", nEach);
    return controls;
}

}  // namespace

// What a load keeps and repeats is charged: texts written or expanded, the work of expanding,
// menu rows. Each package is judged by what it multiplies (characters kept and scanned, rows
// laid out, log lines); the wall clock and memory only tell bounded from unbounded.
TEST(HostileBudget, WhatALoadKeepsAndRepeatsIsBoundedWithOneLinePerBound)
{
    const LoadTimeBound loadTime(10 * 60 * 1000);  // the bounds under test come first
    // Some lines of each of the controls a dialog can hold: far less than the text they keep.
    constexpr long long kMaxCharsLaidOut = 256 * 1024;
    const std::string bigTitle = Repeat("word ", 780000);
    const std::string chainPanel =
        "<div pos='0,0,-0,-0'>" + Repeat("<text pos='0,0,100,20' title='" + std::string(60000, 'x') + "[c0]'/>", 10) +
        "</div>";
    const struct {
        const char* what;
        std::vector<VxTest::ZipTestEntry> files;
        std::string listEntries;
        const char* menu;  // a menu file to load instead of the dialog
        std::vector<const char*> lines;  // each written once
    } packages[] = {
        {"64 panels each including a file with a 3.9 MB title",
         {{"xml/big.xml", "<div pos='0,0,-0,-0'><text pos='0,0,300,200' title='" + bigTitle + "'/></div>"},
          {"xml/dlg_hostile.xml", DialogXml(Repeat("<div pos='0,0,-0,-0' xml='big.xml'/>", 64))}},
         "",
         nullptr,
         {"failed, one load keeps at most 4194304 characters of text"}},
        {"a title of 320,000 '[' and a ']'",
         {{"xml/dlg_hostile.xml", DialogXml("<text name='t' pos='0,0,100,20' title='" + std::string(320000, '[') + "]'/>")}},
         "<res type=\"str\" name=\"a\" value=\"b\"/>\n",
         nullptr,
         {}},
        {"300 texts of 60 K ending in a 1,024-name reference chain, 30 includes of one panel",
         {{"xml/chain.xml", chainPanel}, {"xml/dlg_hostile.xml", DialogXml(Repeat("<div pos='0,0,-0,-0' xml='chain.xml'/>", 30))}},
         ChainStrings(1024),
         nullptr,
         {"failed, one load keeps at most 4194304 characters of text"}},
        {"a per-text bound, then 4,000 controls",
         {{"xml/dlg_hostile.xml",
           DialogXml("<text name='t' pos='0,0,100,20' title='[s0]'/>" + Repeat("<text pos='0,0,10,10' title='t'/>", 4000))}},
         DoublingStrings(14),
         nullptr,
         {"failed, at most 65536 characters in one text with its string references",
          "failed, one load takes at most 3000 elements, the rest is skipped"}},
        {"a panel that includes a missing file 300 times",
         {{"xml/dlg_hostile.xml", DialogXml(Repeat("<div pos='0,0,-0,-0' xml='missing.xml'/>", 300))}},
         "",
         nullptr,
         {"missing.xml failed, not found file", "lines \"not found file\" left out"}},
        {"a panel that includes itself 2,000 times",
         {{"xml/self.xml", "<div pos='0,0,-0,-0'>" + Repeat("<div pos='0,0,-0,-0' xml='self.xml'/>", 2000) + "</div>"},
          {"xml/dlg_hostile.xml", DialogXml("<div pos='0,0,-0,-0' xml='self.xml'/>")}},
         "",
         nullptr,
         {"failed, already being loaded", "lines \"already being loaded\" left out"}},
        {"2,940 small buttons of six kinds titled by a reference to 20,000 characters",
         {{"xml/dlg_hostile.xml", DialogXml(TitledControls(490, "[w]"))}},
         "<res type=\"str\" name=\"w\" value=\"" + Repeat("word ", 4000) + "\"/>\n",
         nullptr,
         {"failed, one load keeps at most 4194304 characters of text"}},
        {"a menu of 2,000 rows", {{"xml/menu_hostile.xml", MenuXml(Repeat("<item title='row'/>", 2000))}}, "",
         "menu_hostile.xml", {}},
        {"a menu of 100,000 separators",
         {{"xml/menu_hostile.xml", MenuXml(Repeat("<item type='separator'/>", 100000))}},
         "",
         "menu_hostile.xml",
         {"failed, one load takes at most 3000 elements, the rest is skipped"}},
        {"a menu of 3,100 rows",
         {{"xml/menu_hostile.xml", MenuXml(Repeat("<item title='row'/>", 3100))}},
         "",
         "menu_hostile.xml",
         {"failed, one load takes at most 3000 elements, the rest is skipped"}},
        {"a menu of twenty rows at the 64 Ki text limit",
         {{"xml/menu_hostile.xml", "<menu>" + Repeat("<item title='" + std::string(65536, 'w') + "'/>", 20) + "</menu>"}},
         "",
         "menu_hostile.xml",
         {"the popup's size "}},
    };
    for (const auto& package : packages) {
        SCOPED_TRACE(package.what);
        PackageSkin skin(package.files, package.listEntries);
        const SIZE_T nPeakBefore = PeakOfWorkingSet();
        const long long llScannedBefore = CDuiLoadBudget::GetScannedChars();
        const long long llRowsBefore = CDuiMenu::GetRowsLaidOut();
        const long long llLaidOutBefore = DuiButtonFace::GetCharsLaidOut();
        const ULONGLONG ullStart = ::GetTickCount64();
        long long llKept = 0;
        if (package.menu == nullptr) {
            CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_hostile.xml", nullptr, L"", FALSE, 0, TRUE);
            ASSERT_NE(nullptr, pDialog);
            pDialog->UpdateWindow();
            llKept = KeptTitleChars(pDialog->GetBodyControls());
            DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        } else {
            CDuiMenu menu(DuiSystem::GetDefaultFont(L""), 12, 0);
            menu.LoadXmlFile(CString(package.menu), nullptr, 10, 10, WM_APP, L"");
            ASSERT_NE(nullptr, menu.GetSafeHwnd());
            menu.ShowWindow(SW_SHOWNOACTIVATE);
            menu.UpdateWindow();
            CRect rcWindow;
            menu.GetWindowRect(&rcWindow);
            EXPECT_LE(rcWindow.Width(), DuiLargestWindowSize().cx);
            EXPECT_LE(rcWindow.Height(), DuiLargestWindowSize().cy);
            llKept = KeptTitleChars(menu.GetControls());
            EXPECT_LE(CountControls(menu.GetControls()), kDuiMaxLoadElements);
        }
        EXPECT_LT(::GetTickCount64() - ullStart, kHostileLoadWallMs);
        EXPECT_LT(PeakOfWorkingSet() - nPeakBefore, 400u * 1024 * 1024);
        // An ellipsis a cut text ends in is one character more.
        EXPECT_LE(llKept, kDuiMaxLoadTextChars + 64);
        EXPECT_LE(CDuiLoadBudget::GetScannedChars() - llScannedBefore, kDuiMaxLoadScannedChars);
        EXPECT_LE(CDuiMenu::GetRowsLaidOut() - llRowsBefore, 3 * kDuiMaxLoadElements);
        // A text is laid out only as far as its place shows it, whatever it keeps.
        const long long llLaidOut = DuiButtonFace::GetCharsLaidOut() - llLaidOutBefore;
        EXPECT_LE(llLaidOut, kMaxCharsLaidOut);
        std::printf("%s: %llu ms, %llu MB, %lld characters kept, %lld scanned, %lld rows, %lld characters laid out\n",
                    package.what, ::GetTickCount64() - ullStart,
                    static_cast<unsigned long long>((PeakOfWorkingSet() - nPeakBefore) >> 20), llKept,
                    CDuiLoadBudget::GetScannedChars() - llScannedBefore, CDuiMenu::GetRowsLaidOut() - llRowsBefore,
                    llLaidOut);
        const std::string log = skin.Log();
        for (const char* line : package.lines) EXPECT_EQ(1u, LinesWith(log, line)) << line << "\n" << log.substr(0, 2000);
        EXPECT_LE(ErrorLines(log), package.lines.size() + 2) << log.substr(0, 2000);
    }
}

// ---- What pictures and the package keep ---------------------------------------------------------

namespace {

SIZE_T ResidentBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return counters.WorkingSetSize;
}

// The progressive JPEG with one zero byte right after its frame header, which a decoder skips.
std::string ZeroAfterFrame(const std::string& jpeg)
{
    const size_t frame = jpeg.find("\xFF\xC2");
    const size_t end = frame + 2 + ((static_cast<BYTE>(jpeg[frame + 2]) << 8) | static_cast<BYTE>(jpeg[frame + 3]));
    return jpeg.substr(0, end) + std::string(1, '\0') + jpeg.substr(end);
}

// `nCount` panel files of 4 MB each (a comment), named p0.xml.., and a dialog that includes them all.
std::vector<VxTest::ZipTestEntry> LargePanels(int nCount, const std::string& deflated, DWORD dwCrc, DWORD dwSize)
{
    std::vector<VxTest::ZipTestEntry> files;
    std::string body;
    for (int i = 0; i < nCount; ++i) {
        VxTest::ZipTestEntry entry;
        entry.name = "xml/p" + std::to_string(i) + ".xml";
        entry.deflated = &deflated;
        entry.crc = dwCrc;
        entry.uncompressedSize = dwSize;
        files.push_back(entry);
        body += "<div pos='0,0,10,10' xml='p" + std::to_string(i) + ".xml'/>";
    }
    files.push_back({"xml/dlg_hostile.xml", DialogXml(body + "<button name='close' pos='-30,0,-0,30' title='x'/>")});
    return files;
}

}  // namespace

// A few KB of skin that names large pictures many times or many large package entries: what
// the load keeps stays within its budget, what passes it is left out with one line per bound,
// and the rest of the dialog, its close button included, is made.
TEST(HostileBudget, PicturesAndPackageEntriesCostWhatTheLoadKeeps)
{
    const LoadTimeBound loadTime(10 * 60 * 1000);  // the bounds under test come first
    std::string panel = "<div pos='0,0,-0,-0'><!--";
    panel += std::string(4 * 1024 * 1024 - 64, 'x') + "--></div>";
    const std::string deflated = VxTest::RawDeflate(panel);
    const DWORD dwCrc = crc32(0, reinterpret_cast<const Bytef*>(panel.data()), static_cast<uInt>(panel.size()));
    const DWORD dwPanel = static_cast<DWORD>(panel.size());
    panel.clear();
    panel.shrink_to_fit();

    const std::string big = VxTest::GreyPng(4096, 4096);
    const std::string close = "<button name='close' pos='-30,0,-0,30' title='x'/>";
    std::string holders = "<img pos='0,0,30,30' image='xml\\big.png'/><tabctrl pos='0,40,-0,-0'>" +
                          Repeat("<tab title='t' image='xml\\big.png'/>", 10) + "</tabctrl>";
    holders += Repeat("<button pos='0,0,40,30' img-btn='xml\\big.png'/>", 10);
    holders += Repeat("<edit pos='0,0,90,30' left-image='xml\\big.png' small-image='xml\\big.png'/>", 10);
    holders += Repeat("<combobox pos='0,0,90,30' head-image='xml\\big.png'/>", 10);
    std::string distinct;
    std::vector<VxTest::ZipTestEntry> distinctFiles;
    for (int i = 0; i < 6; ++i) {
        distinctFiles.push_back({"xml/big" + std::to_string(i) + ".png", big});
        distinct += "<img pos='0,0,30,30' image='xml\\big" + std::to_string(i) + ".png'/>";
    }
    distinctFiles.push_back({"xml/dlg_hostile.xml", DialogXml(distinct + close)});

    const struct {
        const char* what;
        std::vector<VxTest::ZipTestEntry> files;
        const char* line;  // one line of the bound, or none at all when empty
    } packages[] = {
        {"a 4096 px JPEG of 10,000 scans behind one zero byte",
         {{"xml/scans.jpg", ZeroAfterFrame(VxTest::ProgressiveJpeg(4096, 10000))},
          {"xml/dlg_hostile.xml", DialogXml("<img pos='0,0,300,200' image='xml\\scans.jpg'/>" + close)}},
         "scans.jpg failed, it has more than 64 JPEG scans, the limit"},
        {"a GIF of 100,000 frames",
         {{"xml/frames.gif", VxTest::AnimatedGif(1, 1, 100000)},
          {"xml/dlg_hostile.xml", DialogXml("<img pos='0,0,300,200' image='xml\\frames.gif'/>" + close)}},
         "frames.gif failed, it has more than 1024 frames or pages, the limit"},
        // Tabs and image buttons share the one decoded picture: within the budget.
        {"10 tabs naming one 4096 x 4096 PNG",
         {{"xml/big.png", big},
          {"xml/dlg_hostile.xml", DialogXml("<tabctrl pos='0,0,-0,-0'>" + Repeat("<tab title='t' image='xml\\big.png'/>", 10) +
                                            "</tabctrl>" + close)}},
         ""},
        {"10 image buttons naming one 4096 x 4096 PNG",
         {{"xml/big.png", big},
          {"xml/dlg_hostile.xml", DialogXml(Repeat("<button pos='0,0,40,30' img-btn='xml\\big.png'/>", 10) + close)}},
         ""},
        // Edits and drop-down lists share it too: every holder together, still one decode.
        {"10 of each holder naming one 4096 x 4096 PNG",
         {{"xml/big.png", big}, {"xml/dlg_hostile.xml", DialogXml(holders + close)}},
         ""},
        {"six distinct 4096 x 4096 pictures before the close button", distinctFiles,
         "big4.png failed, one load takes at most 268435456 bytes of decoded pictures"},
        {"255 panels each including a distinct 4 MB file", LargePanels(255, deflated, dwCrc, dwPanel),
         "failed, one load takes at most 67108864 bytes of inflated package entries"},
    };
    for (const auto& package : packages) {
        SCOPED_TRACE(package.what);
        PackageSkin skin(package.files);
        const SIZE_T nResidentBefore = ResidentBytes();
        const SIZE_T nPeakBefore = PeakOfWorkingSet();
        const ULONGLONG ullStart = ::GetTickCount64();
        CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_hostile.xml", nullptr, L"", FALSE, 0, TRUE);
        ASSERT_NE(nullptr, pDialog);
        pDialog->UpdateWindow();
        EXPECT_NE(nullptr, pDialog->GetControl(L"close")) << "the rest of the load goes on";
        // What the load keeps, the package's inflated entries included, while the dialog lives.
        EXPECT_LT(static_cast<long long>(ResidentBytes()) - static_cast<long long>(nResidentBefore), 400ll * 1024 * 1024);
        DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        EXPECT_LT(::GetTickCount64() - ullStart, kHostileLoadWallMs);
        EXPECT_LT(PeakOfWorkingSet() - nPeakBefore, 400u * 1024 * 1024);
        const std::string log = skin.Log();
        if (package.line[0] == '\0') {
            EXPECT_EQ(0u, CountOf(log, "failed, one load takes at most")) << BoundLines(log).substr(0, 2000);
        } else {
            EXPECT_EQ(1u, CountOf(log, package.line)) << BoundLines(log).substr(0, 2000);
        }
    }
}
