/*
 * Draws the parts of an item control's rows: pictures, texts and the backdrop under them, and
 * shows or hides controls inside the view. Text can go in two passes through PutText: without a
 * graphics it is only noted, MakeWantedStamps hands the noted texts to the stamps together, and
 * with a graphics it is drawn, from a stamp where possible and by DrawString otherwise.
 * ItemTextTools keeps copies of the format's settings to describe a stamp, so the format must be
 * changed through its setters. UseStamps copies the font serials and has to be called again after
 * a font is remade.
 */
#include "ItemPaint.h"

#include <cmath>
#include <utility>

#include "ControlBaseFont.h"
#include "DuiDraw.h"

// The frames chosen are 0 plain, 1 hot, 2 checked and 4 hot and checked. A value of nCheck other
// than 1 counts as not checked.
int CheckFrameIndex(BOOL bHot, int nCheck)
{
    if (bHot) return nCheck == 1 ? 4 : 1;
    return nCheck == 1 ? 2 : 0;
}

// A picture higher than half the row is centred whatever the alignment: 16 in a row of 30 gives
// (30 - 16) / 2 + 1 = 8, while 12 gives 3 unless the alignment is middle. One higher than its row
// can start above it: 40 in 30 gives -4.
int PictureOffset(int nRowHeight, int nHeight, UINT uVAlign)
{
    if (2 * nHeight > nRowHeight || uVAlign == DUI_VALIGN_MIDDLE) return (nRowHeight - nHeight) / 2 + 1;
    return 3;
}

// Frames lie side by side in the strip, so frame 2 of a strip with frames 16 wide is read from x =
// 32.
void DrawStripFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pStrip, int nFrame, const CSize& sizeFrame, int x,
                    int y)
{
    if (pStrip == nullptr || sizeFrame.cx <= 0 || sizeFrame.cy <= 0) return;
    DrawPicture(graphics, pStrip, Gdiplus::Rect(x, y, sizeFrame.cx, sizeFrame.cy), nFrame * sizeFrame.cx, 0,
                sizeFrame.cx, sizeFrame.cy);
}

// The item's own picture goes before its index into the strip, and -1 means no index. The result
// is the width used up, gap included, or 0 when there is nothing to draw.
int DrawItemPicture(Gdiplus::Graphics& graphics, const ItemPictureStrip& strip, const ItemPicture& picture,
                    int nImageIndex, int x, int nY, int h)
{
    if (picture.IsSet()) {
        DrawPicture(
            graphics, picture.pImage,
            Gdiplus::Rect(x, nY + PictureOffset(h, picture.nHeight, strip.uVAlign), picture.nWidth, picture.nHeight));
    } else if (nImageIndex != -1 && strip.pStrip != nullptr) {
        DrawStripFrame(graphics, strip.pStrip, nImageIndex, strip.sizeFrame, x,
                       nY + PictureOffset(h, strip.sizeFrame.cy, strip.uVAlign));
    }
    return ItemPictureWidth(strip, picture, nImageIndex);
}

// The cases must stay the same as in DrawItemPicture, which returns this width, or a row would be
// laid out for another picture than the one drawn.
int ItemPictureWidth(const ItemPictureStrip& strip, const ItemPicture& picture, int nImageIndex)
{
    if (picture.IsSet()) return picture.nWidth + ITEM_PICTURE_GAP;
    if (nImageIndex == -1 || strip.pStrip == nullptr) return 0;
    return strip.sizeFrame.cx + ITEM_PICTURE_GAP;
}

// One pixel stays free at the right edge: with nRight 200 and a width of 16 the picture starts at
// 183 and 17 is returned.
int DrawItemRightPicture(Gdiplus::Graphics& graphics, const ItemPictureStrip& strip, const ItemPicture& picture,
                         int nImageIndex, int nRight, int nY, int h)
{
    if (picture.IsSet()) {
        DrawPicture(graphics, picture.pImage,
                    Gdiplus::Rect(nRight - picture.nWidth - 1, nY + PictureOffset(h, picture.nHeight, strip.uVAlign),
                                  picture.nWidth, picture.nHeight));
        return picture.nWidth + 1;
    }
    if (nImageIndex == -1 || strip.pStrip == nullptr) return 0;
    DrawStripFrame(graphics, strip.pStrip, nImageIndex, strip.sizeFrame, nRight - strip.sizeFrame.cx - 1,
                   nY + PictureOffset(h, strip.sizeFrame.cy, strip.uVAlign));
    return strip.sizeFrame.cx + 1;
}

void DrawSquarePicture(Gdiplus::Graphics& graphics, const ItemPicture& picture, int nSize, UINT uVAlign, int x,
                       int nY, int h)
{
    // The picture's own height decides whether to centre, but the drawn size is what gets centred:
    // a picture 64 high drawn at 32 in a row of 48 starts at (48 - 32) / 2 + 1 = 9.
    const BOOL bCentre = 2 * picture.nHeight > h || uVAlign == DUI_VALIGN_MIDDLE;
    const int nOffset = bCentre ? (h - nSize) / 2 + 1 : ITEM_PICTURE_GAP;
    DrawPicture(graphics, picture.pImage, Gdiplus::Rect(x, nY + nOffset, nSize, nSize));
}

void DrawStretched(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const Gdiplus::Rect& rcDest)
{
    if (pImage == nullptr || rcDest.Width <= 0 || rcDest.Height <= 0) return;
    Gdiplus::ImageAttributes attributes;
    // Without this, smoothing at the border mixes in transparent pixels from outside the image and
    // leaves pale edges.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    DrawPicture(graphics, pImage, rcDest, 0, 0, static_cast<INT>(pImage->GetWidth()),
                static_cast<INT>(pImage->GetHeight()), &attributes);
}

Gdiplus::StringAlignment ItemStringAlignment(UINT uAlign, UINT uCenter, UINT uFar)
{
    if (uAlign == uCenter) return Gdiplus::StringAlignmentCenter;
    if (uAlign == uFar) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

ItemTextTools::ItemTextTools()
{
    // Read from the format itself, so that the first SetAlignment compares with what is really
    // set.
    m_nAlign = format.GetAlignment();
    m_nLineAlign = format.GetLineAlignment();
    m_nFlags = format.GetFormatFlags();
    m_nTrimming = format.GetTrimming();
}

// The stamps and the surface are not owned and must outlive their use here. A font not made yet
// has serial 0, which LookOf refuses, so the fonts have to be made before this call.
void ItemTextTools::UseStamps(ItemTextStamps& stamps, ItemDrawSurface& surface, const ItemFont& titleFont,
                              const ItemFont& cellFont)
{
    m_pStamps = &stamps;
    m_pSurface = &surface;
    m_uTitleFontSerial = titleFont.Serial();
    m_uCellFontSerial = cellFont.Serial();
}

void ItemTextTools::SetAlignment(UINT uAlign, UINT uVAlign)
{
    const Gdiplus::StringAlignment align = ItemStringAlignment(uAlign, DUI_HALIGN_CENTER, DUI_HALIGN_RIGHT);
    const Gdiplus::StringAlignment lineAlign = ItemStringAlignment(uVAlign, DUI_VALIGN_MIDDLE, DUI_VALIGN_BOTTOM);
    // Cells set their column's alignment one after another, mostly the one already set.
    if (align != m_nAlign) format.SetAlignment(align);
    if (lineAlign != m_nLineAlign) format.SetLineAlignment(lineAlign);
    m_nAlign = align;
    m_nLineAlign = lineAlign;
}

void ItemTextTools::SetWrap(BOOL bWrap)
{
    m_nFlags = bWrap ? Gdiplus::StringFormatFlagsMeasureTrailingSpaces
                     : Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces;
    format.SetFormatFlags(m_nFlags);
}

void ItemTextTools::SetTrimming(Gdiplus::StringTrimming trimming)
{
    format.SetTrimming(trimming);
    m_nTrimming = trimming;
}

BOOL ItemTextTools::LookOf(const CString& strText, const Gdiplus::Font& font, const Gdiplus::RectF& rcBox,
                           Gdiplus::ARGB clr, ItemTextLook& look) const
{
    // Fonts are told apart by address: one that is neither the title nor the cell font gets 0 and
    // is drawn without a stamp. The box's position is left out of the look, so texts that differ
    // only in place share one.
    const UINT uFontSerial = &font == pTitleFont ? m_uTitleFontSerial : &font == pCellFont ? m_uCellFontSerial : 0;
    if (m_pStamps == nullptr || uFontSerial == 0 || strText.IsEmpty() || rcBox.Width <= 0 || rcBox.Height <= 0)
        return FALSE;
    look.uFontSerial = uFontSerial;
    look.nAlign = m_nAlign;
    look.nLineAlign = m_nLineAlign;
    look.nFlags = m_nFlags;
    look.nTrimming = m_nTrimming;
    look.clr = clr;
    look.fWidth = rcBox.Width;
    look.fHeight = rcBox.Height;
    return TRUE;
}

void ItemTextTools::DrawText(Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font& font,
                             const Gdiplus::RectF& rcBox, Gdiplus::ARGB clr)
{
    if (strText.IsEmpty() || rcBox.Width <= 0 || rcBox.Height <= 0) return;
    ItemTextLook look;
    if (LookOf(strText, font, rcBox, clr, look)) {
        graphics.Flush(Gdiplus::FlushIntentionSync);  // what it drew so far lies under the text
        if (m_pStamps->Draw(*m_pSurface, strText, font, format, look, rcBox.X, rcBox.Y)) return;
    }
    // Reached when the text has no look for a stamp or the stamp could not be drawn.
    const Gdiplus::SolidBrush brush{Gdiplus::Color(clr)};
    graphics.DrawString(strText, strText.GetLength(), &font, rcBox, &format, &brush);
}

void ItemTextTools::WantText(const CString& strText, const Gdiplus::Font& font, const Gdiplus::RectF& rcBox,
                             Gdiplus::ARGB clr)
{
    ItemTextWanted wanted;
    // Stamps are drawn only at whole pixels.
    if (rcBox.X != std::floor(rcBox.X) || rcBox.Y != std::floor(rcBox.Y)) return;
    if (!LookOf(strText, font, rcBox, clr, wanted.look)) return;
    wanted.strText = strText;
    // Only the address is kept, so the font must live until MakeWantedStamps.
    wanted.pFont = &font;
    m_vecWanted.push_back(std::move(wanted));
}

// One call serves both passes, so the same layout code notes a text and later draws it with the
// same box and colour, which the look depends on.
void ItemTextTools::PutText(Gdiplus::Graphics* pGraphics, const CString& strText, const Gdiplus::Font& font,
                            const Gdiplus::RectF& rcBox, Gdiplus::ARGB clr)
{
    if (pGraphics != nullptr) DrawText(*pGraphics, strText, font, rcBox, clr);
    else WantText(strText, font, rcBox, clr);
}

void ItemTextTools::MakeWantedStamps()
{
    if (m_pStamps != nullptr) m_pStamps->MakeMissing(m_vecWanted);
    // Emptied even without stamps, so that no font pointer is carried into the next pass.
    m_vecWanted.clear();
}

void DrawItemBackdrop(ItemDrawSurface& surface, CDC& dcParent, const CRect& rc, CPoint ptSource, int nTransparency)
{
    if (surface.FillAndBlend(rc, RGB(255, 255, 255), dcParent, ptSource, nTransparency)) return;
    // The fast way has drawn nothing when it fails, so this starts again from white. The same
    // transparency is passed for top and bottom, which gives an even blend.
    surface.GetDC().FillSolidRect(rc, RGB(255, 255, 255));
    DrawVerticalTransition(surface.GetDC(), dcParent, rc, ptSource, nTransparency, nTransparency);
}

void SetVisibleIfChanged(CControlBase* pControl, BOOL bVisible)
{
    // GetVisible is brought to TRUE or FALSE before comparing, so bVisible must be exactly one of
    // these too; another non-zero value would count as a change every time.
    if (pControl != nullptr && (pControl->GetVisible() ? TRUE : FALSE) != bVisible) pControl->SetVisible(bVisible);
}

void ShowWhileParentDraws(CControlBase* pControl, BOOL bVisible)
{
    if (pControl == nullptr || (pControl->GetVisible() ? TRUE : FALSE) == bVisible) return;
    pControl->SetVisibleState(bVisible);
    pControl->SetCacheValid(FALSE, 0);
}

// A control from 90 to 120 in a view ending at 100 gets the part from 90 to 100. An empty part is
// set both when it lies wholly inside and when it lies wholly outside; in the second case it is
// hidden instead.
void ShowInsideView(CControlBase* pControl, const CRect& rcView)
{
    if (pControl == nullptr) return;
    const CRect rc = pControl->GetRect();
    CRect rcShown;
    const BOOL bShows = rcShown.IntersectRect(&rc, &rcView);
    // Wholly inside, it needs no cut; a control the view's edge crosses draws and takes the
    // pointer in its inner part only.
    pControl->SetShownPart(bShows && rcShown != rc ? rcShown : CRect());
    ShowWhileParentDraws(pControl, bShows);
}
