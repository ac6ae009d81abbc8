// Calls on the scripting interfaces of the Flash player and the media player by their place
// in the interface's table (counted from 0, IUnknown and IDispatch included). Only the few
// operations the elements use are needed, so the interfaces are not declared in full.
#pragma once

#include <ole2.h>

#include <afxwin.h>

namespace DuiLoom {

// Operation nSlot without arguments.
HRESULT CallSlot(IUnknown* pInterface, int nSlot);
// Operation nSlot with one text argument, passed as a BSTR.
HRESULT CallSlot(IUnknown* pInterface, int nSlot, const CString& strText);
// Either call (pText null: none), a failure written to the framework log under szWhat.
void CallSlotLogged(IUnknown* pInterface, const wchar_t* szWhat, int nSlot, const CString* pText = nullptr);

}  // namespace DuiLoom
