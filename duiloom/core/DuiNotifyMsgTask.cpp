/*
 * Shows a queued message in the skin's notification window. The constructor asks for the UI
 * thread; Run then calls ShowNotifyWindow and reports TRUE even if no framework instance exists
 * and nothing appeared. A live window is reused, otherwise one is created before the texts,
 * buttons and icon are set.
 */
#include "DuiNotifyMsgTask.h"

#include "DuiSystem.h"

namespace {

constexpr int kButtonSetCount = 10;  // "notify.type.0" to "notify.type.9"

}  // namespace

CDuiNotifyMsgTask::CDuiNotifyMsgTask(int nType, const CString& strText, UINT uNotifyType, const CString& strCaption,
                                     int nDelay, int nWidth, int nHeight)
    : IBaseTask(nType),
      m_uNotifyType(uNotifyType),
      m_strText(strText),
      m_strCaption(strCaption),
      m_nWidth(nWidth),
      m_nHeight(nHeight),
      m_nDelay(nDelay)
{
    SetPriority(DuiLoom::kDefaultTaskPriority);
    SetRunOnUIThread(TRUE);
}

BOOL CDuiNotifyMsgTask::Run(DuiTaskManager*)
{
    ShowNotifyWindow();
    return TRUE;
}

void CDuiNotifyMsgTask::ShowNotifyWindow()
{
    if (!DuiSystem::HasInstance()) return;
    DuiSystem* pSystem = DuiSystem::GetInstance();
    CDlgBase* pBox = pSystem->GetNotifyWindow();
    if (pBox == nullptr || !::IsWindow(pSystem->GetWindowFactory().GetDialogWindow(pBox)))
        pSystem->CreateNotifyWindow(L"dlg_notifymsg", L"");
    pSystem->SetNotifyControlTitle(L"notify.text", m_strText);
    if (!m_strCaption.IsEmpty()) pSystem->SetNotifyControlTitle(L"notify.title", m_strCaption);
    // The low four bits pick the set: 0x24 (MB_YESNO | MB_ICONQUESTION) gives 4, which shows
    // notify.type.4 and hides the other nine.
    const int nButtonSet = static_cast<int>(m_uNotifyType & MB_TYPEMASK);
    for (int i = 0; i < kButtonSetCount; ++i) {
        CString strName;
        strName.Format(L"notify.type.%d", i);
        pSystem->SetNotifyControlVisible(strName, i == nButtonSet);
    }
    pSystem->SetNotifyControlImage(L"notify.icon", DuiSystem::GetMessageIconName(m_uNotifyType));
    if (m_nWidth != 0 && m_nHeight != 0) pSystem->ResizeNotifyWindow(m_nWidth, m_nHeight);
    // Cast directly, -1 would become 4294967295, so negative delays count as 0.
    pSystem->PlaceNotifyWindow(static_cast<UINT>(m_nDelay < 0 ? 0 : m_nDelay));
}
