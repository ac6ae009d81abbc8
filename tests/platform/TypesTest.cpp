// CPoint, CSize, CRect: the set operations agree with user32's, the rest with MFC's rules.
#include <atltypes.h>

#include <gtest/gtest.h>

#include <ostream>

// Lets the failure messages print rectangles as (left,top,right,bottom). It takes the base struct,
// so it serves both RECT and CRect, and it stands outside the unnamed namespace because
// argument-dependent lookup for RECT searches the global one.
static std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
}

namespace {

// The order within a pair matters for subtraction, which cuts only where the rest is still one
// rectangle. Taking {-5,-5,3,20} from {0,0,10,10} leaves {3,0,10,10}; the strip {-5,3,20,6} would
// leave two pieces, so the first rectangle stays whole.
const RECT kPairs[][2] = {
    {{0, 0, 10, 10}, {5, 5, 15, 15}},    // overlap
    {{0, 0, 10, 10}, {10, 0, 20, 10}},   // touching edges
    {{0, 0, 10, 10}, {20, 20, 30, 30}},  // apart
    {{0, 0, 10, 10}, {2, 2, 4, 4}},      // inside
    {{2, 2, 4, 4}, {0, 0, 10, 10}},      // covered
    {{0, 0, 10, 10}, {0, 0, 0, 0}},      // empty second
    {{0, 0, 0, 0}, {0, 0, 10, 10}},      // empty first
    {{5, 5, 1, 1}, {0, 0, 10, 10}},      // inverted first
    {{0, 0, 10, 10}, {-5, -5, 3, 20}},   // covers the whole left side
    {{0, 0, 10, 10}, {-5, 8, 20, 20}},   // covers the whole bottom
    {{0, 0, 10, 10}, {-5, 3, 20, 6}},    // cuts through the middle
    {{0, 0, 10, 10}, {0, 0, 10, 10}},    // equal
};

TEST(RectSetOperations, AgreeWithUser32)
{
    // user32 is the reference: each operation runs once there and once in CRect on the same pair,
    // and both the BOOL and the resulting rectangle must match.
    for (const auto& pair : kPairs) {
        RECT expected;
        CRect actual;
        BOOL ok = ::IntersectRect(&expected, &pair[0], &pair[1]);
        // Touching edges do not intersect: {0,0,10,10} and {10,0,20,10} give FALSE and an all-zero
        // rectangle.
        EXPECT_EQ(actual.IntersectRect(&pair[0], &pair[1]), ok) << "intersect " << pair[0] << pair[1];
        EXPECT_TRUE(actual == expected) << "intersect " << pair[0] << pair[1] << " -> " << actual;

        // An empty operand adds nothing to a union, and the inverted {5,5,1,1} counts as empty, so
        // its union with {0,0,10,10} is just the second rectangle.
        ok = ::UnionRect(&expected, &pair[0], &pair[1]);
        EXPECT_EQ(actual.UnionRect(&pair[0], &pair[1]), ok) << "union " << pair[0] << pair[1];
        EXPECT_TRUE(actual == expected) << "union " << pair[0] << pair[1] << " -> " << actual;

        ok = ::SubtractRect(&expected, &pair[0], &pair[1]);
        EXPECT_EQ(actual.SubtractRect(&pair[0], &pair[1]), ok) << "subtract " << pair[0] << pair[1];
        EXPECT_TRUE(actual == expected) << "subtract " << pair[0] << pair[1] << " -> " << actual;

        EXPECT_EQ(CRect(pair[0]).IsRectEmpty(), ::IsRectEmpty(&pair[0])) << pair[0];
    }
}

// Here the target is also a source, so the operations must not overwrite a coordinate that they
// still have to read.
TEST(RectSetOperations, OperatorsMayUseTheRectItself)
{
    CRect r(0, 0, 10, 10);
    r &= CRect(5, 5, 20, 20);
    EXPECT_EQ(r, CRect(5, 5, 10, 10));
    r |= CRect(0, 0, 1, 1);
    EXPECT_EQ(r, CRect(0, 0, 10, 10));
    EXPECT_EQ(r & CRect(8, 8, 30, 30), CRect(8, 8, 10, 10));
    EXPECT_EQ(r | CRect(8, 8, 30, 30), CRect(0, 0, 30, 30));
    // The cut spans the full width from above the top down to y = 4, so what remains is the lower
    // part, from 4 to 10.
    r.SubtractRect(&r, CRect(-1, -1, 11, 4));
    EXPECT_EQ(r, CRect(0, 4, 10, 10));
}

TEST(RectGeometry, InflateDeflateOffsetAndMove)
{
    const CRect base(10, 20, 30, 60);
    // Each lambda runs while the table is built and changes its own copy, so base stays the same
    // for the next row. The type of the operand picks the operation: adding a point or size moves
    // the rectangle, adding a rectangle inflates it side by side. For base + CRect(1,2,3,4) that
    // is 10-1, 20-2, 30+3, 60+4, or (9,18,33,64).
    const struct {
        CRect actual;
        CRect expected;
    } cases[] = {
        {[&] { CRect r(base); r.InflateRect(1, 2); return r; }(), CRect(9, 18, 31, 62)},
        {[&] { CRect r(base); r.InflateRect(CSize(1, 2)); return r; }(), CRect(9, 18, 31, 62)},
        {[&] { CRect r(base); r.InflateRect(1, 2, 3, 4); return r; }(), CRect(9, 18, 33, 64)},
        {[&] { CRect r(base); r.InflateRect(CRect(1, 2, 3, 4)); return r; }(), CRect(9, 18, 33, 64)},
        {[&] { CRect r(base); r.DeflateRect(1, 2); return r; }(), CRect(11, 22, 29, 58)},
        {[&] { CRect r(base); r.DeflateRect(CSize(1, 2)); return r; }(), CRect(11, 22, 29, 58)},
        {[&] { CRect r(base); r.DeflateRect(1, 2, 3, 4); return r; }(), CRect(11, 22, 27, 56)},
        {[&] { CRect r(base); r.DeflateRect(CRect(1, 2, 3, 4)); return r; }(), CRect(11, 22, 27, 56)},
        {[&] { CRect r(base); r.OffsetRect(-10, 5); return r; }(), CRect(0, 25, 20, 65)},
        {[&] { CRect r(base); r.OffsetRect(CPoint(1, 1)); return r; }(), CRect(11, 21, 31, 61)},
        {[&] { CRect r(base); r.OffsetRect(CSize(1, 1)); return r; }(), CRect(11, 21, 31, 61)},
        {[&] { CRect r(base); r.MoveToX(0); return r; }(), CRect(0, 20, 20, 60)},
        {[&] { CRect r(base); r.MoveToY(0); return r; }(), CRect(10, 0, 30, 40)},
        {[&] { CRect r(base); r.MoveToXY(CPoint(1, 2)); return r; }(), CRect(1, 2, 21, 42)},
        {[&] { CRect r(30, 60, 10, 20); r.NormalizeRect(); return r; }(), base},
        {[&] { CRect r(base); r += CPoint(1, 2); return r; }(), CRect(11, 22, 31, 62)},
        {[&] { CRect r(base); r -= CSize(1, 2); return r; }(), CRect(9, 18, 29, 58)},
        {[&] { CRect r(base); r += CRect(1, 1, 1, 1); return r; }(), CRect(9, 19, 31, 61)},
        {[&] { CRect r(base); r -= CRect(1, 1, 1, 1); return r; }(), CRect(11, 21, 29, 59)},
        {base + CPoint(1, 1), CRect(11, 21, 31, 61)},
        {base - CSize(1, 1), CRect(9, 19, 29, 59)},
        {base + CRect(1, 2, 3, 4), CRect(9, 18, 33, 64)},
        {base - CRect(1, 2, 3, 4), CRect(11, 22, 27, 56)},
        {CPoint(5, 5) + CRect(0, 0, 2, 2), CRect(5, 5, 7, 7)},
        {base.MulDiv(3, 2), CRect(15, 30, 45, 90)},
        {CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6)},
        {CRect(CPoint(1, 2), CPoint(3, 4)), CRect(1, 2, 3, 4)},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        // The printed number is the zero-based row of the table, since the rows have no names.
        EXPECT_EQ(cases[i].actual, cases[i].expected) << i << ": " << cases[i].actual;
    }
}

TEST(RectGeometry, MeasuresAndHitTests)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Size(), CSize(20, 40));
    // The middle of each axis: (10+30)/2 = 20 and (20+60)/2 = 40.
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 40)));  // right and bottom edges are outside
    EXPECT_FALSE(r.PtInRect(CPoint(20, 60)));
    EXPECT_FALSE(r.IsRectEmpty());
    // Empty means no width or no height; null means that all four coordinates are zero. This one
    // has width 0 but is not null.
    EXPECT_TRUE(CRect(5, 5, 5, 10).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 10).IsRectNull());
    EXPECT_TRUE(CRect().IsRectNull());
    r.SetRectEmpty();
    EXPECT_TRUE(r.IsRectNull());
}

TEST(RectGeometry, CornersAliasTheRectangle)
{
    CRect r(1, 2, 3, 4);
    // Both corner accessors return references into the rectangle itself, so assigning or
    // offsetting them changes it: 3+10 = 13 and 4+10 = 14.
    r.TopLeft() = CPoint(-1, -2);
    r.BottomRight().Offset(10, 10);
    EXPECT_EQ(r, CRect(-1, -2, 13, 14));
    // The four coordinates lie in memory as two consecutive points, so element 1 is the bottom
    // right corner and its x is the right edge.
    POINT* corners = &r.TopLeft();  // the way MapWindowPoints and ClientToScreen are fed
    corners[1].x = 0;
    EXPECT_EQ(r.right, 0);
    LPRECT raw = r;
    EXPECT_EQ(raw, static_cast<RECT*>(&r));
    EXPECT_TRUE(r.EqualRect(CRect(-1, -2, 0, 14)));
    EXPECT_NE(r, CRect(-1, -2, 0, 15));
}

TEST(PointAndSize, Arithmetic)
{
    CPoint p(3, 4);
    p += CSize(1, 1);
    p -= CPoint(2, 2);
    EXPECT_EQ(p, CPoint(2, 3));
    EXPECT_EQ(-p, CPoint(-2, -3));
    EXPECT_EQ(p + CPoint(1, 1), CPoint(3, 4));
    // The operand decides the type of the result: subtracting a size, on the next line, gives a
    // point again.
    EXPECT_EQ(p - CPoint(1, 1), CSize(1, 2));  // point minus point is a size
    EXPECT_EQ(p - CSize(1, 1), CPoint(1, 2));
    // Each half of the LPARAM is read as a signed 16-bit number; unsigned, -5 would come out as
    // 65531.
    EXPECT_EQ(CPoint(MAKELPARAM(-5, 7)), CPoint(-5, 7));
    CSize s(5, 6);
    s += CSize(1, 1);
    EXPECT_EQ(s, CSize(6, 7));
    EXPECT_EQ(s - CSize(6, 7), CSize(0, 0));
    EXPECT_EQ(s + CPoint(1, 1), CPoint(7, 8));
    EXPECT_NE(s, CSize(7, 6));
}

}  // namespace
