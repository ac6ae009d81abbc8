// CDuiMyTreeCtrl ("mytreectrl"): the multi-column tree. Top-level rows are "primer-Height" high,
// rows below them carry the application's values and a progress band, and a check toggled on a
// row spreads to the deeper rows that follow it. The updates page fills one from code.
#pragma once

#include "DuiTreeCtrlBase.h"

class CDuiMyTreeCtrl : public CDuiTreeCtrlBase<MyTreeTraits> {
public:
    CDuiMyTreeCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiMyTreeCtrl() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);


    int GetNodeCount() const { return NodeCount(); }
    // The node under the mouse (list position), -1 none; 0 when there are no nodes.
    int GetHoverNode() { return HoverNode(); }
    MyTreeNode* GetNodeInfo(int nIndex) { return NodeAt(nIndex); }
    MyTreeNode* GetNodeAt(UINT uIndex);
    MyTreeNode* GetNodeInfoById(const CString& strId);

    // The application's per-node values: value first, list position second; no repaint.
    void SetNodeData(int nValue, int nIndex);
    void SetNodeSoftId(int nSoftId, int nIndex);
    void SetNodeSpareWord(int nValue, int nIndex);
    void SetNodeDownloadUrl(const CString& strUrl, int nIndex);
    void SetNodeIdText(const CString& strText, int nIndex);
    void SetNodeIconPath(const CString& strPath, int nIndex);
    void SetNodeSizeText(const CString& strText, int nIndex);
    void SetNodeScoreText(const CString& strText, int nIndex);
    void SetNodeDescription(const CString& strText, int nIndex);
    void SetNodeScoreImage(const CString& strPath, int nIndex);
};
