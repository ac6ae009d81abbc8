/*
 * Binds the shared tree template to one node type and gives the application access to its nodes by
 * position or id. The constructor passes on the same tag that the factory function answers to, so
 * creation and class checks agree. The setters each find a node through NodeAt and write one
 * field, leaving the tree's layout and picture untouched.
 */
#include "DuiMyTreeCtrl.h"

#include <climits>
#include <new>

namespace {

const wchar_t kMyTreeCtrlTag[] = L"mytreectrl";

}  // namespace

CDuiMyTreeCtrl::CDuiMyTreeCtrl(HWND hWnd, CDuiObject* pParent) : CDuiTreeCtrlBase<MyTreeTraits>(hWnd, pParent, kMyTreeCtrlTag) {}

CDuiMyTreeCtrl::~CDuiMyTreeCtrl() = default;

LPCTSTR CDuiMyTreeCtrl::GetControlTag() { return kMyTreeCtrlTag; }

CControlBase* CDuiMyTreeCtrl::CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // A foreign tag and a failed allocation both answer null, so the caller has to test the
    // result.
    return IsSameTag(lpszTag, kMyTreeCtrlTag) ? new (std::nothrow) CDuiMyTreeCtrl(hWnd, pParent) : nullptr;
}

MyTreeNode* CDuiMyTreeCtrl::GetNodeAt(UINT uIndex)
{
    // Checked before the cast: a -1 passed as UINT would otherwise turn back into a negative
    // position.
    return uIndex < static_cast<UINT>(INT_MAX) ? NodeAt(static_cast<int>(uIndex)) : nullptr;
}

// Goes from id to handle and from handle to node, so it follows GetNodeById's choice of match.
MyTreeNode* CDuiMyTreeCtrl::GetNodeInfoById(const CString& strId) { return GetNodeByHandle(GetNodeById(strId)); }

// A position at or past the node count is ignored.
void CDuiMyTreeCtrl::SetNodeData(int nValue, int nIndex)
{
    if (MyTreeNode* pNode = NodeAt(nIndex)) pNode->nData = nValue;
}

void CDuiMyTreeCtrl::SetNodeSoftId(int nSoftId, int nIndex)
{
    if (MyTreeNode* pNode = NodeAt(nIndex)) pNode->nSoftId = nSoftId;
}

void CDuiMyTreeCtrl::SetNodeSpareWord(int nValue, int nIndex)
{
    if (MyTreeNode* pNode = NodeAt(nIndex)) pNode->nSpareWord = nValue;
}

void CDuiMyTreeCtrl::SetNodeDownloadUrl(const CString& strUrl, int nIndex)
{
    if (MyTreeNode* pNode = NodeAt(nIndex)) pNode->strDownloadUrl = strUrl;
}

void CDuiMyTreeCtrl::SetNodeIdText(const CString& strText, int nIndex)
{
    if (MyTreeNode* pNode = NodeAt(nIndex)) pNode->strIdText = strText;
}

void CDuiMyTreeCtrl::SetNodeIconPath(const CString& strPath, int nIndex)
{
    if (MyTreeNode* pNode = NodeAt(nIndex)) pNode->strIconPath = strPath;
}

void CDuiMyTreeCtrl::SetNodeSizeText(const CString& strText, int nIndex)
{
    if (MyTreeNode* pNode = NodeAt(nIndex)) pNode->strSizeText = strText;
}

void CDuiMyTreeCtrl::SetNodeScoreText(const CString& strText, int nIndex)
{
    if (MyTreeNode* pNode = NodeAt(nIndex)) pNode->strScoreText = strText;
}

void CDuiMyTreeCtrl::SetNodeDescription(const CString& strText, int nIndex)
{
    if (MyTreeNode* pNode = NodeAt(nIndex)) pNode->strDescription = strText;
}

void CDuiMyTreeCtrl::SetNodeScoreImage(const CString& strPath, int nIndex)
{
    // Only the path is stored; no picture is loaded here.
    if (MyTreeNode* pNode = NodeAt(nIndex)) pNode->strScoreImage = strPath;
}
