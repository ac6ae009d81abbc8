// What the grid tests share: a small generated skin (a six-frame check strip of solid colours,
// a header picture, column and row separators, a strip of row icons, fonts naming "Tahoma",
// whose faces exist under Wine), grids under the fake dialog of the control-base kit, loaded
// from XML text, and a control that counts how often it is deleted.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../core/ControlTestKit.h"
#include "../core/ScratchFolder.h"
#include "ControlBaseFont.h"
#include "DuiGridCtrl.h"
#include "DuiSystem.h"
#include "DuiXmlDocument.h"

namespace GridTest {

using ControlTest::FakeDialog;

// The check strip's frames, one solid colour each.
inline const std::vector<COLORREF>& CheckFrameColors()
{
    static const std::vector<COLORREF> s_colors = {RGB(255, 0, 0),   RGB(0, 160, 0),   RGB(0, 0, 255),
                                                   RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};
    return s_colors;
}
constexpr COLORREF kHeaderColor = RGB(40, 40, 160);
constexpr COLORREF kColumnSeparatorColor = RGB(0, 0, 0);
constexpr COLORREF kRowSeparatorColor = RGB(200, 100, 0);
constexpr COLORREF kIconColor = RGB(120, 0, 120);
// The trees' toggle (6 frames) and collapse-button (8 frames) strips, one solid colour a frame.
inline COLORREF ToggleFrameColor(int nFrame) { return RGB(10 + 40 * nFrame, 200, 60); }
inline COLORREF CollapseFrameColor(int nFrame) { return RGB(60, 10 + 30 * nFrame, 220); }

inline Gdiplus::Color ToGdiplus(COLORREF cr) { return Gdiplus::Color(GetRValue(cr), GetGValue(cr), GetBValue(cr)); }

// A scratch program folder with the pictures, xml\resource.xml and a framework log. The
// framework object lives as long as this object, with a counting control's factory record
// ahead of the built-in ones.
class GridSkin {
public:
    GridSkin()
    {
        CreateDirectoryW((m_folder / L"xml").c_str(), nullptr);
        CreateDirectoryW((m_folder / L"skins").c_str(), nullptr);
        CreateDirectoryW((m_folder / L"log").c_str(), nullptr);
        std::vector<Gdiplus::Color> checkFrames;
        for (COLORREF cr : CheckFrameColors()) checkFrames.push_back(ToGdiplus(cr));
        WriteStrip(L"skins\\check.png", checkFrames, 20, 20);
        WriteStrip(L"skins\\header.png", {ToGdiplus(kHeaderColor)}, 16, 30);
        WriteStrip(L"skins\\colsep.png", {ToGdiplus(kColumnSeparatorColor)}, 2, 30);
        WriteStrip(L"skins\\sep.png", {ToGdiplus(kRowSeparatorColor)}, 16, 2);
        WriteStrip(L"skins\\icons.png", {ToGdiplus(kIconColor), ToGdiplus(kIconColor)}, 16, 16);
        WriteStrip(L"skins\\score.png", {ToGdiplus(RGB(0, 128, 128))}, 24, 12);
        std::vector<Gdiplus::Color> toggleFrames, collapseFrames;
        for (int i = 0; i < 6; ++i) toggleFrames.push_back(ToGdiplus(ToggleFrameColor(i)));
        for (int i = 0; i < 8; ++i) collapseFrames.push_back(ToGdiplus(CollapseFrameColor(i)));
        WriteStrip(L"skins\\toggle.png", toggleFrames, 16, 16);
        WriteStrip(L"skins\\collapse.png", collapseFrames, 12, 12);
        VxTest::WriteWholeFile(m_folder / L"skins\\junk.png", "this is no picture");
        VxTest::WriteWholeFile(m_folder / L"xml\\resource.xml",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<root>\n"
                               "  <res type=\"cfg\" name=\"logfile\" value=\"grid.log\"/>\n"
                               "  <res type=\"img\" name=\"IMG_CHECK\" file=\"skins\\check.png\"/>\n"
                               "  <res type=\"img\" name=\"IMG_ICON\" file=\"skins\\score.png\"/>\n"
                               "  <res type=\"img\" name=\"IMG_ICON_INDEX\" file=\"1\"/>\n"
                               "  <res type=\"str\" name=\"APP_NAME\" value=\"Vexanor\"/>\n"
                               "  <res type=\"font\" name=\"font.title\" font=\"Tahoma\" size=\"14\" bold=\"true\"/>\n"
                               "  <res type=\"font\" name=\"font.cell\" font=\"Tahoma\" size=\"12\"/>\n"
                               "</root>\n");
        DuiSystem::SetRootPath(CString(m_folder.Path().c_str()) + L"\\");
        m_pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", 11161, 102, L"");
        RegisterCountingControl();
    }
    ~GridSkin()
    {
        delete m_pSystem;
        DuiSystem::SetRootPath(L"");
    }
    GridSkin(const GridSkin&) = delete;
    GridSkin& operator=(const GridSkin&) = delete;

    DuiSystem* System() const { return m_pSystem; }
    std::wstring Path(const std::wstring& name) const { return m_folder / name; }
    void WriteXml(const std::wstring& name, const std::string& text) const
    {
        VxTest::WriteWholeFile(m_folder / (L"xml\\" + name), text);
    }
    std::string ReadLog() const { return VxTest::ReadWholeFile(m_folder / L"log\\grid.log"); }

private:
    void WriteStrip(const std::wstring& name, const std::vector<Gdiplus::Color>& frames, int nWidth, int nHeight)
    {
        const std::vector<BYTE> png = ControlTest::EncodeStrip(frames, nWidth, nHeight, L"image/png");
        ASSERT_FALSE(png.empty());
        VxTest::WriteWholeFile(m_folder / name, std::string(png.begin(), png.end()));
    }
    void RegisterCountingControl();

    VxTest::ScratchFolder m_folder;
    DuiSystem* m_pSystem = nullptr;  // owned
};

// A control that counts how many of its kind live and how many were deleted; made by the
// factory for "countctrl".
class CountingControl : public CControlBaseFont {
public:
    CountingControl(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) { ++s_nLive; }
    ~CountingControl() override
    {
        --s_nLive;
        ++s_nDeleted;
    }
    BOOL IsClass(LPCTSTR lpszTag) const override { return IsSameTag(lpszTag, L"countctrl"); }
    void DrawControl(CDC&, CRect) override { ++nDraws; }
    void SetVisibleState(BOOL bIsVisible) override
    {
        ++nVisibleCalls;
        CControlBaseFont::SetVisibleState(bIsVisible);
    }

    static CControlBase* Create(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
    {
        return lstrcmpW(lpszTag, L"countctrl") == 0 ? new CountingControl(hWnd, pParent) : nullptr;
    }
    static void Reset()
    {
        s_nLive = 0;
        s_nDeleted = 0;
    }

    int nDraws = 0;
    int nVisibleCalls = 0;
    static inline int s_nLive = 0;
    static inline int s_nDeleted = 0;
};

inline void GridSkin::RegisterCountingControl()
{
    auto* pFactory = new DuiControlFactory;
    pFactory->pfnGetTag = []() -> LPCTSTR { return L"countctrl"; };
    pFactory->pfnCreate = &CountingControl::Create;
    std::vector<DuiControlFactory*>* pList = m_pSystem->GetControlFactoryList();
    pList->insert(pList->begin(), pFactory);
}

// A fake dialog that records the grid's row events as numbers (the control-base kit's dialog
// reads lParam of some codes as a point, which the grid's events are not) and routes them back.
class RowEventDialog : public FakeDialog {
public:
    using FakeDialog::FakeDialog;

    struct RowEvent {
        UINT uID;
        UINT uMsg;
        int nRow;
        int nDetail;
    };
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        events.push_back({uID, uMsg, static_cast<int>(wParam), static_cast<int>(lParam)});
        for (CControlBase* pControl : controls) {
            if (pControl->GetID() == uID) return pControl->OnMessage(uID, uMsg, wParam, lParam);
        }
        return 0;
    }

    std::vector<RowEvent> events;
};

// A grid of class T under the dialog, owned by it, loaded from the "gridctrl" (or
// "mygridctrl") element of the text as the factory's caller would.
template <typename T = CDuiGridCtrl>
T* LoadGrid(FakeDialog& dialog, const CString& strXml, LPCWSTR lpszTag = L"gridctrl")
{
    auto* pGrid = new T(dialog.GetDialogHWnd(), &dialog);
    dialog.controls.push_back(pGrid);
    DuiXmlDocument doc;
    EXPECT_TRUE(doc.LoadText(strXml, DUIXML_PARSE_FILE)) << strXml.GetString();
    EXPECT_TRUE(pGrid->LoadXmlNode(doc.GetChild(lpszTag), TRUE));
    return pGrid;
}

// Repeats "<column width='W'/>" for the widths.
inline CString Columns(std::initializer_list<int> widths)
{
    CString strXml;
    for (int nWidth : widths) {
        CString strColumn;
        if (nWidth == -1) {
            strColumn = L"<column title='rest'/>";
        } else {
            strColumn.Format(L"<column title='c' width='%d'/>", nWidth);
        }
        strXml += strColumn;
    }
    return strXml;
}

// A 32-bit DIB in a memory DC filled with one colour, the target the grid draws into.
class Surface {
public:
    Surface(int nWidth, int nHeight, COLORREF crFill = RGB(255, 255, 255))
        : m_nWidth(nWidth), m_nHeight(nHeight), m_crFill(crFill)
    {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateDIBSection32(nWidth, nHeight);
        m_hOld = m_dc.SelectObject(m_bitmap.GetSafeHandle());
        m_dc.FillSolidRect(0, 0, nWidth, nHeight, crFill);
    }
    ~Surface() { m_dc.SelectObject(m_hOld); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    CDC& DC() { return m_dc; }
    COLORREF Pixel(int x, int y) { return m_dc.GetPixel(x, y); }
    // Draws the control over a fresh background, as a window's paint does.
    void Draw(CControlBase& control)
    {
        m_dc.FillSolidRect(0, 0, m_nWidth, m_nHeight, m_crFill);
        control.Draw(m_dc, CRect(0, 0, m_nWidth, m_nHeight));
    }
    std::wstring Save(const std::wstring& name) const
    {
        return VxTest::Capture::FromDC(m_dc.GetSafeHdc(), m_nWidth, m_nHeight).SavePng(name);
    }
    // How many pixels differ from the other surface's (of the same size).
    int CountDifferingPixels(const Surface& other) const
    {
        const std::vector<DWORD> mine = VxTest::Capture::FromDC(m_dc.GetSafeHdc(), m_nWidth, m_nHeight).Pixels();
        const std::vector<DWORD> theirs =
            VxTest::Capture::FromDC(other.m_dc.GetSafeHdc(), other.m_nWidth, other.m_nHeight).Pixels();
        if (mine.size() != theirs.size()) return static_cast<int>(std::max(mine.size(), theirs.size()));
        int nDiffering = 0;
        for (size_t i = 0; i < mine.size(); ++i) nDiffering += mine[i] != theirs[i];
        return nDiffering;
    }

private:
    int m_nWidth;
    int m_nHeight;
    COLORREF m_crFill;
    CDC m_dc;
    CBitmap m_bitmap;  // owned DIB section
    HGDIOBJ m_hOld = nullptr;
};

// Live GDI objects of the process: Wine's GetGuiResources answers 0, but it takes a handle
// whose upper bits are 0, so every live object answers a type.
inline int CountGdiObjects()
{
    int nCount = 0;
    for (UINT_PTR i = 1; i <= 0xFFFF; ++i) {
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0) ++nCount;
    }
    return nCount;
}

}  // namespace GridTest
