// CTimer: an owner of windowless timers. Every DirectUI window is one. The timers are thread
// timers of the UI thread (no window), so they keep ticking while a window is hidden; one
// process-wide list of live owners lets the single callback find the owner of a tick.
#pragma once

#include <afxwin.h>

#include <vector>

// One live timer of an owner.
struct TimerEntry {
    UINT uTimerID = 0;  // the id the system returned; 0 when the system refused the timer
    CString strTimerName;  // may be empty
    BOOL bNotifyByName = FALSE;  // every tick is reported a second time through OnNamedTimer
};

// UI thread only: the owner list and the entry lists have no lock, and thread timers fire
// only in the thread that set them.
class CTimer {
public:
    CTimer();
    virtual ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // After OnTimer, for timers set with the notify-by-name flag.
    virtual void OnNamedTimer(UINT uTimerID, const CString& strTimerName);
    // Every tick of every timer of this owner.
    virtual void OnTimer(UINT uTimerID) = 0;

    // A thread timer with an id of the system's choice; answers that id (0 when refused).
    UINT SetTimer(UINT uElapse, const CString& strTimerName = L"", BOOL bNotifyByName = FALSE);
    // Each kills the first matching timer of this owner; all answer the number of entries left.
    int KillTimer(UINT uTimerID);
    int KillTimerByName(const CString& strTimerName);
    void KillAllTimers();

    CString GetTimerName(UINT uTimerID) const;  // "" when this owner has no such timer
    BOOL HasTimerName(const CString& strTimerName) const;
    BOOL HasTimer(UINT uTimerID) const;
    BOOL GetTimerFlag(UINT uTimerID) const;  // FALSE when this owner has no such timer
    const std::vector<TimerEntry>& GetTimerEntries() const { return m_vecTimer; }

    // The first live owner, in construction order, holding that id; null when none.
    static CTimer* FindTimerOwner(UINT uTimerID);
    static void CALLBACK TimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

private:
    const TimerEntry* FindEntry(UINT uTimerID) const;
    int EraseEntry(std::vector<TimerEntry>::iterator it);

    std::vector<TimerEntry> m_vecTimer;  // in the order the timers were set
};
