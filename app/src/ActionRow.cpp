/*
 * Reads and updates one list row through a record looked up once, in the constructor, and kept as
 * a pointer. A null record stands for a missing row, and the calls that read or change the row
 * test for it first. The record is not looked up again, so the row must stay in its list while the
 * object is in use. The hosted controls are not kept: each call fetches the action cell anew.
 * Changing the progress only stores it; the caller decides when to call Repaint.
 */
#include "ActionRow.h"

#include <vector>

#include "DuiGridCtrl.h"
#include "DuiMyTreeCtrl.h"
#include "SoftRowActions.h"

namespace {

CControlBase* ControlAt(const std::vector<CControlBase*>* pControls, int nSlot)
{
    // With three controls, slots 0 to 2 answer a control and slot 3 or -1 answers null, so callers
    // may probe for a slot without counting first.
    if (pControls == nullptr || nSlot < 0 || nSlot >= static_cast<int>(pControls->size())) return nullptr;
    return (*pControls)[nSlot];
}

int CountOf(const std::vector<CControlBase*>* pControls)
{
    return pControls ? static_cast<int>(pControls->size()) : 0;
}

}  // namespace

// ---- Grid rows ---------------------------------------------------------------------------------

GridActionRow::GridActionRow(CDuiGridCtrl& grid, int nRow) : m_grid(grid), m_nRow(nRow), m_pRow(grid.GetRowInfo(nRow))
{
}

int GridActionRow::ControlCount() const
{
    // A missing row or cell becomes a null list, which CountOf turns into 0.
    GridItem* pItem = m_pRow ? m_grid.GetSubItem(m_nRow, kActionCell) : nullptr;
    return CountOf(pItem ? &pItem->vecControl : nullptr);
}

CControlBase* GridActionRow::Control(int nSlot) const
{
    GridItem* pItem = m_pRow ? m_grid.GetSubItem(m_nRow, kActionCell) : nullptr;
    return ControlAt(pItem ? &pItem->vecControl : nullptr, nSlot);
}

int GridActionRow::SoftId() const { return m_pRow ? m_pRow->nSoftId : 0; }

int GridActionRow::DataWord() const { return m_pRow ? m_pRow->nData : 0; }

CString GridActionRow::InstallerName() const { return m_pRow ? m_pRow->strSoftName : CString(); }

BOOL GridActionRow::SetProgress(int nPercent)
{
    // Setting 40 over 40 answers FALSE, which lets a caller skip the repaint when a progress
    // notice brings nothing new.
    if (m_pRow == nullptr || m_pRow->nProgress == nPercent) return FALSE;
    m_pRow->nProgress = nPercent;
    return TRUE;
}

BOOL GridActionRow::LoadIconOnce() { return m_pRow ? LoadRowIconOnce(*m_pRow) : FALSE; }

void GridActionRow::Repaint() { m_grid.UpdateControl(TRUE, FALSE); }

// ---- Tree nodes --------------------------------------------------------------------------------

TreeActionRow::TreeActionRow(CDuiMyTreeCtrl& tree, int nIndex) : m_tree(tree), m_pNode(tree.GetNodeInfo(nIndex)) {}

int TreeActionRow::ControlCount() const
{
    // The tree finds its cells by node id, not by the list position given to the constructor, so
    // the id is taken from the record.
    MyTreeItem* pItem = m_pNode ? m_tree.GetNodeItem(m_pNode->nId, kActionCell) : nullptr;
    return CountOf(pItem ? &pItem->vecControl : nullptr);
}

CControlBase* TreeActionRow::Control(int nSlot) const
{
    MyTreeItem* pItem = m_pNode ? m_tree.GetNodeItem(m_pNode->nId, kActionCell) : nullptr;
    return ControlAt(pItem ? &pItem->vecControl : nullptr, nSlot);
}

int TreeActionRow::SoftId() const { return m_pNode ? m_pNode->nSoftId : 0; }

int TreeActionRow::DataWord() const { return m_pNode ? m_pNode->nData : 0; }

CString TreeActionRow::InstallerName() const
{
    return m_pNode ? CSoftRowActions::InstallerFileName(m_pNode->strDownloadUrl) : CString();
}

BOOL TreeActionRow::SetProgress(int nPercent)
{
    if (m_pNode == nullptr || m_pNode->nProgress == nPercent) return FALSE;
    m_pNode->nProgress = nPercent;
    return TRUE;
}

void TreeActionRow::Repaint() { m_tree.UpdateControl(TRUE, FALSE); }
