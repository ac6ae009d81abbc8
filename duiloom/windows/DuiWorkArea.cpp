#include "DuiWorkArea.h"

#include <algorithm>

#include "DuiLimits.h"

CRect DuiWorkArea()
{
    RECT rcWork;
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0) || rcWork.right <= rcWork.left ||
        rcWork.bottom <= rcWork.top)
        return CRect(0, 0, 1024, 768);
    return CRect(rcWork);
}

CSize DuiLargestWindowSize()
{
    const CRect rcWork = DuiWorkArea();
    return CSize(std::min(rcWork.Width(), kDuiMaxDialogSize), std::min(rcWork.Height(), kDuiMaxDialogSize));
}

BOOL DuiHoldWindowSize(int& nWidth, int& nHeight)
{
    const CSize sizeLargest = DuiLargestWindowSize();
    if (nWidth <= sizeLargest.cx && nHeight <= sizeLargest.cy) return FALSE;
    nWidth = std::min(nWidth, static_cast<int>(sizeLargest.cx));
    nHeight = std::min(nHeight, static_cast<int>(sizeLargest.cy));
    return TRUE;
}
