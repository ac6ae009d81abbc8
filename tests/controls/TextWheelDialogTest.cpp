// A text without a scroll picture inside a real top-level dialog: the wheel over it reaches the
// last line of all it keeps, not only the lines it showed before the first turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "DlgBase.h"
#include "DuiScrollVertical.h"
#include "DuiText.h"
#include "TextEditTestKit.h"

using namespace TextEditTest;

namespace {

constexpr UINT kWheelTemplate = 102;

TEST(TextWheelDialogTest, TheWheelScrollsATextWithoutAScrollPictureThroughAllItKeeps)
{
    Skin skin;
    auto* pFactory = new DuiControlFactory;  // the framework's from here on
    pFactory->pfnGetTag = &CDuiText::GetControlTag;
    pFactory->pfnCreate = &CDuiText::CreateControl;
    DuiSystem::GetInstance()->GetControlFactoryList()->push_back(pFactory);
    auto pDialog = std::make_unique<CDlgBase>(kWheelTemplate);
    // Beside it the same title in a text with a bar of no width, which lays out all it keeps.
    // Named as a skin names its files: below its folder.
    skin.Strip(L"vbar.png", {RGB(0, 0, 255)}, 10, 30);
    const CString strBar = L"skins\\vbar.png";
    pDialog->SetXmlContent(L"<dlg width='660' height='140'><base/><body>"
                           L"<text name='text.long' pos='20,20,320,120'/>"
                           L"<text name='text.whole' img-scroll='" + strBar +
                           L"' scroll-width='0' pos='340,20,640,120'/>"
                           L"</body></dlg>");
    ASSERT_TRUE(pDialog->Create(kWheelTemplate, nullptr));
    pDialog->ShowWindow(SW_SHOW);
    auto* pText = dynamic_cast<CDuiText*>(pDialog->GetControl(L"text.long"));
    auto* pWhole = dynamic_cast<CDuiText*>(pDialog->GetControl(L"text.whole"));
    ASSERT_NE(nullptr, pText);
    ASSERT_NE(nullptr, pWhole);

    CString strTitle;
    for (int i = 0; strTitle.GetLength() < 6000; ++i)
        strTitle.AppendFormat(i % 9 == 8 ? L"word%d 一个很好\n" : L"word%d 一个很好 ", i);
    strTitle += L"THE END";
    pText->SetTitle(strTitle);
    pWhole->SetTitle(strTitle);
    pDialog->UpdateWindow();
    VxTest::PumpPending();

    const int nWholeHeight = pWhole->GetLastContentHeight();
    ASSERT_GT(nWholeHeight, 1000);

    CPoint ptScreen(170, 70);
    ::ClientToScreen(pDialog->m_hWnd, &ptScreen);
    // One turn of many notches: the text scrolls a row for each.
    const int nNotches = std::min(nWholeHeight / 10, SHRT_MAX / WHEEL_DELTA);
    pDialog->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * nNotches)),
                         MAKELPARAM(ptScreen.x, ptScreen.y));
    pDialog->UpdateWindow();
    VxTest::PumpPending();
    VxTest::SaveWindowPng(pDialog->m_hWnd, L"controls_text_wheeled_to_the_end");
    EXPECT_EQ(nWholeHeight, pText->GetLastContentHeight());
    EXPECT_EQ(nWholeHeight - 100, pText->GetScrollOffset());
    pDialog->DestroyWindow();
}

}  // namespace
