// The one bound on how deep skin elements nest.
//
// Loading children recurses, and drawing and input recurse over what was loaded; a skin is
// untrusted input, and a package of 1 KB can nest a hundred thousand elements, enough to
// overflow the UI thread's stack. Real skins nest a dozen levels; past the bound an element
// is still loaded, its children are skipped.
#pragma once

#include <afxwin.h>

#include "DuiLimits.h"
#include "DuiXmlNode.h"

class CDuiObject;


// One level of children, entered for as long as an element loads them. Every element that
// loads children enters it (dialogs, popups, menus, panels, layouts, tabs, item controls and
// their cells, tree nodes), so the levels of one thread count together whoever loads them.
class CDuiXmlNesting {
public:
    // The children of `node`, loaded by `pOwner`. A load that starts afresh below a control
    // that is already placed (a file loaded into it later) counts from that control's depth.
    CDuiXmlNesting(const DuiXmlNode& node, const CDuiObject* pOwner);
    ~CDuiXmlNesting();
    CDuiXmlNesting(const CDuiXmlNesting&) = delete;
    CDuiXmlNesting& operator=(const CDuiXmlNesting&) = delete;

    // FALSE past the bound: the children are skipped. The first element of a document that
    // loses children so writes one log line naming the file.
    BOOL IsAllowed() const { return m_bAllowed; }
    // The level entered last on this thread; 0 outside every load.
    static int GetDepth();

private:
    static int DepthOf(const CDuiObject* pOwner);

    int m_nPrevious;
    BOOL m_bAllowed;
};
