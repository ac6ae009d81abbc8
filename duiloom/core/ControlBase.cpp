// CControlBase: tree, geometry, visibility, drawing, the window above, tooltips and popups.
// Input dispatch is in ControlBaseInput.cpp, event processing in ControlBaseAction.cpp.
#include "ControlBase.h"

#include <algorithm>

#include "DuiPaintBudget.h"
#include "IDuiDialogWindow.h"
#include "IDuiHostWnd.h"
#include "IDuiPopupWindow.h"

namespace {


// Ids run 1000 .. 20000, then start again at 10000 (below 10000 live the fixed ids of the
// window chrome and the early controls of the main window).
constexpr UINT kLastControlID = 20000;
constexpr UINT kRestartControlID = 10000;

}  // namespace

// Null in gives null out, and so does an object that is not a control. The loops that climb the
// parent chain rely on this to end.
CControlBase* AsControl(CDuiObject* pObject) { return dynamic_cast<CControlBase*>(pObject); }

const CControlBase* AsControl(const CDuiObject* pObject) { return dynamic_cast<const CControlBase*>(pObject); }

// One step up from an object of whatever kind. Dialog windows and popups are asked through their
// own interfaces, other objects as controls; an object that is none of these gives null. Unlike
// GetParent alone, this lets FindHostWnd climb on past a window.
CDuiObject* GetOwnerObject(CDuiObject* pObject)
{
    if (pObject == nullptr) return nullptr;
    if (pObject->IsClass(IDuiDialogWindow::kTag)) {
        auto* pWindow = dynamic_cast<IDuiDialogWindow*>(pObject);
        return pWindow != nullptr ? pWindow->GetParentObject() : nullptr;
    }
    if (pObject->IsClass(IDuiPopupWindow::kTag)) {
        auto* pPopup = dynamic_cast<IDuiPopupWindow*>(pObject);
        return pPopup != nullptr ? pPopup->GetParentObject() : nullptr;
    }
    CControlBase* pControl = AsControl(pObject);
    return pControl != nullptr ? pControl->GetParent() : nullptr;
}

// ---- Construction ------------------------------------------------------------------------------

CControlBase::CControlBase(HWND hWnd, CDuiObject* pParent) : m_pParent(pParent), m_hWnd(hWnd)
{
    // 20000 is still handed out: the counter then reads 20001, passes the limit and goes back to
    // 10000.
    m_uID = s_uNextControlID++;
    if (s_uNextControlID > kLastControlID) s_uNextControlID = kRestartControlID;
}

CControlBase::CControlBase(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible,
                           BOOL bIsDisable, BOOL bResponse)
    : m_pParent(pParent), m_hWnd(hWnd), m_bIsVisible(bIsVisible), m_bIsDisable(bIsDisable), m_bResponse(bResponse)
{
    // The caller chooses the id here, and the shared counter does not move.
    m_uID = uControlID;
    m_rc = rc;
    m_abEventFlags[DUI_EVENT_KEYDOWN] = TRUE;
}

CControlBase::~CControlBase()
{
    // Nothing outside the subtree may keep pointing into it once it is gone.
    DetachPopup();
    // Runs while the children still exist, because the tooltip's owner is looked up by id through
    // the child lists.
    ForgetWindowPointers();
    if (CControlBase* pParent = AsControl(m_pParent)) {
        if (pParent->m_pActiveControl == this) pParent->m_pActiveControl = nullptr;
    }
    m_pActiveControl = nullptr;
    // Both lists own their controls, so a control added here must not be deleted elsewhere without
    // being taken out first.
    for (CControlBase* pControl : m_vecControl) delete pControl;
    m_vecControl.clear();
    for (CControlBase* pControl : m_vecArea) delete pControl;
    m_vecArea.clear();
}

// ---- Attributes --------------------------------------------------------------------------------

HRESULT CControlBase::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class has first say. Success, S_FALSE included, ends the search; a name it refuses
    // goes to the table below, which pairs names with member functions.
    const HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CControlBase> kAttributes[] = {
        {L"show", &CControlBase::SetShowAttribute},
        {L"disable", &CControlBase::SetDisableAttribute},
        {L"response", &CControlBase::SetResponseAttribute},
        {L"tabstop", &CControlBase::SetTabStopAttribute},
        {L"drag", &CControlBase::SetDragAttribute},
        {L"pos", &CControlBase::SetPosAttribute},
        {L"width", &CControlBase::SetWidthAttribute},
        {L"height", &CControlBase::SetHeightAttribute},
        {L"menupos", &CControlBase::SetMenuPosAttribute},
        {L"action", &CControlBase::SetActionAttribute},
        {L"taskmsg", &CControlBase::SetTaskMsgAttribute},
        {L"img-ecm", &CControlBase::SetImageEcmAttribute},
        {L"tip", &CControlBase::SetTipAttribute},
        {L"tip-width", &CControlBase::SetTipWidthAttribute},
        {L"shortcut", &CControlBase::SetShortcutAttribute},
        {L"cursor", &CControlBase::SetCursorAttribute},
        {L"duimsg", &CControlBase::SetDuiMsgAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CControlBase::SetShowAttribute(const CString& strValue, BOOL)
{
    m_bIsVisible = ParseTrueRule(strValue);  // the field only: loading must not repaint
    return S_OK;
}

HRESULT CControlBase::SetDisableAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    // The state setter rather than SetDisable, so setting the attribute asks the parent for no
    // repaint from here.
    SetDisableState(ParseNumberRule(strValue));
    return LoadingResult(bLoading);
}

HRESULT CControlBase::SetResponseAttribute(const CString& strValue, BOOL)
{
    m_bResponse = ParseTrueRule(strValue);
    return S_OK;
}

HRESULT CControlBase::SetTabStopAttribute(const CString& strValue, BOOL)
{
    m_bTabStop = ParseTrueRule(strValue);
    return S_OK;
}

HRESULT CControlBase::SetDragAttribute(const CString& strValue, BOOL)
{
    m_bIsDrag = ParseTrueRule(strValue);
    return S_OK;
}

HRESULT CControlBase::SetWidthAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    // Kept apart from m_rc because a two-value position has no size of its own and takes it from
    // m_nWidth and m_nHeight. The left edge stays and the right one moves: left 10 and width 50
    // give right 60.
    m_nWidth = DuiStrToInt(strValue);
    CRect rc = m_rc;
    rc.right = rc.left + m_nWidth;
    SetRect(rc);
    return LoadingResult(bLoading);
}

HRESULT CControlBase::SetHeightAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_nHeight = DuiStrToInt(strValue);
    CRect rc = m_rc;
    rc.bottom = rc.top + m_nHeight;
    SetRect(rc);
    return LoadingResult(bLoading);
}

HRESULT CControlBase::SetMenuPosAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    m_nMenuPosCount = ParsePositionItems(strValue, m_posMenu, DUI_MAX_POSITION_ITEMS);
    return LoadingResult(bLoading);
}

HRESULT CControlBase::SetActionAttribute(const CString& strValue, BOOL)
{
    m_strAction = strValue;
    ParseDuiString(m_strAction);
    // S_FALSE still passes SUCCEEDED, so a derived class that tests it that way sees the attribute
    // as handled.
    return S_FALSE;
}

HRESULT CControlBase::SetTaskMsgAttribute(const CString& strValue, BOOL)
{
    m_nTaskMsg = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CControlBase::SetImageEcmAttribute(const CString& strValue, BOOL)
{
    m_bImageUseECM = DuiStrToInt(strValue) != 0 ? TRUE : FALSE;
    return S_OK;
}

HRESULT CControlBase::SetTipAttribute(const CString& strValue, BOOL)
{
    m_strTooltip = strValue;
    ParseDuiString(m_strTooltip);
    return S_FALSE;
}

HRESULT CControlBase::SetTipWidthAttribute(const CString& strValue, BOOL)
{
    m_nTipWidth = DuiStrToInt(strValue);
    return S_OK;
}

HRESULT CControlBase::SetShortcutAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    ParseHotkey(strValue, m_uShortcutKey, m_uShortcutModifier);
    return LoadingResult(bLoading);
}

HRESULT CControlBase::SetCursorAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    // A name without a system cursor leaves m_hCursor as it was.
    if (LPCTSTR lpszCursor = SystemCursorFromName(strValue)) m_hCursor = ::LoadCursorW(nullptr, lpszCursor);
    return LoadingResult(bLoading);
}

HRESULT CControlBase::SetDuiMsgAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    for (const CString& strWord : SplitEventMaskList(strValue)) EnableDuiMsg(strWord);
    return LoadingResult(bLoading);
}

// ---- Position ----------------------------------------------------------------------------------

BOOL CControlBase::PlaceInRect(const CRect& rcParent, CRect& rc) const
{
    // Works out the rectangle without storing it, so callers choose whether to go through SetRect
    // or LayoutInRect. Two items give the top left corner, four give both corners. With another
    // count the answer is FALSE and rc is left untouched.
    PositionItem items[DUI_MAX_POSITION_ITEMS];
    const int nCount = ParsePositionItems(m_strPos, items, DUI_MAX_POSITION_ITEMS);
    if (nCount == 2) {
        const int x = PositionItemToValue(items[0], rcParent.left, rcParent.right);
        const int y = PositionItemToValue(items[1], rcParent.top, rcParent.bottom);
        // Items that come to 10 and 20, with a width of 80 and a height of 24, give (10, 20, 90,
        // 44).
        rc.SetRect(x, y, x + m_nWidth, y + m_nHeight);
        return TRUE;
    }
    if (nCount == 4) {
        rc.SetRect(PositionItemToValue(items[0], rcParent.left, rcParent.right),
                   PositionItemToValue(items[1], rcParent.top, rcParent.bottom),
                   PositionItemToValue(items[2], rcParent.left, rcParent.right),
                   PositionItemToValue(items[3], rcParent.top, rcParent.bottom));
        return TRUE;
    }
    return FALSE;
}

HRESULT CControlBase::SetPosAttribute(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    // Kept as text, not as a result, so that RecalcPosition and SetPositionInRect can work it out
    // again against another rectangle.
    m_strPos = strValue;
    // Without a parent the items are resolved against an empty rectangle at the origin.
    const CRect rcParent = m_pParent != nullptr ? m_pParent->GetRect() : CRect(0, 0, 0, 0);
    CRect rc;
    if (PlaceInRect(rcParent, rc)) SetRect(rc);
    return LoadingResult(bLoading);
}

// Places the control by its stored position in the given rectangle instead of the parent's. FALSE
// means that there is no position, or none that can be placed, and the control stays where it is.
BOOL CControlBase::SetPositionInRect(CRect rc)
{
    if (m_strPos.IsEmpty()) return FALSE;
    CRect rcNew;
    if (!PlaceInRect(rc, rcNew)) return FALSE;
    SetRect(rcNew);
    return TRUE;
}

BOOL CControlBase::PlaceWhileParentDraws(CRect rc)
{
    if (m_strPos.IsEmpty()) return FALSE;
    CRect rcNew;
    if (!PlaceInRect(rc, rcNew)) return FALSE;
    // LayoutInRect and not SetRect: SetRect would report the move to the parent, which is drawing
    // at this moment.
    if (rcNew != m_rc) LayoutInRect(rcNew);
    // Done even when the rectangle is the same, so the control draws its image again in this
    // paint.
    SetCacheValid(FALSE, 0);
    return TRUE;
}

void CControlBase::RecalcPosition()
{
    // This control goes before its children, because they resolve their positions against the
    // rectangle it gets here.
    if (!m_strPos.IsEmpty()) SetPosAttribute(m_strPos, FALSE);
    for (CControlBase* pControl : m_vecControl) pControl->RecalcPosition();
}

// ---- Geometry and visibility -------------------------------------------------------------------

void CControlBase::SetRect(CRect rc)
{
    // The repaint has to cover the old place as well as the new one. A move from (0, 0, 50, 20) to
    // (30, 0, 80, 20) updates (0, 0, 80, 20). The union is taken first, since LayoutInRect
    // overwrites m_rc.
    CRect rcUnion;
    rcUnion.UnionRect(&m_rc, &rc);
    LayoutInRect(rc);
    if (m_bIsVisible && m_pParent != nullptr) m_pParent->OnChildUpdate(rcUnion, TRUE, this);
}

CRect CControlBase::GetRect() const { return m_rc; }

CDuiObject* CControlBase::GetParent() const { return m_pParent; }

void CControlBase::LayoutInRect(CRect rc) { m_rc = rc; }

// The State setters change a field and nothing more. SetVisible, SetHide and SetDisable call them
// and then tell the parent to update.
void CControlBase::SetVisibleState(BOOL bIsVisible) { m_bIsVisible = bIsVisible; }

void CControlBase::SetHideState(BOOL bIsHide) { m_bIsHide = bIsHide; }

void CControlBase::ShowNativeWindow(BOOL) {}

void CControlBase::SetDisableState(BOOL bIsDisable) { m_bIsDisable = bIsDisable; }

// Two separate flags can hide a control, and a hidden ancestor hides it too. The climb ends with
// TRUE at a dialog or popup: whether that window itself is on screen is not asked.
BOOL CControlBase::IsControlVisible() const
{
    if (!m_bIsVisible || m_bIsHide) return FALSE;
    if (m_pParent == nullptr || m_pParent->IsClass(IDuiDialogWindow::kTag) || m_pParent->IsClass(IDuiPopupWindow::kTag)) return TRUE;
    const CControlBase* pParent = AsControl(m_pParent);
    return pParent != nullptr ? pParent->IsControlVisible() : TRUE;
}

BOOL CControlBase::PtInRect(CPoint point) const
{
    if (!m_bIsVisible || !m_rc.PtInRect(point)) return FALSE;
    // An empty m_rcShown means that nothing limits the control. Otherwise the point must also lie
    // in the part that shows, so a control scrolled partly out of view does not react where it is
    // cut off.
    return (m_rcShown.IsRectEmpty() || m_rcShown.PtInRect(point)) ? TRUE : FALSE;
}

void CControlBase::SetVisible(BOOL bIsVisible)
{
    SetVisibleState(bIsVisible);
    // Not conditional on m_bIsVisible, unlike SetDisable: when a control is hidden, the parent
    // must repaint what lay beneath it.
    if (m_pParent != nullptr) m_pParent->OnChildUpdate(m_rc, TRUE, this);
}

void CControlBase::SetHide(BOOL bIsHide)
{
    SetHideState(bIsHide);
    if (m_pParent != nullptr) m_pParent->OnChildUpdate(m_rc, TRUE, this);
}

void CControlBase::SetDisable(BOOL bIsDisable)
{
    if (m_bIsDisable == bIsDisable) return;
    SetDisableState(bIsDisable);
    if (m_bIsVisible && m_pParent != nullptr) m_pParent->OnChildUpdate(m_rc, TRUE, this);
}

// Mind the order of the flags: here bRebuild comes first, in the overload with a rectangle bForce
// does. Both are BOOL, so the compiler does not notice a swap.
void CControlBase::UpdateControl(BOOL bRebuild, BOOL bForce) { UpdateControl(m_rc, bForce, bRebuild); }

void CControlBase::UpdateControl(CRect rc, BOOL bForce, BOOL bRebuild)
{
    // bForce lets the update through for a control that is not visible; without a parent nothing
    // happens.
    if ((m_bIsVisible || bForce) && m_pParent != nullptr) m_pParent->OnChildUpdate(rc, bRebuild, this);
}

BOOL CControlBase::IsDuiMsgEnabled(int nEventFlag) const
{
    return (nEventFlag >= 0 && nEventFlag < DUI_EVENT_FLAG_COUNT) ? m_abEventFlags[nEventFlag] : FALSE;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CControlBase::Draw(CDC& dc, CRect rcUpdate)
{
    CRect rcMeet;
    if (!m_bIsVisible || !rcMeet.IntersectRect(&m_rc, &rcUpdate)) return;
    if (m_rcShown.IsRectEmpty()) {
        DrawWhole(dc, rcUpdate);
        return;
    }
    // Controls draw their whole image: what lies outside the shown part is cut by a clip.
    CRect rcShownUpdate;
    if (!rcShownUpdate.IntersectRect(&rcUpdate, &m_rcShown) || !rcMeet.IntersectRect(&m_rc, &rcShownUpdate)) return;
    // The same dc goes on to the controls drawn after this one, so the clip must be undone.
    const int nSaved = dc.SaveDC();
    dc.IntersectClipRect(&rcShownUpdate);
    DrawWhole(dc, rcShownUpdate);
    dc.RestoreDC(nSaved);
}

void CControlBase::DrawWhole(CDC& dc, CRect rcUpdate)
{
    // An image cut to what showed of it is drawn again once more of it can show.
    if (m_drawBuffer.IsCut() && m_drawBuffer.HasBitmap() &&
        ShownSize(&dc, m_drawBuffer.size.cx, m_drawBuffer.size.cy) != m_drawBuffer.GetHeldSize())
        m_bCacheValid = FALSE;
    // A control to draw again waits for the next paint once this one has spent its share.
    const CDuiPaintBudget::Step step = CDuiPaintBudget::Enter(&dc, !m_bCacheValid);
    // Stops the whole subtree, not just this control: neither areas nor children are drawn in this
    // pass.
    if (step == CDuiPaintBudget::STEP_STOP) return;
    if (step == CDuiPaintBudget::STEP_DRAW) {
        // Read before DrawControl, because the Prepare functions set m_bCacheValid to TRUE on the
        // way and the rebuild would then go uncharged.
        const BOOL bRebuild = !m_bCacheValid;
        // Whatever else this draw makes room for, the control's own canvas stays under its hand.
        const CDuiDrawBuffer::Pin pin(m_drawBuffer);
        DrawControl(dc, rcUpdate);
        m_drawBuffer.Touch();
        const CSize sizeHeld = m_drawBuffer.GetHeldSize();
        // Charged by the pixels held, and for a rebuild only: an image of 200 by 30 costs 6000.
        // The cast widens the product before it can overflow an int.
        if (bRebuild) CDuiPaintBudget::ChargePixels(static_cast<long long>(sizeHeld.cx) * sizeHeld.cy);
    }
    // Drawn after the control's own image and before the children, so children lie on top of
    // areas.
    for (CControlBase* pControl : m_vecArea) pControl->Draw(dc, rcUpdate);
    DrawChildren(dc, rcUpdate);
}

BOOL CControlBase::DrawChildren(CDC& dc, CRect rcUpdate)
{
    for (CControlBase* pControl : ChildrenThatMayShow()) {
        if (pControl->IsControlVisible()) pControl->Draw(dc, rcUpdate);
    }
    return TRUE;
}

BOOL CControlBase::IsHoverChanged(CPoint) { return FALSE; }

void CControlBase::SetCacheValid(BOOL bValid, COLORREF crBack)
{
    m_bCacheValid = bValid;
    // A child that cannot show is told when it is shown again.
    for (CControlBase* pControl : ChildrenThatMayShow()) pControl->SetCacheValid(bValid, crBack);
}

void CControlBase::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    if (m_hWnd != nullptr) {
        // The dialog's own window is told through the dialog, which keeps a picture of its controls.
        IDuiDialogWindow* pWindow = GetParentDialogWindow(FALSE);
        // A control whose m_hWnd is not the dialog's own window is invalidated directly through
        // Win32. The same happens inside a popup, where the search with FALSE finds no dialog.
        if (pWindow != nullptr && pWindow->GetDialogHWnd() == m_hWnd)
            pWindow->InvalidateContent(lpRect, bErase);
        else
            ::InvalidateRect(m_hWnd, lpRect, bErase);
        return;
    }
    // A popup repaints itself as a whole; only a dialog's window is invalidated.
    for (CDuiObject* pObject = m_pParent; pObject != nullptr;) {
        if (pObject->IsClass(IDuiDialogWindow::kTag)) {
            auto* pWindow = dynamic_cast<IDuiDialogWindow*>(pObject);
            if (pWindow != nullptr && pWindow->GetDialogHWnd() != nullptr) pWindow->InvalidateContent(lpRect, bErase);
            return;
        }
        if (pObject->IsClass(IDuiPopupWindow::kTag)) return;
        CControlBase* pControl = AsControl(pObject);
        pObject = pControl != nullptr ? pControl->GetParent() : nullptr;
    }
}

BOOL CControlBase::PrepareDrawBuffer(CDC* pDC, int nWidth, int nHeight)
{
    // Marked valid before there are new pixels, so the caller has to draw the image straight after
    // this call.
    m_bCacheValid = TRUE;
    // At an unchanged size the old bitmap is reused with its old pixels; a caller that redraws
    // must cover them.
    if (m_drawBuffer.size == CSize(nWidth, nHeight)) {
        m_drawBuffer.Touch();
        return m_drawBuffer.HasBitmap();
    }
    return m_drawBuffer.Recreate(pDC, nWidth, nHeight);
}

BOOL CControlBase::PrepareShownBuffer(CDC* pDC, int nWidth, int nHeight)
{
    m_bCacheValid = TRUE;
    const CSize sizeShown = ShownSize(pDC, nWidth, nHeight);
    // Both sizes must match. The whole size alone would keep an image that was cut for another
    // place on the target.
    if (m_drawBuffer.size == CSize(nWidth, nHeight) && m_drawBuffer.GetHeldSize() == sizeShown) {
        m_drawBuffer.Touch();
        return m_drawBuffer.HasBitmap();
    }
    return m_drawBuffer.RecreateShown(pDC, CSize(nWidth, nHeight), sizeShown);
}

CSize CControlBase::ShownSize(CDC* pDC, int nWidth, int nHeight) const
{
    const CSize sizeWhole(nWidth, nHeight);
    const HDC hDC = pDC != nullptr ? pDC->GetSafeHdc() : nullptr;
    BITMAP bitmap = {};
    // Only a memory dc has a bitmap whose size tells where the target ends. For another dc, or
    // when the bitmap cannot be read, the image is kept whole.
    if (hDC == nullptr || ::GetObjectType(hDC) != OBJ_MEMDC ||
        ::GetObjectW(::GetCurrentObject(hDC, OBJ_BITMAP), sizeof(bitmap), &bitmap) == 0)
        return sizeWhole;
    // The bitmap is measured in device pixels, so the control's corner must be converted before
    // the two are compared.
    POINT ptCorner = {m_rc.left, m_rc.top};
    ::LPtoDP(hDC, &ptCorner, 1);
    // At least a pixel: a control wholly past the target still has an image to be asked for.
    auto shown = [](LONG lCorner, LONG lTarget, int nWhole) {
        // On a target 800 wide, a control 300 wide keeps 100 pixels with its corner at 700, all
        // 300 at 200, and 1 at 900, where the difference is negative. A corner left of or above
        // the target keeps the whole length. The subtraction is done in 64 bits so that far-off
        // coordinates cannot overflow.
        if (lCorner < 0 || nWhole <= 1) return nWhole;
        return static_cast<int>(std::clamp<LONGLONG>(static_cast<LONGLONG>(lTarget) - lCorner, 1, nWhole));
    };
    return CSize(shown(ptCorner.x, bitmap.bmWidth, nWidth), shown(ptCorner.y, bitmap.bmHeight, nHeight));
}

BOOL CControlBase::PrepareSecondBuffer(CDC* pDC, int nWidth, int nHeight)
{
    return m_secondBuffer.Recreate(pDC, nWidth, nHeight);
}

CDuiSlotStrip CControlBase::SlotStrip(CDC* pDC, int nSlots) const
{
    return SlotStripOf(pDC, nSlots, CSize(m_rc.Width(), m_rc.Height()));
}

CDuiSlotStrip CControlBase::SlotStripOf(CDC* pDC, int nSlots, CSize sizeWhole) const
{
    // A strip kept whole has nothing more to show: the target is not asked at every paint.
    const CDuiSlotStrip whole(nSlots, sizeWhole, sizeWhole);
    if (m_drawBuffer.HasBitmap() && m_drawBuffer.size == whole.ImageSize()) return whole;
    return CDuiSlotStrip(nSlots, sizeWhole, ShownSize(pDC, sizeWhole.cx, sizeWhole.cy));
}

BOOL CControlBase::PrepareSlotStrip(CDC* pDC, const CDuiSlotStrip& strip)
{
    // The buffer is as large as the image of the kept slots, which may be less than the slots at
    // full control size.
    const CSize sizeImage = strip.ImageSize();
    return PrepareDrawBuffer(pDC, sizeImage.cx, sizeImage.cy);
}

BOOL CControlBase::HoldsSlotStrip(const CDuiSlotStrip& strip) const
{
    // A pure question: unlike PrepareSlotStrip it neither creates a buffer nor marks the cache
    // valid.
    return m_drawBuffer.HasBitmap() && m_drawBuffer.size == strip.ImageSize();
}

void CControlBase::ShowSlot(CDC& dc, const CDuiSlotStrip& strip, int nSlot)
{
    // A slot number outside the strip draws nothing.
    if (nSlot < 0 || nSlot >= strip.Slots()) return;
    const CSize& sizeKept = strip.Kept();
    // Copies just the kept part, to the control's top left corner. The full control width would
    // run into the next slot when the strip is cut.
    dc.BitBlt(m_rc.left, m_rc.top, sizeKept.cx, sizeKept.cy, &m_drawBuffer.dc, strip.Left(nSlot), 0, SRCCOPY);
}

// ---- Children ----------------------------------------------------------------------------------

void CControlBase::AddControl(CControlBase* pControl)
{
    // From here on the control belongs to this one, which deletes it in RemoveControl or in the
    // destructor. Null is ignored.
    if (pControl == nullptr) return;
    m_vecControl.push_back(pControl);
    ++m_uChildListVersion;
}

CControlBase* CControlBase::GetControl(UINT uControlID) const
{
    // Searches depth first, the children before the areas, and the first match wins if an id
    // occurs twice. This control itself is not tested.
    for (const std::vector<CControlBase*>* pList : {&m_vecControl, &m_vecArea}) {
        for (CControlBase* pControl : *pList) {
            if (pControl->GetID() == uControlID) return pControl;
            if (CControlBase* pFound = pControl->GetControl(uControlID)) return pFound;
        }
    }
    return nullptr;
}

CControlBase* CControlBase::GetControl(const CString& strControlName) const
{
    for (const std::vector<CControlBase*>* pList : {&m_vecControl, &m_vecArea}) {
        for (CControlBase* pControl : *pList) {
            if (pControl->GetName() == strControlName) return pControl;
            if (CControlBase* pFound = pControl->GetControl(strControlName)) return pFound;
        }
    }
    return nullptr;
}

BOOL CControlBase::RemoveControl(CControlBase* pControl)
{
    // The pointer is looked up before it is used, so null or a control that is not a direct child
    // is refused without being dereferenced.
    auto it = std::find(m_vecControl.begin(), m_vecControl.end(), pControl);
    if (pControl == nullptr || it == m_vecControl.end()) return FALSE;
    // Done while the control is still in the tree, since it climbs through its parents to reach
    // the window.
    pControl->ForgetWindowPointers();
    if (m_pActiveControl == pControl) m_pActiveControl = nullptr;
    // Taken out of the list before the delete, so that code run by the destructor does not find a
    // dying control there.
    m_vecControl.erase(it);
    ++m_uChildListVersion;
    delete pControl;
    return TRUE;
}

BOOL CControlBase::RemoveControl(const CString& strControlName, UINT uControlID)
{
    for (CControlBase* pControl : m_vecControl) {
        // Returns at once: the removal changes the list this loop walks, so the loop must not go
        // on. One call thus removes at most one control.
        if (pControl->MatchesIdOrName(uControlID, strControlName)) return RemoveControl(pControl);
    }
    return FALSE;
}

void CControlBase::RemoveControls(LPCTSTR lpszClassTag)
{
    // Runs from the back, so that a removal does not shift the entries still to come. The size is
    // tested again each time because destroying one control may have shortened the list further.
    for (size_t i = m_vecControl.size(); i-- > 0;) {
        if (i < m_vecControl.size() && m_vecControl[i]->IsClass(lpszClassTag)) RemoveControl(m_vecControl[i]);
    }
}

// Takes the last child each time and reads the list afresh, so it copes with children that remove
// others as they go.
void CControlBase::RemoveAllControls()
{
    while (!m_vecControl.empty()) RemoveControl(m_vecControl.back());
}

BOOL CControlBase::IsSelfOrDescendant(const CControlBase* pControl) const
{
    // Climbs from the given control instead of searching the subtree, so the cost is the depth of
    // the tree. Null gives FALSE, and so does a climb that reaches a parent which is not a
    // control.
    for (const CControlBase* p = pControl; p != nullptr; p = AsControl(p->GetParent())) {
        if (p == this) return TRUE;
    }
    return FALSE;
}

BOOL CControlBase::IsSelfOrDescendantId(UINT uControlID) const
{
    return (GetID() == uControlID || GetControl(uControlID) != nullptr) ? TRUE : FALSE;
}

void CControlBase::ForgetWindowPointers()
{
    // The focus is looked up without crossing a popup, the tooltip below across it: a control in a
    // popup can own the dialog's tip.
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(FALSE)) {
        CControlBase* pFocus = pWindow->GetFocusControl();
        if (pFocus != nullptr && IsSelfOrDescendant(pFocus)) pWindow->ResetFocusControl();
    }
    // The tooltip owner is known by id only; a tip shown for this subtree goes with it.
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) {
        const UINT uTooltipID = pWindow->GetTooltipCtrlID();
        // Id 0 stands for no tooltip owner and must not be searched for.
        if (uTooltipID != 0 && IsSelfOrDescendantId(uTooltipID)) {
            pWindow->ClearTooltip();
            pWindow->SetTooltipCtrlID(0);
        }
    }
}

// ---- The window above --------------------------------------------------------------------------

CDuiObject* CControlBase::GetParentDialogObject(BOOL bThroughPopup) const
{
    // Starts above this control. With a chain of control, popup, button, dialog, TRUE gives the
    // dialog and FALSE gives null, because the climb ends at the popup. A chain that ends without
    // a dialog gives null as well.
    CDuiObject* pObject = m_pParent;
    while (pObject != nullptr) {
        if (pObject->IsClass(IDuiDialogWindow::kTag)) return pObject;
        if (pObject->IsClass(IDuiPopupWindow::kTag)) {
            if (!bThroughPopup) return nullptr;
            auto* pPopup = dynamic_cast<IDuiPopupWindow*>(pObject);
            pObject = pPopup != nullptr ? pPopup->GetParentObject() : nullptr;
            continue;
        }
        CControlBase* pControl = AsControl(pObject);
        pObject = pControl != nullptr ? pControl->GetParent() : nullptr;
    }
    return nullptr;
}

IDuiDialogWindow* CControlBase::GetParentDialogWindow(BOOL bThroughPopup) const
{
    return dynamic_cast<IDuiDialogWindow*>(GetParentDialogObject(bThroughPopup));
}

CDlgBase* CControlBase::GetParentDialog(BOOL bThroughPopup) const
{
    IDuiDialogWindow* pWindow = GetParentDialogWindow(bThroughPopup);
    return pWindow != nullptr ? pWindow->GetDlgBase() : nullptr;
}

IDuiHostWnd* CControlBase::GetPluginHostWnd() { return nullptr; }

BOOL CControlBase::IsBackdrop() const { return IsClass(kAreaTag) || IsClass(kFrameTag); }

IDuiHostWnd* CControlBase::FindHostWnd() const
{
    // Only a panel that loaded a plugin answers a host; every other control answers none.
    for (CDuiObject* pObject = m_pParent; pObject != nullptr; pObject = GetOwnerObject(pObject)) {
        CControlBase* pPanel = AsControl(pObject);
        if (IDuiHostWnd* pHost = pPanel != nullptr ? pPanel->GetPluginHostWnd() : nullptr) return pHost;
    }
    return nullptr;
}

HWND CControlBase::GetHostHWnd() const
{
    // A dialog takes precedence over a plugin host, and null means that there is neither. The
    // coordinate and tooltip functions below choose in the same order.
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) return pWindow->GetDialogHWnd();
    if (IDuiHostWnd* pHost = FindHostWnd()) return pHost->GetHostHWnd();
    return nullptr;
}

void CControlBase::HostClientToScreen(CPoint& point) const
{
    // With neither a dialog nor a host the point stays in client coordinates.
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) {
        ::ClientToScreen(pWindow->GetDialogHWnd(), &point);
    } else if (IDuiHostWnd* pHost = FindHostWnd()) {
        pHost->ClientToScreen(&point);
    }
}

BOOL CControlBase::FocusHostWindow()
{
    IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE);
    // A plugin host is not tried here: FALSE tells the caller that the focus was not moved.
    if (pWindow == nullptr) return FALSE;
    ::SetFocus(pWindow->GetDialogHWnd());
    return TRUE;
}

BOOL CControlBase::OnFocusChange(BOOL bFocus)
{
    if (!bFocus) {
        // Losing the focus is passed down to the children; gaining it is not, since it concerns
        // one control.
        for (CControlBase* pControl : m_vecControl) pControl->OnFocusChange(FALSE);
    }
    return FALSE;
}

BOOL CControlBase::HasFocus() const
{
    // The search does not cross a popup, so a control inside one gets FALSE here.
    IDuiDialogWindow* pWindow = GetParentDialogWindow(FALSE);
    return (pWindow != nullptr && pWindow->GetFocusControl() == this) ? TRUE : FALSE;
}

void CControlBase::TestMainThread() const
{
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) pWindow->TestMainThread();
}

// ---- Tooltips ----------------------------------------------------------------------------------

void CControlBase::SetTooltip(CControlBase* pControl, const CString& strTooltip, CRect rc, BOOL bControlWidth,
                              int nTipWidth)
{
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) {
        pWindow->SetTooltip(pControl, strTooltip, rc, bControlWidth, nTipWidth);
    } else if (IDuiHostWnd* pHost = FindHostWnd()) {
        // The dialog is given the raw arguments, but the host takes one width, so it is worked out
        // here. For an owner 120 wide and nTipWidth 200, the tip gets 120 with bControlWidth and
        // 200 without. A null control means this one.
        const CControlBase* pOwner = pControl != nullptr ? pControl : this;
        const int nWidth = bControlWidth ? pOwner->GetRect().Width() : nTipWidth;
        pHost->ShowTooltip(pOwner->GetID(), strTooltip, rc, nWidth);
    }
}

void CControlBase::ClearTooltip()
{
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) {
        pWindow->ClearTooltip();
    } else if (IDuiHostWnd* pHost = FindHostWnd()) {
        pHost->HideTooltip();
    }
}

void CControlBase::SetTooltipCtrlID(UINT uTooltipCtrlID)
{
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) {
        pWindow->SetTooltipCtrlID(uTooltipCtrlID);
    } else if (IDuiHostWnd* pHost = FindHostWnd()) {
        pHost->SetTooltipOwnerId(uTooltipCtrlID);
    }
}

UINT CControlBase::GetTooltipCtrlID() const
{
    if (IDuiDialogWindow* pWindow = GetParentDialogWindow(TRUE)) return pWindow->GetTooltipCtrlID();
    if (IDuiHostWnd* pHost = FindHostWnd()) return pHost->GetTooltipOwnerId();
    // The same 0 that ForgetWindowPointers reads as no owner.
    return 0;
}

// ---- Popups ------------------------------------------------------------------------------------

void CControlBase::OpenPopup(IDuiPopupWindow* pPopup, CRect rc, UINT uMessageID, BOOL bShow)
{
    // The earlier popup goes first, because its pointer and handle are overwritten below.
    ClosePopup();
    // Only the corner is converted to screen coordinates; MoveToXY keeps the size.
    CPoint ptScreen = rc.TopLeft();
    ::ClientToScreen(m_hWnd, &ptScreen);
    rc.MoveToXY(ptScreen);
    m_pPopup = pPopup;
    // Passing null therefore just closes what was open.
    if (pPopup == nullptr) return;
    pPopup->Create(m_hWnd, rc, uMessageID);
    // Kept next to the pointer because the popup deletes itself: the handle can still be tested
    // with IsWindow when the object may be gone.
    m_hPopupWnd = pPopup->GetPopupHWnd();
    if (bShow && m_hPopupWnd != nullptr) ::ShowWindow(m_hPopupWnd, SW_SHOW);
}

void CControlBase::ClosePopup()
{
    // A popup deletes itself with its window: without the window the object is not touched.
    if (m_pPopup != nullptr && m_hPopupWnd != nullptr && ::IsWindow(m_hPopupWnd)) m_pPopup->CloseWindow();
    m_pPopup = nullptr;
    m_hPopupWnd = nullptr;
}

void CControlBase::DetachPopup()
{
    // The popup closes asynchronously; it must not report back to a control that is gone.
    if (m_pPopup != nullptr && m_hPopupWnd != nullptr && ::IsWindow(m_hPopupWnd)) {
        // The back pointer is cut before the window is told to close, which is the difference from
        // ClosePopup. A popup that meanwhile has another parent keeps it.
        if (m_pPopup->GetParentObject() == this) m_pPopup->SetParentObject(nullptr);
        m_pPopup->CloseWindow();
    }
    m_pPopup = nullptr;
    m_hPopupWnd = nullptr;
}
