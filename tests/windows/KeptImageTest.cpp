// The images controls keep of themselves, judged by what they spend: GDI objects held however
// many controls a dialog has, and pixels that come out the same whether an image stayed in its
// canvas or waited in heap memory in between.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ControlBase.h"
#include "DlgBase.h"
#include "DuiDrawBuffer.h"
#include "DuiLimits.h"
#include "DuiSystem.h"
#include "GeneratedPictures.h"
#include "HostileSkinKit.h"
#include "TestSupport.h"

using namespace HostileSkin;

namespace {

constexpr int kCellWidth = 20;
constexpr int kCellHeight = 12;
constexpr int kColumns = 58;

int CellLeft(int nIndex) { return 4 + (nIndex % kColumns) * kCellWidth; }
int CellTop(int nIndex) { return 4 + (nIndex / kColumns) * kCellHeight; }

// A control of one kind per cell of a grid, each named "c<index>", filling its cell but a pixel.
std::string GridXml(const std::string& kind, int nCount)
{
    std::string body;
    for (int i = 0; i < nCount; ++i) {
        const int x = CellLeft(i), y = CellTop(i);
        const std::string pos = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + kCellWidth - 1) +
                                "," + std::to_string(y + kCellHeight - 1);
        const std::string name = "c" + std::to_string(i);
        const std::string which = kind == "mixed" ? std::string(1, "btapf"[i % 5]) : kind;
        if (which == "b") body += "<button name='" + name + "' pos='" + pos + "' title='b'/>";
        if (which == "t") body += "<text name='" + name + "' pos='" + pos + "' title='t' crtext='202020' crhover='C03030'/>";
        if (which == "a")
            body += "<area name='" + name + "' pos='" + pos + "' color='336699' begin-transparent='20' end-transparent='80'/>";
        if (which == "p") body += "<img name='" + name + "' pos='" + pos + "' image='xml\\pic.png' mode='normal'/>";
        if (which == "f") body += "<frame name='" + name + "' pos='" + pos + "' crframe='FF4060A0' frame-width='1'/>";
    }
    const int nRows = (nCount + kColumns - 1) / kColumns;
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width='" + std::to_string(8 + kColumns * kCellWidth) +
           "' height='" + std::to_string(8 + nRows * kCellHeight) + "' crbk='E8EEF4'><base/><body>" + body +
           "</body></dlg>\n";
}

std::vector<VxTest::ZipTestEntry> GridPackage(const std::string& kind, int nCount)
{
    return {{"xml/pic.png", VxTest::GreyPng(8, 8)}, {"xml/dlg_grid.xml", GridXml(kind, nCount)}};
}

CDlgBase* OpenGridDialog()
{
    CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(L"dlg_grid.xml", nullptr, L"", FALSE, 0, TRUE);
    if (pDialog != nullptr) pDialog->UpdateWindow();
    return pDialog;
}

// GetGuiResources answers 0 under Wine: the framework counts live handles one by one.
int LiveGdiObjects() { return CDuiDrawBuffer::CountProcessGdiObjects(); }

// The dialog's controls drawn into a bitmap of its client area, each from its kept image, or
// (`bRebuild`) each drawing its image anew first.
class DialogPicture {
public:
    explicit DialogPicture(CDlgBase& dialog) : m_dialog(dialog)
    {
        m_dialog.GetClientRect(&m_rcClient);
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateDIBSection32(m_rcClient.Width(), m_rcClient.Height());
        m_hOld = m_dc.SelectObject(m_bitmap.GetSafeHandle());
    }
    ~DialogPicture() { m_dc.SelectObject(m_hOld); }
    DialogPicture(const DialogPicture&) = delete;
    DialogPicture& operator=(const DialogPicture&) = delete;

    VxTest::Capture Draw(bool bRebuild)
    {
        if (bRebuild) {
            for (CControlBase* pControl : m_dialog.GetBodyControls()) pControl->SetCacheValid(FALSE);
        }
        m_dialog.DrawWindow(m_dc, m_rcClient, m_rcClient);
        ::GdiFlush();
        return VxTest::Capture::FromDC(m_dc.GetSafeHdc(), m_rcClient.Width(), m_rcClient.Height());
    }

private:
    CDlgBase& m_dialog;
    CRect m_rcClient;
    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_hOld = nullptr;
};

// Pixels that differ; both pictures are saved when any does.
int DifferingPixels(const VxTest::Capture& shown, const VxTest::Capture& reference, const std::wstring& name)
{
    if (shown.Pixels().size() != reference.Pixels().size()) return -1;
    int nDiffering = 0;
    for (size_t i = 0; i < shown.Pixels().size(); ++i) nDiffering += shown.Pixels()[i] != reference.Pixels()[i] ? 1 : 0;
    if (nDiffering != 0) {
        shown.SavePng(name + L"_shown");
        reference.SavePng(name + L"_reference");
    }
    return nDiffering;
}

// What a window's controls may hold between them however many there are: the canvases of the
// images in use, and what the window itself holds.
constexpr int kCanvasObjects = 2 * kDuiMaxLiveDrawCanvases;

}  // namespace

// Thousands of controls of one kind, drawn and idle, hold no more GDI objects than a few:
// the images past the few in use wait in heap memory.
TEST(KeptImages, GdiObjectsHeldDoNotGrowWithTheNumberOfControls)
{
    // The 32-bit build runs under emulation: still several times the canvases it may hold.
    const int nMany = sizeof(void*) == 4 ? 1200 : 2900;
    for (const char* kind : {"b", "t", "a", "p"}) {
        SCOPED_TRACE(kind);
        int anHeld[2] = {};
        int nLive = 0;
        const int anCount[2] = {10, nMany};
        for (int n = 0; n < 2; ++n) {
            PackageSkin skin(GridPackage(kind, anCount[n]));
            const int nBefore = LiveGdiObjects();
            CDlgBase* pDialog = OpenGridDialog();
            ASSERT_NE(nullptr, pDialog);
            // A second paint draws every control from its kept image.
            DialogPicture(*pDialog).Draw(false);
            anHeld[n] = LiveGdiObjects() - nBefore;
            nLive = CDuiDrawBuffer::GetLiveCount();
            DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        }
        std::printf("%s: %d controls hold %d GDI objects, %d hold %d (%d kept images hold a canvas)\n", kind, anCount[0],
                    anHeld[0], anCount[1], anHeld[1], nLive);
        EXPECT_LE(anHeld[1], anHeld[0] + kCanvasObjects);
    }
}

// An image moved out of its canvas and back shows the very pixels it showed when it was drawn.
TEST(KeptImages, PixelsBackFromHeapMemoryAreThoseDrawnInTheCanvas)
{
    PackageSkin skin(GridPackage("mixed", 4 * kDuiMaxLiveDrawCanvases));
    CDlgBase* pDialog = OpenGridDialog();
    ASSERT_NE(nullptr, pDialog);
    {
        DialogPicture picture(*pDialog);
        // Each image drawn anew and shown at once, from its canvas.
        const VxTest::Capture drawn = picture.Draw(true);
        const int nWaiting = CDuiDrawBuffer::GetKeptCount() - CDuiDrawBuffer::GetLiveCount();
        // Most of them are put back from heap memory to be shown again.
        const VxTest::Capture shown = picture.Draw(false);
        std::printf("%d kept images, %d of them waited in heap memory\n", CDuiDrawBuffer::GetKeptCount(), nWaiting);
        EXPECT_GE(nWaiting, 2 * kDuiMaxLiveDrawCanvases);
        EXPECT_EQ(0, DifferingPixels(shown, drawn, L"kept_images_back_from_heap"));
        shown.SavePng(L"kept_images_back_from_heap");
    }
    DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
}

// Random shows, hides, resizes, hovers and repaints over more controls than may hold a canvas:
// each paint shows what drawing every image anew shows, and the objects held stay bounded.
TEST(KeptImages, RandomChangesOverMoreControlsThanCanvasesPaintAsFreshImages)
{
    const int nControls = 2 * kDuiMaxLiveDrawCanvases;
    // Each step draws every image anew for its reference. The 32-bit build runs under
    // emulation, several times slower.
    const int nSteps = sizeof(void*) == 4 ? 12 : 60;
    PackageSkin skin(GridPackage("mixed", nControls));
    const int nBefore = LiveGdiObjects();
    CDlgBase* pDialog = OpenGridDialog();
    ASSERT_NE(nullptr, pDialog);
    const int nWindowHolds = LiveGdiObjects() - nBefore;
    std::mt19937 random(20261215);
    auto any = [&random](int nCount) { return std::uniform_int_distribution<int>(0, nCount - 1)(random); };
    auto control = [&](int i) { return pDialog->GetControl(CString(L"c") + std::to_wstring(i).c_str()); };
    int nWorstHeld = 0;
    {
        DialogPicture picture(*pDialog);
        for (int nStep = 0; nStep < nSteps; ++nStep) {
            const int i = any(nControls);
            CControlBase* pControl = control(i);
            ASSERT_NE(nullptr, pControl);
            switch (any(5)) {
            case 0:
                pControl->SetVisible(!pControl->IsControlVisible());
                break;
            case 1: {
                // Anywhere inside its cell.
                const int x = CellLeft(i), y = CellTop(i);
                pControl->SetRect(CRect(x, y, x + 4 + any(kCellWidth - 4), y + 4 + any(kCellHeight - 4)));
                break;
            }
            case 2: {
                const CRect rc = pControl->GetRect();
                pDialog->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
                break;
            }
            case 3:
                pDialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                break;
            default:
                // Several images drawn anew, as after a change of skin colour.
                for (int k = 0; k < 40; ++k) control(any(nControls))->SetCacheValid(FALSE);
                break;
            }
            const VxTest::Capture shown = picture.Draw(false);
            const VxTest::Capture reference = picture.Draw(true);
            ASSERT_EQ(0, DifferingPixels(shown, reference, L"kept_images_random_step_" + std::to_wstring(nStep)))
                << "step " << nStep;
            nWorstHeld = std::max(nWorstHeld, LiveGdiObjects() - nBefore);
        }
    }
    std::printf("%d steps over %d controls: the window holds %d GDI objects after its first paint, %d at most\n", nSteps,
                nControls, nWindowHolds, nWorstHeld);
    EXPECT_LE(nWorstHeld, kCanvasObjects + 200);
    DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
}
