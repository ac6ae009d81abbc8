// What the text and edit tests share: a scratch skin folder read by a framework object, pictures
// painted into it, a 32-bit surface to draw controls into, XML attribute loading as the factory
// does it, and a real host window. The host is a class-library window (so that its children's
// WM_CTLCOLOR messages are reflected back to them, as in a dialog) that stands in for the dialog
// above the controls and records what reached it.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../core/ScratchFolder.h"
#include "ControlBase.h"
#include "DuiSystem.h"
#include "DuiXmlDocument.h"
#include "IDuiDialogWindow.h"
#include "PixelSurface.h"
#include "TestSupport.h"

// Failure messages show the text of a CString, not its address.
inline void PrintTo(const CString& str, std::ostream* os)
{
    *os << "L\"";
    for (int i = 0; i < str.GetLength(); ++i) {
        const wchar_t ch = str[i];
        if (ch == L'\r') *os << "\\r";
        else if (ch == L'\n') *os << "\\n";
        else if (ch < 128) *os << static_cast<char>(ch);
        else *os << "\\x" << std::hex << static_cast<unsigned>(ch) << std::dec;
    }
    *os << "\"";
}

namespace TextEditTest {

// ---- Pictures and the skin ----------------------------------------------------------------------

using VxTest::SavePng;

// Frames of one colour each, side by side.
inline bool WriteStrip(const std::wstring& path, const std::vector<COLORREF>& frames, int nFrameWidth, int nHeight)
{
    Gdiplus::Bitmap bitmap(nFrameWidth * static_cast<int>(frames.size()), nHeight, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        for (size_t i = 0; i < frames.size(); ++i) {
            const COLORREF cr = frames[i];
            Gdiplus::SolidBrush brush(Gdiplus::Color(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
            graphics.FillRectangle(&brush, static_cast<int>(i) * nFrameWidth, 0, nFrameWidth, nHeight);
        }
    }
    return SavePng(bitmap, path);
}

// A scratch skin folder ("skins\", "xml\resource.xml") and the framework object over it. The
// resource list names the image "IMG_ICON" (skins\icon.png) and the string "APP_NAME".
class Skin {
public:
    Skin()
    {
        CreateDirectoryW((m_folder / L"xml").c_str(), nullptr);
        CreateDirectoryW((m_folder / L"skins").c_str(), nullptr);
        VxTest::WriteWholeFile(m_folder / L"skins\\junk.png", "this is no picture");
        VxTest::WriteWholeFile(m_folder / L"xml\\resource.xml",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<root>\n"
                               "  <res type=\"img\" name=\"IMG_ICON\" file=\"skins\\icon.png\"/>\n"
                               "  <res type=\"str\" name=\"APP_NAME\" value=\"Vexanor\"/>\n"
                               "</root>\n");
        DuiSystem::SetRootPath(CString(m_folder.Path().c_str()) + L"\\");
        m_pSystem = new DuiSystem(nullptr, 0, L"xml\\resource.xml");
    }
    ~Skin()
    {
        delete m_pSystem;
        DuiSystem::SetRootPath(L"");
    }
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // Full path of a strip picture written into skins\.
    CString Strip(const std::wstring& name, const std::vector<COLORREF>& frames, int nFrameWidth, int nHeight)
    {
        const std::wstring path = m_folder / (L"skins\\" + name);
        EXPECT_TRUE(WriteStrip(path, frames, nFrameWidth, nHeight)) << name.c_str();
        return CString(path.c_str());
    }
    CString Path(const std::wstring& name) const { return CString((m_folder / name).c_str()); }

private:
    VxTest::ScratchFolder m_folder;
    DuiSystem* m_pSystem = nullptr;  // owned
};

// ---- Drawing ------------------------------------------------------------------------------------

// A 32-bit surface standing for the window's back buffer.
using Surface = VxTest::PixelSurface;

inline bool IsInk(COLORREF cr) { return GetRValue(cr) < 140 && GetGValue(cr) < 140 && GetBValue(cr) < 140; }
inline bool IsWhite(COLORREF cr) { return VxTest::ColorNear(cr, RGB(255, 255, 255), 3); }
inline bool IsRed(COLORREF cr) { return GetRValue(cr) > 180 && GetGValue(cr) < 90 && GetBValue(cr) < 90; }
inline bool IsGreen(COLORREF cr) { return GetGValue(cr) > 150 && GetRValue(cr) < 90 && GetBValue(cr) < 90; }
inline bool IsBlue(COLORREF cr) { return GetBValue(cr) > 180 && GetRValue(cr) < 90 && GetGValue(cr) < 90; }

// Applies the attributes of a one-element XML text ("<c .../>") in document order, "pos" last.
inline void LoadXml(CDuiObject& control, const CString& strXml)
{
    DuiXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(strXml, DUIXML_PARSE_FILE)) << strXml.GetString();
    control.LoadXmlNode(doc.GetChild(L"c"), TRUE);
}

// ---- The host window ----------------------------------------------------------------------------

// One event as it reached the host.
struct Report {
    UINT uID;
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Report& other) const
    {
        return uID == other.uID && uMsg == other.uMsg && wParam == other.wParam && lParam == other.lParam;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Report& report)
{
    return os << "{" << report.uID << ", " << report.uMsg << ", " << report.wParam << ", " << report.lParam << "}";
}

class HostWindow : public CWnd, public CDuiObject, public IDuiDialogWindow {
public:
    explicit HostWindow(int nWidth = 320, int nHeight = 160)
    {
        const LPCTSTR lpszClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                                      static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        // Layered and never given its layered attributes: Wine without a window manager waits
        // two seconds for an ordinary top-level window to unmap. Its children still paint and
        // can be captured.
        CreateEx(WS_EX_TOOLWINDOW | WS_EX_LAYERED, lpszClass, L"", WS_POPUP | WS_VISIBLE, 0, 0, nWidth, nHeight,
                 nullptr, nullptr);
        m_rc = CRect(0, 0, nWidth, nHeight);
        VxTest::PumpPending();
    }
    ~HostWindow() override
    {
        // The controls go first: their native windows are children of this one.
        for (CControlBase* pControl : controls) delete pControl;
        controls.clear();
        DestroyWindow();
    }

    // A control of type T made with (this window, this host, args...), owned by the host.
    template <typename T, typename... Args>
    T* Add(Args&&... args)
    {
        T* pControl = new T(m_hWnd, this, std::forward<Args>(args)...);
        controls.push_back(pControl);
        return pControl;
    }

    // Events of one control, in order.
    std::vector<Report> ReportsFrom(UINT uID) const
    {
        std::vector<Report> result;
        for (const Report& report : reports)
            if (report.uID == uID) result.push_back(report);
        return result;
    }

    // ---- CDuiObject ----
    BOOL IsClass(LPCTSTR lpszTag) const override { return IsSameTag(lpszTag, L"dlg"); }
    LRESULT OnChildMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        reports.push_back({uID, uMsg, wParam, lParam});
        for (CControlBase* pControl : controls) {
            if (pControl->GetID() == uID) return pControl->OnMessage(uID, uMsg, wParam, lParam);
        }
        return 0;
    }
    LRESULT OnChildUpdate(CRect rcUpdate, BOOL bRebuild, CControlBase* pControl) override
    {
        updates.push_back({rcUpdate, bRebuild, pControl});
        if (bRebuild && pControl != nullptr) pControl->SetCacheValid(FALSE, 0);
        ::InvalidateRect(m_hWnd, &rcUpdate, FALSE);
        return 0;
    }

    // ---- IDuiDialogWindow ----
    CDlgBase* GetDlgBase() override { return nullptr; }
    HWND GetDialogHWnd() const override { return m_hWnd; }
    CDuiObject* GetParentObject() const override { return nullptr; }
    CControlBase* GetFocusControl() const override { return pFocus; }
    void SetFocusControl(CControlBase* pControl) override
    {
        if (pControl == pFocus) return;
        CControlBase* pOld = pFocus;
        pFocus = pControl;
        if (pOld != nullptr) pOld->OnFocusChange(FALSE);
        if (pControl != nullptr) pControl->OnFocusChange(TRUE);
    }
    void ResetFocusControl() override { pFocus = nullptr; }
    void SetTooltip(CControlBase*, const CString&, CRect, BOOL, int) override {}
    void ClearTooltip() override {}
    UINT GetTooltipCtrlID() const override { return 0; }
    void SetTooltipCtrlID(UINT) override {}
    void TestMainThread() override { threadTests.push_back(::GetCurrentThreadId()); }

    struct Update {
        CRect rc;
        BOOL bRebuild;
        CControlBase* pControl;
    };

    std::vector<CControlBase*> controls;  // owned
    std::vector<Report> reports;
    std::vector<Update> updates;
    std::vector<DWORD> threadTests;  // the thread of every TestMainThread call
    CControlBase* pFocus = nullptr;
};

}  // namespace TextEditTest
