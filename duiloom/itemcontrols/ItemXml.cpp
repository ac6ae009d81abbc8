#include "ItemXml.h"

#include "DuiObject.h"
#include "DuiSystem.h"

namespace {

enum : int { LOG_LEVEL_ERROR = 4 };

}  // namespace

CString ItemNodeText(const DuiXmlNode& node, LPCWSTR lpszName) { return CString(node.GetAttribute(lpszName).GetValue()); }

CString ItemNodeString(const DuiXmlNode& node, LPCWSTR lpszName)
{
    CString strText = ItemNodeText(node, lpszName);
    CDuiObject::ParseDuiString(strText);
    return strText;
}

BOOL ItemXmlDepthScope::MayEnter(int nDepth, LPCWSTR lpszClass, const CString& strName)
{
    if (nDepth < kMaxXmlDepth) return TRUE;
    DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"%s::LoadXmlNode %s refused, xml nested more than %d deep", lpszClass,
                        strName.GetString(), kMaxXmlDepth);
    return FALSE;
}
