// DuiObjectAnchor: remembers an object of a window's control tree (a dialog, a popup or one of
// their controls) so that code running later, such as a queued task, can tell whether the
// object still exists without touching it. The window the object lives in and that window's
// object are noted while the object is known to be alive; later the object is answered only
// while that window still exists, is still that object, and still holds the object in its
// tree. A dialog of the framework's list is alive while it is listed, window or not.
#pragma once

#include <afxwin.h>

class CDuiObject;

class DuiObjectAnchor {
public:
    DuiObjectAnchor() = default;
    // On the thread that owns the object (the UI thread), while the object lives; null is
    // allowed and resolves to null.
    explicit DuiObjectAnchor(CDuiObject* pObject);

    // The object when it still lives where it lived; null otherwise. UI thread only.
    CDuiObject* Resolve() const;
    BOOL IsSet() const { return m_pObject != nullptr; }

private:
    BOOL IsListedDialog() const;
    BOOL RootStillHoldsObject() const;

    CDuiObject* m_pObject = nullptr;  // not owned; compared only until found alive
    CDuiObject* m_pRoot = nullptr;  // not owned: the dialog or popup whose tree holds the object
    HWND m_hRootWnd = nullptr;  // the root's window when the anchor was made
};
