#include "Timer.h"

#include <algorithm>

namespace {

// Every live owner in construction order. Never destroyed: owners that are static objects
// may still leave the list while the process exits.
std::vector<CTimer*>& TimerOwners()
{
    static auto* s_pOwners = new std::vector<CTimer*>;
    return *s_pOwners;
}

}  // namespace

CTimer::CTimer() { TimerOwners().push_back(this); }

CTimer::~CTimer()
{
    KillAllTimers();
    std::vector<CTimer*>& owners = TimerOwners();
    auto it = std::find(owners.begin(), owners.end(), this);
    if (it != owners.end()) owners.erase(it);
}

void CTimer::OnNamedTimer(UINT, const CString&) {}

UINT CTimer::SetTimer(UINT uElapse, const CString& strTimerName, BOOL bNotifyByName)
{
    // Thread timer ids are small numbers on both targets; the framework passes them as UINT.
    const UINT uTimerID = static_cast<UINT>(::SetTimer(nullptr, 0, uElapse, &CTimer::TimerProc));
    m_vecTimer.push_back(TimerEntry{uTimerID, strTimerName, bNotifyByName});
    return uTimerID;
}

int CTimer::EraseEntry(std::vector<TimerEntry>::iterator it)
{
    if (it != m_vecTimer.end()) {
        if (it->uTimerID != 0) ::KillTimer(nullptr, it->uTimerID);
        m_vecTimer.erase(it);
    }
    return static_cast<int>(m_vecTimer.size());
}

int CTimer::KillTimer(UINT uTimerID)
{
    return EraseEntry(std::find_if(m_vecTimer.begin(), m_vecTimer.end(),
                                   [uTimerID](const TimerEntry& entry) { return entry.uTimerID == uTimerID; }));
}

int CTimer::KillTimerByName(const CString& strTimerName)
{
    return EraseEntry(std::find_if(m_vecTimer.begin(), m_vecTimer.end(), [&strTimerName](const TimerEntry& entry) {
        return entry.strTimerName == strTimerName;
    }));
}

void CTimer::KillAllTimers()
{
    for (const TimerEntry& entry : m_vecTimer) {
        if (entry.uTimerID != 0) ::KillTimer(nullptr, entry.uTimerID);
    }
    m_vecTimer.clear();
}

const TimerEntry* CTimer::FindEntry(UINT uTimerID) const
{
    auto it = std::find_if(m_vecTimer.begin(), m_vecTimer.end(),
                           [uTimerID](const TimerEntry& entry) { return entry.uTimerID == uTimerID; });
    return it != m_vecTimer.end() ? &*it : nullptr;
}

CString CTimer::GetTimerName(UINT uTimerID) const
{
    const TimerEntry* pEntry = FindEntry(uTimerID);
    return pEntry != nullptr ? pEntry->strTimerName : CString();
}

BOOL CTimer::HasTimerName(const CString& strTimerName) const
{
    return std::any_of(m_vecTimer.begin(), m_vecTimer.end(),
                       [&strTimerName](const TimerEntry& entry) { return entry.strTimerName == strTimerName; });
}

BOOL CTimer::HasTimer(UINT uTimerID) const { return FindEntry(uTimerID) != nullptr; }

BOOL CTimer::GetTimerFlag(UINT uTimerID) const
{
    const TimerEntry* pEntry = FindEntry(uTimerID);
    return pEntry != nullptr ? pEntry->bNotifyByName : FALSE;
}

CTimer* CTimer::FindTimerOwner(UINT uTimerID)
{
    if (uTimerID == 0) return nullptr;
    for (CTimer* pOwner : TimerOwners()) {
        if (pOwner->HasTimer(uTimerID)) return pOwner;
    }
    return nullptr;
}

void CALLBACK CTimer::TimerProc(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    const UINT uTimerID = static_cast<UINT>(idEvent);
    CTimer* pOwner = FindTimerOwner(uTimerID);
    if (pOwner == nullptr) return;  // a tick already queued for a timer that is gone
    pOwner->OnTimer(uTimerID);
    // The owner is asked again through the list: OnTimer may have killed the timer or even
    // deleted its owner, and a deleted owner is no longer in the list.
    if (FindTimerOwner(uTimerID) != pOwner) return;
    const TimerEntry* pEntry = pOwner->FindEntry(uTimerID);
    if (pEntry == nullptr || !pEntry->bNotifyByName) return;
    const CString strTimerName = pEntry->strTimerName;  // the handler may kill the timer
    pOwner->OnNamedTimer(uTimerID, strTimerName);
}
