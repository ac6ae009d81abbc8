#include "DuiXmlNesting.h"

#include "ControlBase.h"
#include "DuiSystem.h"
#include "DuiXmlDocument.h"

namespace {


// Loading runs on the thread that builds the window; each thread counts its own levels.
thread_local int t_nDepth = 0;

BOOL HasElementChild(const DuiXmlNode& node)
{
    for (DuiXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
        if (child.GetName()[0] != L'\0') return TRUE;
    }
    return FALSE;
}

}  // namespace

CDuiXmlNesting::CDuiXmlNesting(const DuiXmlNode& node, const CDuiObject* pOwner) : m_nPrevious(t_nDepth)
{
    t_nDepth = (t_nDepth > 0 ? t_nDepth : DepthOf(pOwner)) + 1;
    m_bAllowed = t_nDepth <= kDuiMaxXmlNesting ? TRUE : FALSE;
    CString strSource;
    // An element without children loses nothing at the bound: no line for it.
    if (!m_bAllowed && HasElementChild(node) && DuiXmlDocument::TakeFirstNotice(node, strSource)) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load xml file %s failed, elements nested more than %d deep are skipped",
                            strSource.GetString(), kDuiMaxXmlNesting);
    }
}

CDuiXmlNesting::~CDuiXmlNesting() { t_nDepth = m_nPrevious; }

int CDuiXmlNesting::GetDepth() { return t_nDepth; }

int CDuiXmlNesting::DepthOf(const CDuiObject* pOwner)
{
    // Windows end the chain; counting stops at the bound, where the answer is the same.
    int nDepth = 0;
    for (auto* pControl = dynamic_cast<const CControlBase*>(pOwner); pControl != nullptr && nDepth <= kDuiMaxXmlNesting;
         pControl = dynamic_cast<const CControlBase*>(pControl->GetParent()))
        ++nDepth;
    return nDepth;
}
