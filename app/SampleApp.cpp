// A sample window of the class layer: a template-102 dialog painted with GDI+.
#include <afxwin.h>
#include <gdiplus.h>

namespace {

const int kWidth = 640;
const int kHeight = 400;
// Client coordinates: x 596 to 639 and y 0 to 31, since PtInRect leaves out the right and bottom
// edges. Painting, hit testing and the click all read this one rectangle.
const CRect kCloseBox(kWidth - 44, 0, kWidth, 32);

class CSampleDialog : public CDialog {
public:
    CSampleDialog() : CDialog(102) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowText(L"Vexanor");
        // SWP_NOMOVE makes the two zeros count for nothing. The size is set before CenterWindow,
        // which centres the window by the size it has then.
        SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOMOVE);
        CenterWindow();
        return TRUE;
    }

    // TRUE tells Windows the background is done: OnPaint fills the area itself, and an erase
    // before it would only flicker.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }

    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        Gdiplus::LinearGradientBrush background(Gdiplus::Point(0, 0), Gdiplus::Point(0, kHeight),
                                                Gdiplus::Color(255, 30, 110, 200), Gdiplus::Color(255, 10, 40, 90));
        graphics.FillRectangle(&background, 0, 0, kWidth, kHeight);

        Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        Gdiplus::FontFamily family(L"WenQuanYi Micro Hei");
        Gdiplus::Font title(&family, 36, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
        Gdiplus::Font body(&family, 18, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        graphics.DrawString(L"Vexanor", -1, &title, Gdiplus::PointF(40, 120), &white);
        graphics.DrawString(L"软件管家 · DuiLoom 界面框架示例窗口", -1, &body, Gdiplus::PointF(42, 180), &white);
        graphics.DrawString(L"拖动窗口移动，点击右上角 × 或按 Esc 关闭", -1, &body, Gdiplus::PointF(42, 214), &white);

        Gdiplus::Pen pen(Gdiplus::Color(255, 255, 255, 255), 2);
        // The cross spans x 611 to 625 and y 9 to 23, a 14-pixel square centred in the box.
        graphics.DrawLine(&pen, kCloseBox.left + 15, 9, kCloseBox.right - 15, kCloseBox.bottom - 9);
        graphics.DrawLine(&pen, kCloseBox.right - 15, 9, kCloseBox.left + 15, kCloseBox.bottom - 9);
    }

    // HTCAPTION lets Windows drag the window by its face. Presses there arrive as non-client
    // messages, so the close box must answer HTCLIENT for OnLButtonUp to hear of them.
    afx_msg LRESULT OnNcHitTest(CPoint point)
    {
        ScreenToClient(&point);
        return kCloseBox.PtInRect(point) ? HTCLIENT : HTCAPTION;
    }

    afx_msg void OnLButtonUp(UINT, CPoint point)
    {
        if (kCloseBox.PtInRect(point))
            EndDialog(IDCANCEL);
    }

    afx_msg void OnKeyDown(UINT key, UINT, UINT)
    {
        if (key == VK_ESCAPE)
            EndDialog(IDCANCEL);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSampleDialog, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_NCHITTEST()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CSampleApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
        {
            // The inner block destroys the dialog before GdiplusShutdown, which must come after
            // the last use of GDI+.
            CSampleDialog dialog;
            m_pMainWnd = &dialog;
            dialog.DoModal();
            m_pMainWnd = nullptr;
        }
        Gdiplus::GdiplusShutdown(token);
        // FALSE ends the program without the application's own message loop; DoModal has already
        // run one.
        return FALSE;
    }
};

CSampleApp theApp;

}  // namespace
