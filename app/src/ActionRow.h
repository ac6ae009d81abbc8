// ActionRow: one software row as the row actions (CSoftRowActions) see it, wherever the row
// lives: a grid row of the library, search and downloads pages, or an entry node of the
// updates page's tree. The row's action cell hosts its controls in a fixed order (ActionSlot);
// the row carries the software id, the word its installation hands to the library, the
// installer's file name and the progress band.
#pragma once

#include <afxwin.h>

class CControlBase;
class CDuiGridCtrl;
class CDuiMyTreeCtrl;
struct GridRow;
struct MyTreeNode;

class ActionRow {
public:
    virtual ~ActionRow() = default;

    // FALSE when the list has no such row; every other call then answers 0 or does nothing.
    virtual BOOL Exists() const = 0;
    // The controls hosted in the action cell, in their order; null past the last.
    virtual int ControlCount() const = 0;
    virtual CControlBase* Control(int nSlot) const = 0;
    virtual int SoftId() const = 0;
    virtual int DataWord() const = 0;
    virtual CString InstallerName() const = 0;
    // Both answer whether the row looks different now.
    virtual BOOL SetProgress(int nPercent) = 0;
    // The row's icon from its path, once, where the list loads icons late.
    virtual BOOL LoadIconOnce() { return FALSE; }
    // Repaints the list the row belongs to.
    virtual void Repaint() = 0;
};

// A grid row; its action cell is cell 4.
class GridActionRow : public ActionRow {
public:
    static constexpr int kActionCell = 4;

    GridActionRow(CDuiGridCtrl& grid, int nRow);

    BOOL Exists() const override { return m_pRow != nullptr; }
    int ControlCount() const override;
    CControlBase* Control(int nSlot) const override;
    int SoftId() const override;
    int DataWord() const override;
    CString InstallerName() const override;
    BOOL SetProgress(int nPercent) override;
    BOOL LoadIconOnce() override;
    void Repaint() override;

    GridRow* Row() const { return m_pRow; }

private:
    CDuiGridCtrl& m_grid;  // not owned
    int m_nRow;
    GridRow* m_pRow;  // not owned: the grid's
};

// An entry node of the multi-column tree, addressed by its list position; its action cell is
// cell 5, and the installer's name comes from the node's download URL.
class TreeActionRow : public ActionRow {
public:
    static constexpr int kActionCell = 5;

    TreeActionRow(CDuiMyTreeCtrl& tree, int nIndex);

    BOOL Exists() const override { return m_pNode != nullptr; }
    int ControlCount() const override;
    CControlBase* Control(int nSlot) const override;
    int SoftId() const override;
    int DataWord() const override;
    CString InstallerName() const override;
    BOOL SetProgress(int nPercent) override;
    void Repaint() override;

    MyTreeNode* Node() const { return m_pNode; }

private:
    CDuiMyTreeCtrl& m_tree;  // not owned
    MyTreeNode* m_pNode;  // not owned: the tree's
};
