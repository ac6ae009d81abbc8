/*
 * Answers a backdrop request from stored pixels, or draws it and stores the result when asked. An
 * entry is found by its source point alone; size, transparency and bitmap handle then decide
 * whether its pixels still fit.
 */
#include "ItemBackdrop.h"

#include "ItemPaint.h"

void ItemBackdrop::Draw(ItemDrawSurface& surface, CDC& dcParent, const CRect& rc, CPoint ptSource, int nTransparency,
                        BOOL bKeep)
{
    const HGDIOBJ hSourceBitmap = ::GetCurrentObject(dcParent.GetSafeHdc(), OBJ_BITMAP);
    const CSize size = rc.Size();
    auto it = m_vecKept.begin();
    for (; it != m_vecKept.end() && it->ptSource != ptSource; ++it) {}
    if (it != m_vecKept.end() && it->bValid && it->size == size && it->nTransparency == nTransparency &&
        it->hSourceBitmap == hSourceBitmap && surface.WritePixels(rc, it->vecPixels))
        return;
    DrawItemBackdrop(surface, dcParent, rc, ptSource, nTransparency);
    if (!bKeep) {
        if (it != m_vecKept.end()) it->bValid = FALSE;
        return;
    }
    if (it == m_vecKept.end()) {
        // New entries go to the end, so the front one was inserted longest ago; refilling an entry
        // does not move it.
        if (m_vecKept.size() >= kMaxKept) m_vecKept.erase(m_vecKept.begin());
        it = m_vecKept.insert(m_vecKept.end(), Kept());
    }
    it->ptSource = ptSource;
    it->size = size;
    it->nTransparency = nTransparency;
    it->hSourceBitmap = hSourceBitmap;
    ::GdiFlush();
    it->bValid = surface.ReadPixels(rc, it->vecPixels);
}

void ItemBackdrop::Drop()
{
    for (Kept& kept : m_vecKept) kept.bValid = FALSE;
}
