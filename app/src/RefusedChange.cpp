/*
 * Loops a callback and a retry box, so the callback may run many times and must bear repeating.
 */
#include "RefusedChange.h"

#include "ShellCalls.h"

int ChangeOrTellRefusal(CDlgBase* pOwner, const wchar_t* lpszAction, const std::function<int()>& change)
{
    for (;;) {
        const int nAnswer = change();
        if (nAnswer != 0) return nAnswer;
        CString strText;
        strText.Format(L"%s未能完成，请稍后重试。", lpszAction);
        const int nChoice = AppShell().pfnMessageBox(pOwner, strText, L"提示", MB_RETRYCANCEL | MB_ICONWARNING);
        // IDOK retries like IDRETRY; other answers give up.
        if (nChoice != IDOK && nChoice != IDRETRY) return 0;
    }
}
