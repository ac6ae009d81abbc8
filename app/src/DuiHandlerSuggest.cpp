/*
 * Collects the suggestion and contact texts from the dialog's edits when "button.commit" is
 * clicked, submits them through SoftLib and then posts a message to the dialog.
 */
#include "DuiHandlerSuggest.h"

#include <exception>

#include "AppLog.h"
#include "DlgBase.h"
#include "DuiEditBase.h"
#include "DuiEvent.h"
#include "DuiSystem.h"
#include "VexanorFun.h"

namespace {

constexpr int kVersionChars = 80;
constexpr int kContactChars = 32;
constexpr int kTextChars = 8192;

// A longer text is cut to what the record holds, its terminator kept.
template <int N>
void CopyInto(wchar_t (&field)[N], const CString& text)
{
    // wcsncpy fills the rest of the field with zeros, so a short text leaves nothing of an earlier
    // one behind. A 40-character contact is cut to 31 characters plus the terminator.
    wcsncpy(field, text.GetString(), N - 1);
    field[N - 1] = L'\0';
}

CString EditText(CDuiHandler& handler, const wchar_t* lpszName)
{
    auto* pEdit = dynamic_cast<CDuiEditBase*>(handler.GetControl(lpszName));
    // A missing control, or one that is no edit, reads as empty text.
    return pEdit ? pEdit->GetCurrentText() : CString();
}

}  // namespace

LRESULT CDuiHandlerSuggest::OnDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam)) return answer;
    if (uMsg != DUIMSG_MOUSEMOVE)
        DuiSystem::WriteLog(1, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", L"CDuiHandlerSuggest", uID,
                            strName.GetString(), uMsg, static_cast<int>(wParam), static_cast<int>(lParam));
    if (strName == L"button.commit" && uMsg == DUIMSG_CLICK) return OnDuiMsgCommit();
    return 0;
}

LRESULT CDuiHandlerSuggest::OnDuiMsgCommit()
{
    // Static storage keeps the large text buffer off the stack; each commit overwrites the same
    // three buffers.
    static wchar_t version[kVersionChars], contact[kContactChars], text[kTextChars];
    CopyInto(version, L"1.0.0.1");
    CopyInto(text, EditText(*this, L"edit.suggest"));
    CopyInto(contact, EditText(*this, L"edit.qq"));
    try {
        SoftLib::SubmitFeedback(version, contact, text);
    } catch (const std::exception& error) {
        // A standard exception is only traced, so it does not escape into the message dispatch and
        // the dialog still gets its message.
        VX_TRACE("DuiHandlerSuggest", 64, "%S", CString(error.what()).GetString());
    }
    // Posted rather than sent, so this handler returns before the dialog processes the message.
    if (m_pDlg && m_pDlg->GetSafeHwnd()) ::PostMessageW(m_pDlg->GetSafeHwnd(), WM_USER + 5, 2, 0);
    return 1;
}
