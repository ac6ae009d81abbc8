#include "mfc/Types.h"

#include <algorithm>

namespace {

bool HasArea(const RECT& r)
{
    return r.left < r.right && r.top < r.bottom;
}

}  // namespace

void CRect::NormalizeRect()
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

// The sources are copied first so that `this` may also be one of them.
BOOL CRect::IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2)
{
    const RECT a = *lpRect1, b = *lpRect2;
    if (!HasArea(a) || !HasArea(b) || a.left >= b.right || b.left >= a.right || a.top >= b.bottom ||
        b.top >= a.bottom) {
        SetRectEmpty();
        return FALSE;
    }
    SetRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    return TRUE;
}

// Empty sources are ignored, as ::UnionRect does.
BOOL CRect::UnionRect(LPCRECT lpRect1, LPCRECT lpRect2)
{
    const RECT a = *lpRect1, b = *lpRect2;
    const bool aEmpty = !HasArea(a), bEmpty = !HasArea(b);
    if (aEmpty && bEmpty) {
        SetRectEmpty();
        return FALSE;
    }
    if (aEmpty) {
        CopyRect(&b);
    } else if (bEmpty) {
        CopyRect(&a);
    } else {
        SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
    }
    return TRUE;
}

// Like ::SubtractRect, the first rectangle shrinks only when the second covers one whole side
// of it, so that the remainder is still a rectangle; otherwise it is kept unchanged.
BOOL CRect::SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2)
{
    const CRect a(lpRectSrc1), b(lpRectSrc2);
    if (!HasArea(a)) {
        SetRectEmpty();
        return FALSE;
    }
    CopyRect(&a);
    CRect cut;
    if (!cut.IntersectRect(&a, &b)) return TRUE;
    if (cut == a) {
        SetRectEmpty();
        return FALSE;
    }
    if (cut.top == a.top && cut.bottom == a.bottom) {
        if (cut.left == a.left) left = cut.right;
        else if (cut.right == a.right) right = cut.left;
    } else if (cut.left == a.left && cut.right == a.right) {
        if (cut.top == a.top) top = cut.bottom;
        else if (cut.bottom == a.bottom) bottom = cut.top;
    }
    return TRUE;
}

CRect CRect::MulDiv(int nMultiplier, int nDivisor) const
{
    return CRect(::MulDiv(left, nMultiplier, nDivisor), ::MulDiv(top, nMultiplier, nDivisor),
                 ::MulDiv(right, nMultiplier, nDivisor), ::MulDiv(bottom, nMultiplier, nDivisor));
}
