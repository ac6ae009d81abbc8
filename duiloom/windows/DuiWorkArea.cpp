/*
 * Asks the system for the work area on every call, so a moved task bar counts from the next call
 * on; the size limit and the placement both build on that rectangle.
 */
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

CPoint DuiPlaceInWorkArea(const CRect& rcWindow)
{
    const CRect rcWork = DuiWorkArea();
    auto within = [](LONG nStart, LONG nLength, LONG nLow, LONG nHigh) {
        // The low bound comes last and so wins: in 0 to 1000, start 900 with length 300 gives 700,
        // while length 1200 gives -200 and then 0.
        return std::max(std::min(nStart, nHigh - nLength), nLow);
    };
    return CPoint(within(rcWindow.left, rcWindow.Width(), rcWork.left, rcWork.right),
                  within(rcWindow.top, rcWindow.Height(), rcWork.top, rcWork.bottom));
}

BOOL DuiHoldWindowSize(int& nWidth, int& nHeight)
{
    const CSize sizeLargest = DuiLargestWindowSize();
    if (nWidth <= sizeLargest.cx && nHeight <= sizeLargest.cy) return FALSE;
    nWidth = std::min(nWidth, static_cast<int>(sizeLargest.cx));
    nHeight = std::min(nHeight, static_cast<int>(sizeLargest.cy));
    return TRUE;
}
