/*
 * Manages what a cell shows besides text: its picture and its hosted controls. XML children are
 * created by the owner, loaded, then passed through HostInCell, which enters each in both the
 * owner's children and the cell's list; removal undoes both.
 */
#include "ItemCells.h"

#include "DuiPanel.h"
#include "DuiXmlNesting.h"

void ReplaceCellPicture(ItemPicture& picture, int nImageIndex, const CString& strImage, Gdiplus::Image* pStrip,
                        CSize sizeFrame, BOOL bUseEcm)
{
    picture.Release();
    if (!strImage.IsEmpty()) {
        picture.Load(strImage, bUseEcm);
    } else if (nImageIndex != -1 && pStrip != nullptr) {
        // No image is loaded for a strip frame; the picture only takes on the frame's size.
        picture.nWidth = sizeFrame.cx;
        picture.nHeight = sizeFrame.cy;
    }
}

void HostInCell(CControlBase& owner, std::vector<CControlBase*>& cellControls, CControlBase* pControl)
{
    pControl->SetVisibleState(FALSE);
    pControl->SetParent(&owner);
    owner.AddControl(pControl);
    cellControls.push_back(pControl);
}

void HostedRepaint::Ask(CControlBase& owner, BOOL& bOwnerCacheValid, CControlBase& newcomer)
{
    bOwnerCacheValid = FALSE;
    newcomer.SetCacheValid(FALSE, 0);
    const CRect rcOwner = owner.GetRect();
    if (m_bAsked && m_rcAsked == rcOwner) return;
    owner.UpdateControl(FALSE);
    // A request made while the owner is hidden is not recorded as pending, so the next newcomer
    // asks again.
    m_bAsked = owner.GetVisible();
    m_rcAsked = rcOwner;
}

void RemoveCellControls(CControlBase& owner, std::vector<CControlBase*>& cellControls)
{
    for (CControlBase* pControl : cellControls) owner.RemoveControl(pControl);
    cellControls.clear();
}

void LoadCellControls(CDuiPanel& owner, std::vector<CControlBase*>& cellControls, const DuiXmlNode& node)
{
    const CDuiXmlNesting nesting(node, &owner);
    if (!nesting.IsAllowed()) return;
    for (DuiXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        const LPCWSTR lpszTag = child.GetName();
        // Nodes without a tag name are skipped, as are tags the owner cannot make; later siblings
        // still load.
        if (lpszTag == nullptr || *lpszTag == L'\0') continue;
        CControlBase* pControl = owner.CreateControl(lpszTag);
        if (pControl == nullptr) continue;
        pControl->LoadXmlNode(child, TRUE);
        HostInCell(owner, cellControls, pControl);
    }
}
