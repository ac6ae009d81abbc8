// What the drawing benchmarks set up alike: the framework over a scratch folder, a dialog built
// from XML text, a picture written as PNG, the pending messages handled, and a memory surface
// that paints go to, with the copy of a prepared bitmap that the drawing is measured against.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <cwchar>
#include <string>

#include "BenchClock.h"
#include "BuiltinControls.h"
#include "DlgBase.h"
#include "DuiSystem.h"

namespace VxBench {

// The framework over a fresh folder of that name in the temporary folder, with the cursor
// moved out of the way; answers the folder, with its trailing backslash. The framework makes
// the controls (its built-in factory) and deletes itself on DuiSystem::ReleaseInstance.
inline std::wstring StartFramework(const wchar_t* lpszFolder)
{
    wchar_t szTemp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, szTemp);
    const std::wstring strRoot = std::wstring(szTemp) + lpszFolder + L"\\";
    ::CreateDirectoryW(strRoot.c_str(), nullptr);
    DuiSystem::SetRootPath(strRoot.c_str());
    DuiLoom::RegisterBuiltinControls();
    new DuiSystem(::GetModuleHandleW(nullptr), 2052, L"", 11161, 102, L"");
    ::SetCursorPos(0, 0);
    return strRoot;
}

inline void PumpPending()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Creates the dialog from the XML text and lets it settle; FALSE when it cannot be created.
inline BOOL OpenBenchDialog(CDlgBase& dialog, const CString& strXml)
{
    dialog.SetXmlContent(strXml);
    if (!dialog.Create(102, nullptr)) return FALSE;
    PumpPending();
    return TRUE;
}

inline bool WritePng(Gdiplus::Bitmap& bitmap, const std::wstring& strPath)
{
    UINT nCount = 0;
    UINT nBytes = 0;
    Gdiplus::GetImageEncodersSize(&nCount, &nBytes);
    std::string buffer(nBytes, '\0');
    auto* pCodecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(&buffer[0]);
    Gdiplus::GetImageEncoders(nCount, nBytes, pCodecs);
    for (UINT i = 0; i < nCount; ++i) {
        if (wcscmp(pCodecs[i].MimeType, L"image/png") == 0)
            return bitmap.Save(strPath.c_str(), &pCodecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    return false;
}

// A row button's face as the program's skin has them: three frames (normal, hover, pressed) of
// 90 x 32 side by side, a pill with a sign on it, written as PNG.
inline bool WriteRowButtonFace(const std::wstring& strPath)
{
    Gdiplus::Bitmap bitmap(270, 32, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        const BYTE kGreen[3][3] = {{40, 160, 90}, {45, 179, 101}, {33, 131, 74}};
        for (int i = 0; i < 3; ++i) {
            Gdiplus::SolidBrush brush(Gdiplus::Color(255, kGreen[i][0], kGreen[i][1], kGreen[i][2]));
            Gdiplus::GraphicsPath pill;
            pill.AddArc(i * 90 + 1, 1, 30, 30, 90, 180);
            pill.AddArc(i * 90 + 59, 1, 30, 30, 270, 180);
            pill.CloseFigure();
            graphics.FillPath(&brush, &pill);
            Gdiplus::Pen pen(Gdiplus::Color(255, 255, 255, 255), 2.4f);
            graphics.DrawLine(&pen, i * 90 + 41.0f, 17.0f, i * 90 + 44.5f, 20.5f);
            graphics.DrawLine(&pen, i * 90 + 44.5f, 20.5f, i * 90 + 50.0f, 13.0f);
        }
    }
    return WritePng(bitmap, strPath);
}

// A 32-bit memory surface of the measured control's size, the target every paint goes to.
class Surface {
public:
    Surface(int nWidth, int nHeight)
    {
        CClientDC dcScreen(nullptr);
        dc.CreateCompatibleDC(&dcScreen);
        m_bitmap.CreateDIBSection32(nWidth, nHeight);
        m_hOld = dc.SelectObject(m_bitmap.GetSafeHandle());
        dc.FillSolidRect(0, 0, nWidth, nHeight, RGB(244, 241, 234));
    }
    ~Surface() { dc.SelectObject(m_hOld); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    CDC dc;

private:
    CBitmap m_bitmap;
    HGDIOBJ m_hOld = nullptr;
};

// The baseline: the mean time of one BitBlt of the whole source onto the target.
inline double TimeBitmapCopies(CDC& dcTarget, CDC& dcSource, int nWidth, int nHeight, int nCopies)
{
    Stopwatch watch;
    for (int i = 0; i < nCopies; ++i) dcTarget.BitBlt(0, 0, nWidth, nHeight, &dcSource, 0, 0, SRCCOPY);
    ::GdiFlush();
    return watch.Milliseconds() / nCopies;
}

}  // namespace VxBench
