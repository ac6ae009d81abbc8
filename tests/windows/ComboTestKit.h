// What the drop-down list and combo box tests share: pictures in known colours written once
// per run, an opener control that records what a list reports to it, a container that routes
// its children's events back to them (and can delete them), and where things are on screen.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/ScratchFolder.h"
#include "DuiComboBox.h"
#include "PopupList.h"
#include "PopupTestKit.h"

namespace ComboTest {

using namespace PopupTest;

// ---- Pictures -----------------------------------------------------------------------------------

using VxTest::SavePng;

// Frames side by side, each nSize x nSize: filled with its colour, or with a see-through
// centre when bRing (a frame drawn around something).
inline std::wstring WriteFrames(const std::wstring& path, const std::vector<Gdiplus::ARGB>& colors, int nSize,
                                bool bRing = false)
{
    const int nCount = static_cast<int>(colors.size());
    Gdiplus::Bitmap bitmap(nSize * nCount, nSize, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&bitmap);
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    for (int i = 0; i < nCount; ++i) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(colors[i])};
        if (!bRing) {
            graphics.FillRectangle(&brush, i * nSize, 0, nSize, nSize);
            continue;
        }
        graphics.FillRectangle(&brush, i * nSize, 0, nSize, 3);
        graphics.FillRectangle(&brush, i * nSize, nSize - 3, nSize, 3);
        graphics.FillRectangle(&brush, i * nSize, 0, 3, nSize);
        graphics.FillRectangle(&brush, i * nSize + nSize - 3, 0, 3, nSize);
    }
    EXPECT_TRUE(SavePng(bitmap, path)) << "cannot write " << CStringA(path.c_str()).GetString();
    return path;
}

constexpr Gdiplus::ARGB kArrowArgb = 0xFF808080;
constexpr COLORREF kIconColor = RGB(0, 200, 0);
constexpr COLORREF kHeadNormalColor = RGB(200, 0, 200);
constexpr COLORREF kHeadHoverColor = RGB(250, 150, 0);
constexpr COLORREF kDeleteColors[] = {RGB(200, 0, 0), RGB(0, 0, 200), RGB(250, 250, 0), RGB(120, 120, 120)};

inline Gdiplus::ARGB Argb(COLORREF cr) { return Gdiplus::Color::MakeARGB(255, GetRValue(cr), GetGValue(cr), GetBValue(cr)); }

// Written once per run into a folder of the test skin, and named by the skin as its own.
struct Pictures {
    CString strArrow;  // 64 x 16: four frames, so the edit's small image is clickable
    CString strIcon;  // 16 x 16 green
    CString strHead;  // two 12 x 12 rings: normal, hover
    CString strDelete;  // four 10 x 10 frames: normal, hover, pressed, disabled
};

inline const Pictures& GetPictures()
{
    static const Pictures pictures = [] {
        const std::wstring folder(WindowTest::FixtureFolder() + L"\\combo");
        ::CreateDirectoryW(folder.c_str(), nullptr);
        Pictures made;
        WriteFrames(folder + L"\\arrow.png", {kArrowArgb, kArrowArgb, kArrowArgb, kArrowArgb}, 16);
        WriteFrames(folder + L"\\icon.png", {Argb(kIconColor)}, 16);
        WriteFrames(folder + L"\\head.png", {Argb(kHeadNormalColor), Argb(kHeadHoverColor)}, 12, true);
        std::vector<Gdiplus::ARGB> deletes;
        for (COLORREF cr : kDeleteColors) deletes.push_back(Argb(cr));
        WriteFrames(folder + L"\\delete.png", deletes, 10);
        return Pictures{L"combo\\arrow.png", L"combo\\icon.png", L"combo\\head.png", L"combo\\delete.png"};
    }();
    return pictures;
}

// ---- Controls -----------------------------------------------------------------------------------

// Opens lists as a combo box does and records what they report and when they go.
class ListSink : public CControlBaseFont, public IPopupListOwner {
public:
    ListSink(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}

    void DrawControl(CDC&, CRect) override {}
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        reports.push_back({uID, uMsg, wParam, lParam});
        return 0;
    }
    void OnPopupListGone(CPopupList* pList) override { gone.push_back(pList); }

    struct Report {
        UINT uID;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Report> reports;
    std::vector<CPopupList*> gone;
};

// A container ("holder") that hands its children's events back to them and paints nothing.
class Holder : public CControlBaseFont {
public:
    Holder(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}

    BOOL IsClass(LPCTSTR lpszTag) const override { return IsSameTag(lpszTag, L"holder"); }
    void DrawControl(CDC&, CRect) override {}
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        CControlBase* pChild = GetControl(uID);
        return pChild != nullptr ? pChild->OnMessage(uID, uMsg, wParam, lParam) : 0;
    }
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override
    {
        return m_pParent != nullptr ? m_pParent->OnChildUpdate(rcUpdate, bRebuild, pControl) : 0;
    }
    BOOL LoadXmlNode(DuiXmlNode node, BOOL bLoadSubControls) override
    {
        if (!CControlBaseFont::LoadXmlNode(node, bLoadSubControls)) return FALSE;
        for (DuiXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
            if (lstrcmpW(child.GetName(), L"combobox") != 0) continue;
            auto* pCombo = new CDuiComboBox(m_hWnd, this);
            pCombo->LoadXmlNode(child, TRUE);
            AddControl(pCombo);
        }
        return TRUE;
    }
};

inline void RegisterComboControls(DuiSystem* pSystem)
{
    auto* pFactories = pSystem->GetControlFactoryList();
    pFactories->push_back(new DuiControlFactory{&CDuiComboBox::GetControlTag, &CDuiComboBox::CreateControl, nullptr});
    pFactories->push_back(new DuiControlFactory{
        []() -> LPCTSTR { return L"holder"; },
        [](LPCTSTR t, HWND h, CDuiObject* p) { return CreateIf<Holder>(t, L"holder", h, p); }, nullptr});
}

// ---- Activation ---------------------------------------------------------------------------------

// The system tells a window that it became active a little later than it was shown; a list that
// opens before its owner heard of its own activation would lose the activation to it again.
inline bool WaitActive(HWND hWnd)
{
    ::SetForegroundWindow(hWnd);
    return VxTest::PumpUntil([hWnd]() { return ::GetActiveWindow() == hWnd; }, 2000);
}

// ---- The screen ---------------------------------------------------------------------------------

// The list's own drawing (rows, icons, delete button) on white, in its client coordinates. Drawn
// off screen: other programs' windows may cover the list on a shared display.
inline VxTest::Capture RenderList(CPopupList& list)
{
    const CSize size = WindowRect(list.GetPopupHWnd()).Size();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateDIBSection32(size.cx, size.cy);
    HGDIOBJ hOld = dc.SelectObject(bitmap.GetSafeHandle());
    const CRect rcClient(CPoint(0, 0), size);
    dc.FillSolidRect(&rcClient, RGB(255, 255, 255));
    list.DrawWindow(dc, rcClient);
    list.DrawWindowEx(dc, rcClient);
    VxTest::Capture capture = VxTest::Capture::FromDC(dc.GetSafeHdc(), size.cx, size.cy);
    dc.SelectObject(hOld);
    return capture;
}

// The hover colour 0xE10093D1 over the list's white.
inline bool IsHoverBlue(COLORREF cr) { return GetBValue(cr) > 180 && GetRValue(cr) < 90 && GetGValue(cr) > 120; }
inline bool IsWhite(COLORREF cr) { return GetRValue(cr) > 235 && GetGValue(cr) > 235 && GetBValue(cr) > 235; }

template <typename Pred>
int CountPixels(const VxTest::Capture& shot, const CRect& rc, Pred pred)
{
    int nCount = 0;
    for (int y = std::max(0L, rc.top); y < std::min<LONG>(shot.Height(), rc.bottom); ++y)
        for (int x = std::max(0L, rc.left); x < std::min<LONG>(shot.Width(), rc.right); ++x)
            if (pred(shot.Pixel(x, y))) ++nCount;
    return nCount;
}

}  // namespace ComboTest
