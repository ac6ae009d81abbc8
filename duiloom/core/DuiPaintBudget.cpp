/*
 * Decides for each control of a window paint whether it draws, is skipped or waits for the next
 * paint. Open budgets form a chain through m_pOuter with the innermost in a thread-local pointer,
 * so they must close in the reverse order of opening. Enter asks that budget, while the Charge
 * functions add to its pixels and to totals shared by all threads.
 */
#include "DuiPaintBudget.h"

#include <atomic>

#include "ButtonFace.h"
#include "DuiLimits.h"

namespace {

thread_local CDuiPaintBudget* t_pOpen = nullptr;
std::atomic<long long> s_llPixelsRebuilt{0};
std::atomic<long long> s_llPictureCost{0};

}  // namespace

CDuiPaintBudget::CDuiPaintBudget(HDC hdcWindow, int nResumeAt)
    : m_pOuter(t_pOpen), m_hdcWindow(hdcWindow), m_llCharsAtStart(DuiButtonFace::GetCharsLaidOut()),
      m_nResumeAt(nResumeAt)
{
    t_pOpen = this;
}

CDuiPaintBudget::~CDuiPaintBudget() { t_pOpen = m_pOuter; }

// The face counter keeps running across paints, so the share of this one is the difference since
// it opened.
long long CDuiPaintBudget::GetCharsLaidOut() const { return DuiButtonFace::GetCharsLaidOut() - m_llCharsAtStart; }

BOOL CDuiPaintBudget::IsSpent() const
{
    return GetCharsLaidOut() >= kDuiMaxPaintLaidOutChars || m_llPixels >= kDuiMaxPaintRebuiltPixels;
}

CDuiPaintBudget::Step CDuiPaintBudget::Enter(const CDC* pDC, BOOL bRebuild)
{
    CDuiPaintBudget* pOpen = t_pOpen;
    if (pOpen == nullptr) return STEP_DRAW;
    // Zero can mean "not stopped" because a stop needs a count above m_nResumeAt, which is at
    // least 1 when resuming from 0 or later.
    if (pOpen->m_nStoppedAt > 0) {
        ++pOpen->m_nLeft;
        return STEP_STOP;
    }
    // A buffer of its own is copied back whole: what an earlier paint drew stays as it is.
    if (pDC->GetSafeHdc() != pOpen->m_hdcWindow) return pOpen->m_nNext < pOpen->m_nResumeAt ? STEP_SKIP : STEP_DRAW;
    // Resuming at 5, counts 0 to 4 are skipped, 5 draws whatever it costs, and 6 is the first that
    // may stop the paint.
    const int nCount = pOpen->m_nNext++;
    if (nCount < pOpen->m_nResumeAt) return STEP_SKIP;
    // The first control a paint draws always draws: every paint gets further.
    if (bRebuild && nCount > pOpen->m_nResumeAt && pOpen->IsSpent()) {
        pOpen->m_nStoppedAt = nCount;
        ++pOpen->m_nLeft;
        return STEP_STOP;
    }
    return STEP_DRAW;
}

long long CDuiPaintBudget::GetPixelsRebuiltEver() { return s_llPixelsRebuilt.load(); }

void CDuiPaintBudget::ChargePixels(long long llPixels)
{
    s_llPixelsRebuilt += llPixels;
    if (t_pOpen != nullptr) t_pOpen->m_llPixels += llPixels;
}

long long CDuiPaintBudget::PictureDrawCost(long long llLandedPixels, long long llSourcePixels, BOOL bScaled)
{
    if (!bScaled) return kDuiPictureDrawCallPixels + llLandedPixels;
    return kDuiPictureDrawCallPixels + llLandedPixels * kDuiPictureResampledPixelWeight +
           llSourcePixels / kDuiPictureSourcePixelsPerPixel;
}

void CDuiPaintBudget::ChargePictureDraw(long long llLandedPixels, long long llSourcePixels, BOOL bScaled)
{
    const long long llCost = PictureDrawCost(llLandedPixels, llSourcePixels, bScaled);
    s_llPictureCost += llCost;
    // Only the innermost budget pays; the paint around it is not charged.
    if (t_pOpen != nullptr) t_pOpen->m_llPixels += llCost;
}

long long CDuiPaintBudget::GetPictureCostEver() { return s_llPictureCost.load(); }
