/*
 * Plays the frames of a strip image by moving an index that drawing turns into a cell of the draw
 * buffer. OnTimerTick, SetRun and the attributes change the index or the run flag and ask for a
 * repaint; DrawControl renders the cells when the buffer does not serve and copies one. The order
 * of set-up matters: the frame count is refused until an image is loaded, and an index is checked
 * against the count in force, so an index above 9 must follow the larger count.
 */
#include "DuiAnimateImage.h"

#include <algorithm>
#include <climits>
#include <new>

#include "DuiDraw.h"
#include "DuiLimits.h"

namespace {

const wchar_t kAnimateImageTag[] = L"animateimg";

}  // namespace

CDuiAnimateImage::CDuiAnimateImage(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    // The member initialiser has already set the count to 10 here.
    SetImageCount(m_nMaxIndex);
}

CDuiAnimateImage::CDuiAnimateImage(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible,
                                   BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, L"", bIsVisible, bIsDisable, TRUE, L"", 12, 0)
{
    SetImageCount(m_nMaxIndex);
}

CDuiAnimateImage::~CDuiAnimateImage() = default;

BOOL CDuiAnimateImage::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kAnimateImageTag); }

LPCTSTR CDuiAnimateImage::GetClassTag() const { return kAnimateImageTag; }

LPCTSTR CDuiAnimateImage::GetBaseClassTag() const { return nullptr; }

LPCTSTR CDuiAnimateImage::GetControlTag() { return kAnimateImageTag; }

CControlBase* CDuiAnimateImage::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    if (!IsSameTag(lpszTag, kAnimateImageTag)) return nullptr;
    return new (std::nothrow) CDuiAnimateImage(hWnd, pParent);
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiAnimateImage::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiAnimateImage> kAttributes[] = {
        {L"index", &CDuiAnimateImage::SetIndexAttribute},
        {L"maxindex", &CDuiAnimateImage::SetMaxIndexAttribute},
        {L"timer-count", &CDuiAnimateImage::SetTimerCountAttribute},
        {L"run", &CDuiAnimateImage::SetRunAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiAnimateImage::SetIndexAttribute(const CString& strValue, BOOL)
{
    // A frame the strip does not have would show a cell outside the rendered frames.
    const int nIndex = DuiStrToInt(strValue);
    if (!IsFrameIndex(nIndex)) return E_FAIL;
    m_nIndex = nIndex;
    return S_FALSE;
}

HRESULT CDuiAnimateImage::SetMaxIndexAttribute(const CString& strValue, BOOL bLoading)
{
    return SetMaxIndex(strValue, bLoading);
}

HRESULT CDuiAnimateImage::SetTimerCountAttribute(const CString& strValue, BOOL)
{
    m_nTimerCount = DuiStrToInt(strValue);
    return S_FALSE;
}

HRESULT CDuiAnimateImage::SetRunAttribute(const CString& strValue, BOOL bLoading)
{
    return SetRunText(strValue, bLoading);
}

// ---- Operations --------------------------------------------------------------------------------

HRESULT CDuiAnimateImage::SetMaxIndex(const CString& strMaxIndex, BOOL bLoading)
{
    if (strMaxIndex.IsEmpty() || m_pImage == nullptr) return E_FAIL;
    // No frames would divide the strip by zero and leave the animation nothing to wrap to.
    const int nMaxIndex = DuiStrToInt(strMaxIndex);
    if (nMaxIndex <= 0) return E_FAIL;
    m_nMaxIndex = nMaxIndex;
    // A smaller count can strand the index: going from 10 frames to 4 while frame 7 shows restarts
    // at frame 0.
    if (!IsFrameIndex(m_nIndex)) m_nIndex = 0;
    SetImageCount(nMaxIndex);
    // Whole division: a strip 405 wide with 8 frames gives cells of 50, and the last 5 columns are
    // not shown.
    m_sizeImage.cx = static_cast<int>(m_pImage->GetWidth() / static_cast<UINT>(nMaxIndex));
    m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight());
    UpdateControl(TRUE);
    return LoadingResult(bLoading);
}

HRESULT CDuiAnimateImage::SetRunText(const CString& strRun, BOOL bLoading)
{
    if (strRun.IsEmpty() || m_bIsDisable) return E_FAIL;
    const BOOL bRun = strRun == L"true" ? TRUE : FALSE;
    const BOOL bChanged = bRun != m_bAnimationRunning;
    m_bAnimationRunning = bRun;
    // The index is left alone, so a stopped animation starts again from the frame it stopped at.
    if (bChanged && IsControlVisible()) UpdateControl(FALSE);
    return LoadingResult(bLoading);
}

BOOL CDuiAnimateImage::SetRun(BOOL bRun, int nIndex)
{
    if (m_bIsDisable) return FALSE;
    const BOOL bNormalizedRun = bRun ? TRUE : FALSE;
    BOOL bChanged = bNormalizedRun != m_bAnimationRunning;
    m_bAnimationRunning = bNormalizedRun;
    // The default index of -1 fails this test and keeps the current frame; an index out of range
    // is ignored in the same way, while the run flag is still stored.
    if (IsFrameIndex(nIndex) && nIndex != m_nIndex) {
        m_nIndex = nIndex;
        bChanged = TRUE;
    }
    if (bChanged && IsControlVisible()) UpdateControl(FALSE);
    return m_bAnimationRunning;
}

BOOL CDuiAnimateImage::OnTimerTick()
{
    // Only the run and visible flags count: a disabled animation that runs goes on.
    if (!m_bAnimationRunning || !m_bIsVisible) return FALSE;
    // With the default count of 5 and a 30 ms tick, a frame stays for about 150 ms.
    if (!TakeAnimationStep(m_nCount, m_nTimerCount)) return FALSE;
    // After the last frame comes the first: with 10 frames, 9 is followed by 0.
    if (++m_nIndex >= m_nMaxIndex) m_nIndex = 0;
    if (IsControlVisible()) UpdateControl(FALSE);
    return TRUE;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CDuiAnimateImage::DrawControl(CDC& dc, CRect)
{
    const CSize sizeKept = ShownSize(&dc, m_rc.Width(), m_rc.Height());
    const CDuiSlotStrip cells = SlotStrip(&dc, CellCount(sizeKept));
    // A buffer of the shown frame alone is drawn again at every step.
    if (cells.Slots() == 1 && m_nRenderedIndex != m_nIndex) m_bCacheValid = FALSE;
    // Also rendered again when the buffer does not match the strip wanted now, as after a change
    // of size.
    if (!m_bCacheValid || !HoldsSlotStrip(cells)) RenderFrames(dc, cells);
    // Tested again because rendering can fail, and then nothing is copied. A one-frame buffer
    // holds its frame in slot 0, whatever the index is.
    if (HoldsSlotStrip(cells)) ShowSlot(dc, cells, cells.Slots() == 1 ? 0 : m_nIndex);
}

int CDuiAnimateImage::CellCount(CSize sizeKept) const
{
    // Four bytes a pixel, multiplied in 64 bits so that large sizes do not overflow; negative
    // sides count as 0. Ten frames of 200 x 100 come to 200 * 100 * 4 * 10 = 800000 bytes.
    const ULONGLONG ullStrip = static_cast<ULONGLONG>(std::max<LONG>(sizeKept.cx, 0)) *
                               static_cast<ULONGLONG>(std::max<LONG>(sizeKept.cy, 0)) * 4 *
                               static_cast<ULONGLONG>(std::max(m_nMaxIndex, 1));
    return ullStrip <= kDuiMaxAnimationStripBytes ? std::max(m_nMaxIndex, 1) : 1;
}

void CDuiAnimateImage::RenderFrames(CDC& dc, const CDuiSlotStrip& cells)
{
    const int nWidth = cells.Whole().cx, nHeight = cells.Whole().cy;
    const int nCells = cells.Slots();
    if (!PrepareSlotStrip(&dc, cells)) {
        m_drawBuffer.Release();
        m_bCacheValid = TRUE;
        return;
    }
    // Remembered so that DrawControl notices when a one-frame buffer has fallen behind the index.
    m_nRenderedIndex = m_nIndex;
    // With one cell the loop draws just the current frame into cell 0; otherwise cell and frame
    // numbers are the same.
    const int nFirst = nCells == 1 ? m_nIndex : 0;
    Gdiplus::Graphics graphics(m_drawBuffer.dc.GetSafeHdc());
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    const CSize sizeFrame = m_sizeImage;
    // Aligned within the whole control, although the cells keep only the kept size; a partly shown
    // control thus does not shift its picture.
    const CPoint offset = GetAlignOffset(CSize(nWidth, nHeight), sizeFrame, GetHAlignFlags(m_uAlignment),
                                         GetVAlignFlags(m_uVAlignment));
    const bool bHasFrames = m_pImage != nullptr && sizeFrame.cx > 0 && sizeFrame.cy > 0;
    for (int c = 0; c < nCells; ++c) {
        const int e = nFirst + c;
        // Each cell gets its own background first, so transparent parts of a frame show it and not
        // the previous frame. Without an image the cells stay plain background.
        m_drawBuffer.dc.BitBlt(cells.Left(c), 0, cells.Kept().cx, cells.Kept().cy, &dc, m_rc.left, m_rc.top, SRCCOPY);
        if (!bHasFrames) continue;
        // A frame larger than the cell must not spill into its neighbours' cells.
        graphics.SetClip(Gdiplus::Rect(cells.Left(c), 0, cells.Kept().cx, cells.Kept().cy));
        // Frame e starts at e times the frame width in the image: frame 3 of 50 pixels is read
        // from x = 150.
        DrawPicture(graphics, m_pImage, Gdiplus::Rect(cells.Left(c) + offset.x, offset.y, sizeFrame.cx, sizeFrame.cy),
                    e * sizeFrame.cx, 0, sizeFrame.cx, sizeFrame.cy);
    }
}
