/*
 * Lays pictures or colours out in a grid, lets the mouse pick a cell and reports the pick to the
 * parent. Items come from XML or the setters and are kept row by row, so a cell's index is also
 * its place in the picture or colour list. Changes to items, counts or colours clear
 * m_bCacheValid, which makes the next DrawControl render the looks again; hover and selection only
 * move a stored cell and ask for a repaint. Hit testing and drawing share GetGrid, so they agree
 * on the cells. Set the counts before appending items, because the number of cells limits both
 * lists.
 */
#include "SelectBox.h"
#include "DuiDraw.h"
#include "DuiLoadBudget.h"

#include <algorithm>
#include <new>

#include "DuiObject.h"
#include "DuiSystem.h"

namespace {

const wchar_t kSelectBoxTag[] = L"selectbox";
constexpr Gdiplus::ARGB kPictureArgb = 0xFF000000;  // the colour a picture choice carries

}  // namespace

CSelectBox::CSelectBox(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CSelectBox::CSelectBox(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nXCount, int nYCount,
                       BOOL bImage, Gdiplus::Color clrFrame, Gdiplus::Color clrHover, Gdiplus::Color clrSelect,
                       BOOL bIsVisible)
    : CControlBase(hWnd, pParent, uControlID, rc, bIsVisible, FALSE, TRUE),
      m_bImage(bImage ? TRUE : FALSE),
      // The grid geometry divides by both counts.
      m_nXCount(std::max(nXCount, 1)),
      m_nYCount(std::max(nYCount, 1)),
      m_clrFrame(clrFrame.GetValue()),
      m_clrHover(clrHover.GetValue()),
      m_clrSelect(clrSelect.GetValue())
{
}

CSelectBox::~CSelectBox() = default;

LPCTSTR CSelectBox::GetControlTag() { return kSelectBoxTag; }

// A null result means either that the tag is another control's or that memory ran out; the nothrow
// form keeps the second case from throwing.
CControlBase* CSelectBox::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return IsSameTag(lpszTag, kSelectBoxTag) ? new (std::nothrow) CSelectBox(hWnd, pParent) : nullptr;
}

BOOL CSelectBox::IsClass(LPCTSTR lpszTag) const { return IsSameTag(lpszTag, kSelectBoxTag); }

LPCTSTR CSelectBox::GetClassTag() const { return kSelectBoxTag; }

LPCTSTR CSelectBox::GetBaseClassTag() const { return nullptr; }

CSize CSelectBox::GetImageSize(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetImageCount()) return CSize(0, 0);
    return m_vecImage[static_cast<size_t>(nIndex)].Size();
}

Gdiplus::ARGB CSelectBox::GetColor(int nIndex) const
{
    // The 0 for a bad index is also a valid stored colour (fully transparent), so a caller that
    // must tell them apart checks GetColorCount first.
    if (nIndex < 0 || nIndex >= GetColorCount()) return 0;
    return m_vecColor[static_cast<size_t>(nIndex)];
}

void CSelectBox::Rebuild()
{
    // Cleared before the update is requested, so that a paint it leads to finds the flag down and
    // renders the bands again instead of showing the old items.
    m_bCacheValid = FALSE;
    UpdateControl(TRUE, FALSE);
}

// ---- Attributes and items ----------------------------------------------------------------------

HRESULT CSelectBox::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class goes first, so a name it accepts never reaches the table below. S_FALSE
    // counts as success here too.
    const HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (SUCCEEDED(hr)) return hr;

    static const DuiAttributeEntry<CSelectBox> kAttributes[] = {
        {L"image", &CSelectBox::SetImageModeAttribute},
        {L"crframe", &CSelectBox::SetFrameColorAttribute},
        {L"crhover", &CSelectBox::SetHoverColorAttribute},
        {L"crselect", &CSelectBox::SetSelectColorAttribute},
        {L"col", &CSelectBox::SetColumnsAttribute},
        {L"row", &CSelectBox::SetRowsAttribute},
        {L"select", &CSelectBox::SetSelectAttribute},
    };
    return ApplyAttributeTable(this, kAttributes, strName, strValue, bLoading);
}

HRESULT CSelectBox::SetImageModeAttribute(const CString& strValue, BOOL)
{
    // Any non-zero number selects picture mode. Both item lists stay as they are, so switching the
    // mode back shows the earlier items again.
    m_bImage = DuiStrToInt(strValue) != 0 ? TRUE : FALSE;
    m_bCacheValid = FALSE;
    return S_FALSE;
}

HRESULT CSelectBox::SetFrameColorAttribute(const CString& strValue, BOOL)
{
    m_clrFrame = ParseColorAttribute(strValue).GetValue();
    m_bCacheValid = FALSE;
    return S_FALSE;
}

HRESULT CSelectBox::SetHoverColorAttribute(const CString& strValue, BOOL)
{
    m_clrHover = ParseColorAttribute(strValue).GetValue();
    m_bCacheValid = FALSE;
    return S_FALSE;
}

HRESULT CSelectBox::SetSelectColorAttribute(const CString& strValue, BOOL)
{
    m_clrSelect = ParseColorAttribute(strValue).GetValue();
    m_bCacheValid = FALSE;
    return S_FALSE;
}

HRESULT CSelectBox::SetColumnsAttribute(const CString& strValue, BOOL)
{
    const int nCount = DuiStrToInt(strValue);
    // Refused below 1: the grid geometry divides by it.
    if (nCount < 1) return E_FAIL;
    m_nXCount = nCount;
    // The selection is kept as a column and row, not as an index, so a surviving one stays in
    // place but stands for another item: column 1, row 1 is item 5 with four columns and item 4
    // with three. The lists are not trimmed to a smaller grid; HoldsItem and the drawing loops
    // keep to its cells.
    if (m_nSelectX >= m_nXCount) m_nSelectX = m_nSelectY = -1;
    m_nHoverX = m_nHoverY = -1;
    m_bCacheValid = FALSE;
    return S_FALSE;
}

HRESULT CSelectBox::SetRowsAttribute(const CString& strValue, BOOL)
{
    const int nCount = DuiStrToInt(strValue);
    if (nCount < 1) return E_FAIL;
    m_nYCount = nCount;
    // Item indexes do not depend on the row count, so a selection in a row that remains still
    // means the same item.
    if (m_nSelectY >= m_nYCount) m_nSelectX = m_nSelectY = -1;
    m_nHoverX = m_nHoverY = -1;
    m_bCacheValid = FALSE;
    return S_FALSE;
}

BOOL CSelectBox::LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls)
{
    // The attributes must be in before the items: appending stops at the cell count, and a grid
    // still at its default of one by one would take a single item.
    if (!CControlBase::LoadXmlNode(node, bLoadSubControls)) return FALSE;
    for (DuiXmlNode item = CDuiLoadBudget::FirstItem(node, L"item"); item.IsValid(); item = CDuiLoadBudget::NextItem(item, L"item"))
        LoadItem(item);
    return TRUE;
}

void CSelectBox::LoadItem(DuiXmlNode item)
{
    // An item with both attributes counts as a picture; its colour is not read.
    const CString strValue = item.GetAttribute(L"image").GetValue();
    if (!strValue.IsEmpty()) {
        const CString strImage = ResolveSkinImageName(strValue);
        if (IsImageFileValue(strImage)) {
            SetImageFile(strImage, -1);
        } else if (!strImage.IsEmpty()) {
            const UINT nResourceID = static_cast<UINT>(DuiStrToInt(strImage));
            // The resource is looked for as PNG first and as BMP when that fails. If neither
            // loads, nothing is appended, so the next picture that loads takes this cell.
            if (!SetImage(nResourceID, -1, L"PNG")) SetImage(nResourceID, -1, L"BMP");
        }
        // A grid of pictures stays one even when a picture is missing.
        m_bImage = TRUE;
        return;
    }
    const CString strColor = item.GetAttribute(L"color").GetValue();
    if (!strColor.IsEmpty()) SetColor(StringToColor(strColor, Gdiplus::Color(static_cast<Gdiplus::ARGB>(0))), -1);
}

// ---- Items -------------------------------------------------------------------------------------

BOOL CSelectBox::PlaceImage(CLoadedImage&& image, int nIndex)
{
    // Read before the move below, which hands the picture's contents over. A failed load still
    // replaces an existing entry, which empties that cell, but is never appended.
    const BOOL bLoaded = image.IsLoaded();
    if (nIndex >= 0 && nIndex < GetImageCount()) {
        m_vecImage[static_cast<size_t>(nIndex)] = std::move(image);
        Rebuild();
        return bLoaded;
    }
    if (nIndex != -1 || !bLoaded || GetImageCount() >= GetCellCount()) return FALSE;
    m_vecImage.push_back(std::move(image));
    Rebuild();
    return TRUE;
}

BOOL CSelectBox::SetImage(UINT nResourceID, int nIndex, const CString& strType)
{
    // The same index rules as in PlaceImage, tested ahead of the load so that a refused index or a
    // full grid costs no decoding.
    const BOOL bReplace = nIndex >= 0 && nIndex < GetImageCount();
    if (!bReplace && (nIndex != -1 || GetImageCount() >= GetCellCount())) return FALSE;
    CLoadedImage image;
    image.LoadResource(nResourceID, strType, m_bImageUseECM);
    return PlaceImage(std::move(image), nIndex);
}

BOOL CSelectBox::SetImageFile(const CString& strFile, int nIndex)
{
    const BOOL bReplace = nIndex >= 0 && nIndex < GetImageCount();
    if (!bReplace && (nIndex != -1 || GetImageCount() >= GetCellCount())) return FALSE;
    CLoadedImage image;
    image.LoadFile(strFile, m_bImageUseECM);
    return PlaceImage(std::move(image), nIndex);
}

BOOL CSelectBox::SetColor(Gdiplus::Color clr, int nIndex)
{
    if (nIndex >= 0 && nIndex < GetColorCount()) {
        // Replacing works at any filled index, even when the list is full; only appending is held
        // to the cell count.
        m_vecColor[static_cast<size_t>(nIndex)] = clr.GetValue();
    } else if (nIndex == -1 && GetColorCount() < GetCellCount()) {
        m_vecColor.push_back(clr.GetValue());
    } else {
        return FALSE;
    }
    Rebuild();
    return TRUE;
}

BOOL CSelectBox::SetColors(const Gdiplus::Color* pColors, int nCount)
{
    // The old colours go even when pColors is null or nCount is zero or negative, so such a call
    // empties the grid. Five colours given to a grid of two by two leave the first four.
    m_vecColor.clear();
    const int nTaken = pColors != nullptr ? std::clamp(nCount, 0, GetCellCount()) : 0;
    for (int i = 0; i < nTaken; ++i) m_vecColor.push_back(pColors[i].GetValue());
    m_bCacheValid = FALSE;
    return TRUE;
}

BOOL CSelectBox::HoldsItem(int nIndex) const
{
    // The cell count is tested as well as the list, because a list can be longer than a grid whose
    // columns or rows were reduced later.
    if (nIndex < 0 || nIndex >= GetCellCount()) return FALSE;
    return nIndex < (m_bImage ? GetImageCount() : GetColorCount()) ? TRUE : FALSE;
}

// ---- Geometry and mouse ------------------------------------------------------------------------

CSelectBox::Grid CSelectBox::GetGrid() const
{
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    Grid grid;
    // Whole pixels only; what the division leaves over is split between the two sides. A width of
    // 101 with 3 columns gives cells of 33 and a left offset of (101 - 99) / 2 = 1. Both counts
    // must be at least 1 here, which the constructor and the attribute setters ensure.
    grid.nCellWidth = std::max(nWidth / m_nXCount, 0);
    grid.nCellHeight = std::max(nHeight / m_nYCount, 0);
    grid.nLeft = (nWidth - m_nXCount * grid.nCellWidth) / 2;
    grid.nTop = (nHeight - m_nYCount * grid.nCellHeight) / 2;
    return grid;
}

BOOL CSelectBox::CellAt(CPoint point, int& nColumn, int& nRow) const
{
    const Grid grid = GetGrid();
    // A control narrower or lower than its counts has no cells to hit.
    if (grid.nCellWidth <= 0 || grid.nCellHeight <= 0) return FALSE;
    const int x = point.x - m_rc.left - grid.nLeft;
    const int y = point.y - m_rc.top - grid.nTop;
    // Negative offsets are refused before the division, which truncates towards zero and would put
    // a point just left of the grid into column 0. With cells of 33, an offset of 39 gives column
    // 1.
    if (x < 0 || y < 0 || x >= m_nXCount * grid.nCellWidth || y >= m_nYCount * grid.nCellHeight) return FALSE;
    nColumn = x / grid.nCellWidth;
    nRow = y / grid.nCellHeight;
    return TRUE;
}

BOOL CSelectBox::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable) return FALSE;
    int nColumn = -1, nRow = -1;
    // The selected cell never becomes the hovered one, and a point outside the grid clears the
    // hover. Moves within one cell end at the next test, so a repaint is asked for only when the
    // hover changes.
    if (!CellAt(point, nColumn, nRow) || (nColumn == m_nSelectX && nRow == m_nSelectY)) nColumn = nRow = -1;
    if (nColumn == m_nHoverX && nRow == m_nHoverY) return FALSE;
    m_nHoverX = nColumn;
    m_nHoverY = nRow;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CSelectBox::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point)) return FALSE;
    // The cell under the press, not only the last hovered one: a press needs no move before it.
    int nColumn = -1, nRow = -1;
    // A press on the cell already selected is ignored, so a choice is not reported twice in a row.
    if (!CellAt(point, nColumn, nRow) || (nColumn == m_nSelectX && nRow == m_nSelectY)) return FALSE;
    return SelectCell(nColumn, nRow);
}

// The cell shown as chosen, by index (-1 or a cell outside the grid: none), without a report.
HRESULT CSelectBox::SetSelectAttribute(const CString& strValue, BOOL)
{
    const int nIndex = DuiStrToInt(strValue);
    const BOOL bCell = nIndex >= 0 && nIndex < GetCellCount();
    // Row by row: with 3 columns, index 5 is column 5 % 3 = 2, row 5 / 3 = 1. Only the marked cell
    // changes; the values behind GetSelectedImage and GetSelectedColor stay those of the last
    // press.
    const int nColumn = bCell ? nIndex % m_nXCount : -1, nRow = bCell ? nIndex / m_nXCount : -1;
    if (nColumn != m_nSelectX || nRow != m_nSelectY) {
        m_nSelectX = nColumn;
        m_nSelectY = nRow;
        UpdateControl(FALSE, FALSE);
    }
    return S_FALSE;
}

BOOL CSelectBox::SelectCell(int nColumn, int nRow)
{
    // The inverse of the split in SetSelectAttribute: column 2, row 1 of 3 columns is item 5.
    const int nIndex = m_nXCount * nRow + nColumn;
    // A colour cell without a colour has nothing to report, so it cannot be chosen.
    if (!m_bImage && nIndex >= GetColorCount()) return FALSE;

    SelectBoxChoice choice;
    if (m_bImage) {
        m_nSelectImage = nIndex;
        choice.nKind = SelectBoxChoice::KIND_PICTURE;
        choice.uColor = kPictureArgb;
        choice.nPictureIndex = nIndex;
    } else {
        m_clrSelectColor = m_vecColor[static_cast<size_t>(nIndex)];
        choice.nKind = SelectBoxChoice::KIND_COLOR;
        choice.uColor = m_clrSelectColor;
        choice.nPictureIndex = -1;
    }
    // All state is settled before the report, so a receiver that asks the box for its selection
    // already gets the new one.
    m_nSelectX = nColumn;
    m_nSelectY = nRow;
    // The hover has to go: DrawControl copies the hovered cell after the selected one, and on the
    // same cell it would cover the outline.
    m_nHoverX = m_nHoverY = -1;
    UpdateControl(FALSE, FALSE);
    // Last: the receiver copies the record before this call returns, and may delete the box.
    NotifyParent(DUIMSG_PRESS, 0, reinterpret_cast<LPARAM>(&choice));
    return TRUE;
}

// ---- Drawing -----------------------------------------------------------------------------------

namespace {

// The looks of the grid, one slot each of the control's image.
enum : int { kNormalBand = 0, kHoverBand = 1, kSelectBand = 2, kBandCount = 3 };

// Drawing keeps to the band's slot: the closing lines on the control's edge would spill into the
// next band.
void ClipToBand(Gdiplus::Graphics& graphics, const CDuiSlotStrip& strip, int nBand)
{
    // SetClip replaces the clip set before it, so one Graphics object can move from band to band.
    graphics.SetClip(Gdiplus::Rect(strip.Left(nBand), 0, strip.Kept().cx, strip.Kept().cy));
}

// How many of nCount cells of nCell, the first at nStart, begin before nKept.
int Reaching(int nKept, int nStart, int nCell, int nCount)
{
    // Cells without size all begin at the same place, so none is left out, and the division below
    // is avoided.
    if (nCell <= 0) return nCount;
    const long long llSpan = static_cast<long long>(nKept) - nStart;
    if (llSpan <= 0) return 0;
    // Rounded up, so a cell that is only partly kept still counts. With 70 pixels kept, a start of
    // 1 and cells of 33, (69 + 32) / 33 = 3: the cells at 1, 34 and 67. The 64-bit span keeps the
    // sum from overflowing.
    return static_cast<int>(std::min<long long>((llSpan + nCell - 1) / nCell, nCount));
}

}  // namespace

void CSelectBox::DrawControl(CDC& dc, CRect)
{
    if (m_rc.Width() <= 0 || m_rc.Height() <= 0) return;
    // Three looks of the whole control would ask for gigabytes of a large one and get no image.
    const CDuiSlotStrip strip = SlotStrip(&dc, kBandCount);
    if (!m_bCacheValid || !HoldsSlotStrip(strip)) RenderBands(dc, strip);
    // Asked again because RenderBands can give up without an image; nothing is painted then.
    if (!HoldsSlotStrip(strip)) return;

    ShowSlot(dc, strip, kNormalBand);
    const Grid grid = GetGrid();
    if (m_nSelectX >= 0 && m_nSelectY >= 0) CopyCell(dc, strip, grid, m_nSelectX, m_nSelectY, kSelectBand);
    if (m_nHoverX >= 0 && m_nHoverY >= 0) CopyCell(dc, strip, grid, m_nHoverX, m_nHoverY, kHoverBand);
}

void CSelectBox::CopyCell(CDC& dc, const CDuiSlotStrip& strip, const Grid& grid, int nColumn, int nRow, int nBand)
{
    // What the band keeps of the cell; the rest lies past the window.
    const int x = grid.nLeft + nColumn * grid.nCellWidth;
    const int y = grid.nTop + nRow * grid.nCellHeight;
    // With 80 pixels kept, a left offset of 1 and cells of 33, column 2 starts at 67 and only 13
    // pixels are copied; column 3 starts at 100, comes out negative and is skipped.
    const int nWidth = std::min(grid.nCellWidth, static_cast<int>(strip.Kept().cx) - x);
    const int nHeight = std::min(grid.nCellHeight, static_cast<int>(strip.Kept().cy) - y);
    if (nWidth <= 0 || nHeight <= 0) return;
    // A plain copy is enough, since each band already holds the background and the normal look
    // under its own marks. The block includes the cell's left and top frame lines; the right and
    // bottom ones belong to its neighbours.
    dc.BitBlt(m_rc.left + x, m_rc.top + y, nWidth, nHeight, &m_drawBuffer.dc, strip.Left(nBand) + x, y, SRCCOPY);
}

CSize CSelectBox::CellsShown(const Grid& grid, const CSize& sizeKept) const
{
    return CSize(Reaching(sizeKept.cx, grid.nLeft, grid.nCellWidth, m_nXCount),
                 Reaching(sizeKept.cy, grid.nTop, grid.nCellHeight, m_nYCount));
}

void CSelectBox::RenderBands(CDC& dc, const CDuiSlotStrip& strip)
{
    if (!PrepareSlotStrip(&dc, strip)) return;
    CDC& dcBands = m_drawBuffer.dc;
    const CSize& sizeKept = strip.Kept();
    const Grid grid = GetGrid();
    const CSize cells = CellsShown(grid, sizeKept);
    // What lies beneath the control comes first, because empty cells and translucent colours let
    // it show through.
    dcBands.BitBlt(0, 0, sizeKept.cx, sizeKept.cy, &dc, m_rc.left, m_rc.top, SRCCOPY);
    {
        // The inner scope ends this Graphics before the GDI copies below read the same DC; GDI+
        // may hold drawing back until it is flushed or destroyed.
        Gdiplus::Graphics graphics(dcBands.GetSafeHdc());
        ClipToBand(graphics, strip, kNormalBand);
        RenderNormalBand(graphics, grid, strip.Left(kNormalBand), cells);
    }
    // The other two bands start as copies of the finished normal one, so this must come after it
    // and before their own marks.
    for (const int nBand : {kHoverBand, kSelectBand})
        dcBands.BitBlt(strip.Left(nBand), 0, sizeKept.cx, sizeKept.cy, &dcBands, 0, 0, SRCCOPY);
    Gdiplus::Graphics graphics(dcBands.GetSafeHdc());
    ClipToBand(graphics, strip, kHoverBand);
    RenderHoverBand(graphics, grid, strip.Left(kHoverBand), cells);
    ClipToBand(graphics, strip, kSelectBand);
    RenderSelectBand(graphics, grid, strip.Left(kSelectBand), cells);
}

void CSelectBox::RenderNormalBand(Gdiplus::Graphics& graphics, const Grid& grid, int nLeft, CSize cells)
{
    const int nGridLeft = nLeft + grid.nLeft;
    const int nGridRight = nGridLeft + cells.cx * grid.nCellWidth;
    const int nGridBottom = grid.nTop + cells.cy * grid.nCellHeight;
    Gdiplus::Pen pen{Gdiplus::Color(m_clrFrame), 1.0f};
    // One line more than there are cells, to close the last one: three cells of 33 from 1 have
    // lines at 1, 34, 67 and 100.
    for (int r = 0; r <= cells.cy; ++r) {
        const int y = grid.nTop + r * grid.nCellHeight;
        graphics.DrawLine(&pen, nGridLeft, y, nGridRight, y);
    }
    for (int c = 0; c <= cells.cx; ++c) {
        const int x = nGridLeft + c * grid.nCellWidth;
        graphics.DrawLine(&pen, x, grid.nTop, x, nGridBottom);
    }
    if (grid.nCellWidth <= 1 || grid.nCellHeight <= 1) return;

    Gdiplus::ImageAttributes attributes;
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);  // scaled pictures keep their edges
    for (int r = 0; r < cells.cy; ++r) {
        for (int c = 0; c < cells.cx; ++c) {
            // Uses the full column count, not the number of columns shown; otherwise a grid cut
            // off at the right would shift the items of every row after the first.
            const int i = r * m_nXCount + c;
            // The inside of the cell between its lines: a cell of 33 at 34 is filled from 35 to
            // 66, and the next line is at 67.
            const Gdiplus::Rect rcInner(nGridLeft + c * grid.nCellWidth + 1, grid.nTop + r * grid.nCellHeight + 1,
                                        grid.nCellWidth - 1, grid.nCellHeight - 1);
            if (m_bImage) {
                // A cell without a loaded picture keeps the background.
                if (i >= GetImageCount() || !m_vecImage[static_cast<size_t>(i)].IsLoaded()) continue;
                const CLoadedImage& image = m_vecImage[static_cast<size_t>(i)];
                DrawPicture(graphics, image.Get(), rcInner, 0, 0, image.Width(), image.Height(), &attributes);
            } else if (i < GetColorCount()) {
                Gdiplus::SolidBrush brush{Gdiplus::Color(m_vecColor[static_cast<size_t>(i)])};
                graphics.FillRectangle(&brush, rcInner);
            }
        }
    }
}

void CSelectBox::RenderHoverBand(Gdiplus::Graphics& graphics, const Grid& grid, int nLeft, CSize cells)
{
    if (grid.nCellWidth <= 1 || grid.nCellHeight <= 1) return;
    Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrHover)};
    for (int r = 0; r < cells.cy; ++r) {
        for (int c = 0; c < cells.cx; ++c) {
            // Empty cells get no tint, so hovering over one looks the same as the normal grid. A
            // picture entry emptied by a failed replacement still counts as an item and is tinted.
            if (!HoldsItem(r * m_nXCount + c)) continue;
            graphics.FillRectangle(&brush, nLeft + grid.nLeft + c * grid.nCellWidth + 1,
                                   grid.nTop + r * grid.nCellHeight + 1, grid.nCellWidth - 1, grid.nCellHeight - 1);
        }
    }
}

void CSelectBox::RenderSelectBand(Gdiplus::Graphics& graphics, const Grid& grid, int nLeft, CSize cells)
{
    const int nPenWidth = m_bImage ? 2 : 1;
    // DrawRectangle also draws on the far edge, hence the extra 1. In a cell of 33 a one-pixel pen
    // runs at 1 and 32, and a two-pixel pen is centred on 2 and 32, so both stay between the frame
    // lines at 0 and 33.
    const int nOutlineWidth = grid.nCellWidth - nPenWidth - 1;
    const int nOutlineHeight = grid.nCellHeight - nPenWidth - 1;
    // A two-pixel outline needs cells of at least 4 pixels each way, a one-pixel outline 3; in
    // smaller cells a selection does not show.
    if (nOutlineWidth <= 0 || nOutlineHeight <= 0) return;
    Gdiplus::Pen pen{Gdiplus::Color(m_clrSelect), static_cast<Gdiplus::REAL>(nPenWidth)};
    for (int r = 0; r < cells.cy; ++r) {
        for (int c = 0; c < cells.cx; ++c) {
            // Every cell shown gets its outline, with or without an item, because the select
            // attribute can mark an empty cell too.
            graphics.DrawRectangle(&pen, nLeft + grid.nLeft + c * grid.nCellWidth + nPenWidth,
                                   grid.nTop + r * grid.nCellHeight + nPenWidth, nOutlineWidth, nOutlineHeight);
        }
    }
}
