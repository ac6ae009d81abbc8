// MyTreeNode: one node of the multi-column tree, with the application's own values. Only the
// progress is read by the tree: it draws a band of that share across a row below the top level.
#pragma once

#include "MyTreeItem.h"
#include "TreeNodeFields.h"

struct MyTreeNode : TreeNodeFields<MyTreeItem> {
    int nData = 0;
    CString strIconPath;
    CString strSizeText;
    CString strScoreText;
    CString strDescription;
    CString strScoreImage;
    int nSoftId = 0;
    CString strDownloadUrl;
    int nProgress = 0;  // per cent, 0 to 100
    CString strIdText;
    int nSpareWord = 0;
};
