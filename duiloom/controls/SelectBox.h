// CSelectBox ("selectbox"): a picker grid of columns × rows cells, each showing a picture or
// a colour. The hovered cell is tinted and the selected one outlined; a click that changes
// the selection reports DUIMSG_PRESS with the address of a SelectBoxChoice (the skin chooser
// holds one grid of colours and one of pictures). The normal, hover and selected looks are
// rendered once as three bands side by side in one image, each kept only as far as the window
// shows the grid; hover and selection only copy cell blocks.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <vector>

#include "ControlBase.h"
#include "LoadedImage.h"
#include "SelectBoxChoice.h"

class CSelectBox : public CControlBase {
public:
    // The factory's constructor.
    CSelectBox(HWND hWnd, CDuiObject* pParent);
    // For grids made in code; columns and rows below 1 count as 1.
    CSelectBox(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, int nXCount = 1, int nYCount = 1,
               BOOL bImage = FALSE, Gdiplus::Color clrFrame = Gdiplus::Color(0xFE000000),
               Gdiplus::Color clrHover = Gdiplus::Color(0x80000000),
               Gdiplus::Color clrSelect = Gdiplus::Color(0xFEFFFFFF), BOOL bIsVisible = TRUE);
    ~CSelectBox() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The attributes, then every "item" child: "image" (picture mode, whether it loads or
    // not) or "color". FALSE for an empty node.
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;

    // nIndex replaces the picture there (a failed load leaves that cell without one), -1
    // appends while there are fewer pictures than cells. TRUE when a picture was loaded.
    BOOL SetImage(UINT nResourceID, int nIndex = -1, const CString& strType = L"PNG");
    BOOL SetImageFile(const CString& strFile, int nIndex = -1);
    // nIndex replaces the colour there, -1 appends while there are fewer colours than cells.
    BOOL SetColor(Gdiplus::Color clr, int nIndex = -1);
    // The first min(nCount, cells) colours replace all colours; the next paint shows them.
    BOOL SetColors(const Gdiplus::Color* pColors, int nCount);

    BOOL GetImageMode() const { return m_bImage; }
    int GetColumns() const { return m_nXCount; }
    int GetRows() const { return m_nYCount; }
    int GetCellCount() const { return m_nXCount * m_nYCount; }
    int GetImageCount() const { return static_cast<int>(m_vecImage.size()); }
    CSize GetImageSize(int nIndex) const;
    int GetColorCount() const { return static_cast<int>(m_vecColor.size()); }
    Gdiplus::ARGB GetColor(int nIndex) const;
    Gdiplus::ARGB GetFrameColor() const { return m_clrFrame; }
    Gdiplus::ARGB GetHoverColor() const { return m_clrHover; }
    Gdiplus::ARGB GetSelectColor() const { return m_clrSelect; }
    CPoint GetHoverCell() const { return CPoint(m_nHoverX, m_nHoverY); }  // -1, -1: none
    CPoint GetSelectCell() const { return CPoint(m_nSelectX, m_nSelectY); }  // -1, -1: none
    int GetSelectedImage() const { return m_nSelectImage; }
    Gdiplus::ARGB GetSelectedColor() const { return m_clrSelectColor; }

private:
    // Cell size and the offset that centres the grid in the control, in control coordinates.
    struct Grid {
        int nCellWidth;
        int nCellHeight;
        int nLeft;
        int nTop;
    };
    Grid GetGrid() const;
    // The cell under a window point; FALSE outside the grid or when the cells have no size.
    BOOL CellAt(CPoint point, int& nColumn, int& nRow) const;
    // The cell holds an item of the current mode.
    BOOL HoldsItem(int nIndex) const;
    void Rebuild();

    HRESULT SetImageModeAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFrameColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetHoverColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetSelectColorAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetColumnsAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetRowsAttribute(const CString& strValue, BOOL bLoading);
    // "select": the cell shown as chosen (-1: none, so a press on any cell reports it).
    HRESULT SetSelectAttribute(const CString& strValue, BOOL bLoading);

    void LoadItem(DuiXmlNode item);
    BOOL PlaceImage(CLoadedImage&& image, int nIndex);
    // Selects the cell and reports the choice; FALSE when the click changes nothing.
    BOOL SelectCell(int nColumn, int nRow);

    // The columns and rows from the top left whose cells reach into the kept part.
    CSize CellsShown(const Grid& grid, const CSize& sizeKept) const;
    // Each band draws at nLeft, where its slot starts, the cells that can show.
    void RenderBands(CDC& dc, const CDuiSlotStrip& strip);
    void RenderNormalBand(Gdiplus::Graphics& graphics, const Grid& grid, int nLeft, CSize cells);
    void RenderHoverBand(Gdiplus::Graphics& graphics, const Grid& grid, int nLeft, CSize cells);
    void RenderSelectBand(Gdiplus::Graphics& graphics, const Grid& grid, int nLeft, CSize cells);
    void CopyCell(CDC& dc, const CDuiSlotStrip& strip, const Grid& grid, int nColumn, int nRow, int nBand);

    BOOL m_bImage = FALSE;  // TRUE: the cells show the pictures, else the colours
    std::vector<CLoadedImage> m_vecImage;  // owned; an entry is empty after a failed replacement
    std::vector<Gdiplus::ARGB> m_vecColor;
    int m_nXCount = 1;  // columns
    int m_nYCount = 1;  // rows
    Gdiplus::ARGB m_clrFrame = 0xFE000000;
    Gdiplus::ARGB m_clrHover = 0x80000000;
    Gdiplus::ARGB m_clrSelect = 0xFEFFFFFF;
    int m_nHoverX = -1;
    int m_nHoverY = -1;
    int m_nSelectX = -1;
    int m_nSelectY = -1;
    int m_nSelectImage = -1;  // cell of the last picture chosen
    Gdiplus::ARGB m_clrSelectColor = 0;  // the last colour chosen
};
