// CDuiNotifyMsgTask: a notification queued on the framework task queue and shown on the UI
// thread in the skin's notification box ("dlg_notifymsg") at the bottom-right of the screen.
#pragma once

#include <afxwin.h>

#include "IBaseTask.h"

class CDuiNotifyMsgTask : public DuiLoom::IBaseTask {
public:
    enum : int { kTaskType = 2 };

    // uNotifyType: the message-box button-set (bits 0-3) and icon (bits 4-7) bits. nWidth and
    // nHeight 0 keep the box's size; nDelay 0 keeps it shown.
    CDuiNotifyMsgTask(int nType, const CString& strText, UINT uNotifyType, const CString& strCaption, int nDelay,
                      int nWidth, int nHeight);

    BOOL Run(DuiTaskManager* pTaskManager) override;  // ShowNotifyWindow, then TRUE
    void ShowNotifyWindow();  // UI thread

private:
    UINT m_uNotifyType;
    CString m_strText;
    CString m_strCaption;
    int m_nWidth;
    int m_nHeight;
    int m_nDelay;
};
