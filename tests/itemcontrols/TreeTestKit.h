// What the tree tests share besides the grid kit's skin and dialogs: trees loaded from XML
// text, the list order of their handles, and a tree of two groups with entries.
#pragma once

#include <afxwin.h>

#include <algorithm>
#include <vector>

#include "DuiMyTreeCtrl.h"
#include "DuiTreeCtrl.h"
#include "GridTestKit.h"

namespace TreeTest {

using namespace GridTest;

// A tree of class T under the dialog, loaded from the first element of the text.
template <typename T>
T* LoadTree(FakeDialog& dialog, const CString& strXml)
{
    const CString strTag = std::is_same_v<T, CDuiMyTreeCtrl> ? L"mytreectrl" : L"treectrl";
    return LoadGrid<T>(dialog, strXml, strTag);
}

// The handles of the nodes in list order (handles up to nMaxHandle are looked at).
template <typename T>
std::vector<int> HandlesInOrder(const T& tree, int nMaxHandle = 64)
{
    std::vector<std::pair<int, int>> byIndex;
    for (int h = 1; h <= nMaxHandle; ++h) {
        const int nIndex = tree.GetNodeIndex(h);
        if (nIndex >= 0) byIndex.emplace_back(nIndex, h);
    }
    std::sort(byIndex.begin(), byIndex.end());
    std::vector<int> handles;
    for (const auto& entry : byIndex) handles.push_back(entry.second);
    return handles;
}

}  // namespace TreeTest
