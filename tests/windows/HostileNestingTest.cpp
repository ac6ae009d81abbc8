// Skins that nest their elements without end, and files whose root element is not the one
// their kind needs, all generated here into a small package: each loads what lies within the
// one nesting bound (or nothing), writes its log line, and leaves no stray window.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "../core/ScratchFolder.h"
#include "../core/ZipBuilder.h"
#include "DlgBase.h"
#include "DlgPopup.h"
#include "DuiGridCtrl.h"
#include "DuiMenu.h"
#include "DuiPanel.h"
#include "DuiScroll.h"
#include "DuiSystem.h"
#include "DuiTreeCtrl.h"
#include "DuiXmlDocument.h"
#include "DuiXmlNesting.h"
#include "TestSupport.h"

namespace {

const char kNestingLine[] = "elements nested more than 64 deep are skipped";

std::string Repeat(const std::string& text, int nCount)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) out += text;
    return out;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A program folder whose "Vexanor.ui" holds the given files besides a resource list that
// switches the framework log on, and the framework object rooted there.
class PackageSkin {
public:
    explicit PackageSkin(std::vector<VxTest::ZipTestEntry> entries)
    {
        entries.insert(entries.begin(), {"xml/resource.xml", "<?xml version=\"1.0\"?>\n<root>\n"
                                                             "<res type=\"cfg\" name=\"logfile\" value=\"skin.log\"/>\n"
                                                             "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
                                                             "</root>\n"});
        VxTest::WriteWholeFile(root / L"Vexanor.ui", VxTest::BuildZip(entries).bytes);
        ::CreateDirectoryW((root / L"log").c_str(), nullptr);
        DuiSystem::SetRootPath(CString(root.Path().c_str()) + L"\\");
        m_pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 2052, L"Vexanor.ui", 11161, 102, L"");
    }
    ~PackageSkin()
    {
        if (DuiSystem::GetInstance() == m_pSystem) DuiSystem::ReleaseInstance();
        DuiSystem::SetRootPath(L"");
    }
    PackageSkin(const PackageSkin&) = delete;
    PackageSkin& operator=(const PackageSkin&) = delete;

    std::string Log() const { return VxTest::ReadWholeFile(root / L"log\\skin.log"); }
    DuiSystem* operator->() const { return m_pSystem; }

    VxTest::ScratchFolder root;

private:
    DuiSystem* m_pSystem = nullptr;  // owned through DuiSystem::ReleaseInstance
};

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

std::string DialogXml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width='300' height='200' crbk='E8EEF4'><base/><body>" + body +
           "</body></dlg>\n";
}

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

