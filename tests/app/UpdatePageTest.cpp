// The updates page in the real main window, over a catalogue written by the tests: the list
// under its two group rows, the counters, the summary and the badge, and the rows' actions with
// real downloads from the loopback server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ActionRow.h"
#include "DemoInstaller.h"
#include "DuiHandlerDuiUninstall.h"
#include "DuiHandlerDuiUpdate.h"
#include "DuiMyTreeCtrl.h"
#include "DuiText.h"
#include "HoldingChild.h"
#include "SoftPageKit.h"
#include "wke.h"

namespace {

using namespace AppTest;

constexpr int kOfficialId = 1001;  // plain download, an official version
constexpr int kHeldId = 1002;      // a download the server holds back
constexpr int kPlainWord = 66537;

std::string Size(const wchar_t* lpszFile) { return std::to_string(VxDemo::InstallerSize(lpszFile)); }

// Two installed programs, each with an update when bUpdates.
std::string UpdatesCatalogue(bool bUpdates)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<vexanorfun><categories><category id=\"1\" name=\"全部软件\" all=\"1\"/>"
           "<category id=\"2\" name=\"工具\"/></categories><software>"
           "<soft id=\"1001\" word=\"66537\" category=\"2\" score=\"85\" size=\"" +
           Size(L"u1001.exe") +
           "\" time=\"1700000000\" url=\"download/u1001.exe\" name=\"Alpha\" description=\"alpha desc\""
           " icon=\"skins\\icon\\none.png\"/>"
           "<soft id=\"1002\" word=\"66538\" category=\"2\" score=\"100\" size=\"" +
           Size(L"u1002.exe") +
           "\" time=\"1600000000\" url=\"download/held/u1002.exe\" name=\"Beta\" description=\"beta desc\"/>"
           "</software><installed><program id=\"1001\"/><program id=\"1002\"/></installed><updates>" +
           (bUpdates ? "<update id=\"1001\" official=\"1\" version=\"2.0\" whatsnew=\"快&lt;/br&gt;稳\"/>"
                       "<update id=\"1002\" official=\"0\" version=\"3.1\" whatsnew=\"新\"/>"
                     : "") +
           "</updates></vexanorfun>";
}

// The catalogue first, then the main window once the library reported its lists: the main
// window's tick has built the updates page.
class UpdatesWindow {
public:
    explicit UpdatesWindow(bool bUpdates = true) : m_catalogue(UpdatesCatalogue(bUpdates)) {}
    ~UpdatesWindow() { UpdateWebPageOpen = 0; }

    CatalogueWindow& Window() { return m_window; }
    CDuiHandlerDuiUpdate* Page() const { return UpdatePageInstance; }
    CDuiMyTreeCtrl* Tree() const { return Page() ? Page()->GetTree() : nullptr; }
    CControlBase* PageControl(const wchar_t* lpszName) const
    {
        CControlBase* pPage = m_window.Control<CControlBase>(L"tab.update");
        return pPage ? pPage->GetControl(CString(lpszName)) : nullptr;
    }
    CString Title(const wchar_t* lpszName) const
    {
        auto* pText = dynamic_cast<CControlBaseFont*>(PageControl(lpszName));
        return pText ? pText->GetTitle() : CString(L"<missing>");
    }
    void Tick() { Page()->OnTimer(Page()->GetTimerId(), L""); }
    // For a test that drives the page's ticks itself: the page's real timer would otherwise tick
    // whenever a click's messages are pumped for longer than its period, as on a loaded machine.
    void StopRealTicks() { DuiSystem::RemoveMainWindowTimer(Page()->GetTimerId()); }
    // The list position of a software's entry row, -1 when it has none.
    int RowOf(int nSoftId) const
    {
        for (int i = 0; Tree() && i < Tree()->GetNodeCount(); ++i) {
            const MyTreeNode* pNode = Tree()->GetNodeInfo(i);
            if (pNode->nParentId != 0 && pNode->nSoftId == nSoftId) return i;
        }
        return -1;
    }
    // Moves the mouse over the row's name, as the user does before pressing one of its buttons.
    void Hover(int nIndex)
    {
        CDuiMyTreeCtrl* pTree = Tree();
        const CRect rcRow = pTree->GetNodeInfo(nIndex)->rcRow;
        const CPoint point(pTree->GetRect().left + 150,
                           pTree->GetRect().top + rcRow.CenterPoint().y - pTree->GetScrollOffset());
        m_window.MouseTo(point);
    }
    // A press and release at the centre of one of the row's controls, as painted last.
    void ClickControl(int nSoftId, int nSlot)
    {
        m_window.Redraw();
        CControlBase* pControl = TreeActionRow(*Tree(), RowOf(nSoftId)).Control(nSlot);
        ASSERT_NE(pControl, nullptr);
        ASSERT_FALSE(pControl->GetHide());
        m_window.Click(pControl->GetRect().CenterPoint());
    }
    LRESULT Press(int nSoftId, const wchar_t* lpszControl)
    {
        Hover(RowOf(nSoftId));
        return Page()->OnDuiMessage(0, lpszControl, DUIMSG_PRESS, 0, 0);
    }
    // Which of the row's seven controls show, by position: 1 visible, 0 hidden.
    std::string Pattern(int nSoftId) const
    {
        TreeActionRow row(*Tree(), RowOf(nSoftId));
        std::string pattern;
        for (int i = 0; i < CDuiHandlerDuiUpdate::kCellControls; ++i)
            pattern += row.Control(i) == nullptr ? '-' : row.Control(i)->GetHide() ? '0' : '1';
        return pattern;
    }
    CControlBaseFont* Percent(int nSoftId) const
    {
        return dynamic_cast<CControlBaseFont*>(TreeActionRow(*Tree(), RowOf(nSoftId)).Control(SlotPercent));
    }
    std::wstring Installer(int nSoftId) const
    {
        return std::wstring(L"u") + std::to_wstring(nSoftId) + L".exe";
    }

private:
    ScopedCatalogue m_catalogue;
    CatalogueWindow m_window;
};

int InstallCalls(int nSoftId, const wchar_t* lpszCallback)
{
    const std::wstring journal = Journal();
    const std::wstring tail = std::wstring(L", ") + std::to_wstring(nSoftId) + L", " + lpszCallback + L")";
    int count = 0;
    for (size_t at = journal.find(L"14 Install("); at != std::wstring::npos; at = journal.find(L"14 Install(", at + 1)) {
        const size_t end = journal.find(L'\n', at);
        if (journal.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at).find(tail) != std::wstring::npos)
            ++count;
    }
    return count;
}

// ---- List ------------------------------------------------------------------------------------

struct ListCase {
    const char* name;
    bool updates;
    const wchar_t* badge;
    const wchar_t* summary;
    int official;  // children of group 1
    int others;    // children of group 2
};

class UpdateList : public ::testing::TestWithParam<ListCase> {};

TEST_P(UpdateList, GroupsCountsSummaryAndBadge)
{
    const ListCase& c = GetParam();
    UpdatesWindow updates(c.updates);
    CDuiMyTreeCtrl* pTree = updates.Tree();
    ASSERT_NE(pTree, nullptr);
    ASSERT_EQ(pTree->GetColumnCount(), CDuiHandlerDuiUpdate::kCellCount);
    EXPECT_STREQ(pTree->GetNodeInfo(0)->strId.GetString(), L"group.official");
    EXPECT_EQ(pTree->GetChildCount(CDuiHandlerDuiUpdate::kOfficialGroup), c.official);
    EXPECT_EQ(pTree->GetChildCount(CDuiHandlerDuiUpdate::kOtherGroup), c.others);
    EXPECT_STREQ(updates.Title(L"free.count").GetString(), std::to_wstring(c.official).c_str());
    EXPECT_STREQ(updates.Title(L"pay.count").GetString(), std::to_wstring(c.others).c_str());

    auto* pBadge = updates.Window().Control<CControlBaseFont>(L"button.point");
    EXPECT_STREQ(pBadge->GetTitle().GetString(), c.badge);
    EXPECT_EQ(pBadge->GetDisable() != FALSE, *c.badge == L'\0');

    // The count leads the line and is the part marked.
    auto* pSummary = dynamic_cast<CDuiText*>(updates.PageControl(L"update.dsc"));
    ASSERT_NE(pSummary, nullptr);
    EXPECT_STREQ(pSummary->GetTitle().GetString(), c.summary);
    EXPECT_EQ(pSummary->GetMarkColor().GetValue(), 0xFF00CD00u);
    EXPECT_EQ(pSummary->GetMarkStart(), 0);
    EXPECT_EQ(pSummary->GetTitle().Find(pSummary->GetMarkText(), pSummary->GetMarkStart()), 0);
    EXPECT_STREQ(pSummary->GetMarkText().GetString(), (c.updates ? L"2" : L"0"));

    updates.Window().ShowMainTab(L"tab.update");
    VxTest::SaveWindowPng(updates.Window().Dialog()->GetSafeHwnd(), std::wstring(L"app_update_page_") +
                                                                        CString(c.name).GetString());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateList,
    ::testing::Values(ListCase{"none", false, L"", L"0款软件可升级，其中0款可升级为正式版", 0, 0},
                      ListCase{"two", true, L"2", L"2款软件可升级，其中1款可升级为正式版", 1, 1}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(UpdateRows, AnEntryRowCarriesItsCellsValuesAndControls)
{
    UpdatesWindow updates;
    CDuiMyTreeCtrl* pTree = updates.Tree();
    const int nIndex = updates.RowOf(kOfficialId);
    ASSERT_EQ(nIndex, 1);  // under the first group row
    const MyTreeNode* pNode = pTree->GetNodeInfo(nIndex);
    EXPECT_EQ(pNode->nParentId, CDuiHandlerDuiUpdate::kOfficialGroup);
    EXPECT_STREQ(pNode->strId.GetString(), L"id_0_1001");
    EXPECT_EQ(pNode->nData, kPlainWord);
    EXPECT_STREQ(pNode->strIconPath.GetString(), L"skins\\icon\\vexanor.png");  // its own icon is missing
    EXPECT_STREQ(pNode->strScoreText.GetString(), L"8.5 分");
    EXPECT_STREQ(pNode->strScoreImage.GetString(), L"skins\\Vexanor\\point\\81-90.png");
    EXPECT_EQ(pNode->nProgress, 0);
    EXPECT_STREQ(CSoftRowActions::InstallerFileName(pNode->strDownloadUrl).GetString(), L"u1001.exe");
    ASSERT_EQ(pNode->vecItems.size(), 6u);
    EXPECT_STREQ(pNode->vecItems[1].strTitle.GetString(), L"Alpha");
    EXPECT_STREQ(pNode->vecItems[1].strContent.GetString(), L"alpha desc");
    EXPECT_STREQ(pNode->vecItems[3].strTitle.GetString(), pNode->strSizeText.GetString());
    EXPECT_STREQ(pNode->vecItems[4].strTitle.GetString(), L"2023-11-14发布");
    ASSERT_EQ(pNode->vecItems[2].vecControl.size(), 1u);
    EXPECT_STREQ(pNode->vecItems[2].vecControl[0]->GetTooltip().GetString(), L"快\r稳");

    const wchar_t* const names[] = {L"OneUpdateSoft", L"StartUpdate", L"DelUpdate", L"PauseUpdate",
                                    L"Setup",         L"",            L"ignore"};
    ASSERT_EQ(pNode->vecItems[5].vecControl.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(pNode->vecItems[5].vecControl[i]->GetName().GetString(), names[i]);
    EXPECT_EQ(updates.Pattern(kOfficialId), "1000001");

    const MyTreeNode* pOther = pTree->GetNodeInfo(updates.RowOf(kHeldId));
    EXPECT_EQ(pOther->nParentId, CDuiHandlerDuiUpdate::kOtherGroup);
    EXPECT_STREQ(pOther->strScoreImage.GetString(), L"skins\\Vexanor\\point\\91-100.png");
}

// The library answers an installed program with an update as installed and newer at once; the
// page's ticks keep offering the update, as the rows were built, however often they come.
TEST(UpdateRows, AnOfferedUpdateKeepsItsUpdateButtonThroughThePagesTicks)
{
    UpdatesWindow updates;
    updates.Window().ShowMainTab(L"tab.update");
    DownloadSetup downloads;
    updates.StopRealTicks();
    for (int i = 0; i < 3; ++i) updates.Tick();
    for (const int nSoftId : {kOfficialId, kHeldId}) {
        EXPECT_EQ(updates.Pattern(nSoftId), "1000001") << nSoftId;
        EXPECT_STRNE(updates.Percent(nSoftId)->GetTitle().GetString(), L"下载失败") << nSoftId;
    }
}

TEST(UpdateContentPage, OpensFromAnEntryRowsNameAndBackHidesIt)
{
    UpdatesWindow updates;
    updates.Window().ShowMainTab(L"tab.update");
    auto* pView = dynamic_cast<CDuiWkeView*>(updates.PageControl(L"webkit_soft"));
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->GetWebView(), nullptr);
    updates.Hover(0);
    EXPECT_FALSE(updates.Page()->ShowSoftPageUnderCursor());  // a group row
    EXPECT_FALSE(pView->GetVisible());

    updates.Hover(updates.RowOf(kOfficialId));
    EXPECT_TRUE(updates.Page()->ShowSoftPageUnderCursor());
    EXPECT_NE(std::wstring(wkeTestGetCallLog(pView->GetWebView())).find(L"content/index/id/1001.html"),
              std::wstring::npos);
    EXPECT_TRUE(pView->GetVisible());
    EXPECT_EQ(UpdateWebPageOpen, 1);
    EXPECT_EQ(WheelTargetWebView, pView);

    EXPECT_EQ(updates.Window().Handler()->OnDuiMessage(0, L"button.back", DUIMSG_CLICK, 0, 0), 1);
    EXPECT_FALSE(pView->GetVisible());
    EXPECT_EQ(UpdateWebPageOpen, 0);
}

// ---- Row actions -----------------------------------------------------------------------------

// Another program holds the library's files: ignoring is refused, the page says so in the
// message box, and "取消" leaves the update offered; once the files are let go it is ignored.
TEST(UpdateIgnoreRefused, IsToldAndTheUpdateStaysOffered)
{
    UpdatesWindow updates;
    updates.Window().ShowMainTab(L"tab.update");
    AppTest::RecordingShell shell;
    auto& record = AppTest::RecordingShell::Record();
    record.messageAnswer = IDCANCEL;
    {
        VxTest::HoldingChild holder(L"RefusedChange.DISABLED_ChildHoldsTheLibraryFiles", L"");
        ASSERT_TRUE(holder.Holding()) << holder.Printed();
        VxFunTest_ClearJournal();
        EXPECT_EQ(updates.Press(kHeldId, L"ignore"), 1);
        ASSERT_EQ(record.messages.size(), 1u);
        EXPECT_EQ(record.messages[0].rfind(L"忽略更新未能完成", 0), 0u) << record.messages[0];
        EXPECT_EQ(CountOf(Journal(), L"19 IgnoreUpdate(1002) = 0: state files held by another process"), 1) << Journal();
        EXPECT_NE(SoftLib::GetSoftStatus(kHeldId) & kSoftNewerVersion, 0) << "still offered";
    }
    record.messages.clear();
    EXPECT_EQ(updates.Press(kHeldId, L"ignore"), 1);
    EXPECT_TRUE(record.messages.empty());
    EXPECT_EQ(SoftLib::GetSoftStatus(kHeldId) & kSoftNewerVersion, 0) << "ignored";
}

class UpdateIgnore : public ::testing::TestWithParam<const wchar_t*> {};

// The rebuild comes from the refresh button or from a switch back to the page.
TEST_P(UpdateIgnore, KeepsTheRowUntilTheListIsRebuilt)
{
    UpdatesWindow updates;
    updates.Window().ShowMainTab(L"tab.update");
    VxFunTest_ClearJournal();
    EXPECT_EQ(updates.Press(kHeldId, L"ignore"), 1);
    EXPECT_EQ(CountOf(Journal(), L"19 IgnoreUpdate(1002) = 1"), 1) << Journal();
    EXPECT_GE(updates.RowOf(kHeldId), 0);
    updates.Tick();
    EXPECT_GE(updates.RowOf(kHeldId), 0);

    if (std::wstring(GetParam()) == L"update.refresh") {
        EXPECT_EQ(updates.Page()->OnDuiMessage(0, GetParam(), DUIMSG_PRESS, 0, 0), 1);
    } else {
        updates.Window().ShowMainTab(GetParam());
        EXPECT_GE(updates.RowOf(kHeldId), 0);
        updates.Window().ShowMainTab(L"tab.update");
    }
    EXPECT_LT(updates.RowOf(kHeldId), 0);
    EXPECT_STREQ(updates.Title(L"pay.count").GetString(), L"0");
    EXPECT_STREQ(updates.Window().Control<CControlBaseFont>(L"button.point")->GetTitle().GetString(), L"1");
}

INSTANTIATE_TEST_SUITE_P(Rebuilds, UpdateIgnore, ::testing::Values(L"update.refresh", L"tab.uninstall"));

TEST(UpdateRows, AGroupRowTakesNoAction)
{
    UpdatesWindow updates;
    updates.Window().ShowMainTab(L"tab.update");
    DownloadSetup downloads;
    updates.Hover(0);
    ASSERT_EQ(updates.Tree()->GetHoverNode(), 0);
    EXPECT_EQ(updates.Page()->OnDuiMessage(0, L"OneUpdateSoft", DUIMSG_PRESS, 0, 0), 1);
    DownTaskRecord record{};
    EXPECT_FALSE(theDownManager.GetTaskRecord(kOfficialId, &record));
}

struct ProgressCase {
    const char* name;
    int engineState;
    float fraction;
    const char* pattern;
    bool percentShown;
    const wchar_t* percent;
    int progress;
};

class UpdateProgress : public ::testing::TestWithParam<ProgressCase> {};

// The server holds the download back, so only the engine's reported state moves the row.
TEST_P(UpdateProgress, TheTickFollowsTheEnginesFraction)
{
    const ProgressCase& c = GetParam();
    UpdatesWindow updates;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    updates.Window().ShowMainTab(L"tab.update");
    EXPECT_EQ(updates.Press(kHeldId, L"OneUpdateSoft"), 1);
    // Shown at once with its title so far (none yet); the row's own tick sets it.
    EXPECT_EQ(updates.Pattern(kHeldId), "0011011");
    EXPECT_STREQ(updates.Percent(kHeldId)->GetTitle().GetString(), L"");
    updates.Tick();
    ASSERT_EQ(DownloadSetup::SetTaskState(kHeldId, XL_STATE_DOWNLOADING, 0.5f), 1);
    updates.Tick();
    ASSERT_STREQ(updates.Percent(kHeldId)->GetTitle().GetString(), L"50%");

    ASSERT_EQ(DownloadSetup::SetTaskState(kHeldId, c.engineState, c.fraction), 1);
    updates.Tick();
    EXPECT_EQ(updates.Pattern(kHeldId).substr(0, 5), c.pattern);
    EXPECT_EQ(!updates.Percent(kHeldId)->GetHide(), c.percentShown);
    EXPECT_STREQ(updates.Percent(kHeldId)->GetTitle().GetString(), c.percent);
    EXPECT_EQ(updates.Tree()->GetNodeInfo(updates.RowOf(kHeldId))->nProgress, c.progress);
    if (std::string(c.name) == "over_full") {
        updates.Window().Redraw();
        VxTest::SaveWindowPng(updates.Window().Dialog()->GetSafeHwnd(), L"app_update_page_full_bar");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fractions, UpdateProgress,
    ::testing::Values(ProgressCase{"zero", XL_STATE_DOWNLOADING, 0.0f, "00110", false, L"50%", 0},
                      ProgressCase{"below_one_per_cent", XL_STATE_DOWNLOADING, 0.005f, "00110", true, L"0%", 0},
                      ProgressCase{"part", XL_STATE_DOWNLOADING, 0.456f, "00110", true, L"45%", 45},
                      ProgressCase{"over_full", XL_STATE_DOWNLOADING, 1.2f, "00110", true, L"100%", 100},
                      // Paused: resume and delete; the text and the band stay as they were.
                      ProgressCase{"paused", XL_STATE_PAUSED, 0.7f, "01100", true, L"50%", 50}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

// Columns of the rectangle's rows, from x to x + nWidth, that hold a drawn mark: a pixel far from
// the white (or the pale band) of the row.
int InkedColumns(const VxTest::Capture& shot, const CRect& rcRows, int x, int nWidth)
{
    int nInked = 0;
    for (int nColumn = x; nColumn < x + nWidth; ++nColumn) {
        bool bInk = false;
        for (int y = rcRows.top; y < rcRows.bottom && !bInk; ++y)
            bInk = !VxTest::ColorNear(shot.Pixel(nColumn, y), RGB(255, 255, 255), 60);
        nInked += bInk ? 1 : 0;
    }
    return nInked;
}

// A running and a failed update, as the window draws them: the per-cent text and "下载失败" keep
// a gap from every button of the row, and "下载失败" stands on one line.
TEST(UpdateRows, ThePercentAndTheFailureKeepClearOfTheRowsButtons)
{
    UpdatesWindow updates;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    updates.Window().ShowMainTab(L"tab.update");
    updates.StopRealTicks();
    EXPECT_EQ(updates.Press(kHeldId, L"OneUpdateSoft"), 1);
    constexpr int kGap = 6;
    const struct {
        int state;
        float fraction;
        const wchar_t* text;
        int minInk;  // columns the text's ink spans at least on one line
    } looks[] = {{XL_STATE_DOWNLOADING, 0.2f, L"20%", 12}, {XL_STATE_FAILED, 0.2f, L"下载失败", 36}};
    for (const auto& look : looks) {
        ASSERT_EQ(DownloadSetup::SetTaskState(kHeldId, look.state, look.fraction), 1);
        updates.Tick();
        updates.Window().Redraw();
        CControlBaseFont* pText = updates.Percent(kHeldId);
        ASSERT_TRUE(pText != nullptr && !pText->GetHide());
        ASSERT_STREQ(pText->GetTitle().GetString(), look.text);
        const VxTest::Capture shot = VxTest::Capture::FromWindow(updates.Window().Dialog()->GetSafeHwnd());
        shot.SavePng(look.state == XL_STATE_FAILED ? L"app_update_failed_row" : L"app_update_running_row");
        TreeActionRow row(*updates.Tree(), updates.RowOf(kHeldId));
        for (const int nSlot : {SlotStartUpdate, SlotDelUpdate, SlotPauseUpdate}) {
            CControlBase* pButton = row.Control(nSlot);
            if (pButton == nullptr || pButton->GetHide()) continue;
            const CRect rc = pButton->GetRect();
            EXPECT_EQ(InkedColumns(shot, rc, rc.left - kGap, kGap), 0) << nSlot << " " << CStringA(look.text).GetString();
            EXPECT_EQ(InkedColumns(shot, rc, rc.right, kGap), 0) << nSlot << " " << CStringA(look.text).GetString();
        }
        const CRect rcText = pText->GetRect();
        EXPECT_GE(InkedColumns(shot, rcText, rcText.left, rcText.Width()), look.minInk) << CStringA(look.text).GetString();
    }
}

TEST(UpdateRows, PauseResumeAndDeleteSetTheButtons)
{
    UpdatesWindow updates;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    updates.Window().ShowMainTab(L"tab.update");
    const struct {
        const wchar_t* action;
        const char* pattern;
    } steps[] = {{L"OneUpdateSoft", "0011011"}, {L"PauseUpdate", "0110011"},
                 {L"StartUpdate", "0011011"},   {L"DelUpdate", "1000001"}};
    for (const auto& step : steps) {
        EXPECT_EQ(updates.Press(kHeldId, step.action), 1);
        EXPECT_EQ(updates.Pattern(kHeldId), step.pattern) << CStringA(step.action).GetString();
    }
    DownTaskRecord record{};
    EXPECT_FALSE(theDownManager.GetTaskRecord(kHeldId, &record));
    EXPECT_EQ(updates.Tree()->GetNodeInfo(updates.RowOf(kHeldId))->nProgress, 0);
}

// Update with a real click, the download, the manager's poll installing it (without a callback,
// so the page is not told), and the row gone from the list on the page's next ticks, with the
// counters, the summary and the badge.
TEST(UpdateRows, AnUpdateThePollInstalledLeavesTheListWithItsCountsAndBadge)
{
    UpdatesWindow updates;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    updates.Window().ShowMainTab(L"tab.update");
    updates.ClickControl(kOfficialId, SlotState);
    // Downloading: pause and delete; the per-cent text follows the page's ticks, which the
    // click's own messages may already have run. The small file over loopback can be whole by
    // then, and "Setup" shows instead.
    DownTaskRecord record{};
    EXPECT_TRUE(theDownManager.GetTaskRecord(kOfficialId, &record));
    const std::string strShown = updates.Pattern(kOfficialId).substr(0, 5);
    EXPECT_TRUE(strShown == "00110" || strShown == "00001") << strShown;
    ASSERT_TRUE(VxTest::PumpUntil(
        [&] {
            updates.Tick();
            return updates.RowOf(kOfficialId) < 0;
        },
        30000))
        << updates.Pattern(kOfficialId) << "\n" << Journal();
    EXPECT_EQ(InstallCalls(kOfficialId, L"null") + InstallCalls(kOfficialId, L"callback"), 1) << Journal();
    EXPECT_EQ(SoftLib::GetSoftStatus(kOfficialId), kSoftInstalled);
    EXPECT_GE(updates.RowOf(kHeldId), 0);
    EXPECT_STREQ(updates.Title(L"free.count").GetString(), L"0");
    EXPECT_STREQ(updates.Title(L"pay.count").GetString(), L"1");
    EXPECT_STREQ(updates.Title(L"update.dsc").GetString(), L"1款软件可升级，其中0款可升级为正式版");
    EXPECT_STREQ(updates.Window().Control<CControlBaseFont>(L"button.point")->GetTitle().GetString(), L"1");
    // Settled: further ticks leave the list as it is.
    const int nNodes = updates.Tree()->GetNodeCount();
    updates.Tick();
    updates.Tick();
    EXPECT_EQ(updates.Tree()->GetNodeCount(), nNodes);
    updates.Window().Redraw();
    VxTest::SaveWindowPng(updates.Window().Dialog()->GetSafeHwnd(), L"app_update_page_installed");
}

// A program with an update is uninstalled from the uninstall page: the update badge of the tab
// strip follows at that page's next tick, not only once the update page is shown again.
TEST(UpdateBadge, FollowsAnUninstallMadeOnTheUninstallPage)
{
    UpdatesWindow updates;
    updates.Window().ShowMainTab(L"tab.update");
    auto badge = [&] { return updates.Window().Control<CControlBaseFont>(L"button.point")->GetTitle(); };
    ASSERT_STREQ(badge().GetString(), L"2");
    updates.Window().ShowMainTab(L"tab.uninstall");
    CDuiHandlerDuiUninstall* pUninstall = UninstallPageInstance;
    ASSERT_NE(pUninstall, nullptr);
    ASSERT_EQ(SoftLib::Uninstall(kOfficialId, 1, &CDuiHandlerDuiUninstall::OnUninstallDone), 1);
    ASSERT_EQ(VxFunTest_WaitIdle(5000), 1);
    ASSERT_TRUE(VxTest::PumpUntil([&] {
        pUninstall->OnTimer(pUninstall->GetTimerId(), L"");
        return !pUninstall->IsRefreshPending();
    }, 5000));
    EXPECT_STREQ(badge().GetString(), L"1");
}

// "Setup" over an installer already in the folder installs with the page's callback; the
// callback's flag rebuilds the list on the page's own next tick while the page shows.
TEST(UpdateRows, SetupInstallsWithTheCallbackAndTheOwnTickRebuilds)
{
    UpdatesWindow updates;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    updates.Window().ShowMainTab(L"tab.update");
    CDuiHandlerDuiUpdate* pPage = updates.Page();
    updates.StopRealTicks();
    VxFunTest_ForceSoftStatus(kOfficialId, kSoftNewerVersion);
    const std::wstring installer = downloads.PathOf(updates.Installer(kOfficialId).c_str());
    ASSERT_TRUE(WriteBytes(installer, std::string(static_cast<size_t>(VxDemo::InstallerSize(L"u1001.exe")), 'x')));
    updates.Tick();
    ASSERT_EQ(updates.Pattern(kOfficialId), "0000101");
    updates.Window().Redraw();
    VxTest::SaveWindowPng(updates.Window().Dialog()->GetSafeHwnd(), L"app_update_page_setup");

    VxFunTest_ClearJournal();
    updates.ClickControl(kOfficialId, SlotSetup);
    EXPECT_EQ(CountOf(Journal(), L"14 Install(" + installer + L", 66537, 1001, callback) = 1"), 1) << Journal();
    EXPECT_TRUE(pPage->IsInstallDone());
    EXPECT_GE(updates.RowOf(kOfficialId), 0);  // the list waits for the page's own tick

    // Another page's tick, and the page's own while another page shows, leave the flag.
    CurrentMainPage = 1;
    updates.Tick();
    CurrentMainPage = 4;
    pPage->OnTimer(pPage->GetTimerId() + 1000, L"");
    EXPECT_TRUE(pPage->IsInstallDone());
    updates.Tick();
    EXPECT_FALSE(pPage->IsInstallDone());
    EXPECT_LT(updates.RowOf(kOfficialId), 0);
    EXPECT_STREQ(updates.Title(L"free.count").GetString(), L"0");
    EXPECT_STREQ(updates.Window().Control<CControlBaseFont>(L"button.point")->GetTitle().GetString(), L"1");
    VxFunTest_ForceSoftStatus(kOfficialId, -1);
}

struct InstallerCase {
    const char* name;
    bool finished;   // a finished download of the row, else the library's "newer version" alone
    bool installer;  // the installer in the download folder
    const char* pattern;
    int installs;    // with the page's callback
};

class UpdateInstaller : public ::testing::TestWithParam<InstallerCase> {};

// A finished download is one that completed between the manager's poll and the rows' pass: the
// pass claims it and installs it with the page's callback, and the next poll does not install
// it again. Without its installer the row offers the update again.
TEST_P(UpdateInstaller, DecidesBetweenSetupAndUpdateAndInstallsOnce)
{
    const InstallerCase& c = GetParam();
    UpdatesWindow updates;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    updates.Window().ShowMainTab(L"tab.update");
    if (c.finished) {
        ASSERT_NE(theDownManager.StartDownloadById(kHeldId, 1), 0u);
        ASSERT_EQ(DownloadSetup::SetTaskState(kHeldId, XL_STATE_COMPLETE, 1.0f), 1);
    } else {
        VxFunTest_ForceSoftStatus(kHeldId, kSoftNewerVersion);
    }
    const std::wstring installer = downloads.PathOf(updates.Installer(kHeldId).c_str());
    if (c.installer) {
        ASSERT_TRUE(WriteBytes(installer, std::string(static_cast<size_t>(VxDemo::InstallerSize(L"u1002.exe")), 'x')));
    }
    VxFunTest_ClearJournal();

    // The rows' pass alone, as when the download completes right after the poll.
    const CSoftRowActions pass(CSoftRowActions::UpdatesStyle(&CDuiHandlerDuiUpdate::OnInstallDone));
    pass.RefreshRows(updates.Tree());
    EXPECT_EQ(updates.Pattern(kHeldId), c.pattern);
    EXPECT_EQ(InstallCalls(kHeldId, L"callback"), c.installs) << Journal();
    EXPECT_EQ(updates.Page()->IsInstallDone() != FALSE, c.installs == 1);
    theDownManager.PollFinished();
    pass.RefreshRows(updates.Tree());
    EXPECT_EQ(InstallCalls(kHeldId, L"null") + InstallCalls(kHeldId, L"callback"), c.installs) << Journal();
    VxFunTest_ForceSoftStatus(kHeldId, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateInstaller,
    ::testing::Values(InstallerCase{"finished_with_installer", true, true, "0000101", 1},
                      InstallerCase{"finished_installer_removed", true, false, "1000001", 0},
                      InstallerCase{"newer_version_with_installer", false, true, "0000101", 0},
                      InstallerCase{"newer_version_without_installer", false, false, "1000001", 0}),
    [](const ::testing::TestParamInfo<InstallerCase>& info) { return std::string(info.param.name); });

}  // namespace
