// The user's stored background picture is loaded under a mark the first handler keeps: a start
// that ended while loading it leaves the mark set, and the next start passes the picture over,
// shows the default and tells the user once, in the program's own box.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "SystemTestKit.h"

namespace {

CString BoxText(CDlgBase* pBox)
{
    auto* pText = dynamic_cast<CControlBaseFont*>(pBox->GetControl(L"msgbox.text"));
    return pText != nullptr ? pText->GetTitle() : CString();
}

bool IsBoxUp()
{
    DuiSystem* pSystem = DuiSystem::GetInstance();
    return pSystem != nullptr && pSystem->GetDuiDialogCount() > 0 && SystemTest::IsUp(SystemTest::LastDialog()) &&
           SystemTest::LastDialog()->GetControl(L"msgbox.text") != nullptr;
}

}  // namespace

TEST(StoredBackground, APictureWhoseLoadEndedTheLastStartIsPassedOverAndTheUserToldOnce)
{
    SystemTest::Framework framework;
    SystemTest::LoopActions inLoop;
    WindowTest::RecordingWindowServices services;
    const CString strPicture = SystemTest::SkinFolder() + L"skins\\icon_check.png";
    services.bHasBackground = TRUE;
    services.nType = DUI_BACKGROUND_FILE;
    services.strFile = strPicture;
    services.bMarkSet = TRUE;  // as the start that ended loading it left it

    int nBoxes = 0;
    CString strText;
    auto closeBox = [&]() {
        strText = BoxText(SystemTest::LastDialog());
        ++nBoxes;
        SystemTest::LastDialog()->EndWithOk();
    };
    inLoop.When(IsBoxUp, closeBox);
    auto pFirst = WindowTest::OpenDialog(L"<dlg width='300' height='200'/>");
    EXPECT_EQ(1, nBoxes) << "the user is told, in the program's own box";
    EXPECT_NE(-1, strText.Find(strPicture)) << CStringA(strText).GetString();
    EXPECT_FALSE(pFirst->HasBackgroundImage()) << "the picture is passed over for the default, which this skin has not";
    ASSERT_EQ(1u, services.stores.size()) << "the default is stored in its place";
    EXPECT_EQ(DUI_BACKGROUND_RESOURCE, services.stores[0].nType);
    EXPECT_EQ(0, services.stores[0].nResourceID);
    EXPECT_FALSE(services.bMarkSet);
    EXPECT_EQ(std::vector<int>({DUI_BACKGROUND_MARK_QUERY, DUI_BACKGROUND_MARK_CLEAR}), services.marks)
        << "the picture is not loaded";

    // A start whose load finished: the picture is loaded between the mark and its clearing,
    // and nobody is told anything.
    services.marks.clear();
    auto pSecond = WindowTest::OpenDialog(L"<dlg width='300' height='200'/>");
    EXPECT_EQ(1, nBoxes);
    EXPECT_TRUE(pSecond->HasBackgroundImage());
    EXPECT_EQ(std::vector<int>({DUI_BACKGROUND_MARK_QUERY, DUI_BACKGROUND_MARK_SET, DUI_BACKGROUND_MARK_CLEAR}),
              services.marks);
    EXPECT_FALSE(services.bMarkSet);
}
