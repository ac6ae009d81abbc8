// CDuiWindowHost: the control lists and their lookups, the shared attributes, repainting after a
// control changed, and the paint buffer with its hand-over to a layered window.
#include "DuiWindowHost.h"

#include <atomic>
#include <cstring>

#include "DuiAnimationPace.h"
#include "DuiPaintBudget.h"
#include "DuiWindowServices.h"

namespace {

// Each control, then its descendants, before the next control.
template <typename Key>
CControlBase* FindInTree(const std::vector<CControlBase*>& vecControls, const Key& key,
                         BOOL (*pfnMatch)(const CControlBase*, const Key&))
{
    for (CControlBase* pControl : vecControls) {
        if (pfnMatch(pControl, key)) return pControl;
        if (CControlBase* pFound = pControl->GetControl(key)) return pFound;
    }
    return nullptr;
}

BOOL MatchName(const CControlBase* pControl, const CString& strName) { return pControl->GetName() == strName; }
BOOL MatchId(const CControlBase* pControl, const UINT& uID) { return pControl->GetID() == uID; }

// GDI leaves the alpha bytes of what it draws at 0. Without per-pixel alpha the system is meant
// to ignore them, but some compositors (Wine's among them) still cut those pixels out.
void MakeOpaque(DWORD* pPixels, int nCount)
{
    if (pPixels == nullptr) return;
    ::GdiFlush();
    for (int i = 0; i < nCount; ++i) pPixels[i] |= 0xFF000000;
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------------

CDuiWindowHost::CDuiWindowHost()
    : m_paintOrder{&m_vecArea, &m_vecControl},
      m_inputOrder{&m_vecControl},
      m_deleteOrder{&m_vecControl, &m_vecArea},
      // Without a chrome layer only the control list has ever been searched: a changed
      // background does not make the controls over it rebuild.
      m_coverOrder{&m_vecControl}
{
    // Making and loading a window is not what the last tick's steps cost.
    CDuiAnimationPace::OfThisThread().StopCharging();
}

// The window deletes its controls while it is still whole; they may call back into it.
CDuiWindowHost::~CDuiWindowHost() = default;

void CDuiWindowHost::AddChromeLayer(ControlList* pControls, ControlList* pAreas)
{
    m_paintOrder = {&m_vecArea, pAreas, &m_vecControl, pControls};
    m_inputOrder = {pControls, &m_vecControl};
    m_deleteOrder = {&m_vecControl, pControls, &m_vecArea, pAreas};
    m_coverOrder = m_paintOrder;
}

void CDuiWindowHost::DeleteControls()
{
    m_pControl = nullptr;
    m_pFocusControl = nullptr;
    for (ControlList* pList : m_deleteOrder) {
        ControlList vecControls;
        vecControls.swap(*pList);  // the lists are empty while their controls go
        for (CControlBase* pControl : vecControls) delete pControl;
    }
}

// ---- Attributes ---------------------------------------------------------------------------------

HRESULT CDuiWindowHost::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    const HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CDuiWindowHost> kAttributes[] = {
        {L"width", &CDuiWindowHost::SetWidthAttribute},
        {L"height", &CDuiWindowHost::SetHeightAttribute},
        {L"framesize", &CDuiWindowHost::SetFrameSizeAttribute},
        {L"width-lt", &CDuiWindowHost::SetFrameWLTAttribute},
        {L"height-lt", &CDuiWindowHost::SetFrameHLTAttribute},
        {L"width-rb", &CDuiWindowHost::SetFrameWRBAttribute},
        {L"height-rb", &CDuiWindowHost::SetFrameHRBAttribute},
        {L"img-ecm", &CDuiWindowHost::SetImageEcmAttribute},
        {L"topmost", &CDuiWindowHost::SetTopMostAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CDuiWindowHost::SetWidthAttribute(const CString& strValue, BOOL)
{
    m_nWidth = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiWindowHost::SetHeightAttribute(const CString& strValue, BOOL)
{
    m_nHeight = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiWindowHost::SetFrameSizeAttribute(const CString& strValue, BOOL)
{
    m_nFrameSize = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiWindowHost::SetFrameWLTAttribute(const CString& strValue, BOOL)
{
    m_nFrameWLT = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiWindowHost::SetFrameHLTAttribute(const CString& strValue, BOOL)
{
    m_nFrameHLT = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiWindowHost::SetFrameWRBAttribute(const CString& strValue, BOOL)
{
    m_nFrameWRB = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiWindowHost::SetFrameHRBAttribute(const CString& strValue, BOOL)
{
    m_nFrameHRB = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CDuiWindowHost::SetImageEcmAttribute(const CString& strValue, BOOL)
{
    m_bImageUseECM = DuiStrToInt(strValue) != 0;
    return S_OK;
}

HRESULT CDuiWindowHost::SetTopMostAttribute(const CString& strValue, BOOL)
{
    m_bTopMost = DuiStrToInt(strValue) != 0;
    return S_OK;
}

// ---- Controls -----------------------------------------------------------------------------------

CControlBase* CDuiWindowHost::GetControl(const CString& strName) const
{
    if (CControlBase* pFound = FindInTree<CString>(m_vecControl, strName, &MatchName)) return pFound;
    return FindInTree<CString>(m_vecArea, strName, &MatchName);
}

CControlBase* CDuiWindowHost::GetControlById(UINT uControlID) const
{
    if (CControlBase* pFound = FindInTree<UINT>(m_vecControl, uControlID, &MatchId)) return pFound;
    return FindInTree<UINT>(m_vecArea, uControlID, &MatchId);
}

CControlBase* CDuiWindowHost::CreateControl(LPCTSTR lpszTag)
{
    return CDuiWindowServices::Get()->CreateControlByTag(lpszTag, GetHostWnd()->m_hWnd, this);
}

CControlBase* CDuiWindowHost::SetControlRect(CControlBase* pControl, CRect rc)
{
    if (pControl == nullptr) return nullptr;
    pControl->SetRect(rc);
    RefreshHover();
    return pControl;
}

CControlBase* CDuiWindowHost::SetControlRectById(UINT uControlID, CRect rc)
{
    return SetControlRect(GetControlById(uControlID), rc);
}

CControlBase* CDuiWindowHost::SetControlVisible(CControlBase* pControl, BOOL bVisible)
{
    if (pControl == nullptr) return nullptr;
    pControl->SetVisible(bVisible);
    RefreshHover();
    return pControl;
}

CControlBase* CDuiWindowHost::SetControlVisibleById(UINT uControlID, BOOL bVisible)
{
    return SetControlVisible(GetControlById(uControlID), bVisible);
}

CControlBase* CDuiWindowHost::SetControlDisable(CControlBase* pControl, BOOL bDisable)
{
    if (pControl == nullptr) return nullptr;
    pControl->SetDisable(bDisable);
    RefreshHover();
    return pControl;
}

CControlBase* CDuiWindowHost::SetControlDisableById(UINT uControlID, BOOL bDisable)
{
    return SetControlDisable(GetControlById(uControlID), bDisable);
}

namespace {
std::atomic<long long> s_llTicksOffered{0};
std::atomic<long long> s_llCompositions{0};
}  // namespace

long long CDuiWindowHost::GetTicksOffered() { return s_llTicksOffered.load(); }

long long CDuiWindowHost::GetCompositions() { return s_llCompositions.load(); }

BOOL CDuiWindowHost::TickControls()
{
    const CWnd* pWnd = GetHostWnd();
    // Nothing of a hidden or minimised window is seen: its animations wait.
    if (pWnd->GetSafeHwnd() == nullptr || !pWnd->IsWindowVisible() || pWnd->IsIconic()) return FALSE;
    ++s_llTicksOffered;
    // The skin's animations wait, the tick going on, while they have spent their share of the
    // thread; the controls' own timing (fades, tabs, panels) goes on.
    CControlBase::BeginAnimationTick(CDuiAnimationPace::OfThisThread().MayStep());
    BOOL bChanged = FALSE;
    // By index: a tick may change the lists.
    for (ControlList* pList : m_inputOrder) {
        for (size_t i = 0; i < pList->size(); ++i)
            if ((*pList)[i]->DispatchTimerTick()) bChanged = TRUE;
    }
    CDuiAnimationPace::OfThisThread().Stepped(CControlBase::AnimationSteppedThisTick());
    CControlBase::EndAnimationTick();
    return bChanged || CControlBase::AnimationWaitedThisTick();
}

// ---- Repainting ---------------------------------------------------------------------------------

COLORREF CDuiWindowHost::GetControlBackdrop() const { return 0; }

// Every paint covers the whole update area from the paint buffer: erasing first would flicker.
BOOL CDuiWindowHost::OnEraseBkgnd(CDC*) { return TRUE; }

void CDuiWindowHost::DrawControls(CDC& dc, CRect rcUpdate)
{
    const CDuiPaintBudget budget(dc.GetSafeHdc(), m_nPaintStartAt);
    m_nPaintStartAt = 0;
    for (const ControlList* pList : m_paintOrder) {
        for (CControlBase* pControl : *pList) pControl->Draw(dc, rcUpdate);
    }
    m_nPaintLeftAt = budget.GetStoppedAt();
    if (m_nPaintLeftAt == 0) return;
    if (!m_bPaintCutTold) {
        m_bPaintCutTold = TRUE;
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR,
                            L"Paint of window %s cut after %I64d characters laid out and %I64d pixels drawn, %d controls are drawn by the next paints",
                            GetName().GetString(), budget.GetCharsLaidOut(), budget.GetPixelsRebuilt(),
                            budget.GetLeftCount());
    }
    // The same rectangle again, that the same controls are counted in the same order; nothing
    // changed in it, so the next paint goes on rather than starts over.
    m_rcPaintLeft = rcUpdate;
    CWnd* pWnd = GetHostWnd();
    WakeAnimation();
    if (pWnd->m_hWnd != nullptr) pWnd->InvalidateRect(&rcUpdate, FALSE);
}

void CDuiWindowHost::RefreshAllControls()
{
    const COLORREF crBackdrop = GetControlBackdrop();
    for (const ControlList* pList : m_paintOrder) {
        for (CControlBase* pControl : *pList) pControl->SetCacheValid(FALSE, crBackdrop);
    }
    InvalidateChanged(nullptr);
}

LRESULT CDuiWindowHost::OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl)
{
    if (pControl == nullptr) return 0;
    if (bRebuild) pControl->SetCacheValid(FALSE, GetControlBackdrop());
    CRect rcRepaint = rcUpdate;
    if (m_bInit) RebuildControlsAbove(pControl, rcUpdate, rcRepaint);
    InvalidateChanged(&rcRepaint);
    return 0;
}

void CDuiWindowHost::RebuildControlsAbove(const CControlBase* pControl, const CRect& rcUpdate, CRect& rcRepaint)
{
    // Controls drawn above the changed one keep a copy of what lay under them: those that
    // overlap the change rebuild, and all of each is repainted.
    const COLORREF crBackdrop = GetControlBackdrop();
    BOOL bMet = FALSE;
    for (const ControlList* pList : m_coverOrder) {
        for (CControlBase* pOther : *pList) {
            if (!bMet) {
                bMet = pOther == pControl;
                continue;
            }
            const CRect rcOther = pOther->GetRect();
            CRect rcMeet;
            if (!pOther->IsControlVisible() || !rcMeet.IntersectRect(&rcOther, &rcUpdate)) continue;
            pOther->SetCacheValid(FALSE, crBackdrop);
            rcRepaint.UnionRect(&rcRepaint, &rcOther);
        }
    }
}

// ---- Paint buffer -------------------------------------------------------------------------------

CDC* CDuiWindowHost::PreparePaintBuffer(CDC* pTarget, CSize size)
{
    if (m_paintBuffer.size != size || m_paintBuffer.pBits != nullptr) {
        if (!m_paintBuffer.Recreate(pTarget, size.cx, size.cy)) return nullptr;
        MarkChanged(nullptr);
    }
    return &m_paintBuffer.dc;
}

void CDuiWindowHost::MarkChanged(LPCRECT lpRect)
{
    // Far beyond any window, yet safe to intersect and measure.
    static const CRect kEverywhere(-0x1000000, -0x1000000, 0x1000000, 0x1000000);
    const CRect rc = lpRect != nullptr ? CRect(lpRect) : kEverywhere;
    m_rcChanged.UnionRect(&m_rcChanged, &rc);
}

void CDuiWindowHost::InvalidateChanged(LPCRECT lpRect, BOOL bErase)
{
    MarkChanged(lpRect);
    WakeAnimation();
    CWnd* pWnd = GetHostWnd();
    if (pWnd->m_hWnd != nullptr) pWnd->InvalidateRect(lpRect, bErase);
}

BOOL CDuiWindowHost::ComposeChanged(const CRect& rcClient)
{
    if (ComposesWholeWindow() && m_nPaintLeftAt == 0) MarkChanged(nullptr);
    CRect rcChanged;
    if (!TakeChangedRect(rcClient, rcChanged)) return FALSE;
    CDC& dc = m_paintBuffer.dc;
    // Controls draw their whole image; outside the changed part the buffer already holds what
    // is on the screen and must keep it. A change of the whole window needs no clip, which
    // every copy into the buffer would otherwise pass through.
    const bool bClip = rcChanged != rcClient;
    if (bClip) dc.IntersectClipRect(&rcChanged);
    if (!IsPaintGoingOn()) {
        ClearArgbPixels(rcChanged);
        DrawUnderControls(dc, rcClient, rcChanged);
    }
    DrawControls(dc, rcChanged);
    if (bClip) ::SelectClipRgn(dc.GetSafeHdc(), nullptr);
    return TRUE;
}

void CDuiWindowHost::DrawUnderControls(CDC&, const CRect&, const CRect&) {}

BOOL CDuiWindowHost::TakeChangedRect(const CRect& rcClient, CRect& rcChanged)
{
    WakeAnimation();
    if (m_nPaintLeftAt > 0 && !m_rcChanged.IsRectEmpty()) {
        m_rcChanged.UnionRect(&m_rcChanged, &m_rcPaintLeft);
        m_nPaintLeftAt = 0;
    }
    const CRect rcWanted = m_nPaintLeftAt > 0 ? m_rcPaintLeft : m_rcChanged;
    m_nPaintStartAt = m_nPaintLeftAt;
    m_nPaintLeftAt = 0;
    const BOOL bChanged = rcChanged.IntersectRect(&rcWanted, &rcClient);
    if (!bChanged) m_nPaintStartAt = 0;
    m_rcChanged.SetRectEmpty();
    if (bChanged) ++s_llCompositions;
    return bChanged;
}

CDC* CDuiWindowHost::PrepareArgbPaintBuffer(CDC* pTarget, CSize size)
{
    if (m_paintBuffer.size != size || m_paintBuffer.pBits == nullptr) {
        if (!m_paintBuffer.RecreateArgb(pTarget, size.cx, size.cy)) return nullptr;
        MarkChanged(nullptr);
    }
    return &m_paintBuffer.dc;
}

void CDuiWindowHost::ClearArgbPixels(const CRect& rc)
{
    CRect rcClear;
    if (m_paintBuffer.pBits == nullptr || !rcClear.IntersectRect(&rc, CRect(CPoint(0, 0), m_paintBuffer.size))) return;
    ::GdiFlush();
    // Top-down rows.
    for (int y = rcClear.top; y < rcClear.bottom; ++y) {
        DWORD* pRow = m_paintBuffer.pBits + static_cast<size_t>(y) * static_cast<size_t>(m_paintBuffer.size.cx);
        memset(pRow + rcClear.left, 0, sizeof(DWORD) * static_cast<size_t>(rcClear.Width()));
    }
}

void CDuiWindowHost::PresentLayered(CDC* pTarget, const CRect& rcClient, BYTE byAlpha, DWORD dwFlags)
{
    if (dwFlags != ULW_ALPHA) MakeOpaque(m_paintBuffer.pBits, rcClient.Width() * rcClient.Height());
    CWnd* pWnd = GetHostWnd();
    pWnd->ModifyStyleEx(0, WS_EX_LAYERED);
    CPoint ptDest = rcClient.TopLeft();
    pWnd->ClientToScreen(&ptDest);
    SIZE size = {rcClient.Width(), rcClient.Height()};
    POINT ptSource = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, byAlpha, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(pWnd->m_hWnd, pTarget->GetSafeHdc(), &ptDest, &size, m_paintBuffer.dc.GetSafeHdc(),
                          &ptSource, 0, &blend, dwFlags);
}
