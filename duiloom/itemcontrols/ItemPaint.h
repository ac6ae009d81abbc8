// Drawing rules the item controls share: where a picture sits in a row, which frame of the
// six-frame check-box strip shows, drawing one frame of a strip image, row and cell pictures,
// the text format and fonts of one rebuild, and showing hosted controls.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <vector>

#include "ItemDrawSurface.h"
#include "ItemFont.h"
#include "ItemPicture.h"
#include "ItemTextStamps.h"

class CControlBase;

// Frames of the check-box strip: unchecked, hot unchecked, checked, (unused), hot checked.
enum : int { CHECK_FRAME_COUNT = 6 };
int CheckFrameIndex(BOOL bHot, int nCheck);

// Offset from the row's top of a picture nHeight high in a row nRowHeight high: centred (plus
// one) when the picture is taller than half the row or the control centres vertically, else 3.
int PictureOffset(int nRowHeight, int nHeight, UINT uVAlign);

// Stretches the whole picture over the rectangle. Edge pixels repeat instead of fading into
// transparency, which GDI+'s interpolation does at the borders of a stretched picture.
void DrawStretched(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const Gdiplus::Rect& rcDest);

// Draws frame nFrame (frames sizeFrame wide, side by side) of the strip at (x, y), unscaled.
void DrawStripFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pStrip, int nFrame, const CSize& sizeFrame, int x,
                    int y);

// The strip image a control draws its row and cell pictures from, and its vertical alignment.
struct ItemPictureStrip {
    Gdiplus::Image* pStrip = nullptr;  // not owned: the control's; null for none
    CSize sizeFrame;
    UINT uVAlign = 0;
};
// Gap after a picture before what follows it in a row.
constexpr int ITEM_PICTURE_GAP = 3;

// A row or cell picture at x in a row h high from nY: the file picture at its own size, else
// frame nImageIndex (-1 none) of the strip. Answers the width it takes with the gap after it, 0
// when nothing is drawn.
int DrawItemPicture(Gdiplus::Graphics& graphics, const ItemPictureStrip& strip, const ItemPicture& picture,
                    int nImageIndex, int x, int nY, int h);
// The width DrawItemPicture answers, without drawing.
int ItemPictureWidth(const ItemPictureStrip& strip, const ItemPicture& picture, int nImageIndex);
// The same ending one pixel before nRight; answers the width it takes with that pixel.
int DrawItemRightPicture(Gdiplus::Graphics& graphics, const ItemPictureStrip& strip, const ItemPicture& picture,
                         int nImageIndex, int nRight, int nY, int h);
// A file picture scaled into a square nSize wide at x, placed by the rule for that square but
// tested on its own height.
void DrawSquarePicture(Gdiplus::Graphics& graphics, const ItemPicture& picture, int nSize, UINT uVAlign, int x,
                       int nY, int h);

// The control's "align" / "valign" value as a GDI+ string alignment.
Gdiplus::StringAlignment ItemStringAlignment(UINT uAlign, UINT uCenter, UINT uFar);

// Fonts and the string format of one rebuild of an item control's rows.
struct ItemTextTools {
    ItemTextTools();

    const Gdiplus::Font* pTitleFont = nullptr;  // not owned: the control's
    const Gdiplus::Font* pCellFont = nullptr;  // not owned: the control's
    // Set through the calls below, which keep note of its settings for the stamps.
    Gdiplus::StringFormat format;

    // Texts in the title or the cell font (made by those two) are put on the surface through
    // the stamps; the Graphics that DrawText is given must draw on that surface, unclipped and
    // untransformed.
    void UseStamps(ItemTextStamps& stamps, ItemDrawSurface& surface, const ItemFont& titleFont,
                   const ItemFont& cellFont);
    void SetAlignment(UINT uAlign, UINT uVAlign);
    // No wrapping, trailing spaces measured, unless the control lets texts wrap.
    void SetWrap(BOOL bWrap);
    void SetTrimming(Gdiplus::StringTrimming trimming);
    void DrawText(Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font& font,
                  const Gdiplus::RectF& rcBox, Gdiplus::ARGB clr);
    // A pass over the texts of a rebuild before it draws: the text DrawText will be given with
    // these arguments and the settings then in force, noted so that MakeWantedStamps makes the
    // missing stamps together.
    void WantText(const CString& strText, const Gdiplus::Font& font, const Gdiplus::RectF& rcBox, Gdiplus::ARGB clr);
    void MakeWantedStamps();
    void ForgetWantedTexts() { m_vecWanted.clear(); }
    // DrawText, or WantText when no graphics is given.
    void PutText(Gdiplus::Graphics* pGraphics, const CString& strText, const Gdiplus::Font& font,
                 const Gdiplus::RectF& rcBox, Gdiplus::ARGB clr);

private:
    // What decides the pixels of the text in the box; FALSE when it is not put through the stamps.
    BOOL LookOf(const CString& strText, const Gdiplus::Font& font, const Gdiplus::RectF& rcBox, Gdiplus::ARGB clr,
                ItemTextLook& look) const;

    ItemTextStamps* m_pStamps = nullptr;  // not owned
    ItemDrawSurface* m_pSurface = nullptr;  // not owned
    UINT m_uTitleFontSerial = 0;
    UINT m_uCellFontSerial = 0;
    int m_nAlign = 0;
    int m_nLineAlign = 0;
    int m_nFlags = 0;
    int m_nTrimming = 0;
    std::vector<ItemTextWanted> m_vecWanted;
};

// The parent's picture under the control (from ptSource in dcParent), seen at the transparency
// through white: FillSolidRect and DrawVerticalTransition, the fast way when it can.
void DrawItemBackdrop(ItemDrawSurface& surface, CDC& dcParent, const CRect& rc, CPoint ptSource, int nTransparency);

// SetVisible always asks for a repaint; thousands of hidden row buttons must not ask on every
// frame or layout.
void SetVisibleIfChanged(CControlBase* pControl, BOOL bVisible);
// The same for a control whose parent is drawing itself and draws its shown children next: the
// parent is not asked for a repaint (see CControlBase::PlaceWhileParentDraws).
void ShowWhileParentDraws(CControlBase* pControl, BOOL bVisible);
// The same for a control a row just placed: it shows when any of it lies in the view (rcView,
// in the coordinates of its rectangle), cut at the view's edge as the row's texts are.
void ShowInsideView(CControlBase* pControl, const CRect& rcView);
