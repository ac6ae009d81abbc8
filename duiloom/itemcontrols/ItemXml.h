// What the item controls' XML loading shares: attribute texts of an element, with or without
// their string-table references expanded, and the depth guard of nested "xml" loads.
#pragma once

#include <afxwin.h>

#include "DuiLimits.h"
#include "DuiXmlDocument.h"
#include "DuiXmlNesting.h"

CString ItemNodeText(const DuiXmlNode& node, LPCWSTR lpszName);
// The attribute with its string-table references ("[NAME]") expanded, charged to the running
// load as a text a control keeps.
CString ItemNodeString(const DuiXmlNode& node, LPCWSTR lpszName);

// Counts the nested loads of one control's XML for as long as a load runs. An "xml" file whose
// "div" names itself (or a cycle of files) comes back through the panel's loading; however the
// names are spelled, the depth ends it: its own count, or the one nesting bound of every
// element, whichever is reached first.
class ItemXmlDepthScope {
public:
    static constexpr int kMaxXmlDepth = kDuiMaxItemXmlDepth;  // files into one control (DuiLimits.h)

    explicit ItemXmlDepthScope(int& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
    ~ItemXmlDepthScope() { --m_nDepth; }
    ItemXmlDepthScope(const ItemXmlDepthScope&) = delete;
    ItemXmlDepthScope& operator=(const ItemXmlDepthScope&) = delete;

    // FALSE (and a log line naming the control) when a load at this depth must not start.
    static BOOL MayEnter(int nDepth, LPCWSTR lpszClass, const CString& strName);

private:
    int& m_nDepth;
};
