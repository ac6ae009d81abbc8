// ItemBackdrop: the parent's picture under a row control, seen through white at the control's
// transparency, kept from one rebuild to the next. Rows that scroll leave it as it was, and a
// wheel step would otherwise read and blend the whole view of the parent again; a kept one is
// copied. The control drops it whenever something other than its own rows may have changed
// what lies under it; a change of its place, size, transparency or of the parent's bitmap is
// seen here.
#pragma once

#include <afxwin.h>

#include <vector>

#include "ItemDrawSurface.h"

class ItemBackdrop {
public:
    // The backdrop of the rectangle rc of the surface, from ptSource on in dcParent (as
    // DrawItemBackdrop draws it): copied when kept, else drawn, and kept with bKeep. Keeping
    // costs a copy of the pixels, worth it only when more rebuilds over it are likely to follow.
    void Draw(ItemDrawSurface& surface, CDC& dcParent, const CRect& rc, CPoint ptSource, int nTransparency,
              BOOL bKeep);
    // What lies under the control may have changed. The pixels' memory stays for the next
    // backdrop: a fresh block that size costs more than the blend under Wine.
    void Drop();

private:
    // One part of the control (the grid's header and rows are two), keyed by where it is read.
    struct Kept {
        CPoint ptSource;
        CSize size;
        int nTransparency = 0;
        HGDIOBJ hSourceBitmap = nullptr;  // not owned: what the parent's DC drew into
        BOOL bValid = FALSE;
        std::vector<DWORD> vecPixels;
    };
    static constexpr size_t kMaxKept = 2;

    std::vector<Kept> m_vecKept;
};
