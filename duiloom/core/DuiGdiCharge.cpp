#include "DuiGdiCharge.h"

#include <atomic>

#include "DuiLimits.h"
#include "DuiLoadBudget.h"
#include "DuiSystem.h"

namespace {

std::atomic<int> g_nCharged{0};
// A refusal outside every load was logged since a charge was last given back: a user clicking
// through a full window writes one line, not one a click.
std::atomic<bool> g_bRefusalLogged{false};

void LogRefusal(LPCWSTR lpszWhat)
{
    const CString strWhat = CString(L"GDI objects that controls hold (") + lpszWhat + L")";
    if (CDuiLoadBudget::NoteProcessBound(strWhat, kDuiMaxHeldGdiObjects) || g_bRefusalLogged.exchange(true)) return;
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"The process holds at most %d %s, no more are made",
                        kDuiMaxHeldGdiObjects, strWhat.GetString());
}

}  // namespace

BOOL CDuiGdiCharge::Take(int nObjects, LPCWSTR lpszWhat)
{
    if (m_nObjects != 0) return TRUE;
    int nCharged = g_nCharged.load();
    do {
        if (nCharged + nObjects > kDuiMaxHeldGdiObjects) {
            LogRefusal(lpszWhat);
            return FALSE;
        }
    } while (!g_nCharged.compare_exchange_weak(nCharged, nCharged + nObjects));
    m_nObjects = nObjects;
    return TRUE;
}

void CDuiGdiCharge::Release()
{
    if (m_nObjects == 0) return;
    g_nCharged -= m_nObjects;
    m_nObjects = 0;
    g_bRefusalLogged = false;
}

int CDuiGdiCharge::GetChargedCount() { return g_nCharged.load(); }
