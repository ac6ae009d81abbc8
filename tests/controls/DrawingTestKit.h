// What the picture and simple drawing tests share: a white 32-bit surface to draw into, XML
// loading as the factory does it, pictures painted with GDI+ and saved as PNG files, and a
// framework object reading them from a scratch skin folder.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../core/ControlTestKit.h"
#include "DuiXmlDocument.h"
#include "PixelSurface.h"

namespace DrawingTest {

// Applies the attributes of <c .../> in document order, "pos" last, as loading from a skin does.
inline void LoadXml(CDuiObject& control, const CString& strXml)
{
    DuiXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(strXml, DUIXML_PARSE_FILE)) << strXml.GetString();
    control.LoadXmlNode(doc.GetChild(L"c"), TRUE);
}

// A 32-bit DIB in a memory DC, filled with one colour: the target controls draw into.
class Surface : public VxTest::PixelSurface {
public:
    using PixelSurface::PixelSurface;
    void Draw(CControlBase& control) { Paint(control); }
};

// Paints a nWidth x nHeight transparent picture with `paint` and saves it as PNG.
inline bool WritePicture(const std::wstring& path, int nWidth, int nHeight,
                         const std::function<void(Gdiplus::Graphics&)>& paint)
{
    Gdiplus::Bitmap bitmap(nWidth, nHeight, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        paint(graphics);
    }
    return VxTest::SavePng(bitmap, path);
}

inline void FillBox(Gdiplus::Graphics& graphics, COLORREF cr, int x, int y, int nWidth, int nHeight)
{
    Gdiplus::SolidBrush brush(Gdiplus::Color(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
    graphics.FillRectangle(&brush, x, y, nWidth, nHeight);
}

// One framework object per test over a scratch skin folder, into which tests write pictures.
class DrawingTestBase : public ::testing::Test {
protected:
    // Full path of a picture the test paints into the skin folder.
    CString Picture(const std::wstring& name, int nWidth, int nHeight,
                    const std::function<void(Gdiplus::Graphics&)>& paint)
    {
        const std::wstring path = m_skin.Path(name);
        EXPECT_TRUE(WritePicture(path, nWidth, nHeight, paint)) << name.c_str();
        return CString(path.c_str());
    }

    // A control of class T made with (no window, the dialog, args...), owned by the dialog.
    template <typename T, typename... Args>
    T* AddControl(Args&&... args)
    {
        T* pControl = new T(nullptr, &m_dialog, std::forward<Args>(args)...);
        m_dialog.controls.push_back(pControl);
        return pControl;
    }

    ControlTest::TestSkin m_skin;  // outlives the controls and their images
    ControlTest::FakeDialog m_dialog;  // owns the controls made with Add
};

}  // namespace DrawingTest
