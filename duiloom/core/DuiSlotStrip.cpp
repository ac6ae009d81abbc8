#include "DuiSlotStrip.h"

#include <algorithm>
#include <climits>

CDuiSlotStrip::CDuiSlotStrip(int nSlots, CSize sizeWhole, CSize sizeKept)
    : m_nSlots(std::max(nSlots, 1)),
      m_sizeWhole(sizeWhole),
      m_sizeKept(std::min(sizeKept.cx, sizeWhole.cx), std::min(sizeKept.cy, sizeWhole.cy))
{
}

CSize CDuiSlotStrip::ImageSize() const
{
    // A strip too wide for one bitmap row asks for nothing rather than an overflowing width.
    const long long llWidth = static_cast<long long>(m_sizeKept.cx) * m_nSlots;
    if (llWidth > INT_MAX) return CSize(0, 0);
    return CSize(static_cast<int>(llWidth), m_sizeKept.cy);
}

void CDuiSlotStrip::Clip(Gdiplus::Graphics& graphics, int nSlot) const
{
    if (!IsCut()) return;
    graphics.SetClip(Gdiplus::Rect(Left(nSlot), 0, m_sizeKept.cx, m_sizeKept.cy));
}
