// DuiSystem: the writer side of the single-instance hand-over. A second start leaves one
// DuiInstanceMessage in a named page-file mapping and announces it to every top-level window;
// the running instance's main window copies it out while the sender still holds the mapping,
// and answers 1. A first instance too busy to answer in time, or still starting, is asked again
// until it answers or the bound passes.
#include "DuiSystem.h"

#include <cwchar>
#include <memory>

#include "DuiInstanceMessage.h"
#include "vx/RecordSize.h"
#include "vx/OwnedHandle.h"

VX_RECORD_SIZE(DuiInstanceMessage, 20884);

namespace {

constexpr UINT kBroadcastTimeoutMs = 200;
// How long a second start keeps asking, and its pause between rounds nobody answered.
constexpr DWORD kHandOverBoundMs = 5000;
constexpr DWORD kRoundPauseMs = 50;

// Registered once, before any window of the process runs.
const UINT kInstanceMessage = ::RegisterWindowMessageW(DUI_INSTANCE_MESSAGE_NAME);

using MappingHandle = vx::KernelHandle;
using vx::MappedView;

// Copies the text with its terminator; FALSE when it does not fit (a cut key would never match
// and a cut path names another file, so neither is sent shortened).
template <size_t N>
BOOL CopyField(wchar_t (&field)[N], const CString& strText)
{
    const size_t nLength = static_cast<size_t>(strText.GetLength());
    if (nLength >= N) return FALSE;
    wmemcpy(field, strText.GetString(), nLength);
    field[nLength] = L'\0';
    return TRUE;
}

// The mapping may have been made by someone else with a smaller size: the whole record must fit
// in the view before it is copied there.
BOOL ViewHolds(const void* pView, size_t nBytes)
{
    MEMORY_BASIC_INFORMATION info{};
    if (::VirtualQuery(pView, &info, sizeof(info)) == 0) return FALSE;
    return info.RegionSize >= nBytes;
}

struct Announcement {
    WPARAM wParam;
    BOOL bTaken;
};

BOOL CALLBACK AnnounceToWindow(HWND hWnd, LPARAM lParam)
{
    auto* pAnnouncement = reinterpret_cast<Announcement*>(lParam);
    DWORD_PTR dwAnswer = 0;
    if (::SendMessageTimeoutW(hWnd, kInstanceMessage, pAnnouncement->wParam, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                              kBroadcastTimeoutMs, &dwAnswer) != 0 &&
        dwAnswer == 1) {
        pAnnouncement->bTaken = TRUE;
    }
    return TRUE;
}

// The broadcast, one top-level window at a time so that the answers can be read: the
// application id as wParam, lParam 0, hung windows skipped. TRUE when a window took the record.
BOOL AnnounceOnce(WPARAM wParam)
{
    Announcement announcement{wParam, FALSE};
    ::EnumWindows(&AnnounceToWindow, reinterpret_cast<LPARAM>(&announcement));
    return announcement.bTaken;
}

}  // namespace

BOOL DuiSystem::NotifyRunningInstance(UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strKey,
                                      const CString& strText)
{
    // 20 KB, zero-filled: off the stack of a start-up that may already run deep.
    auto pRecord = std::make_unique<DuiInstanceMessage>();
    if (!CopyField(pRecord->wszKey, strKey) || !CopyField(pRecord->wszText, strText)) {
        WriteLog(LOG_LEVEL_ERROR, L"Instance message not sent: key of %d or text of %d characters is too long",
                 strKey.GetLength(), strText.GetLength());
        return FALSE;
    }
    pRecord->nControlID = 100;
    pRecord->uMsg = uMsg;
    pRecord->wParam = static_cast<uint32_t>(wParam);
    pRecord->lParam = static_cast<int32_t>(lParam);

    // An existing mapping of that name is opened instead; either is fine.
    MappingHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                               DUI_INSTANCE_MAPPING_SIZE, DUI_INSTANCE_MAPPING_NAME));
    if (!mapping) return FALSE;
    MappedView view(::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view || !ViewHolds(view.get(), sizeof(DuiInstanceMessage))) return FALSE;
    memcpy(view.get(), pRecord.get(), sizeof(DuiInstanceMessage));

    // The view stays mapped until a window has taken the record or the bound has passed, so
    // the receiver finds it, even when it handles a timed-out announcement late.
    const DWORD dwStart = ::GetTickCount();
    while (!AnnounceOnce(pRecord->wParam)) {
        if (::GetTickCount() - dwStart >= kHandOverBoundMs) {
            WriteLog(LOG_LEVEL_ERROR, L"Instance message sent, but no window took it within %u ms",
                     static_cast<unsigned>(kHandOverBoundMs));
            break;
        }
        ::Sleep(kRoundPauseMs);
    }
    return TRUE;
}
