#include "DuiHandlerDuiUpdate.h"

#include <cwchar>
#include <memory>
#include <new>

#include "ActionRow.h"
#include "AppGlobals.h"
#include "AppPaths.h"
#include "BusyScope.h"
#include "ControlBaseFont.h"
#include "DlgBase.h"
#include "DownManager.h"
#include "DuiEvent.h"
#include "DuiHandlerMain.h"
#include "DuiMyTreeCtrl.h"
#include "DuiSystem.h"
#include "DuiText.h"
#include "DuiWkeView.h"
#include "RefusedChange.h"
#include "SoftListRows.h"

CDuiHandlerDuiUpdate* UpdatePageInstance = nullptr;

namespace {

constexpr int kUpdatesPage = 4;
// A download record still downloading (DownTaskRecord::nState).
constexpr int kDownloadingRecord = 0;

// One control of an entry's action cell.
struct CellControlSpec {
    const wchar_t* lpszTag;
    const wchar_t* lpszName;
    const wchar_t* lpszPos;
    const wchar_t* lpszPicture;
    BOOL bHidden;
};

// In the positions the row actions address (ActionSlot), then the page's own "ignore".
const CellControlSpec kEntryControls[CDuiHandlerDuiUpdate::kCellControls] = {
    {L"button", L"OneUpdateSoft", L"125, 20, 215, 52", L"skins\\Vexanor\\default\\ONE_KEYUPDATE.png", FALSE},
    {L"button", L"StartUpdate", L"140, 28, 156, 44", L"skins\\Vexanor\\default\\QELD_BEGIN.png", TRUE},
    {L"button", L"DelUpdate", L"184, 28, 200, 44", L"skins\\Vexanor\\default\\QELD_DEL.png", TRUE},
    {L"button", L"PauseUpdate", L"140, 28, 156, 44", L"skins\\Vexanor\\default\\QELD_PAUSE.png", TRUE},
    {L"button", L"Setup", L"125, 20, 215, 52", L"skins\\Vexanor\\default\\SOFT_UPDATE.png", TRUE},
    // Left of the pause and resume buttons, right-aligned to end a gap before them, as on the
    // library page: right of the delete button it touched it, and "下载失败" broke over it.
    {L"text", L"", L"40, 28, 132, 52", L"", TRUE},
    {L"textbtn", L"ignore", L"-90, 28, -60, 52", L"", FALSE},
};

CControlBase* MakeCellControl(const CellControlSpec& spec)
{
    CControlBase* pControl = DuiSystem::CreateControlByTag(spec.lpszTag, nullptr, nullptr);
    if (pControl == nullptr) return nullptr;
    pControl->SetName(spec.lpszName);
    pControl->SetPosString(spec.lpszPos);
    auto* pFont = dynamic_cast<CControlBaseFont*>(pControl);
    if (wcscmp(spec.lpszTag, L"button") == 0 && pFont != nullptr) {
        pFont->SetImageCount(3);
        pFont->SetImageFromValue(spec.lpszPicture);
        pFont->EnableDuiMsg(L"mouseldown");
    } else if (wcscmp(spec.lpszTag, L"textbtn") == 0 && pFont != nullptr) {
        pFont->SetTitle(L"忽略");
        // Opaque black, as the skin writes colours: an ARGB 0 would leave the link unseen.
        pControl->SetAttribute(L"crtext", L"000000", FALSE);
        pControl->SetAttribute(L"crhover", L"00CD00", FALSE);
    } else if (wcscmp(spec.lpszTag, L"text") == 0) {
        pControl->SetAttribute(L"fontwidth", L"10", FALSE);
        // It only shows: the row's buttons keep every click.
        pControl->SetAttribute(L"response", L"0", FALSE);
        pControl->SetAttribute(L"align", L"right", FALSE);
    }
    // Hidden only: the row actions enable what they show.
    if (spec.bHidden) pControl->SetHide(TRUE);
    return pControl;
}

// What's-new texts mark their line breaks "</br>"; the tooltip breaks lines at carriage returns.
CString WhatsNewTip(const UpdateSoftInfo& entry)
{
    CString strTip = CSoftListRows::FieldText(entry.whatsNew);
    strTip.Replace(L"</br>", L"\r");
    return strTip;
}

CString ReleaseText(int64_t nTime)
{
    wchar_t date[100] = {};
    FormatDate(nTime, date);
    CString strText;
    strText.Format(L"%s%s", date, L"发布");
    return strText;
}

}  // namespace

CDuiHandlerDuiUpdate::CDuiHandlerDuiUpdate() : m_actions(CSoftRowActions::UpdatesStyle(&CDuiHandlerDuiUpdate::OnInstallDone))
{
    UpdatePageInstance = this;
}

CDuiHandlerDuiUpdate::~CDuiHandlerDuiUpdate()
{
    if (UpdatePageInstance == this) UpdatePageInstance = nullptr;
}

void CDuiHandlerDuiUpdate::OnInit()
{
    if (m_uTimerID == 0) m_uTimerID = DuiSystem::AddMainWindowTimer(kTimerMs, L"", TRUE);
}

CDuiMyTreeCtrl* CDuiHandlerDuiUpdate::GetTree() { return dynamic_cast<CDuiMyTreeCtrl*>(GetControl(L"treectrl_update")); }

LRESULT CDuiHandlerDuiUpdate::OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam)) return answer;
    if (uMsg != DUIMSG_MOUSEMOVE)
        DuiSystem::WriteLog(1, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", L"CDuiHandlerDuiUpdate",
                            uID, strName.GetString(), uMsg, static_cast<int>(wParam), static_cast<int>(lParam));
    if (uMsg != DUIMSG_PRESS) return 0;
    if (strName == L"OneUpdateSoft" || strName == L"PauseUpdate" || strName == L"StartUpdate" ||
        strName == L"DelUpdate" || strName == L"Setup")
        return OnDuiMsgRowAction(strName);
    if (strName == L"ignore") return OnDuiMsgIgnore();
    if (strName == L"update.refresh") {
        RefreshUpdateList();
        return 1;
    }
    return 0;
}

LRESULT CDuiHandlerDuiUpdate::OnDuiMsgRowAction(const CString& strName)
{
    CDuiMyTreeCtrl* pTree = GetTree();
    if (pTree == nullptr) return strName == L"OneUpdateSoft" ? 0 : 1;
    TreeActionRow row(*pTree, pTree->GetHoverNode());
    if (!row.Exists()) return strName == L"OneUpdateSoft" ? 0 : 1;
    // A group row, or a row whose cell lost its controls, is left alone.
    if (row.ControlCount() < kCellControls) return 1;
    m_actions.RunAction(strName, row);
    return 1;
}

LRESULT CDuiHandlerDuiUpdate::OnDuiMsgIgnore()
{
    CDuiMyTreeCtrl* pTree = GetTree();
    if (pTree == nullptr) return 1;
    TreeActionRow row(*pTree, pTree->GetHoverNode());
    if (!row.Exists() || row.ControlCount() < kCellControls) return 1;
    // The row stays until the next rebuild; one ignored already has nothing left to ignore.
    const int nSoftId = row.SoftId();
    if ((SoftLib::GetSoftStatus(nSoftId) & kSoftNewerVersion) == 0) return 1;
    ChangeOrTellRefusal(m_pDlg, L"忽略更新", [nSoftId] { return SoftLib::IgnoreUpdate(nSoftId); });
    return 1;
}

void CDuiHandlerDuiUpdate::OnTimer(UINT uTimerID, const CString&)
{
    // Finished downloads are handed to the library on every tick, whatever page is shown.
    theDownManager.PollFinished();
    if (CurrentMainPage != kUpdatesPage || m_uTimerID == 0 || uTimerID != m_uTimerID) return;
    // Taken before the rebuild, so an end reported while it runs brings another one.
    if (m_nInstallDone.exchange(0) == 1 || HasInstalledDownload()) RefreshUpdateList();
    m_actions.RefreshRows(GetTree());
}

// The manager's poll, which runs before any page's tick, hands most finished downloads to the
// library without a completion callback: the page learns of such an installation from the row's
// record, handed over and settled as installed by the rows' pass once the library said so. The
// library is asked as well, since a settled record keeps its answer while the list may offer
// the program anew.
BOOL CDuiHandlerDuiUpdate::HasInstalledDownload()
{
    CDuiMyTreeCtrl* pTree = GetTree();
    if (pTree == nullptr) return FALSE;
    // A record holds a whole SoftInfo: too much for the stack of a handler, once per row.
    std::unique_ptr<DownTaskRecord> record(new (std::nothrow) DownTaskRecord());
    if (!record) return FALSE;
    for (int nIndex = 0; nIndex < pTree->GetNodeCount(); ++nIndex) {
        const MyTreeNode* pNode = pTree->GetNodeInfo(nIndex);
        if (pNode == nullptr || pNode->nParentId == 0) continue;
        if (!theDownManager.GetTaskRecord(pNode->nSoftId, record.get())) continue;
        if (record->bActive || record->nState == kDownloadingRecord || record->nSubState != SoftInstalled) continue;
        if ((SoftLib::GetSoftStatus(pNode->nSoftId) & kSoftNewerVersion) == 0) return TRUE;
    }
    return FALSE;
}

int __stdcall CDuiHandlerDuiUpdate::OnInstallDone(void*, int)
{
    if (CDuiHandlerDuiUpdate* pPage = UpdatePageInstance) pPage->m_nInstallDone.store(1);
    return 0;
}

// ---- List --------------------------------------------------------------------------------------

void CDuiHandlerDuiUpdate::RefreshUpdateList()
{
    if (m_nBusy) return;
    BusyScope busy(m_nBusy);
    CDuiHandlerMain* pMain = CDuiHandlerMain::Find();
    CDuiMyTreeCtrl* pTree = GetTree();
    if (pMain == nullptr || pTree == nullptr) return;

    for (int nIndex = pTree->GetNodeCount() - 1; nIndex >= 0; --nIndex) {
        const MyTreeNode* pNode = pTree->GetNodeInfo(nIndex);
        if (pNode != nullptr && (pNode->nParentId == kOfficialGroup || pNode->nParentId == kOtherGroup))
            pTree->DeleteNode(pNode->nId);
    }

    SoftQuery query{};
    query.count = kSoftPageCapacity;
    query.listKind = 2;
    query.sort = 1;
    // 466,604 bytes: too much for the stack of a handler.
    std::unique_ptr<UpdatePage> page(new (std::nothrow) UpdatePage());
    if (page) SoftLib::QueryUpdateList(&query, page.get());
    const int nCount = page ? static_cast<int>(page->count) : 0;
    pMain->SetUpdateCount(nCount, 0);

    int nOfficial = 0;
    const int nEntries = nCount < 0 ? 0 : (nCount > kSoftPageCapacity ? kSoftPageCapacity : nCount);
    for (int i = 0; i < nEntries; ++i) {
        const UpdateSoftInfo& entry = page->entries[i];
        if (entry.soft.flags & kOfficialFlag) ++nOfficial;
        AddEntryRow(*pTree, i, entry);
    }
    ShowSummary(*pTree, nCount, nOfficial);
}

void CDuiHandlerDuiUpdate::AddEntryRow(CDuiMyTreeCtrl& tree, int nPosition, const UpdateSoftInfo& entry)
{
    const SoftInfo& soft = entry.soft;
    CString strId;
    strId.Format(L"id_%d_%d", nPosition, soft.softId);
    const CString strIcon = CSoftListRows::LeftPicture(soft);
    const int nParent = (soft.flags & kOfficialFlag) ? kOfficialGroup : kOtherGroup;
    const int nNodeId = tree.InsertNode(nParent, strId, L"", FALSE, -1, 0, strIcon, -1, L"", 0, 0);
    if (nNodeId == 0) return;

    const CString strUrl = CSoftListRows::FieldText(soft.downloadUrl);
    const CString strSize = CSoftListRows::SizeText(soft.size);
    const CString strScore = CSoftListRows::ScoreText(soft.scoreTimes10);
    const CString strDescription = CSoftListRows::FieldText(soft.description);
    tree.SetNodeItem(nNodeId, 1, CSoftListRows::FieldText(soft.name), strDescription, TRUE, -1, 0, L"");
    if (CControlBase* pWhatsNew = DuiSystem::CreateControlByTag(L"text", nullptr, nullptr)) {
        if (auto* pText = dynamic_cast<CControlBaseFont*>(pWhatsNew)) pText->SetTitle(L"新版功能");
        pWhatsNew->SetPosString(L"40, 30, 105, 45");
        // One line that fits the 15 pixels: a taller title would show the text's own hidden
        // bar, which then takes the wheel from the list under the pointer.
        pWhatsNew->SetAttribute(L"fontwidth", L"11", FALSE);
        pWhatsNew->SetAttribute(L"tip", WhatsNewTip(entry), FALSE);
        pWhatsNew->SetAttribute(L"tip-width", L"150", FALSE);
        tree.AddNodeItemControl(nNodeId, 2, pWhatsNew);
    }
    tree.SetNodeItem(nNodeId, 3, strSize, L"", FALSE, -1, 0, L"");
    tree.SetNodeItem(nNodeId, 4, ReleaseText(soft.releaseTime), L"", FALSE, -1, 0, L"");
    AddEntryControls(tree, nNodeId);

    const int nIndex = tree.GetNodeIndex(nNodeId);
    tree.SetNodeDownloadUrl(strUrl, nIndex);
    tree.SetNodeIdText(strId, nIndex);
    tree.SetNodeIconPath(strIcon, nIndex);
    tree.SetNodeSizeText(strSize, nIndex);
    tree.SetNodeScoreText(strScore, nIndex);
    tree.SetNodeDescription(strDescription, nIndex);
    tree.SetNodeSoftId(soft.softId, nIndex);
    tree.SetNodeData(soft.recordWord, nIndex);
    tree.SetNodeScoreImage(CSoftListRows::ScorePicture(soft.scoreTimes10, ScorePictures::Ranges), nIndex);
    if (MyTreeNode* pNode = tree.GetNodeInfo(nIndex)) pNode->nProgress = 0;
}

void CDuiHandlerDuiUpdate::AddEntryControls(CDuiMyTreeCtrl& tree, int nNodeId)
{
    for (const CellControlSpec& spec : kEntryControls) {
        CControlBase* pControl = MakeCellControl(spec);
        // A row short of a control is one the actions and the tick leave alone.
        if (pControl != nullptr) tree.AddNodeItemControl(nNodeId, TreeActionRow::kActionCell, pControl);
    }
}

void CDuiHandlerDuiUpdate::ShowSummary(CDuiMyTreeCtrl& tree, int nCount, int nOfficial)
{
    CString strNumber;
    if (auto* pFree = dynamic_cast<CControlBaseFont*>(GetControl(L"free.count"))) {
        strNumber.Format(L"%d", tree.GetChildCount(kOfficialGroup));
        pFree->SetTitle(strNumber);
    }
    if (auto* pPay = dynamic_cast<CControlBaseFont*>(GetControl(L"pay.count"))) {
        strNumber.Format(L"%d", tree.GetChildCount(kOtherGroup));
        pPay->SetTitle(strNumber);
    }
    auto* pSummary = dynamic_cast<CDuiText*>(GetControl(L"update.dsc"));
    if (pSummary == nullptr) return;
    CString strLine, strMark;
    strLine.Format(L"%d%s%d%s", nCount, L"款软件可升级，其中", nOfficial, L"款可升级为正式版");
    strMark.Format(L"%d", nCount);
    pSummary->SetTitle(strLine);
    // The count leads the line, so the mark is looked for from its first character.
    pSummary->SetMarkText(strMark, Gdiplus::Color(CSoftListRows::kCountMark), 0);
}

// ---- Content page ------------------------------------------------------------------------------

BOOL CDuiHandlerDuiUpdate::ShowSoftPageUnderCursor()
{
    auto* pView = dynamic_cast<CDuiWkeView*>(GetControl(L"webkit_soft"));
    CDuiMyTreeCtrl* pTree = GetTree();
    if (pView == nullptr || pTree == nullptr || m_pDlg == nullptr) return FALSE;
    MyTreeNode* pNode = pTree->GetNodeInfo(pTree->GetHoverNode());
    if (pNode == nullptr || pNode->nParentId == 0) return FALSE;
    CPoint point;
    ::GetCursorPos(&point);
    ::ScreenToClient(m_pDlg->GetSafeHwnd(), &point);
    const int nCell = pTree->HitTestNodeItem(point.x, point.y, pNode);
    if (nCell != 0 && nCell != 1) return FALSE;
    CString strUrl;
    pView->LoadUrl(GetSoftPageUrl(strUrl, pNode->nSoftId));
    pView->SetVisible(TRUE);
    pView->ShowNativeWindow(TRUE);
    WheelTargetWebView = pView;
    UpdateWebPageOpen = 1;
    return TRUE;
}
