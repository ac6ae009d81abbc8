#include "DuiPaintBudget.h"

#include "ButtonFace.h"
#include "DuiLimits.h"

namespace {

thread_local CDuiPaintBudget* t_pOpen = nullptr;

}  // namespace

CDuiPaintBudget::CDuiPaintBudget() : m_pOuter(t_pOpen), m_llCharsAtStart(DuiButtonFace::GetCharsLaidOut())
{
    m_rcLeft.SetRectEmpty();
    t_pOpen = this;
}

CDuiPaintBudget::~CDuiPaintBudget() { t_pOpen = m_pOuter; }

long long CDuiPaintBudget::GetCharsLaidOut() const { return DuiButtonFace::GetCharsLaidOut() - m_llCharsAtStart; }

BOOL CDuiPaintBudget::LeaveForLater(const CRect& rc)
{
    CDuiPaintBudget* pOpen = t_pOpen;
    if (pOpen == nullptr || pOpen->GetCharsLaidOut() < kDuiMaxPaintLaidOutChars) return FALSE;
    pOpen->m_rcLeft.UnionRect(&pOpen->m_rcLeft, &rc);
    ++pOpen->m_nLeft;
    return TRUE;
}
