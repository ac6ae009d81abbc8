#include "ItemXml.h"

#include "DuiObject.h"
#include "DuiSystem.h"

CString ItemNodeText(const DuiXmlNode& node, LPCWSTR lpszName)
{
    return CString(node.GetAttribute(lpszName).GetValue());
}

CString ItemNodeString(const DuiXmlNode& node, LPCWSTR lpszName)
{
    return CDuiObject::KeptAttributeText(node, lpszName);  // a row's text costs what a control's title does
}

BOOL ItemXmlDepthScope::MayEnter(int nDepth, LPCWSTR lpszClass, const CString& strName)
{
    // A file loaded into the control counts as a level of the one nesting bound too, so a ring
    // of files ends there at the latest, with this line naming the control.
    if (nDepth < kMaxXmlDepth && CDuiXmlNesting::GetDepth() < kDuiMaxXmlNesting) return TRUE;
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"%s::LoadXmlNode %s refused, xml nested more than %d deep",
                        lpszClass, strName.GetString(), kMaxXmlDepth);
    return FALSE;
}
