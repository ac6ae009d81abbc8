// Paint benchmark of the top-level dialog: a full repaint of a dialog holding 200 controls
// (pictures, texts, frames, areas), against a baseline in the same run that paints a window of
// the same size by copying one prepared bitmap; then the repaint after the mouse moves onto one
// control, which must repaint that control only.
//
// Run: tools/wine-run x86_64 build/x86_64/bench/PaintBench.exe
#include <afxwin.h>

#include <gdiplus.h>

#include <cstdio>
#include <functional>
#include <string>
#include <map>

#include "Area.h"
#include "DlgBase.h"
#include "DuiFrame.h"
#include "DuiPicture.h"
#include "DuiSystem.h"
#include "DuiText.h"
#include "DuiWindowServices.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 20;  // 200 controls
constexpr int kCellWidth = 96;
constexpr int kCellHeight = 32;
constexpr int kWidth = kColumns * kCellWidth + 40;
constexpr int kHeight = kRows * kCellHeight + 40;
constexpr int kRepaints = 200;
constexpr int kHovers = 200;

class Stopwatch {
public:
    Stopwatch()
    {
        ::QueryPerformanceFrequency(&m_frequency);
        ::QueryPerformanceCounter(&m_start);
    }
    double Milliseconds() const
    {
        LARGE_INTEGER now;
        ::QueryPerformanceCounter(&now);
        return 1000.0 * static_cast<double>(now.QuadPart - m_start.QuadPart) / static_cast<double>(m_frequency.QuadPart);
    }

private:
    LARGE_INTEGER m_frequency;
    LARGE_INTEGER m_start;
};

// The controls the bench dialog is made of, by tag.
class BenchServices : public CDuiWindowServices {
public:
    CControlBase* CreateControlByTag(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent) override
    {
        using Creator = CControlBase* (*)(LPCTSTR, HWND, CDuiObject*);
        for (Creator pfnCreate : {&CDuiPicture::CreateControl, &CDuiText::CreateControl, &CDuiFrame::CreateControl,
                                  &CArea::CreateControl}) {
            if (CControlBase* pControl = pfnCreate(lpszTag, hWnd, pParent)) return pControl;
        }
        return nullptr;
    }
};

// A 24 x 24 icon with an alpha gradient, written as PNG.
bool WriteIcon(const std::wstring& strPath)
{
    Gdiplus::Bitmap bitmap(24, 24, PixelFormat32bppARGB);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(static_cast<BYTE>(80 + x * 7), 40, 120, static_cast<BYTE>(200 - y * 6)));
    }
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

CString CellXml(int nColumn, int nRow, const CString& strIcon)
{
    const int x = 20 + nColumn * kCellWidth;
    const int y = 20 + nRow * kCellHeight;
    CString strXml;
    const int nKind = (nColumn + nRow) % 4;
    switch (_wgetenv(L"NOTEXT") && nKind == 1 ? 0 : nKind) {
    case 0:
        strXml.Format(L"<img pos='%d,%d,%d,%d' image='%s' mode='normal'/>", x + 4, y + 4, x + 28, y + 28,
                      strIcon.GetString());
        break;
    case 1:
        strXml.Format(L"<text name='text.%d.%d' pos='%d,%d,%d,%d' title='软件 %d' crtext='202020' crhover='C03030'/>",
                      nColumn, nRow, x, y + 6, x + kCellWidth - 8, y + 26, nRow * kColumns + nColumn);
        break;
    case 2:
        strXml.Format(L"<frame pos='%d,%d,%d,%d' crframe='FF4060A0' frame-width='1'/>", x + 2, y + 2,
                      x + kCellWidth - 6, y + kCellHeight - 2);
        break;
    default:
        strXml.Format(L"<area pos='%d,%d,%d,%d' color='80C0FF' begin-transparent='20' end-transparent='80'/>", x + 2,
                      y + 2, x + kCellWidth - 6, y + kCellHeight - 2);
        break;
    }
    return strXml;
}

CString DialogXml(const CString& strIcon)
{
    CString strXml;
    strXml.Format(L"<dlg width='%d' height='%d' crbk='F4F1EA'><body>", kWidth, kHeight);
    for (int nRow = 0; nRow < kRows; ++nRow) {
        for (int nColumn = 0; nColumn < kColumns; ++nColumn) strXml += CellXml(nColumn, nRow, strIcon);
    }
    return strXml + L"</body></dlg>";
}

// A window of the same size whose paint copies one prepared bitmap: the cost of getting
// pixels to the screen at all.
class BaselineWindow {
public:
    BaselineWindow(CDC& dcSource, CRect rcWindow) : m_pSource(&dcSource)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &BaselineWindow::WndProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VxPaintBenchBaseline";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, rcWindow.left,
                                   rcWindow.top, rcWindow.Width(), rcWindow.Height(), nullptr, nullptr, wc.hInstance,
                                   this);
    }
    ~BaselineWindow() { ::DestroyWindow(m_hWnd); }
    HWND Get() const { return m_hWnd; }

private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (uMsg == WM_NCCREATE) {
            auto* pCreate = reinterpret_cast<CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
        }
        auto* pSelf = reinterpret_cast<BaselineWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg == WM_ERASEBKGND) return TRUE;
        if (uMsg == WM_PAINT && pSelf != nullptr) {
            PAINTSTRUCT ps;
            HDC hdc = ::BeginPaint(hWnd, &ps);
            const RECT& rc = ps.rcPaint;
            ::BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, pSelf->m_pSource->GetSafeHdc(),
                     rc.left, rc.top, SRCCOPY);
            ::EndPaint(hWnd, &ps);
            return 0;
        }
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

    CDC* m_pSource;  // not owned
    HWND m_hWnd = nullptr;
};

// Mean time of one full repaint (invalidate all, paint now).
double TimeFullRepaints(HWND hWnd, const std::function<void()>& beforeEach = nullptr)
{
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // warm
    ::GdiFlush();
    Stopwatch watch;
    for (int i = 0; i < kRepaints; ++i) {
        if (beforeEach) beforeEach();
        ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    ::GdiFlush();
    return watch.Milliseconds() / kRepaints;
}

void MoveMouse(CDlgBase& dialog, CPoint point)
{
    CPoint ptScreen = point;
    dialog.ClientToScreen(&ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    dialog.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
}

void PumpPending()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace

int wmain()
{
    wchar_t szTemp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, szTemp);
    const std::wstring strRoot = std::wstring(szTemp) + L"vx-paint-bench\\";
    ::CreateDirectoryW(strRoot.c_str(), nullptr);
    DuiSystem::SetRootPath(strRoot.c_str());
    auto* pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 2052, L"", 11161, 102, L"");
    const std::wstring strIcon = strRoot + L"icon.png";
    if (!WriteIcon(strIcon)) {
        std::printf("cannot write the icon\n");
        return 1;
    }
    BenchServices services;
    CDuiWindowServices::Install(&services);
    ::SetCursorPos(0, 0);

    int nResult = 0;
    {
        CDlgBase dialog(102);
        dialog.SetXmlContent(DialogXml(strIcon.c_str()));
        if (!dialog.Create(102, nullptr)) {
            std::printf("cannot create the dialog\n");
            return 1;
        }
        PumpPending();
        std::printf("controls: %zu body, %zu background\n", dialog.GetBodyControls().size(),
                    dialog.GetBodyBackgrounds().size());
        CRect rcWindow;
        dialog.GetWindowRect(&rcWindow);

        const double dCold = TimeFullRepaints(dialog.m_hWnd, [&dialog] { dialog.RefreshAllControls(); });
        const double dDialog = TimeFullRepaints(dialog.m_hWnd);

        // The baseline copies a picture of the dialog itself.
        CClientDC dcScreen(nullptr);
        CDC dcPrepared;
        dcPrepared.CreateCompatibleDC(&dcScreen);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dcScreen, rcWindow.Width(), rcWindow.Height());
        CBitmap* pOldBitmap = dcPrepared.SelectObject(&bitmap);
        dialog.DrawWindow(dcPrepared, CRect(CPoint(0, 0), rcWindow.Size()), CRect(CPoint(0, 0), rcWindow.Size()));
        double dBaseline = 0;
        {
            BaselineWindow baseline(dcPrepared, rcWindow);
            dBaseline = TimeFullRepaints(baseline.Get());
        }
        dialog.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        PumpPending();

        // Hover: the mouse goes onto a text with a hover colour and off it again.
        CControlBase* pText = dialog.GetControl(L"text.1.0");
        const CPoint ptOn = pText->GetRect().CenterPoint();
        const CPoint ptOff(5, 5);
        MoveMouse(dialog, ptOff);
        dialog.UpdateWindow();
        MoveMouse(dialog, ptOn);
        CRect rcUpdate;
        dialog.GetUpdateRect(&rcUpdate, FALSE);
        const bool bOnlyThatControl = rcUpdate == pText->GetRect();
        dialog.UpdateWindow();
        double dHover = 0;
        for (int i = 0; i < kHovers; ++i) {
            MoveMouse(dialog, (i % 2 == 0) ? ptOff : ptOn);
            Stopwatch watch;
            dialog.UpdateWindow();
            ::GdiFlush();
            dHover += watch.Milliseconds();
        }
        dHover /= kHovers;

        {
            CRect rcAll(CPoint(0, 0), rcWindow.Size());
            Stopwatch w1;
            for (int i = 0; i < 50; ++i) dialog.DrawWindow(dcPrepared, rcAll, rcAll);
            ::GdiFlush();
            std::printf("EXP DrawWindow into prepared: %.3f ms\n", w1.Milliseconds() / 50);
            for (const std::vector<CControlBase*>* pList : {&dialog.GetBodyBackgrounds(), &dialog.GetBodyControls()}) {
                std::map<CString, double> perKind; std::map<CString, int> count;
                for (CControlBase* p : *pList) {
                    CString tag = p->IsClass(L"img") ? L"img" : p->IsClass(L"text") ? L"text" : p->IsClass(L"frame") ? L"frame" : L"area";
                    Stopwatch w;
                    for (int i = 0; i < 20; ++i) p->Draw(dcPrepared, rcAll);
                    ::GdiFlush();
                    perKind[tag] += w.Milliseconds() / 20; count[tag]++;
                }
                for (auto& kv : perKind) std::printf("EXP %ls x%d: %.3f ms total\n", kv.first.GetString(), count[kv.first], kv.second);
            }
            Stopwatch w2;
            for (int i = 0; i < 50; ++i) { CClientDC dc(&dialog); CDC m; m.CreateCompatibleDC(&dc); CBitmap b; b.CreateCompatibleBitmap(&dc, rcAll.Width(), rcAll.Height()); CBitmap* o = m.SelectObject(&b); m.FillSolidRect(&rcAll, 0); dc.BitBlt(0,0,rcAll.Width(), rcAll.Height(), &m, 0,0,SRCCOPY); m.SelectObject(o);}
            ::GdiFlush();
            std::printf("EXP new bitmap + blit: %.3f ms\n", w2.Milliseconds() / 50);
        }
        const double dRatio = dDialog / dBaseline;
        std::printf("full repaint, %dx%d, 200 controls: %.3f ms (all control images rebuilt: %.3f ms)\n", kWidth,
                    kHeight, dDialog, dCold);
        std::printf("baseline, one prepared bitmap:      %.3f ms\n", dBaseline);
        std::printf("ratio: %.2f (goal <= 1.5)\n", dRatio);
        std::printf("hover repaint of one control: %.3f ms, repainted area %dx%d at %d,%d (%s)\n", dHover,
                    rcUpdate.Width(), rcUpdate.Height(), rcUpdate.left, rcUpdate.top,
                    bOnlyThatControl ? "that control only" : "MORE THAN THAT CONTROL");
        nResult = bOnlyThatControl ? 0 : 2;
    }
    CDuiWindowServices::Install(nullptr);
    DuiSystem::ReleaseInstance();
    (void)pSystem;
    ::DeleteFileW(strIcon.c_str());
    ::RemoveDirectoryW(strRoot.c_str());
    return nResult;
}
