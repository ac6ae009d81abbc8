/*
 * Shows a progress bar whose value is set by calls or stepped by a timer. Run-time changes of
 * value, run state or pictures go through Rebuild, which marks the buffer stale and asks a visible
 * bar to repaint; DrawControl then has Render fill the buffer before copying it to the target.
 * DuiBarFace::FillWidth serves both the drawing and the test whether a timer step would be seen,
 * so the two cannot disagree.
 */
#include "DuiProgress.h"

#include <algorithm>
#include <new>

#include "BarFace.h"
#include "ButtonFace.h"

namespace {

const wchar_t kProgressTag[] = L"progress";

}  // namespace

CDuiProgress::CDuiProgress(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    InitProgressDefaults();
}

CDuiProgress::CDuiProgress(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nProgress,
                           BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, L"", bIsVisible, bIsDisable, TRUE, L"", 12, 0)
{
    InitProgressDefaults();
    // A start value above the maximum is cut to it; zero or less leaves the member as initialised.
    if (nProgress > 0) m_nProgress = std::min(nProgress, m_nMaxProgress);
}

CDuiProgress::~CDuiProgress() = default;

// Shared by both constructors. It runs after the base class constructor, so these alignments
// replace the ones set there.
void CDuiProgress::InitProgressDefaults()
{
    m_uAlignment = DUI_HALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    SetImageCount(2);  // frame 0 the empty bar, frame 1 the filled part
}

LPCTSTR CDuiProgress::GetControlTag() { return kProgressTag; }

// Null for any other tag, and also when memory runs out.
CControlBase* CDuiProgress::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kProgressTag) ? new (std::nothrow) CDuiProgress(hWnd, pParent) : nullptr;
}

BOOL CDuiProgress::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kProgressTag); }

LPCTSTR CDuiProgress::GetClassTag() const { return kProgressTag; }

LPCTSTR CDuiProgress::GetBaseClassTag() const { return nullptr; }

// The flag goes down even for a hidden bar, which is then rendered when it is next drawn; only the
// repaint is saved.
void CDuiProgress::Rebuild()
{
    m_bCacheValid = FALSE;
    if (m_bIsVisible) UpdateControl(TRUE, FALSE);
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CDuiProgress::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // A name the base class accepts is finished here; the table is asked only about the rest.
    const HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiProgress> kAttributes[] = {
        {L"value", &CDuiProgress::SetValueAttribute},
        {L"max-value", &CDuiProgress::SetMaxValueAttribute},
        {L"timer-count", &CDuiProgress::SetTimerCountAttribute},
        {L"run", &CDuiProgress::SetRunAttribute},
        {L"img-back", &CDuiProgress::SetBackImageAttribute},
        {L"img-fore", &CDuiProgress::SetForeImageAttribute},
        {L"head-len", &CDuiProgress::SetHeadLengthAttribute},
        {L"crtext", &CDuiProgress::SetTextColorAttribute},
        {L"show-text", &CDuiProgress::SetShowTextAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

// Does not cut at the maximum as SetValue does, so "value" and "max-value" give the same result in
// either order.
HRESULT CDuiProgress::SetValueAttribute(const CString& strValue, BOOL)
{
    // Taken as written; drawing keeps the fill within the bar.
    m_nProgress = DuiStrToInt(strValue);
    m_bCacheValid = FALSE;
    return S_FALSE;
}

HRESULT CDuiProgress::SetMaxValueAttribute(const CString& strValue, BOOL)
{
    m_nMaxProgress = DuiStrToInt(strValue);
    m_bCacheValid = FALSE;
    return S_FALSE;
}

HRESULT CDuiProgress::SetTimerCountAttribute(const CString& strValue, BOOL)
{
    // Changes the pace only, not the look, so the buffer stays valid.
    m_nTimerCount = DuiStrToInt(strValue);
    return S_FALSE;
}

HRESULT CDuiProgress::SetRunAttribute(const CString& strValue, BOOL)
{
    // An empty value fails and leaves the run state as it was.
    if (strValue.IsEmpty()) return E_FAIL;
    // Only the exact word "true" starts the bar; any other text, "TRUE" included, stops it. On a
    // disabled bar SetRun changes nothing, yet the attribute still counts as taken.
    SetRun(strValue == L"true" ? TRUE : FALSE);
    return S_FALSE;
}

HRESULT CDuiProgress::SetBackImageAttribute(const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = m_imageBack.LoadValue(strValue, m_bImageUseECM, bLoading);
    // Dropped whether or not the load worked; the result goes back to the loader unchanged.
    m_bCacheValid = FALSE;
    return hr;
}

HRESULT CDuiProgress::SetForeImageAttribute(const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = m_imageFore.LoadValue(strValue, m_bImageUseECM, bLoading);
    m_bCacheValid = FALSE;
    return hr;
}

HRESULT CDuiProgress::SetHeadLengthAttribute(const CString& strValue, BOOL)
{
    m_nHeadLength = DuiStrToInt(strValue);
    return S_FALSE;
}

HRESULT CDuiProgress::SetTextColorAttribute(const CString& strValue, BOOL)
{
    m_clrText = ParseColorAttribute(strValue).GetValue();
    return S_FALSE;
}

HRESULT CDuiProgress::SetShowTextAttribute(const CString& strValue, BOOL)
{
    m_bShowText = ParseTrueRule(strValue);
    return S_FALSE;
}

// ---- Value, run state, pictures ----------------------------------------------------------------

int CDuiProgress::SetValue(int nProgress)
{
    // A disabled bar and a negative value change nothing. The result is the value now in force, so
    // a caller can see what was taken.
    if (m_bIsDisable || nProgress < 0) return m_nProgress;
    // With a maximum of 50, a call with 80 stores 50, and a second such call finds no change and
    // repaints nothing.
    nProgress = std::min(nProgress, m_nMaxProgress);
    // A negative maximum leaves no value to take.
    if (nProgress < 0 || nProgress == m_nProgress) return m_nProgress;
    m_nProgress = nProgress;
    Rebuild();
    return m_nProgress;
}

BOOL CDuiProgress::SetRun(BOOL bRun, int nProgress)
{
    if (m_bIsDisable) return m_bAnimationRunning;
    // Brought to TRUE or FALSE first, so that another nonzero value does not look like a change
    // from TRUE.
    bRun = bRun ? TRUE : FALSE;
    BOOL bChanged = bRun != m_bAnimationRunning;
    m_bAnimationRunning = bRun;
    // A value out of range is ignored, not cut as in SetValue; a negative one therefore starts or
    // stops the bar where it stands.
    if (nProgress >= 0 && nProgress <= m_nMaxProgress && nProgress != m_nProgress) {
        m_nProgress = nProgress;
        bChanged = TRUE;
    }
    if (bChanged) Rebuild();
    return m_bAnimationRunning;
}

BOOL CDuiProgress::SetBackImage(const CString& strFile)
{
    const BOOL bLoaded = m_imageBack.LoadFile(strFile, m_bImageUseECM);
    // Repaints after a failed load as well; the result only tells the caller. The other picture
    // setters do the same.
    Rebuild();
    return bLoaded;
}

BOOL CDuiProgress::SetBackImage(UINT nResourceID, const CString& strType)
{
    const BOOL bLoaded = m_imageBack.LoadResource(nResourceID, strType, m_bImageUseECM);
    Rebuild();
    return bLoaded;
}

BOOL CDuiProgress::SetForeImage(const CString& strFile)
{
    const BOOL bLoaded = m_imageFore.LoadFile(strFile, m_bImageUseECM);
    Rebuild();
    return bLoaded;
}

BOOL CDuiProgress::SetForeImage(UINT nResourceID, const CString& strType)
{
    const BOOL bLoaded = m_imageFore.LoadResource(nResourceID, strType, m_bImageUseECM);
    Rebuild();
    return bLoaded;
}

// ---- Animation ---------------------------------------------------------------------------------

BOOL CDuiProgress::OnTimerTick()
{
    // A stopped or hidden bar takes no step, so its value stands still until it runs and shows
    // again.
    if (!m_bAnimationRunning || !IsControlVisible()) return FALSE;
    // m_nCount carries the tick count from one call to the next, and a tick that completes no step
    // leaves the value alone.
    if (!TakeAnimationStep(m_nCount, m_nTimerCount)) return FALSE;
    const int nShown = m_nProgress;
    ++m_nProgress;
    // The value wraps on reaching the maximum, so with 100 it goes 98, 99, 0 and a running bar
    // does not stop at full.
    if (m_nProgress >= m_nMaxProgress) m_nProgress = 0;
    // A step the bar does not show (the fill as wide, no value written) repaints nothing: a
    // thousand bars of many small steps kept a third of a core busy while the window sat idle.
    if (ShowsStep(nShown, m_nProgress)) Rebuild();
    // Reports that a step was taken, even one that repainted nothing.
    return TRUE;
}

bool CDuiProgress::ShowsStep(int nFrom, int nTo) const
{
    // Written text can change with each step even where the fill does not, so every step counts as
    // seen.
    if (m_bShowText) return true;
    const int nWidth = m_rc.Width();
    return DuiBarFace::FillWidth(nWidth, nFrom, m_nMaxProgress) != DuiBarFace::FillWidth(nWidth, nTo, m_nMaxProgress);
}

// ---- Drawing -----------------------------------------------------------------------------------

CString CDuiProgress::GetText() const { return DuiBarFace::ValueText(m_strTitle, m_nProgress, m_nMaxProgress); }

void CDuiProgress::DrawControl(CDC& dc, CRect)
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    // A bar without area makes no buffer at all.
    if (nWidth <= 0 || nHeight <= 0) return;
    if (!m_bCacheValid) Render(dc, nWidth, nHeight);
    // Render can fail and leave no bitmap, or one of an earlier size; nothing is drawn then,
    // rather than a picture that does not fit.
    if (!m_drawBuffer.HasBitmap() || m_drawBuffer.size != CSize(nWidth, nHeight)) return;
    dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_drawBuffer.dc, 0, 0, SRCCOPY);
}

void CDuiProgress::Render(CDC& dc, int nWidth, int nHeight)
{
    if (!PrepareShownBuffer(&dc, nWidth, nHeight)) return;
    // The bar is drawn over what lies behind it, so transparent parts of its pictures show the
    // parent.
    m_drawBuffer.dc.BitBlt(0, 0, nWidth, nHeight, &dc, m_rc.left, m_rc.top, SRCCOPY);

    Gdiplus::Graphics graphics(m_drawBuffer.dc.GetSafeHdc());
    // Holds pointers to the members, not copies, and is meant for this one call. The control's own
    // image goes along with the two separate pictures.
    const DuiBarFace::BarPictures pictures = {&m_imageBack, &m_imageFore, m_pImageHolder, m_sizeImage, m_nHeadLength};
    DuiBarFace::DrawBar(graphics, pictures, CRect(0, 0, nWidth, nHeight),
                        DuiBarFace::FillWidth(nWidth, m_nProgress, m_nMaxProgress));
    if (m_bShowText) {
        // Comes after the bar so that the text lies on top, placed by the alignments within the
        // whole bar and not just its filled part.
        DuiBarFace::DrawValueText(graphics, GetText(), m_strFont, m_nFontWidth, m_nFontStyle, m_clrText, m_uAlignment,
                                  m_uVAlignment,
                                  Gdiplus::RectF(0.0f, 0.0f, static_cast<Gdiplus::REAL>(nWidth),
                                                 static_cast<Gdiplus::REAL>(nHeight)));
    }
}
