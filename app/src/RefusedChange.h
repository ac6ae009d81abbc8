// A change the function library answered 0 (another program holds its files past the moment a
// change waits, or the change could not be written) is never dropped silently: the page that
// asked for it says so over its window, in the framework's message box, with "重试" and
// "取消"; "重试" asks the library again.
#pragma once

#include <afxwin.h>

#include <functional>

class CDlgBase;

// Asks for the change until the library answers non-zero or the user gives up; answers the
// library's last answer. `lpszAction` names the change as the page's button does ("卸载").
int ChangeOrTellRefusal(CDlgBase* pOwner, const wchar_t* lpszAction, const std::function<int()>& change);
