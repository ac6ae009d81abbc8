/*
 * Finds the handler for a message or command in per-class tables, searched from the most derived
 * class towards the base. OnCmdMsg asks FindMessageEntry for a command entry, and EntryMatches
 * decides on each candidate. The empty table of CCmdTarget ends the chain.
 */
#include "mfc/CmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{AfxEntryEnd, 0, 0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

namespace {

bool EntryMatches(const AFX_MSGMAP_ENTRY& entry, UINT message, UINT nCode, UINT nID)
{
    switch (entry.nKind) {
    case AfxEntryMessage:
        // A registered message's number is known only at run time, hence the pointer; rejecting 0
        // keeps an unset number from matching.
        if (entry.pRegisteredMessage != nullptr)
            return message != 0 && *entry.pRegisteredMessage == message;
        return message >= entry.nMessage && message <= entry.nLastMessage;
    case AfxEntryCommand:
    case AfxEntryNotify:
        // Both ends are included: the range 100 to 105 takes 105 but not 106.
        return entry.nCode == nCode && nID >= entry.nID && nID <= entry.nLastID;
    case AfxEntryReflectCommand:
    case AfxEntryReflectNotify:
        return entry.nCode == nCode;
    case AfxEntryReflectCtlColor:
        return message >= entry.nMessage && message <= entry.nLastMessage;
    default:
        return false;
    }
}

}  // namespace

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(AfxEntryKind kind, UINT message, UINT nCode, UINT nID) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nKind != AfxEntryEnd; ++entry) {
            // The first match wins, so a derived class's entry hides its base's.
            if (entry->nKind == kind && EntryMatches(*entry, message, nCode, nID))
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* /*pExtra*/, AFX_CMDHANDLERINFO* /*pHandlerInfo*/)
{
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(AfxEntryCommand, WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (entry == nullptr)
        return FALSE;
    LRESULT lResult = 0;
    // The thunk's answer is passed on, so a found handler can still yield FALSE.
    return entry->pfnThunk(this, WM_COMMAND, MAKEWPARAM(nID, nCode), 0, &lResult);
}
