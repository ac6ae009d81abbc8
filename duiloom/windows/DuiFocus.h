// Focus hand-off shared by the dialog and popup windows.
#pragma once

#include "ControlBase.h"

// Clears a window's focus control unless the mouse is over it (the hot control keeps
// it, so a click that is still going on is not cut short), and tells the old focus.
inline void DropFocusUnlessHot(CControlBase*& pFocusControl, const CControlBase* pHotControl)
{
    if (pFocusControl == nullptr || pFocusControl == pHotControl) return;
    CControlBase* pOldFocus = pFocusControl;
    pFocusControl = nullptr;
    pOldFocus->OnFocusChange(FALSE);
}
