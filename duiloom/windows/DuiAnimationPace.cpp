#include "DuiAnimationPace.h"

#include <algorithm>

#include "DuiLimits.h"

namespace {

ULONGLONG FileTimeUnits(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// What the thread spent on the processor, in 100 ns units.
ULONGLONG ThreadCpu()
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser;
    if (!::GetThreadTimes(::GetCurrentThread(), &ftCreation, &ftExit, &ftKernel, &ftUser)) return 0;
    return FileTimeUnits(ftKernel) + FileTimeUnits(ftUser);
}

// A rested thread may spend this much at once: a few ticks' worth, so a tick that costs little
// is never held back by the coarse clock of the thread's times.
constexpr LONGLONG kMostCredit = 2'000'000;  // 200 ms

}  // namespace

CDuiAnimationPace& CDuiAnimationPace::OfThisThread()
{
    static thread_local CDuiAnimationPace s_pace;
    return s_pace;
}

BOOL CDuiAnimationPace::MayStep()
{
    const ULONGLONG ullWall = ::GetTickCount64() * 10'000;
    const ULONGLONG ullCpu = ThreadCpu();
    if (m_ullLastWall != 0) {
        const LONGLONG llEarned = static_cast<LONGLONG>(ullWall - m_ullLastWall) * kDuiMaxAnimationCpuPercent / 100;
        const LONGLONG llSpent = m_bCharging ? static_cast<LONGLONG>(ullCpu - std::min(ullCpu, m_ullLastCpu)) : 0;
        m_llCredit = std::min(m_llCredit + llEarned - llSpent, kMostCredit);
    } else {
        m_llCredit = kMostCredit;
    }
    m_ullLastWall = ullWall;
    m_ullLastCpu = ullCpu;
    m_bCharging = FALSE;
    return m_llCredit >= 0 ? TRUE : FALSE;
}
