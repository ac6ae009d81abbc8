// The control base: layout from position strings, ids, visibility, the draw cache and the
// repaint path to the window, tree lookups and removal, popups and attributes.
#include <gtest/gtest.h>

#include "ControlTestKit.h"
#include "DuiXmlDocument.h"
#include "PixelSurface.h"

using namespace ControlTest;

namespace {

// Applies the attributes of a one-element XML text, as the factory's loading does.
void LoadControlXml(CControlBase& control, LPCWSTR lpszXml)
{
    DuiXmlDocument doc;
    // A fatal check ends only this helper; the test that called it goes on with the control
    // unchanged.
    ASSERT_TRUE(doc.LoadText(lpszXml, DUIXML_PARSE_FILE)) << lpszXml;
    control.LoadXmlNode(doc.GetChild(L"c"), TRUE);
}

// A white 32-bit surface to draw controls into.
using Surface = VxTest::PixelSurface;

}  // namespace

// ---- Layout ------------------------------------------------------------------------------------

TEST(ControlBaseLayout, PositionStringsPlaceTheControlInItsParent)
{
    struct Case {
        LPCWSTR lpszXml;
        CRect rcParent;
        CRect rcExpected;
    };
    // Two items give the top left corner, and width and height supply the rest: "|-50,%50" in 600
    // x 400 starts at 300 - 50 = 250 and 200, and ends at 350 and 230. Four items give the
    // rectangle directly. With three, the position is not applied, but the width of 9 still
    // arrives. The parent does not clip: "%150,-0" starts at its far corner, 200 and 100, and
    // extends beyond it.
    const Case cases[] = {
        {L"<c pos='-103, 20, -13, 52'/>", {0, 0, 600, 400}, {497, 20, 587, 52}},
        {L"<c pos='|-50,%50' width='100' height='30'/>", {0, 0, 600, 400}, {250, 200, 350, 230}},
        // "pos" waits for "width" and "height" whatever their order.
        {L"<c pos='10,10' width='20' height='5'/>", {100, 100, 200, 200}, {110, 110, 130, 115}},
        {L"<c width='20' pos='%150,-0' height='5'/>", {0, 0, 200, 100}, {200, 100, 220, 105}},
        {L"<c pos='5,6,7' width='9'/>", {0, 0, 100, 100}, {0, 0, 9, 0}},  // three items: unchanged
        {L"<c pos='1,2,3,4,5'/>", {0, 0, 100, 100}, {1, 2, 3, 4}},  // a fifth item is ignored
        {L"<c pos='10,10'/>", {0, 0, 100, 100}, {10, 10, 10, 10}},  // no size: an empty rectangle
    };
    for (const Case& c : cases) {
        FakeDialog dialog;
        // The parent's rectangle must be known before the XML is loaded, because the position is
        // resolved during loading.
        dialog.SetRect(c.rcParent);
        TestControl* pControl = dialog.Add<TestControl>();
        LoadControlXml(*pControl, c.lpszXml);
        EXPECT_EQ(c.rcExpected, pControl->GetRect()) << c.lpszXml;
    }
}

TEST(ControlBaseLayout, WithoutParentTheReferenceIsEmpty)
{
    // An empty reference has its origin at 0,0, so plain items become coordinates unchanged.
    // Centre, percentage and negative items would have no span to work on.
    TestControl control(nullptr);
    LoadControlXml(control, L"<c pos='10,10' width='20' height='5'/>");
    EXPECT_EQ(CRect(10, 10, 30, 15), control.GetRect());
}

TEST(ControlBaseLayout, NestedControlsFollowTheirParentsOnRecalc)
{
    FakeDialog dialog;
    TestControl* pPanel = dialog.Add<TestControl>(L"div");
    LoadControlXml(*pPanel, L"<c pos='10,20,-10,-20'/>");
    TestControl* pChild = pPanel->AddChild();
    LoadControlXml(*pChild, L"<c pos='|-50,%50' width='100' height='30'/>");
    TestControl* pCorner = pPanel->AddChild();
    LoadControlXml(*pCorner, L"<c pos='-20,-20,-0,-0'/>");
    // These numbers imply a dialog of 400 x 300. The child is centred in the panel, not in the
    // dialog: 10 + 380 / 2 - 50 = 150 across and 20 + 260 / 2 = 150 down.
    EXPECT_EQ(CRect(10, 20, 390, 280), pPanel->GetRect());
    EXPECT_EQ(CRect(150, 150, 250, 180), pChild->GetRect());
    EXPECT_EQ(CRect(370, 260, 390, 280), pCorner->GetRect());

    dialog.SetRect(CRect(0, 0, 600, 400));
    // Called on the panel alone; it resolves its own position first and then those of its children
    // against the new rectangle. The child moves to 10 + 580 / 2 - 50 = 250 across and 20 + 360 /
    // 2 = 200 down.
    pPanel->RecalcPosition();
    EXPECT_EQ(CRect(10, 20, 590, 380), pPanel->GetRect());
    EXPECT_EQ(CRect(250, 200, 350, 230), pChild->GetRect());
    EXPECT_EQ(CRect(570, 360, 590, 380), pCorner->GetRect());
}

TEST(ControlBaseLayout, PositionInAGivenRectangle)
{
    TestControl control(nullptr);
    EXPECT_FALSE(control.SetPositionInRect(CRect(0, 0, 10, 10)));  // no position string yet
    LoadControlXml(control, L"<c pos='|-50,%50' width='100' height='30'/>");
    // The given rectangle replaces the parent as reference: 100 + 100 / 2 - 50 = 100 across and
    // 100 + 50 = 150 down, plus the size of 100 x 30.
    EXPECT_TRUE(control.SetPositionInRect(CRect(100, 100, 200, 200)));
    EXPECT_EQ(CRect(100, 150, 200, 180), control.GetRect());
    // Three items cannot be placed, so the call fails and the earlier rectangle survives.
    control.SetPosString(L"1,2,3");
    EXPECT_FALSE(control.SetPositionInRect(CRect(100, 100, 200, 200)));
    EXPECT_EQ(CRect(100, 150, 200, 180), control.GetRect());
}

// ---- Ids -----------------------------------------------------------------------------------------

TEST(ControlBaseIds, XmlControlsCountOnAndWrapToTenThousandAfterTwentyThousand)
{
    TestControl first(nullptr);
    TestControl second(nullptr);
    EXPECT_GE(first.GetID(), 1000u);
    // The counter is shared by all controls of the process, so its value here depends on the tests
    // that ran before. The first control may already hold 20000, in which case the second gets
    // 10000.
    EXPECT_EQ(first.GetID() + 1 == 20001 ? 10000u : first.GetID() + 1, second.GetID());

    // Run the counter up to its last value; the control after it starts again at 10000.
    UINT uLast = second.GetID();
    // Each temporary control uses up one id. The loop bound only stops a counter that never
    // reaches 20000; from 1000 upwards fewer than 20000 steps are enough.
    for (int i = 0; i < 20000 && uLast != 20000; ++i) uLast = TestControl(nullptr).GetID();
    ASSERT_EQ(20000u, uLast);
    TestControl wrapped(nullptr);
    TestControl next(nullptr);
    // The restart is at 10000, not at the 1000 where ids begin, so after a wrap the low ids are
    // not handed out again.
    EXPECT_EQ(10000u, wrapped.GetID());
    EXPECT_EQ(10001u, next.GetID());
}

TEST(ControlBaseIds, CodeControlsKeepTheirIdAndLeaveTheCounterAlone)
{
    // Peeking does not advance the counter, which is why the same value can be expected after the
    // control was built with its own id.
    const UINT uBefore = CControlBase::PeekNextControlID();
    TestControl bar(nullptr, 2u, CRect(0, 0, 10, 100));
    EXPECT_EQ(2u, bar.GetID());
    EXPECT_EQ(CRect(0, 0, 10, 100), bar.GetRect());
    EXPECT_EQ(uBefore, CControlBase::PeekNextControlID());
    // Only the code constructor reports keys unasked.
    EXPECT_TRUE(bar.IsDuiMsgEnabled(DUI_EVENT_KEYDOWN));
    EXPECT_FALSE(TestControl(nullptr).IsDuiMsgEnabled(DUI_EVENT_KEYDOWN));
}

// ---- Visibility ----------------------------------------------------------------------------------

TEST(ControlBaseVisibility, AControlIsVisibleOnlyWhenEveryContainerAboveIs)
{
    struct Case {
        BOOL bVisible, bHide, bParentVisible, bParentHide, bExpected;
    };
    // The control and its container each carry two flags, and one wrong flag among the four is
    // enough to make the child invisible. Only the first row, visible and not hidden on both
    // levels, expects TRUE.
    const Case cases[] = {
        {TRUE, FALSE, TRUE, FALSE, TRUE},   {FALSE, FALSE, TRUE, FALSE, FALSE}, {TRUE, TRUE, TRUE, FALSE, FALSE},
        {TRUE, FALSE, FALSE, FALSE, FALSE}, {TRUE, FALSE, TRUE, TRUE, FALSE},
    };
    for (const Case& c : cases) {
        FakeDialog dialog;
        TestControl* pPanel = dialog.Add<TestControl>(L"div");
        TestControl* pChild = pPanel->AddChild();
        pPanel->SetVisibleState(c.bParentVisible);
        pPanel->SetHideState(c.bParentHide);
        pChild->SetVisibleState(c.bVisible);
        pChild->SetHideState(c.bHide);
        EXPECT_EQ(c.bExpected, pChild->IsControlVisible())
            << c.bVisible << c.bHide << c.bParentVisible << c.bParentHide;
    }
    // The chain ends at the window, or at the top when there is none.
    TestControl orphan(nullptr);
    EXPECT_TRUE(orphan.IsControlVisible());
    FakePopup popup;
    EXPECT_TRUE(popup.Add<TestControl>()->IsControlVisible());
}

TEST(ControlBaseVisibility, HitTestsLookAtTheVisibleFlagOnly)
{
    FakeDialog dialog;
    TestControl* pControl = dialog.Add<TestControl>();
    pControl->SetRect(CRect(10, 10, 20, 20));
    EXPECT_TRUE(pControl->PtInRect(CPoint(10, 10)));
    EXPECT_FALSE(pControl->PtInRect(CPoint(20, 20)));  // right and bottom are outside
    // Hiding makes IsControlVisible answer FALSE, yet the control can still be hit. Code that must
    // skip hidden controls needs more than this test.
    pControl->SetHideState(TRUE);
    EXPECT_TRUE(pControl->PtInRect(CPoint(15, 15)));
    pControl->SetVisibleState(FALSE);
    EXPECT_FALSE(pControl->PtInRect(CPoint(15, 15)));
}

TEST(ControlBaseVisibility, SettersAskForRepaintsLoadingDoesNot)
{
    FakeDialog dialog;
    TestControl* pControl = dialog.Add<TestControl>();
    // Loading writes both flags without a request, so the recorded list is still empty when the
    // setters start.
    LoadControlXml(*pControl, L"<c show='0' disable='1'/>");
    EXPECT_FALSE(pControl->GetVisible());
    EXPECT_TRUE(pControl->GetDisable());
    EXPECT_TRUE(dialog.updates.empty());

    pControl->SetVisible(FALSE);  // unchanged, asked anyway
    ASSERT_EQ(1u, dialog.updates.size());
    EXPECT_TRUE(dialog.updates[0].bRebuild);
    EXPECT_EQ(pControl, dialog.updates[0].pControl);
    pControl->SetDisable(TRUE);  // unchanged: nothing
    pControl->SetDisable(FALSE);  // changed while not visible: nothing
    EXPECT_EQ(1u, dialog.updates.size());
    EXPECT_FALSE(pControl->GetDisable());
    // Three requests, one from each call. SetDisable asks this time because its value changes
    // while the visible flag is set, which was not so above.
    pControl->SetHide(TRUE);
    pControl->SetVisible(TRUE);
    pControl->SetDisable(TRUE);
    EXPECT_EQ(4u, dialog.updates.size());
    // The first argument is handed on as the rebuild flag, so this request leaves the drawn buffer
    // usable.
    pControl->UpdateControl(FALSE, FALSE);
    ASSERT_EQ(5u, dialog.updates.size());
    EXPECT_FALSE(dialog.updates[4].bRebuild);
}

// ---- Drawing -------------------------------------------------------------------------------------

TEST(ControlBaseDrawing, TheBufferIsRebuiltOnlyWhenStale)
{
    FakeDialog dialog;
    TestControl* pControl = dialog.Add<TestControl>();
    pControl->SetRect(CRect(10, 10, 50, 40));
    Surface surface(100, 100);

    // The first draw finds no usable buffer, renders the control into it and then copies it to the
    // target. Pixel 20,20 lies inside the control and 5,5 outside it.
    pControl->Draw(surface.DC(), CRect(0, 0, 100, 100));
    EXPECT_EQ(1, pControl->nRebuilds);
    EXPECT_TRUE(pControl->GetCacheValid());
    EXPECT_EQ(RGB(200, 30, 30), surface.Pixel(20, 20));
    EXPECT_EQ(RGB(255, 255, 255), surface.Pixel(5, 5));

    pControl->Draw(surface.DC(), CRect(0, 0, 100, 100));
    // nDraws grows with each draw that is carried out, nRebuilds only when the look is rendered
    // anew; the gap between them shows the cache at work.
    EXPECT_EQ(2, pControl->nDraws);
    EXPECT_EQ(1, pControl->nRebuilds);

    pControl->UpdateControl(FALSE);  // the buffer already holds the look: copy only
    pControl->Draw(surface.DC(), CRect(0, 0, 100, 100));
    EXPECT_EQ(1, pControl->nRebuilds);

    // Changing the colour alone would go unnoticed, since nothing watches the field. The rebuild
    // request is what makes the next draw render it.
    pControl->crFill = RGB(0, 0, 180);
    pControl->UpdateControl(TRUE);  // the window marks it stale
    EXPECT_FALSE(pControl->GetCacheValid());
    pControl->Draw(surface.DC(), CRect(0, 0, 100, 100));
    EXPECT_EQ(2, pControl->nRebuilds);
    EXPECT_EQ(RGB(0, 0, 180), surface.Pixel(20, 20));
    // The buffer is as large as the control, 50 - 10 by 40 - 10, not as large as the area being
    // updated.
    EXPECT_EQ(CSize(40, 30), pControl->BufferSize());
}

TEST(ControlBaseDrawing, NothingIsDrawnWhenHiddenOrOutsideTheUpdate)
{
    FakeDialog dialog;
    TestControl* pControl = dialog.Add<TestControl>();
    pControl->SetRect(CRect(10, 10, 50, 40));
    Surface surface(100, 100);
    // The update area starts at 60,60 and the control ends at 50,40, so they do not meet and the
    // draw returns without work.
    pControl->Draw(surface.DC(), CRect(60, 60, 100, 100));
    pControl->SetVisibleState(FALSE);
    pControl->Draw(surface.DC(), CRect(0, 0, 100, 100));
    EXPECT_EQ(0, pControl->nDraws);
    EXPECT_EQ(RGB(255, 255, 255), surface.Pixel(20, 20));
}

TEST(ControlBaseDrawing, OwnImageThenBackgroundControlsThenVisibleChildren)
{
    FakeDialog dialog;
    TestControl* pPanel = dialog.Add<TestControl>(L"div");
    pPanel->SetRect(CRect(0, 0, 60, 60));
    TestControl* pArea = pPanel->AddAreaChild();
    pArea->SetRect(CRect(0, 0, 40, 40));
    pArea->crFill = RGB(0, 160, 0);
    TestControl* pChild = pPanel->AddChild();
    pChild->SetRect(CRect(0, 0, 20, 20));
    pChild->crFill = RGB(0, 0, 160);
    TestControl* pHidden = pPanel->AddChild();
    pHidden->SetRect(CRect(0, 0, 60, 60));
    // It covers the whole panel and comes last among the children, so drawing it by mistake would
    // overwrite all three pixels checked below.
    pHidden->SetHideState(TRUE);

    Surface surface(100, 100);
    pPanel->Draw(surface.DC(), CRect(0, 0, 100, 100));
    // The rectangles share a corner and shrink from layer to layer, so each pixel shows the
    // topmost one there: the child at 10,10, the background control at 30,30 and the panel's own
    // image at 50,50.
    EXPECT_EQ(RGB(0, 0, 160), surface.Pixel(10, 10));
    EXPECT_EQ(RGB(0, 160, 0), surface.Pixel(30, 30));
    EXPECT_EQ(RGB(200, 30, 30), surface.Pixel(50, 50));
    EXPECT_EQ(0, pHidden->nDraws);
}

TEST(ControlBaseDrawing, BuffersWithoutTargetAreScreenCompatibleAndFailuresRetry)
{
    TestControl control(nullptr);
    EXPECT_FALSE(control.PrepareDrawBuffer(nullptr, 0, 0));  // a 0 x 0 control gets no bitmap
    EXPECT_FALSE(control.BufferHasBitmap());
    // The cache counts as valid although there is no bitmap, so a control without area is not
    // prepared again and again.
    EXPECT_TRUE(control.GetCacheValid());

    ASSERT_TRUE(control.PrepareDrawBuffer(nullptr, 30, 20));
    EXPECT_EQ(CSize(30, 20), control.BufferSize());
    EXPECT_GT(control.BufferBitsPerPixel(), 1);  // not the monochrome bitmap of a memory DC

    EXPECT_FALSE(control.PrepareDrawBuffer(nullptr, 0x7FFFFFF, 0x7FFFFFF));
    EXPECT_EQ(CSize(0, 0), control.BufferSize());  // the failed size is not taken for the real one
    EXPECT_FALSE(control.BufferHasBitmap());
    // The same size worked before, but the failure in between dropped that bitmap. It has to be
    // created again, not assumed to be there.
    EXPECT_TRUE(control.PrepareDrawBuffer(nullptr, 30, 20));
    EXPECT_TRUE(control.BufferHasBitmap());

    // The second buffer keeps a size of its own, independent of the first.
    EXPECT_TRUE(control.PrepareSecond(nullptr, 8, 9));
    EXPECT_EQ(CSize(8, 9), control.SecondBufferSize());
}

// ---- The repaint path ----------------------------------------------------------------------------

TEST(ControlBaseRepaint, RequestsClimbThroughContainersToTheDialogWindow)
{
    // TRUE gives the dialog a real window, so the requests can be read from its update region.
    FakeDialog dialog(true);
    TestControl* pPanel = dialog.Add<TestControl>(L"div");
    pPanel->SetRect(CRect(0, 0, 200, 200));
    TestControl* pChild = pPanel->AddChild();
    pChild->SetRect(CRect(10, 10, 30, 30));
    // Set by hand, because nothing has been drawn; otherwise the check for a stale buffer below
    // would prove nothing.
    pChild->SetCacheValid(TRUE);
    // Clears what the setup has invalidated, so the region read afterwards comes from the next
    // call alone.
    dialog.window->Validate();

    pChild->SetVisible(TRUE);
    EXPECT_FALSE(pChild->GetCacheValid());
    EXPECT_EQ(CRect(10, 10, 30, 30), dialog.window->UpdateRect());

    // Moving asks for the old and the new place at once.
    dialog.window->Validate();
    pChild->SetRect(CRect(50, 50, 60, 60));
    // The rectangle enclosing both places: 10,10,30,30 joined with 50,50,60,60 gives 10,10,60,60.
    // Without the old place the control would stay visible where it was.
    EXPECT_EQ(CRect(10, 10, 60, 60), dialog.window->UpdateRect());
}

TEST(ControlBaseRepaint, DirectInvalidationUsesTheHostWindowElseTheDialogButNeverAPopup)
{
    TestWindow host;
    // This control is given a window handle directly, so it has no need to look for a dialog above
    // it.
    TestControl hosted(nullptr, L"testctrl", host.Get());
    CRect rc(1, 2, 3, 4);
    hosted.InvalidateRect(&rc);
    EXPECT_EQ(rc, host.UpdateRect());

    FakeDialog dialog(true);
    TestControl* pPanel = dialog.Add<TestControl>(L"div");
    TestControl* pChild = pPanel->AddChild();
    pChild->InvalidateRect(&rc);
    EXPECT_EQ(rc, dialog.window->UpdateRect());

    FakePopup popup;
    popup.Create(nullptr, CRect(0, 0, 50, 50), 0);
    // Creating the window may leave an update region behind; without this call the check for an
    // empty one could fail for the wrong reason.
    popup.window->Validate();
    TestControl* pInPopup = popup.Add<TestControl>(L"div")->AddChild();
    pInPopup->InvalidateRect(&rc);
    // The search for a window ends at the popup without using it, so a control inside a popup gets
    // no repaint from this call.
    EXPECT_TRUE(popup.window->UpdateRect().IsRectEmpty());

    TestControl orphan(nullptr);
    orphan.InvalidateRect(&rc);  // nothing above it: nothing happens
}

// ---- Lookups and removal -------------------------------------------------------------------------

TEST(ControlBaseTree, LookupsSearchChildrenDepthFirstThenBackgroundControls)
{
    TestControl root(nullptr, L"div");
    TestControl* pFirst = root.AddChild(L"div");
    TestControl* pDeep = pFirst->AddChild();
    pDeep->SetName(L"deep");
    TestControl* pSecond = root.AddChild();
    pSecond->SetName(L"deep");  // found after the first child's subtree
    TestControl* pArea = root.AddAreaChild(L"div");
    TestControl* pInArea = pArea->AddChild();
    pInArea->SetName(L"area-only");
    root.SetName(L"root");

    // Two controls share the name. The one deeper down wins, because the first child's whole
    // subtree is searched before the second child.
    EXPECT_EQ(pDeep, root.GetControl(CString(L"deep")));
    EXPECT_EQ(pInArea, root.GetControl(CString(L"area-only")));
    EXPECT_EQ(nullptr, root.GetControl(CString(L"root")));  // the control itself is not compared
    EXPECT_EQ(nullptr, root.GetControl(CString(L"Deep")));
    EXPECT_EQ(pSecond, root.GetControl(pSecond->GetID()));
    EXPECT_EQ(pInArea, root.GetControl(pInArea->GetID()));
    // The lookup by id leaves out the control it is called on as well, so a caller that may mean
    // the control itself has to compare that first.
    EXPECT_EQ(nullptr, root.GetControl(root.GetID()));
}

TEST(ControlBaseTree, RemovalByPointerNameIdAndClass)
{
    TestControl root(nullptr, L"div");
    TestControl* pA = root.AddChild(L"button");
    TestControl* pB = root.AddChild(L"text");
    TestControl* pC = root.AddChild(L"button");
    TestControl* pD = root.AddChild(L"text");
    pB->SetName(L"b");
    TestControl stranger(nullptr);

    EXPECT_FALSE(root.RemoveControl(&stranger));
    EXPECT_FALSE(root.RemoveControl(nullptr));
    EXPECT_FALSE(root.RemoveControl(CString(L"b"), 0));  // id 0 never matches, nor does the name then
    // A name match is enough once the id is nonzero. Ids from the counter end at 20000, so this
    // one belongs to no child.
    EXPECT_TRUE(root.RemoveControl(CString(L"b"), pA->GetID() + 100000));
    EXPECT_EQ((std::vector<CControlBase*>{pA, pC, pD}), root.GetControls());
    // Removes every child of the class, not just the first; the list must stay consistent while
    // several entries are taken out in one call.
    root.RemoveControls(L"button");
    EXPECT_EQ((std::vector<CControlBase*>{pD}), root.GetControls());
    root.RemoveAllControls();
    EXPECT_TRUE(root.GetControls().empty());
}

TEST(ControlBaseTree, RemovingASubtreeClearsTheWindowsPointersIntoIt)
{
    FakeDialog dialog;
    TestControl* pPanel = dialog.Add<TestControl>(L"div");
    TestControl* pInner = pPanel->AddChild(L"div");
    TestControl* pFocused = pInner->AddChild();
    TestControl* pOther = pPanel->AddChild();
    // Removing an unrelated control leaves focus and tooltip alone.
    dialog.SetFocusControl(pFocused);
    // Set by hand to the id of the focused control, so that focus and tooltip both point into the
    // subtree removed later.
    dialog.uTooltipID = pFocused->GetID();
    EXPECT_TRUE(pPanel->RemoveControl(pOther));
    EXPECT_EQ(pFocused, dialog.pFocus);
    EXPECT_EQ(0, dialog.nTooltipsCleared);

    // The focused control is a child of the one removed. The cleanup must therefore cover the
    // whole subtree, or the dialog would keep a pointer to a control that is gone.
    EXPECT_TRUE(pPanel->RemoveControl(pInner));
    EXPECT_EQ(nullptr, dialog.pFocus);
    EXPECT_EQ(1, dialog.nFocusResets);
    EXPECT_EQ(0u, dialog.uTooltipID);
    EXPECT_GE(dialog.nTooltipsCleared, 1);
}

TEST(ControlBaseTree, DeletingAControlClearsTheFocusPointingIntoIt)
{
    FakeDialog dialog;
    TestControl* pPanel = dialog.Add<TestControl>(L"div");
    TestControl* pFocused = pPanel->AddChild()->AddChild();
    dialog.SetFocusControl(pFocused);
    // The panel is deleted by hand next, so the dialog's list has to forget it first; otherwise it
    // would keep a dangling entry.
    dialog.controls.clear();
    // No removal call is involved: destruction alone must reset the focus, even for a control two
    // levels down.
    delete pPanel;
    EXPECT_EQ(nullptr, dialog.pFocus);
}

// ---- The window above ----------------------------------------------------------------------------

TEST(ControlBaseWindow, DialogLookupStopsAtPopupsUnlessAskedThrough)
{
    FakeDialog dialog(true);
    TestControl* pOpener = dialog.Add<TestControl>();
    FakePopup popup;
    // Links the two windows: from the child the way up now leads through the popup to its opener
    // and on to the dialog.
    popup.pParentObject = pOpener;
    TestControl* pInPopup = popup.Add<TestControl>(L"div")->AddChild();

    // The returned pointer is of another type than FakeDialog, so it is cast before the objects
    // are compared.
    EXPECT_EQ(&dialog, dynamic_cast<FakeDialog*>(pOpener->GetParentDialogWindow(FALSE)));
    EXPECT_EQ(nullptr, pInPopup->GetParentDialogWindow(FALSE));
    EXPECT_EQ(&dialog, dynamic_cast<FakeDialog*>(pInPopup->GetParentDialogWindow(TRUE)));
    // The host window is looked up through the popup, so a control in a popup gets the dialog's
    // window and not the popup's.
    EXPECT_EQ(dialog.window->Get(), pInPopup->GetHostHWnd());

    dialog.SetFocusControl(pOpener);
    EXPECT_TRUE(pOpener->HasFocus());
    pInPopup->TestMainThread();
    // The thread test also passes through the popup and reaches the dialog once.
    EXPECT_EQ(1, dialog.nThreadTests);

    TestControl orphan(nullptr);
    EXPECT_EQ(nullptr, orphan.GetHostHWnd());
    EXPECT_FALSE(orphan.FocusHostWindow());
    CPoint point(3, 4);
    // Without a window there is no offset to add, so the point comes back as it was and the caller
    // sees no error.
    orphan.HostClientToScreen(point);
    EXPECT_EQ(CPoint(3, 4), point);
}

TEST(ControlBaseWindow, TooltipOfAControlIsShownOnceWhileThePointerStays)
{
    FakeDialog dialog;
    TestControl* pControl = dialog.Add<TestControl>();
    LoadControlXml(*pControl, L"<c tip='hello' tip-width='120' pos='0,0,50,50'/>");
    pControl->DispatchMouseMove(0, CPoint(10, 10));
    EXPECT_EQ(1, dialog.nTooltipsShown);
    EXPECT_EQ(pControl, dialog.tooltip.pControl);
    EXPECT_EQ(CString(L"hello"), dialog.tooltip.strText);
    EXPECT_EQ(CRect(0, 0, 50, 50), dialog.tooltip.rc);
    EXPECT_FALSE(dialog.tooltip.bControlWidth);
    EXPECT_EQ(120, dialog.tooltip.nTipWidth);
    // The dialog now holds this control's id. The second move is still inside the rectangle, so
    // the tooltip is not shown again.
    EXPECT_EQ(pControl->GetID(), dialog.uTooltipID);
    pControl->DispatchMouseMove(0, CPoint(11, 11));
    EXPECT_EQ(1, dialog.nTooltipsShown);
}

// ---- Popups --------------------------------------------------------------------------------------

TEST(ControlBasePopup, OpenPlacesThePopupOnTheScreenAndCloseAsksItsWindow)
{
    TestWindow host;
    ::SetWindowPos(host.Get(), nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    TestControl control(nullptr, L"combobox", host.Get());
    FakePopup popup;

    control.OpenPopup(&popup, CRect(10, 20, 110, 70), WM_USER + 9, TRUE);
    EXPECT_EQ(host.Get(), popup.hCreateOwner);
    // The rectangle is given in client coordinates of the host window at 50,60 and arrives in
    // screen coordinates: 10 + 50 = 60, 20 + 60 = 80, 110 + 50 = 160 and 70 + 60 = 130.
    EXPECT_EQ(CRect(60, 80, 160, 130), popup.rcCreate);
    EXPECT_EQ(WM_USER + 9u, popup.uCloseMessage);
    EXPECT_TRUE(::IsWindowVisible(popup.GetPopupHWnd()));
    EXPECT_EQ(&popup, control.GetPopup());

    control.ClosePopup();
    EXPECT_EQ(1, popup.nCloses);
    // The control forgets the popup as soon as it has asked for the close, so a second close would
    // find nothing to do.
    EXPECT_EQ(nullptr, control.GetPopup());
}

TEST(ControlBasePopup, APopupWhoseWindowIsGoneIsNotTouched)
{
    TestControl control(nullptr);
    FakePopup popup;
    control.OpenPopup(&popup, CRect(0, 0, 10, 10), 0, FALSE);
    EXPECT_FALSE(::IsWindowVisible(popup.GetPopupHWnd()));
    ::DestroyWindow(popup.GetPopupHWnd());
    // The control still holds the popup at this point, but its window handle is dead, and so the
    // popup is not asked to close.
    control.ClosePopup();
    EXPECT_EQ(0, popup.nCloses);
}

TEST(ControlBasePopup, DeletingTheOpenerClosesAndDetachesItsPopup)
{
    // Declared outside the block so that it outlives its opener, which is the case under test.
    FakePopup popup;
    {
        TestControl opener(nullptr);
        popup.pParentObject = &opener;
        opener.OpenPopup(&popup, CRect(0, 0, 10, 10), 0, FALSE);
    }
    // The popup's link to its opener is cleared by the opener's destructor; left as it was, it
    // would point to a destroyed object.
    EXPECT_EQ(nullptr, popup.pParentObject);
    EXPECT_EQ(1, popup.nCloses);
}

// ---- Attributes ----------------------------------------------------------------------------------

TEST(ControlBaseAttributes, AnswersFollowTheAttributeTable)
{
    struct Case {
        LPCWSTR lpszName, lpszValue;
        BOOL bLoading;
        HRESULT hr;
    };
    // A rejected value, often an empty one, gives E_FAIL, as does an unknown name. Both S_OK and
    // S_FALSE mean the value was taken, and for "disable" the answer depends on the loading flag:
    // S_FALSE while loading, S_OK afterwards. Test the result with SUCCEEDED, not against S_OK.
    const Case cases[] = {
        {L"id", L"42", TRUE, S_FALSE},         {L"show", L"1", TRUE, S_OK},
        {L"disable", L"", TRUE, E_FAIL},       {L"disable", L"1", TRUE, S_FALSE},
        {L"disable", L"0", FALSE, S_OK},       {L"response", L"true", TRUE, S_OK},
        {L"tabstop", L"2", TRUE, S_OK},        {L"drag", L"1", TRUE, S_OK},
        {L"pos", L"", TRUE, E_FAIL},           {L"pos", L"1,2", FALSE, S_OK},
        {L"width", L"", TRUE, E_FAIL},         {L"width", L"10", TRUE, S_FALSE},
        {L"height", L"10", FALSE, S_OK},       {L"menupos", L"", TRUE, E_FAIL},
        {L"menupos", L"1,2", TRUE, S_FALSE},   {L"action", L"link:x", FALSE, S_FALSE},
        {L"taskmsg", L"1", TRUE, S_OK},        {L"img-ecm", L"1", TRUE, S_OK},
        {L"tip", L"t", FALSE, S_FALSE},        {L"tip-width", L"9", TRUE, S_OK},
        {L"shortcut", L"", TRUE, E_FAIL},      {L"shortcut", L"ctrl+s", TRUE, S_FALSE},
        {L"cursor", L"", TRUE, E_FAIL},        {L"cursor", L"hand", FALSE, S_OK},
        {L"duimsg", L"", TRUE, E_FAIL},        {L"duimsg", L"keydown", TRUE, S_FALSE},
        {L"no-such-attribute", L"1", TRUE, E_FAIL},
    };
    for (const Case& c : cases) {
        // A new control for each row, so no answer depends on a value set by the row before.
        TestControl control(nullptr);
        EXPECT_EQ(c.hr, control.SetAttribute(c.lpszName, c.lpszValue, c.bLoading)) << c.lpszName << "=" << c.lpszValue;
    }
}

TEST(ControlBaseAttributes, ValuesReachTheirFields)
{
    TestControl control(nullptr);
    // The boolean attributes follow different rules. "disable" takes only a number above 0, so the
    // word "true" leaves it off, and "True" fails for "show" because of its capital letter. A
    // "tabstop" of 2 counts as true.
    LoadControlXml(control, L"<c show='True' disable='true' response='0' tabstop='2' drag='1' shortcut='ctrl+s' "
                     L"cursor='hand' menupos='1,2,-3' duimsg='mousemove| keydown' taskmsg='5' img-ecm='1' "
                     L"tip-width='33' action='run:x.exe'/>");
    EXPECT_FALSE(control.GetVisible());
    EXPECT_FALSE(control.GetDisable());
    EXPECT_FALSE(control.GetResponse());
    EXPECT_TRUE(control.GetTabStop());
    EXPECT_TRUE(control.Draggable());
    EXPECT_EQ(UINT('S'), control.ShortcutKey());
    EXPECT_EQ(0x11u, control.ShortcutModifier());
    // Loading a system cursor returns a shared handle, so loading it again gives the same value
    // and the handles can be compared.
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_HAND), control.Cursor());
    EXPECT_EQ(3, control.MenuPosCount());
    EXPECT_TRUE(control.IsDuiMsgEnabled(DUI_EVENT_MOUSEMOVE));
    EXPECT_FALSE(control.IsDuiMsgEnabled(DUI_EVENT_KEYDOWN));  // " keydown" is no word
    EXPECT_EQ(5, control.TaskMsg());
    EXPECT_TRUE(control.ImageEcm());
    EXPECT_EQ(33, control.TipWidth());
    EXPECT_EQ(CString(L"run:x.exe"), control.GetAction());

    control.SetAttribute(L"cursor", L"no-such-cursor", FALSE);  // unknown word: cursor kept
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_HAND), control.Cursor());
    // An unknown word is reported as FALSE, so the caller can tell that nothing was switched on.
    EXPECT_FALSE(control.EnableDuiMsg(L"mouseover"));
}

TEST(ControlBaseDrawing, BuffersGiveTheirGdiObjectsBack)
{
    // GetGuiResources answers 0 under Wine; live handles can be counted one by one.
    auto liveGdiObjects = [] {
        int nCount = 0;
        // Tries each 16-bit value as a handle; GetObjectType answers 0 for one that is not in use.
        for (UINT_PTR i = 1; i <= 0xFFFF; ++i) nCount += ::GetObjectType(reinterpret_cast<HGDIOBJ>(i)) ? 1 : 0;
        return nCount;
    };
    const int nBefore = liveGdiObjects();
    // Each round destroys its control, so a bitmap or device context left behind by a resize or by
    // the destructor would show up twenty times in the final count.
    for (int i = 0; i < 20; ++i) {
        TestControl control(nullptr);
        control.PrepareDrawBuffer(nullptr, 10, 10);
        control.PrepareDrawBuffer(nullptr, 20 + i, 10);  // resized: the old bitmap goes
        control.PrepareSecond(nullptr, 5, 5);
        control.PrepareSecond(nullptr, 5, 5);
    }
    EXPECT_EQ(nBefore, liveGdiObjects());
}
