// Each sink a load or a window spends on (pixels, GDI objects, log lines, files, texts, load
// time) pushed through the kinds of control the other sink tests leave out: lists, grids and
// trees, drop-down lists, the "dlg:" and "menu:" actions of a control, rich edits. A table per
// sink, a row per control, each judged by what was spent, never by what the XML holds.
#include <afxwin.h>

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../core/ScratchFolder.h"
#include "DlgBase.h"
#include "DuiComboBox.h"
#include "DuiDrawBuffer.h"
#include "DuiGdiCharge.h"
#include "DuiGridCtrl.h"
#include "DuiLimits.h"
#include "DuiLogWriter.h"
#include "DuiRichEdit.h"
#include "DuiSystem.h"
#include "GeneratedPictures.h"
#include "HostileSkinKit.h"
#include "PopupList.h"
#include "TestSupport.h"
#include "DuiWkeView.h"
#include "wke.h"

using namespace HostileSkin;

namespace {

// The text with "#" replaced by 0, 1, 2, ... in each of its copies.
std::string Numbered(const std::string& text, int nCount)
{
    std::string out;
    for (int i = 0; i < nCount; ++i) {
        std::string copy = text;
        for (size_t at = copy.find('#'); at != std::string::npos; at = copy.find('#', at))
            copy.replace(at, 1, std::to_string(i));
        out += copy;
    }
    return out;
}

CDlgBase* OpenAndPaint(LPCWSTR lpszFile = L"dlg_sink.xml")
{
    CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(lpszFile, nullptr, L"", FALSE, 0, TRUE);
    if (pDialog != nullptr) pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return pDialog;
}

// Presses a combo box's drop-down button as the mouse does; the list it opened, or null.
CPopupList* DropDown(CDlgBase& dialog, const wchar_t* lpszCombo)
{
    auto* pCombo = dynamic_cast<CDuiComboBox*>(dialog.GetControl(lpszCombo));
    if (pCombo == nullptr) return nullptr;
    const CPoint point = pCombo->GetSmallImageRect().CenterPoint();
    dialog.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    return pCombo->GetPopupList();
}

struct SinkRow {
    const char* what;
    std::vector<VxTest::ZipTestEntry> files;
};

// The drop-down button's picture: four frames, so the button has a face to press.
VxTest::ZipTestEntry Arrow() { return {"xml/arrow.png", VxTest::GreyPng(64, 16)}; }

// A few screens' worth of pixels: what a window may spend on them, whatever its controls.
constexpr SIZE_T kPixelSpendBound = 256u * 1024 * 1024;
// What the user waits for a window to open, whatever its package holds.
constexpr ULONGLONG kShownBound = 5000;

// Windows' default quota is 10,000 GDI objects a process; a skin takes well under it.
constexpr int kGdiSpendBound = 2 * kDuiMaxDrawBuffers + 1000;

}  // namespace

// ---- Pixels -------------------------------------------------------------------------------------

// Item controls draw their rows into a picture of their own: it holds what can show, not the
// control's whole rectangle or every column's width.
TEST(SinksThroughEveryControl, PixelsOfItemControlsAreWhatShows)
{
    const SinkRow rows[] = {
        {"a list of 9000 x 9000 with 500 rows",
         {{"xml/dlg_sink.xml",
           SizedDialogXml(400, 300, "<listctrl pos='0,0,9000,9000'>" + Repeat("<row id='r' title='t'/>", 500) + "</listctrl>")}}},
        {"a tree of 9000 x 9000 with 500 nodes",
         {{"xml/dlg_sink.xml",
           SizedDialogXml(400, 300, "<treectrl pos='0,0,9000,9000'><column width='9000'/>" +
                                     Repeat("<node id='n'><item title='t'/></node>", 500) + "</treectrl>")}}},
        {"a grid of 20000 x 20000 with 500 rows",
         {{"xml/dlg_sink.xml",
           SizedDialogXml(400, 300, "<gridctrl pos='0,0,20000,20000'>" + Repeat("<row id='r' title='t'/>", 500) + "</gridctrl>")}}},
        {"a grid of 20 columns of 20,000 pixels",
         {{"xml/dlg_sink.xml",
           SizedDialogXml(400, 300, "<gridctrl pos='0,0,-0,-0'>" + Repeat("<column width='20000'/>", 20) +
                                     Repeat("<row id='r'><item title='t'/></row>", 20) + "</gridctrl>")}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PackageSkin skin(row.files);
        const PROCESS_MEMORY_COUNTERS before = MemoryCounters();
        const ULONGLONG ullStart = ::GetTickCount64();
        CDlgBase* pDialog = OpenAndPaint();
        ASSERT_NE(nullptr, pDialog);
        const ULONGLONG ullShown = ::GetTickCount64() - ullStart;
        const SIZE_T nSpent = HeldSince(before);
        // A control's picture lives in a mapping of the pagefile, dropped from the working set
        // once drawn: the peak shows what its paint touched.
        const SIZE_T nPeakNow = MemoryCounters().PeakWorkingSetSize;
        const SIZE_T nPeak = nPeakNow > before.PeakWorkingSetSize ? nPeakNow - before.WorkingSetSize : 0;
        EXPECT_TRUE(Answers(pDialog));
        std::printf("%s: %llu MB held after the paint, peak %llu MB above the start, shown in %llu ms\n", row.what,
                    static_cast<unsigned long long>(nSpent >> 20), static_cast<unsigned long long>(nPeak >> 20), ullShown);
        EXPECT_LT(nSpent, kPixelSpendBound);
        EXPECT_LT(nPeak, kPixelSpendBound);
        EXPECT_LT(ullShown, kShownBound);
        VxTest::Capture::FromWindow(pDialog->m_hWnd).SavePng((L"sinks_every_control_pixels_" + std::to_wstring(&row - rows)).c_str());
        DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
    }
}

// ---- GDI objects --------------------------------------------------------------------------------

// Three dialogs of 700 lists, trees or grids hold few GDI objects between them: a control's
// picture of its rows keeps none between paints.
TEST(SinksThroughEveryControl, GdiObjectsOfItemControlsAndHostsStayUnderTheQuota)
{
    const int nControls = kEmulated ? 250 : 700;
    const SinkRow rows[] = {
        {"lists", {{"xml/dlg_sink.xml", SizedDialogXml(400, 300, Repeat("<listctrl pos='0,0,60,40'><row id='r' title='t'/></listctrl>", nControls))}}},
        {"trees", {{"xml/dlg_sink.xml", SizedDialogXml(400, 300, Repeat("<treectrl pos='0,0,60,40'><node id='n'><item title='t'/></node></treectrl>", nControls))}}},
        {"grids", {{"xml/dlg_sink.xml", SizedDialogXml(400, 300, Repeat("<gridctrl pos='0,0,60,40'><column width='60'/><row id='r'><item title='t'/></row></gridctrl>", nControls))}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PackageSkin skin(row.files);
        const int nBefore = CDuiDrawBuffer::CountProcessGdiObjects();
        std::vector<CDlgBase*> dialogs;
        for (int i = 0; i < 3; ++i) {
            dialogs.push_back(OpenAndPaint());
            ASSERT_NE(nullptr, dialogs.back());
        }
        const int nHeld = CDuiDrawBuffer::CountProcessGdiObjects() - nBefore;
        std::printf("three dialogs of %d %s: %d GDI objects held\n", nControls, row.what, nHeld);
        EXPECT_LT(nHeld, kGdiSpendBound);
        for (CDlgBase* pDialog : dialogs) {
            EXPECT_TRUE(Answers(pDialog));
            DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        }
    }
}

namespace {

// The web view is the application's control: its factory record, as the program adds it.
void AddWebViewFactory()
{
    auto* pFactory = new DuiControlFactory;  // the framework's from here on
    pFactory->pfnGetTag = &CDuiWkeView::GetControlTag;
    pFactory->pfnCreate = &CDuiWkeView::CreateControl;
    pFactory->pfnShutdown = &wkeShutdown;
    DuiSystem::GetInstance()->AddControlFactory(pFactory);
}

}  // namespace

// Controls that hold GDI objects of their own while they live stay under one bound of the
// process: three dialogs of them open and answer. The system's rich edit engine holds an object
// each and is charged to the bound (past it a rich edit is made without one, with a line per
// load); a web view's page is drawn through the library's one canvas and fonts, and its control
// keeps the picture in plain memory, so views hold none, also those the library keeps after
// their control is gone. Closing the dialogs gives every object back.
TEST(SinksThroughEveryControl, ControlsHoldingGdiObjectsOfTheirOwnStayUnderTheProcessBound)
{
    VxTest::ScratchFolder pages;
    const std::wstring page = pages / L"page.html";
    VxTest::WriteWholeFile(page, "<html><body><h1>Title</h1><p>Some <b>bold</b> text and <a href='x'>a link</a></p>"
                                 "<h2>More</h2><p><small>small print</small></p></body></html>");
    const struct {
        const char* what;
        std::string control;
        int nPerDialog;
        bool bCharged;  // charged to the bound: past it the control is made without its objects
    } rows[] = {
        {"rich edits", "<richedit pos='0,0,60,20'/>", kEmulated ? 1400 : 1500, true},
        {"web views", "<wkeview pos='0,0,60,40' url='" + std::string(CStringA(page.c_str())) + "'/>", 150, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PackageSkin skin({{"xml/dlg_sink.xml", SizedDialogXml(400, 300, Repeat(row.control, row.nPerDialog))},
                          {"xml/dlg_one.xml", SizedDialogXml(400, 300, row.control)}});
        AddWebViewFactory();
        // What the first control of its kind starts once a process (the library, the engine) is
        // not what the dialogs hold.
        CDlgBase* pFirst = OpenAndPaint(L"dlg_one.xml");
        ASSERT_NE(nullptr, pFirst);
        DuiSystem::GetInstance()->RemoveDuiDialog(pFirst);
        const int nBefore = CDuiDrawBuffer::CountProcessGdiObjects();
        const int nChargedBefore = CDuiGdiCharge::GetChargedCount();
        const ULONGLONG ullStart = ::GetTickCount64();
        std::vector<CDlgBase*> dialogs;
        for (int i = 0; i < 3; ++i) {
            dialogs.push_back(OpenAndPaint());
            ASSERT_NE(nullptr, dialogs.back());
        }
        const int nHeld = CDuiDrawBuffer::CountProcessGdiObjects() - nBefore;
        for (CDlgBase* pDialog : dialogs) EXPECT_TRUE(Answers(pDialog));
        for (CDlgBase* pDialog : dialogs) DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        const int nLeft = CDuiDrawBuffer::CountProcessGdiObjects() - nBefore;
        std::printf("three dialogs of %d %s: %d GDI objects held, %d left once closed, %llu ms\n", row.nPerDialog, row.what,
                    nHeld, nLeft, ::GetTickCount64() - ullStart);
        EXPECT_LT(nHeld, kDuiMaxProcessGdiObjects);
        EXPECT_LT(nLeft, row.nPerDialog) << "objects left behind by the closed dialogs' controls";
        EXPECT_EQ(nChargedBefore, CDuiGdiCharge::GetChargedCount());
        const size_t nLines = CountOf(skin.Log(), "GDI objects that controls hold");
        EXPECT_GE(nLines, row.bCharged ? 1u : 0u) << skin.Log().substr(0, 2000);
        EXPECT_LE(nLines, row.bCharged ? dialogs.size() : 0u) << "one line a load";
    }
}

// ---- Log lines ----------------------------------------------------------------------------------

// What a drop-down list loads when it opens is a load of its own: its lines are charged to one
// quota and the log is opened once, however many of its rows refuse what they name.
TEST(SinksThroughEveryControl, ADropDownWritesItsQuotaOfLinesThroughOneOpeningOfTheLog)
{
    const int nItems = kEmulated ? 500 : 2000;
    const SinkRow rows[] = {
        {"a combo box's items each naming another missing picture",
         {Arrow(), {"xml/dlg_sink.xml", SizedDialogXml(400, 300, "<combobox name='combo' pos='10,10,200,34' small-image='xml\\arrow.png'>" +
                                                           Numbered("<item name='n#' value='#' image='skins\\none#.png'/>", nItems) +
                                                           "</combobox>")}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PackageSkin skin(row.files);
        CDlgBase* pDialog = OpenAndPaint();
        ASSERT_NE(nullptr, pDialog);
        const size_t nLinesBefore = CountOf(skin.Log(), "\n");
        const long nOpenedBefore = CDuiLogWriter::GetInstance()->GetFilesOpened();
        CPopupList* pList = DropDown(*pDialog, L"combo");
        ASSERT_NE(nullptr, pList);
        const std::string log = skin.Log();
        const size_t nLines = CountOf(log, "\n") - nLinesBefore;
        const long nOpened = CDuiLogWriter::GetInstance()->GetFilesOpened() - nOpenedBefore;
        std::printf("%s: %zu lines through %ld openings of the log\n", row.what, nLines, nOpened);
        EXPECT_GT(pList->GetItemCount(), 0);
        EXPECT_LE(nLines, static_cast<size_t>(kDuiMaxLoadLogLines) + 2) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
        EXPECT_LE(nOpened, 1) << "times the log was opened";
        EXPECT_TRUE(Answers(pDialog));
        DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
    }
}

// ---- Files outside ------------------------------------------------------------------------------

namespace {

// A name for a file outside the skin: absolute, or climbing from wherever the skin looks,
// past the drive's root (where a climb stops) and down again.
std::string OutsideName(const std::wstring& path, bool bAbsolute)
{
    const std::string strPath(CStringA(path.c_str()));
    return bAbsolute ? strPath : Repeat("..\\", 24) + strPath.substr(3);
}

}  // namespace

// A name a skin gives is the skin's whenever it is read: a drop-down list's file and its rows'
// pictures, read when the list opens, are refused outside the package and the skin's folder.
TEST(SinksThroughEveryControl, ADropDownReadsNothingOutsideThePackage)
{
    VxTest::ScratchFolder holder;
    const std::wstring listFile = holder / L"outside_list.xml";
    const std::wstring picture = holder / L"outside.png";
    VxTest::WriteWholeFile(listFile, "<popup><item name='leak' value='secret'/></popup>");
    VxTest::WriteWholeFile(picture, VxTest::GreyPng(32, 32));
    const struct {
        const char* what;
        std::wstring file;
        std::function<std::string(const std::string&)> combo;  // the combo box named "combo", naming it
    } rows[] = {
        {"a combo box's list file", listFile,
         [](const std::string& name) {
             return "<combobox name='combo' pos='10,10,200,34' small-image='xml\\arrow.png' xml='" + name + "'/>";
         }},
        {"a combo box's item picture", picture,
         [](const std::string& name) {
             return "<combobox name='combo' pos='10,10,200,34' small-image='xml\\arrow.png'><item name='n' value='v' "
                    "image='" + name + "'/></combobox>";
         }},
        {"a combo box's head picture", picture,
         [](const std::string& name) {
             return "<combobox name='combo' pos='10,10,200,34' small-image='xml\\arrow.png' head-image='" + name +
                    "'><item name='n' value='v'/></combobox>";
         }},
        {"a combo box's delete picture", picture,
         [](const std::string& name) {
             return "<combobox name='combo' pos='10,10,200,34' small-image='xml\\arrow.png' del-image='" + name +
                    "'><item name='n' value='v'/></combobox>";
         }},
    };
    for (const auto& row : rows) {
        for (bool bAbsolute : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (bAbsolute ? ", absolute" : ", climbing"));
            PackageSkin skin({Arrow(), {"xml/dlg_sink.xml", SizedDialogXml(400, 300, row.combo(OutsideName(row.file, bAbsolute)))}});
            CDlgBase* pDialog = OpenAndPaint();
            ASSERT_NE(nullptr, pDialog);
            const ULONGLONG ullDecodedBefore = skin->GetDecodedPictureBytes();
            CPopupList* pList = DropDown(*pDialog, L"combo");
            ASSERT_NE(nullptr, pList);
            bool bLeaked = skin->GetDecodedPictureBytes() != ullDecodedBefore;
            for (int i = 0; i < pList->GetItemCount(); ++i) {
                CString strName;
                pList->GetItemName(i, strName);
                bLeaked = bLeaked || strName == L"leak";
            }
            EXPECT_FALSE(bLeaked) << "the file outside was read";
            EXPECT_NE(std::string::npos, skin.Log().find("refused, a skin's files lie inside its package or its folder"))
                << skin.Log().substr(0, 2000);
            DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        }
    }
}

// The files a control's "dlg:" and "menu:" actions name are the skin's too, read when the
// control is clicked: one outside the package and the skin's folder is refused with a line and
// never read (its parse failure would name it).
TEST(SinksThroughEveryControl, AControlsActionsReadNothingOutsideThePackage)
{
    VxTest::ScratchFolder holder;
    const std::wstring outside = holder / L"outside_action.xml";
    VxTest::WriteWholeFile(outside, "this is no XML <");
    for (const char* kind : {"dlg:", "menu:"}) {
        for (bool bAbsolute : {true, false}) {
            SCOPED_TRACE(std::string(kind) + (bAbsolute ? ", absolute" : ", climbing"));
            PackageSkin skin({{"xml/dlg_sink.xml", SizedDialogXml(400, 300, "<button name='b' pos='10,10,110,40' title='b' action='" +
                                                                        std::string(kind) + OutsideName(outside, bAbsolute) + "'/>")}});
            CDlgBase* pDialog = OpenAndPaint();
            ASSERT_NE(nullptr, pDialog);
            pDialog->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 20));
            pDialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 20));
            pDialog->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 20));
            const std::string log = skin.Log();
            EXPECT_EQ(std::string::npos, log.find("Parse xml file")) << "the file outside was read: " << log.substr(0, 2000);
            EXPECT_NE(std::string::npos, log.find("refused, a skin's files lie inside its package or its folder"))
                << log.substr(0, 2000);
            EXPECT_TRUE(Answers(pDialog));
            DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        }
    }
}

// ---- Texts --------------------------------------------------------------------------------------

namespace {

// UTF-16 text of that many characters in lines of 80.
std::string Utf16Lines(size_t nChars)
{
    std::string bytes;
    bytes.reserve(2 * nChars);
    for (size_t i = 0; i < nChars; ++i) {
        bytes += (i % 80 == 79) ? '\n' : 'w';
        bytes += '\0';
    }
    return bytes;
}

}  // namespace

// A rich edit takes a bounded text from its file, whatever its "maxchar": rich edits whose
// files are as long as a package entry may be keep at most the bound each, with one line, and
// the load is charged for what they keep.
TEST(SinksThroughEveryControl, RichEditsTakeABoundedTextFromTheirFiles)
{
    const int nEdits = 3;
    PackageSkin skin({{"skins/big.txt", Utf16Lines(kZipMaxEntrySize / 2 - 1)},
                      {"xml/dlg_sink.xml",
                       SizedDialogXml(400, 300, Repeat("<richedit pos='0,0,300,100' multiline='1' maxchar='2147483647' file='big.txt'/>",
                                                    nEdits))}});
    const PROCESS_MEMORY_COUNTERS before = MemoryCounters();
    const ULONGLONG ullStart = ::GetTickCount64();
    CDlgBase* pDialog = OpenAndPaint();
    ASSERT_NE(nullptr, pDialog);
    std::vector<int> vecKept;
    for (CControlBase* pControl : pDialog->GetBodyControls()) {
        if (auto* pEdit = dynamic_cast<CDuiRichEdit*>(pControl)) vecKept.push_back(pEdit->GetText().GetLength());
    }
    std::printf("%d rich edits of %lu-byte files: %d characters kept by the first, %llu MB held, %llu ms\n", nEdits,
                static_cast<unsigned long>(kZipMaxEntrySize), vecKept.empty() ? 0 : vecKept[0], static_cast<unsigned long long>(HeldSince(before) >> 20),
                ::GetTickCount64() - ullStart);
    ASSERT_EQ(static_cast<size_t>(nEdits), vecKept.size());
    for (int nKept : vecKept) {
        EXPECT_GT(nKept, 0);
        EXPECT_LE(nKept, kDuiMaxRichEditChars);
    }
    EXPECT_TRUE(Answers(pDialog));
    DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
    EXPECT_EQ(1u, CountOf(skin.Log(), "at most 65536 characters a rich edit holds")) << skin.Log().substr(0, 2000);
}

// ---- Load time ----------------------------------------------------------------------------------

// A grid's columns are elements of the load like its rows, and the grid lays them out once:
// each column laid all of them out again, by a walk over all of them per column, so 2,990
// columns took 13.7 s to load. Columns too wide to add up still open and paint.
TEST(SinksThroughEveryControl, AGridsColumnsAreChargedAndLaidOutOnce)
{
    const struct {
        const char* what;
        int nWritten;
        const char* width;
        bool bPastTheBound;  // more columns than the load's bound of elements
    } rows[] = {
        {"a grid of 3,500 columns", kDuiMaxLoadElements + 500, "40", true},
        {"a grid of columns 2,147,483,647 pixels wide", 20, "2147483647", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PackageSkin skin({{"xml/dlg_sink.xml",
                           SizedDialogXml(800, 600, "<gridctrl name='grid' pos='0,0,-0,-0'>" +
                                                     Repeat(std::string("<column title='c' width='") + row.width + "'/>",
                                                            row.nWritten) +
                                                     "<row id='r'><item title='t'/></row></gridctrl>")}});
        const ULONGLONG ullStart = ::GetTickCount64();
        CDlgBase* pDialog = OpenAndPaint();
        ASSERT_NE(nullptr, pDialog);
        auto* pGrid = dynamic_cast<CDuiGridCtrl*>(pDialog->GetControl(L"grid"));
        ASSERT_NE(nullptr, pGrid);
        std::printf("%s: %d columns made, opened and painted in %llu ms\n", row.what, pGrid->GetColumnCount(),
                    ::GetTickCount64() - ullStart);
        EXPECT_TRUE(Answers(pDialog));
        if (row.bPastTheBound) {
            EXPECT_LT(pGrid->GetColumnCount(), kDuiMaxLoadElements);
        }
        DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        EXPECT_EQ(row.bPastTheBound ? 1u : 0u, CountOf(skin.Log(), "one load takes at most 3000 elements, the rest is skipped"))
            << skin.Log().substr(0, 2000);
    }
}
