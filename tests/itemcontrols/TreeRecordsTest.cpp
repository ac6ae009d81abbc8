// Both trees' records: handles that are never reused, where nodes go in the list, the
// parent/child/sibling queries, cells and their pictures, attributes, the XML the updates page
// relies on, and the ownership of pictures and hosted controls.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TreeTestKit.h"

using namespace TreeTest;

namespace {

// Checks the trees' node list through its public calls, without comparing pixels. A node is named
// by its handle in most calls and by its place in the list in GetNodeInfo. Where a handle is
// returned, 0 stands for no node; where an index is returned, -1 does.
class TreeRecordsTest : public ::testing::Test {
protected:
    // The control counters are static and would carry one test's creations and deletions into the
    // next.
    void SetUp() override { CountingControl::Reset(); }

    // Without arguments this is a mytreectrl with three columns: two of 100 pixels and one that
    // takes the rest of the 400. A type other than CDuiMyTreeCtrl gets the treectrl tag.
    template <typename T = CDuiMyTreeCtrl>
    T* Tree(const CString& strAttributes = L"", const CString& strChildren = L"<column width='100'/>"
                                                                            L"<column width='100'/><column/>")
    {
        const CString strTag = std::is_same_v<T, CDuiMyTreeCtrl> ? L"mytreectrl" : L"treectrl";
        return LoadTree<T>(dialog, L"<" + strTag + L" pos='0,0,400,300' " + strAttributes + L">" + strChildren + L"</" +
                                       strTag + L">");
    }

    GridSkin skin;
    FakeDialog dialog;
};

using Handles = std::vector<int>;

TEST_F(TreeRecordsTest, HandlesCountOnAcrossDeletesAndClears)
{
    CDuiMyTreeCtrl* pTree = Tree();
    EXPECT_EQ(1, pTree->InsertNode(0, L"a"));
    EXPECT_EQ(2, pTree->InsertNode(0, L"b"));
    EXPECT_EQ(3, pTree->InsertNode(1, L"a1"));
    // Handle 3 was the latest issued, so this is where reuse would show: the next node must get 4,
    // not 3 again.
    EXPECT_TRUE(pTree->DeleteNode(3));
    EXPECT_FALSE(pTree->DeleteNode(3)) << "gone";
    EXPECT_EQ(4, pTree->InsertNode(1, L"a2"));
    pTree->ClearNodes();
    EXPECT_EQ(0, pTree->GetNodeCount());
    EXPECT_EQ(-1, pTree->GetNodeIndex(1));
    // 0 stands for an empty tree and -1 for a tree that has nodes but none under the pointer, so a
    // hover index of 0 does not by itself prove that a node is there.
    EXPECT_EQ(0, pTree->GetHoverNode()) << "no nodes";
    EXPECT_EQ(5, pTree->InsertNode(0, L"c")) << "the counter is never reset";
    EXPECT_EQ(-1, pTree->GetHoverNode()) << "worked out from a cursor that is not over the tree";
}

TEST_F(TreeRecordsTest, NodesGoAfterTheirParentsSubtreeOrToTheEnd)
{
    CDuiTreeCtrl* pTree = Tree<CDuiTreeCtrl>();
    // The steps build on one another in a single tree. Each inserts one node, so the node added by
    // the n-th step has handle n.
    struct Step {
        int nParent;
        Handles order;  // after the insertion
    };
    const Step steps[] = {
        {0, {1}},
        {0, {1, 2}},
        {1, {1, 3, 2}},  // a parent without children: right after it
        {1, {1, 3, 4, 2}},  // after the last child
        {3, {1, 3, 5, 4, 2}},  // a grandchild
        {1, {1, 3, 5, 4, 6, 2}},  // after the whole subtree
        {2, {1, 3, 5, 4, 6, 2, 7}},
    };
    for (const Step& step : steps) {
        // In the sixth step the list is 1 3 5 4 2. Nodes 3, 5 and 4 all lie below 1, so the new
        // node 6 goes after 4 and not straight after 1.
        pTree->InsertNode(step.nParent, L"n");
        EXPECT_EQ(step.order, HandlesInOrder(*pTree)) << "under " << step.nParent;
    }
}

// A parent handle not issued yet (the node's own or a later one) is not in the list: the node
// goes to the end, at the top level, for a later node of that handle made its parent would let
// a node become its own ancestor, and every walk up the tree would never end. A parent that is
// gone still puts the node at the end, under its handle.
TEST_F(TreeRecordsTest, AParentNotIssuedYetPutsTheNodeAtTheEndAndNoNodeIsItsOwnAncestor)
{
    CDuiMyTreeCtrl* pTree = Tree<CDuiMyTreeCtrl>();
    EXPECT_EQ(1, pTree->InsertNode(0, L"a"));
    EXPECT_EQ(2, pTree->InsertNode(1, L"a1"));
    // The counter stands at 3, so the node names itself as its parent. It must land at the top
    // level.
    EXPECT_EQ(3, pTree->InsertNode(3, L"its own handle"));
    // This node gets handle 4 and names 5, which the next insertion creates under 4. Had the
    // request been kept, 4 and 5 would be each other's parent.
    EXPECT_EQ(4, pTree->InsertNode(5, L"the next handle"));
    EXPECT_EQ(5, pTree->InsertNode(4, L"under the node that named it"));
    // A valid parent in the middle of the list: 6 goes after 2, the end of node 1's subtree, and
    // ahead of the nodes put at the end.
    EXPECT_EQ(6, pTree->InsertNode(1, L"a2"));
    EXPECT_EQ((Handles{1, 2, 6, 3, 4, 5}), HandlesInOrder(*pTree));
    for (int h : {3, 4}) {
        EXPECT_EQ(0, pTree->GetParentNode(h)) << h;
        EXPECT_EQ(0, pTree->GetNodeLevel(h)) << h;
    }
    EXPECT_EQ(4, pTree->GetParentNode(5));
    EXPECT_EQ(1, pTree->GetNodeLevel(5));
    EXPECT_EQ(1, pTree->GetChildCount(4));
    EXPECT_EQ(0, pTree->GetChildCount(5)) << "the node that named 5 its parent is not its child";
    pTree->ToggleNode(4);
    // Six nodes are in the list and folding 4 takes one of them out of sight.
    EXPECT_EQ(5, pTree->GetVisibleRowCount()) << "folding 4 hides only 5";
    EXPECT_NE(std::string::npos, skin.ReadLog().find("parent 5 is not a node yet")) << skin.ReadLog();

    EXPECT_TRUE(pTree->DeleteNode(2));
    // Handle 2 was issued and deleted, unlike the parents refused above. The node keeps 2 as its
    // parent although no such node exists, and no later node can take that handle.
    EXPECT_EQ(7, pTree->InsertNode(2, L"under a node that is gone"));
    EXPECT_EQ(2, pTree->GetParentNode(7));
    EXPECT_EQ((Handles{1, 6, 3, 4, 5, 7}), HandlesInOrder(*pTree));
}

TEST_F(TreeRecordsTest, ParentChildAndSiblingQueries)
{
    CDuiMyTreeCtrl* pTree = Tree();
    pTree->InsertNode(0, L"g1");  // 1
    pTree->InsertNode(0, L"g2");  // 2
    pTree->InsertNode(1, L"c1");  // 3
    pTree->InsertNode(1, L"c2");  // 4
    pTree->InsertNode(3, L"gc");  // 5
    // Expected answers for one handle. A missing child, sibling or parent is 0, while
    // nLastDescendant is an index into the list and uses -1 for a node without descendants.
    struct Case {
        int nHandle;
        int nLevel, nChildren, nFirstChild, nNext, nPrev, nParent, nLastDescendant;
    };
    // By index the list is 1 at 0, 3 at 1, 5 at 2, 4 at 3 and 2 at 4. The subtree of 1 therefore
    // ends at index 3 and the subtree of 3 at index 2.
    const Case cases[] = {
        {1, 0, 2, 3, 2, 0, 0, 3},  // list: 1 3 5 4 2; the last child 4 has none
        {2, 0, 0, 0, 0, 1, 0, -1},
        {3, 1, 1, 5, 4, 0, 1, 2},
        {4, 1, 0, 0, 0, 3, 1, -1},
        {5, 2, 0, 0, 0, 0, 3, -1},
        {42, 0, 0, 0, 0, 0, 0, -1},  // not in the list
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.nLevel, pTree->GetNodeLevel(c.nHandle)) << c.nHandle;
        EXPECT_EQ(c.nChildren, pTree->GetChildCount(c.nHandle)) << c.nHandle;
        // HasChildren returns a BOOL, so it is turned into a bool before the comparison.
        EXPECT_EQ(c.nChildren > 0, pTree->HasChildren(c.nHandle) != FALSE) << c.nHandle;
        EXPECT_EQ(c.nFirstChild, pTree->GetFirstChild(c.nHandle)) << c.nHandle;
        EXPECT_EQ(c.nNext, pTree->GetNextSibling(c.nHandle)) << c.nHandle;
        EXPECT_EQ(c.nPrev, pTree->GetPrevSibling(c.nHandle)) << c.nHandle;
        EXPECT_EQ(c.nParent, pTree->GetParentNode(c.nHandle)) << c.nHandle;
        EXPECT_EQ(c.nLastDescendant, pTree->GetLastDescendantIndex(c.nHandle)) << c.nHandle;
    }
    EXPECT_EQ(3, pTree->GetNodeById(L"c1"));
    EXPECT_EQ(0, pTree->GetNodeById(L"C1")) << "ids compare exactly";
    // Index 2 holds gc, handle 5, so both lookups must give the very same record.
    EXPECT_EQ(pTree->GetNodeInfo(2), pTree->GetNodeInfoById(L"gc"));

    // Deleting a parent leaves its children: an orphan is one level deep.
    ASSERT_TRUE(pTree->DeleteNode(3));
    // Node 5 keeps its place and its parent handle 3. Its level falls from 2 to 1 because the walk
    // upwards ends at the missing node, and node 1 counts 4 as its one child left.
    EXPECT_EQ((Handles{1, 5, 4, 2}), HandlesInOrder(*pTree));
    EXPECT_EQ(1, pTree->GetNodeLevel(5));
    EXPECT_EQ(1, pTree->GetChildCount(1));
}

TEST_F(TreeRecordsTest, CellsArePaddedUpToTheColumnAndNeverPastTheLast)
{
    CDuiMyTreeCtrl* pTree = Tree(L"", L"<column width='100'/><column width='100'/><column width='50'/><column/>");
    const int h = pTree->InsertNode(0, L"n");
    // With four columns the last valid index is 3. The refusal comes before any padding, so the
    // node's cell list stays empty.
    EXPECT_FALSE(pTree->SetNodeItem(h, 4, L"past"));
    EXPECT_TRUE(pTree->GetNodeInfo(0)->vecItems.empty()) << "no cells for a refused column";
    EXPECT_FALSE(pTree->SetNodeItem(77, 0, L"no node"));
    // Setting cell 3 first creates cells 0 to 2 as empty ones, since the cell list is indexed by
    // column.
    ASSERT_TRUE(pTree->SetNodeItem(h, 3, L"last", L"", TRUE));
    const MyTreeNode* pNode = pTree->GetNodeInfo(0);
    ASSERT_EQ(4u, pNode->vecItems.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pNode->vecItems[i].strTitle.IsEmpty());
        EXPECT_EQ(-1, pNode->vecItems[i].nImageIndex);
        EXPECT_TRUE(pNode->vecItems[i].bUseTitleFont) << "padding takes the title-font argument";
    }
    // The three fixed columns take 100 + 100 + 50, so the last starts at x 250 and runs to the
    // tree's right edge. The height is the default 30 of a top-level row.
    EXPECT_EQ(CRect(250, 0, 400, 30), pNode->vecItems[3].rcItem) << "the rest column, a top-level row";
    EXPECT_EQ(nullptr, pTree->GetNodeItem(h, 4));
    EXPECT_EQ(L"last", pTree->GetNodeItem(h, 3)->strTitle);
}

TEST_F(TreeRecordsTest, ACollapseStripWithoutACountHasSixFrames)
{
    // The picture is written into the skin folder before the tree asks for it by its relative
    // name.
    std::vector<Gdiplus::Color> frames(6, Gdiplus::Color(255, 0, 0));
    const std::vector<BYTE> png = ControlTest::EncodeStrip(frames, 20, 10, L"image/png");
    VxTest::WriteWholeFile(skin.Path(L"skins\\six.png"), std::string(png.begin(), png.end()));
    CDuiMyTreeCtrl* pTree = Tree();
    const int h = pTree->InsertNode(0, L"n");
    // The 0 leaves the frame count open. The cell ends up with six frames, the size of one frame
    // instead of the whole strip's, and the collapse flag set.
    ASSERT_TRUE(pTree->SetNodeItemImage(h, 1, L"skins\\six.png", 0));
    const MyTreeItem* pItem = pTree->GetNodeItem(h, 1);
    EXPECT_EQ(20, pItem->picture.nWidth);
    EXPECT_EQ(10, pItem->picture.nHeight);
    EXPECT_EQ(6, pItem->nImageCount);
    EXPECT_TRUE(pItem->bCollapse);
}

TEST_F(TreeRecordsTest, AttributesAndTheirRefusals)
{
    struct Case {
        LPCWSTR lpszValue;
        int nShowToggle;
    };
    // The word true is matched with its case, so True falls through to the number reading and
    // gives 0. A number other than 0 switches the toggles on, as 2 shows.
    for (const Case& c : {Case{L"true", 1}, Case{L"True", 0}, Case{L"2", 1}, Case{L"0", 0}}) {
        CDuiMyTreeCtrl* pTree = Tree(CString(L"show-Toggle='") + c.lpszValue + L"'");
        EXPECT_EQ(c.nShowToggle, pTree->GetShowToggle()) << c.lpszValue;
    }
    // wrap does not share show-Toggle's reading: the word true counts as 0 here. Four zeros for
    // crrowhover give colour 0, which stands for no hover fill.
    CDuiMyTreeCtrl* pMy = Tree(L"row-height='40' primer-Height='24' wrap='true' crrowhover='0,0,0,0'");
    EXPECT_EQ(24, pMy->GetPrimerHeight());
    EXPECT_EQ(0, pMy->GetWrap()) << "the plain integer: a word is 0";
    EXPECT_EQ(0u, pMy->GetRowHoverColor());
    CDuiTreeCtrl* pPlain = Tree<CDuiTreeCtrl>(L"row-height='40'");
    // Zero, a negative number and a word are all refused, and the height set before stays at 40. A
    // row height of 0 would leave nothing to divide the view by.
    for (LPCWSTR lpszBad : {L"0", L"-5", L"tall"}) {
        EXPECT_EQ(E_FAIL, pMy->SetAttribute(L"row-height", lpszBad, FALSE)) << lpszBad;
        EXPECT_EQ(E_FAIL, pPlain->SetAttribute(L"row-height", lpszBad, FALSE)) << lpszBad;
    }
    EXPECT_EQ(40, pMy->GetRowHeight());
    EXPECT_EQ(40, pPlain->GetRowHeight());
    EXPECT_EQ(E_FAIL, pPlain->SetAttribute(L"show-Toggle", L"1", FALSE)) << "the plain tree has no such attribute";
    EXPECT_EQ(E_FAIL, pPlain->SetAttribute(L"primer-Height", L"20", FALSE));
    EXPECT_EQ(E_FAIL, pMy->SetAttribute(L"img-check", L"", FALSE));
    EXPECT_EQ(E_FAIL, pMy->SetAttribute(L"font-title", L"font.none", FALSE));
    EXPECT_EQ(S_OK, pMy->SetAttribute(L"img-toggle", L"skins\\toggle.png", FALSE));
    EXPECT_EQ(CSize(16, 16), pMy->GetToggleFrameSize());
    // IsClass accepts the control's own tag and its base's, but neither tree's tag stands for the
    // other.
    EXPECT_TRUE(pMy->IsClass(L"mytreectrl") && pMy->IsClass(L"div"));
    EXPECT_FALSE(pMy->IsClass(L"treectrl"));
    EXPECT_TRUE(pPlain->IsClass(L"treectrl"));
    EXPECT_EQ(CString(L"div"), pPlain->GetBaseClassTag());
}

TEST_F(TreeRecordsTest, TheFactoryMakesBothTrees)
{
    for (LPCWSTR lpszTag : {L"mytreectrl", L"treectrl"}) {
        CControlBase* pControl = DuiSystem::CreateControlByTag(lpszTag, nullptr, nullptr);
        ASSERT_NE(nullptr, pControl) << lpszTag;
        EXPECT_EQ(CString(lpszTag), pControl->GetClassTag());
        // The control was created without a dialog to hold it, so the test has to delete it.
        delete pControl;
    }
}

TEST_F(TreeRecordsTest, TheXmlGroupsKeepHandlesOneAndTwoWhileEntriesComeAndGo)
{
    // The groups come first in document order, which gives them handles 1 and 2; the entry nested
    // in the second gets 3. The unknown tag and the item beyond the three columns must be passed
    // over without stopping the load.
    CDuiMyTreeCtrl* pTree = LoadTree<CDuiMyTreeCtrl>(
        dialog,
        L"<mytreectrl pos='0,0,400,300' image='skins\\icons.png'>"
        L"<column title='[APP_NAME]' width='200'/><column width='100' crtext='FF0000'/><column/>"
        L"<node id='group.update' check='1' collapse='0'><item title='可更新' font-title='1'/>"
        L"<item collapse='1' image='skins\\collapse.png' img-count='8'/></node>"
        L"<node id='group.ignore' collapse='1'><item title='已忽略'/>"
        L"<node id='pre' image='skin:IMG_ICON' right-img='1' crtext='0,0,255'>"
        L"<item title='[APP_NAME]' content='c'/><item link='more' linkaction='link:x'/>"
        L"<item><countctrl name='hosted'/><nocontroltag/></item><item title='past the last column'/></node>"
        L"</node>"
        L"</mytreectrl>");
    ASSERT_EQ(3, pTree->GetNodeCount());
    // The placeholder in square brackets is replaced in column titles and, as checked further
    // down, in cell titles.
    EXPECT_EQ(L"Vexanor", pTree->GetColumnInfo(0)->strTitle);
    // Six hex digits carry no alpha and give an opaque colour. The decimal form 0,0,255 on the
    // entry does the same.
    EXPECT_EQ(0xFFFF0000u, pTree->GetColumnInfo(1)->clrText);
    EXPECT_EQ(1, pTree->GetNodeById(L"group.update"));
    EXPECT_EQ(2, pTree->GetNodeById(L"group.ignore"));
    EXPECT_EQ(3, pTree->GetNodeById(L"pre"));
    const MyTreeNode* pGroup = pTree->GetNodeInfo(0);
    EXPECT_EQ(1, pGroup->nCheck);
    EXPECT_TRUE(pGroup->vecItems[0].bUseTitleFont);
    EXPECT_TRUE(pGroup->vecItems[1].bCollapse);
    EXPECT_EQ(8, pGroup->vecItems[1].nImageCount);
    // The strip has eight frames, as img-count says, and the width kept is that of a single one.
    EXPECT_EQ(12, pGroup->vecItems[1].picture.nWidth) << "one frame";
    EXPECT_TRUE(pTree->GetNodeInfo(1)->bCollapse);
    // Without a check attribute the state is -1, which is distinct from the unchecked 0.
    EXPECT_EQ(-1, pTree->GetNodeInfo(1)->nCheck);
    const MyTreeNode* pEntry = pTree->GetNodeInfo(2);
    EXPECT_TRUE(pEntry->bHide) << "under a collapsed group";
    EXPECT_EQ(24, pEntry->leftPicture.nWidth) << "skin:IMG_ICON names a file";
    EXPECT_EQ(1, pEntry->nRightImageIndex);
    EXPECT_GT(pEntry->rightPicture.nWidth, 0) << "a strip frame's size";
    EXPECT_EQ(0xFF0000FFu, pEntry->clrText);
    EXPECT_TRUE(pEntry->bRowColor);
    ASSERT_EQ(3u, pEntry->vecItems.size()) << "the fourth item had no column";
    EXPECT_EQ(L"Vexanor", pEntry->vecItems[0].strTitle);
    EXPECT_EQ(L"link:x", pEntry->vecItems[1].strLinkAction);
    // One control and not two: nocontroltag names no control. The one made stays hidden along with
    // its row under the collapsed group.
    ASSERT_EQ(1u, pEntry->vecItems[2].vecControl.size());
    EXPECT_FALSE(pEntry->vecItems[2].vecControl[0]->GetVisible());

    // The updates page's rebuild: every entry deleted, new ones inserted under the groups.
    for (int nRound = 0; nRound < 3; ++nRound) {
        // The loop walks a list of handles gathered beforehand, so deleting nodes does not disturb
        // it. Going by handle, not index, also keeps the two groups apart from the entries.
        for (int h : HandlesInOrder(*pTree, 200)) {
            if (h > 2) pTree->DeleteNode(h);
        }
        // Even i goes under group 1 and odd i under group 2, two each. As the old entries are
        // gone, the counts must be 2 in every round.
        for (int i = 0; i < 4; ++i) pTree->InsertNode(i % 2 == 0 ? 1 : 2, L"entry", L"软件");
        EXPECT_EQ(2, pTree->GetChildCount(1));
        EXPECT_EQ(2, pTree->GetChildCount(2));
        EXPECT_EQ((Handles{1, 2}), (Handles{pTree->GetNodeById(L"group.update"), pTree->GetNodeById(L"group.ignore")}));
    }
    EXPECT_EQ(1, CountingControl::s_nDeleted) << "the entry's hosted control went with it";
}

TEST_F(TreeRecordsTest, AnXmlFileThatIncludesItselfIsRefusedWithALogLine)
{
    // Ten files in a ring, each naming the next: every name differs, so only the depth stops it.
    for (int i = 0; i < 10; ++i) {
        char szText[160];
        // File 9 names file 0 again, which closes the ring. Each file holds one node, so the
        // number of nodes tells how deep the loading went.
        sprintf(szText, "<div xml='tree_ring%d.xml'><node id='ring%d'/></div>", (i + 1) % 10, i);
        skin.WriteXml(L"tree_ring" + std::to_wstring(i) + L".xml", szText);
    }
    CDuiTreeCtrl* pTree = LoadTree<CDuiTreeCtrl>(dialog, L"<treectrl pos='0,0,400,300' xml='tree_ring0.xml'/>");
    // What was loaded before the limit is kept: at least one node, and no more than one for each
    // permitted level.
    EXPECT_GE(static_cast<int>(HandlesInOrder(*pTree).size()), 1);
    EXPECT_LE(static_cast<int>(HandlesInOrder(*pTree).size()), CDuiTreeCtrl::kMaxXmlDepth);
    EXPECT_NE(std::string::npos, skin.ReadLog().find("treectrl::LoadXmlNode")) << skin.ReadLog();
}

TEST_F(TreeRecordsTest, PicturesAndHostedControlsAreReleasedOnce)
{
    // Created by hand and not by the loader, so that the test owns the tree and can count what its
    // destructor deletes.
    auto* pTree = new CDuiMyTreeCtrl(dialog.GetDialogHWnd(), &dialog);
    pTree->InsertColumn(-1, L"a", 100);
    pTree->InsertColumn(-1, L"b", 100);
    // Even nodes go to the top level under the id top, odd ones below a node found by that id.
    // Each node gets two cells with one control apiece, so fill(4) makes 8 controls and fill(3)
    // makes 6.
    auto fill = [&](int nNodes) {
        for (int i = 0; i < nNodes; ++i) {
            const int h = pTree->InsertNode(i % 2 == 0 ? 0 : pTree->GetNodeById(L"top"), i % 2 == 0 ? L"top" : L"sub",
                                            L"t", FALSE, -1, 0, L"skins\\score.png", -1, L"skins\\icons.png");
            pTree->SetNodeItem(h, 1, L"x", L"", FALSE, -1, 0, L"skins\\score.png");
            for (int j = 0; j < 2; ++j)
                pTree->AddNodeItemControl(h, j, CountingControl::Create(L"countctrl", nullptr, nullptr));
        }
    };
    fill(4);
    ASSERT_EQ(8, CountingControl::s_nLive);
    // The deleted node takes its own two controls with it. Its children stay in the list, and so
    // do theirs; ClearNodes deletes the remaining six.
    pTree->DeleteNode(pTree->GetNodeInfo(0)->nId);
    EXPECT_EQ(2, CountingControl::s_nDeleted);
    pTree->ClearNodes();
    EXPECT_EQ(8, CountingControl::s_nDeleted);
    EXPECT_EQ(0, CountingControl::s_nLive);
    fill(3);
    EXPECT_EQ(FALSE, pTree->AddNodeItemControl(99, 0, nullptr));
    EXPECT_EQ(TRUE, pTree->AddNodeItemControl(pTree->GetNodeInfo(0)->nId, 0, nullptr));

    // A cell copied in holds the file's picture with the caller: the caller's release leaves
    // the node's whole.
    MyTreeItem given;
    given.strTitle = L"given";
    given.picture.Load(L"skins\\score.png", FALSE);
    ASSERT_TRUE(given.picture.IsSet());
    const int h = pTree->GetNodeInfo(0)->nId;
    // The copy shares the image, as the equal pointers show, but has its own hold on it. The image
    // must therefore still answer with its width of 24 after the caller lets go.
    ASSERT_TRUE(pTree->SetNodeItemInfo(h, 1, given));
    const MyTreeItem* pCopy = pTree->GetNodeItem(h, 1);
    ASSERT_NE(nullptr, pCopy->picture.pImage);
    EXPECT_EQ(given.picture.pImage, pCopy->picture.pImage);
    EXPECT_EQ(24, pCopy->picture.nWidth);
    given.picture.Release();
    EXPECT_EQ(24u, pCopy->picture.pImage->GetWidth());

    CControlBase* pHosted = pTree->GetNodeItem(h, 0)->vecControl[0];
    EXPECT_TRUE(pTree->RemoveHostedControl(pHosted));
    // Eight from the first filling plus this one. That it is exactly 9 also shows that writing a
    // new record into cell 1 deleted none of the hosted controls.
    EXPECT_EQ(9, CountingControl::s_nDeleted);
    delete pTree;
    EXPECT_EQ(0, CountingControl::s_nLive) << "the rest went with the tree";
    // 8 + 6 controls were made in all. With none left alive, 14 deletions mean that each control
    // was deleted exactly once.
    EXPECT_EQ(14, CountingControl::s_nDeleted);
}

}  // namespace
