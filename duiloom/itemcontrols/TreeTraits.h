// The two tree controls share one implementation (CDuiTreeCtrlBase); these traits carry their
// records and every place where their layout, drawing and input differ.
#pragma once

#include "MyTreeColumn.h"
#include "MyTreeNode.h"
#include "TreeColumn.h"
#include "TreeNode.h"

// The multi-column tree ("mytreectrl"): top-level rows of their own height, progress bands,
// the check box and text shifted for the updates page's skin, and checks that spread.
struct MyTreeTraits {
    using Node = MyTreeNode;
    using Cell = MyTreeItem;
    using Column = MyTreeColumn;

    // "primer-Height" rows at the top level and the "show-Toggle" switch.
    static constexpr bool kTopLevelRows = true;
    // Shift of the check box right of the indent.
    static constexpr int kCheckShift = 15;
    // A node's file picture: scaled to a square this size and shifted right; 0 its own size.
    static constexpr int kLeftPictureSize = 48;
    static constexpr int kLeftPictureShift = 20;
    // Text box top against the row's top, and its height for one and for two lines.
    static constexpr int kTextTop = -7;
    static int OneLineHeight(int h) { return h + 18; }
    static int TwoLineHeight(int h) { return h - 2; }
    // Shift of a collapse-button cell's frame right of the cell picture.
    static constexpr int kCollapseShift = 35;
    // The separator lies along the row's top; else along its bottom.
    static constexpr bool kSeparatorOnTop = true;
    // Rows drawn: those wholly in view plus three; else the view's height in row steps (rounded up)
    // plus one.
    static constexpr int kExtraRowsToDraw = 3;
    // Progress band and top-level fill; else the hot row and back colours.
    static constexpr bool kProgressFills = true;
    // A check toggled on the hot row spreads to the deeper rows that follow.
    static constexpr bool kPropagateCheck = true;
};

// The tree control ("treectrl"): every row "row-height" high, toggles whenever there is a
// toggle picture, the hot row and back colours filled.
struct TreeTraits {
    using Node = TreeNode;
    using Cell = TreeCell;
    using Column = TreeColumn;

    static constexpr bool kTopLevelRows = false;
    static constexpr int kCheckShift = 0;
    static constexpr int kLeftPictureSize = 0;
    static constexpr int kLeftPictureShift = 0;
    static constexpr int kTextTop = 1;
    static int OneLineHeight(int h) { return h - 2; }
    static int TwoLineHeight(int h) { return h / 2 - 2; }
    static constexpr int kCollapseShift = 0;
    static constexpr bool kSeparatorOnTop = false;
    static constexpr int kExtraRowsToDraw = 0;
    static constexpr bool kProgressFills = false;
    static constexpr bool kPropagateCheck = false;
};
