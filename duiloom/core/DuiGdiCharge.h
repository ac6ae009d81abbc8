// What one control holds of the process's GDI objects for as long as it lives, outside the
// bounded caches, such as the system's rich edit engine. Windows gives a process 10,000 GDI
// objects, past which every GDI call of the process fails, so these are charged to one count of
// the process (`kDuiMaxHeldGdiObjects`) before they are made and given back when they go. The
// count is our own: counting the process's live objects walks 65,535 handles, too slow under
// Wine to do per control.
#pragma once

#include <afxstr.h>

class CDuiGdiCharge {
public:
    CDuiGdiCharge() = default;
    ~CDuiGdiCharge() { Release(); }
    CDuiGdiCharge(const CDuiGdiCharge&) = delete;
    CDuiGdiCharge& operator=(const CDuiGdiCharge&) = delete;

    // Charges `nObjects` before they are made; TRUE when held (a charge already held stays as it
    // is). FALSE past the bound: the holder makes none, and one log line names `lpszWhat`, once per
    // load (outside a load, once until a charge is given back).
    BOOL Take(int nObjects, LPCWSTR lpszWhat);
    // Gives the charge back once what it paid for is gone.
    void Release();
    BOOL IsHeld() const { return m_nObjects != 0; }

    // Objects charged in the whole process now.
    static int GetChargedCount();

private:
    int m_nObjects = 0;
};
