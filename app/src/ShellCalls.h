// The shell calls of the pages that wait for the user or leave the program: the message box,
// opening a folder in the shell and the folder picker. They go through one replaceable table,
// so a test answers them instead of a person.
#pragma once

#include <afxwin.h>

#include "WideText.h"

class CDlgBase;

struct ShellCalls {
    // The framework's message box, over the window that refuses or tells.
    int (*pfnMessageBox)(CDlgBase* owner, const wchar_t* text, const wchar_t* caption, UINT type);
    BOOL (*pfnOpenFolder)(const wchar_t* folder);  // verb "Open"
    // The picker, owned by the dialog that opens it and centred over it, starting at
    // BrowseInitialFolder; TRUE with the chosen item's file-system path ("" for an item without
    // one), FALSE when the user cancelled.
    BOOL (*pfnBrowseForFolder)(CDlgBase* owner, const wchar_t* title, CString& chosen);
};

const ShellCalls& AppShell();
void SetShellCalls(const ShellCalls* calls);  // null: back to the system's

// Where the folder picker opens: the program's static SettingFolderText, built among its first
// statics and defined beside them (each test program defines its own). It outlives the settings
// dialog, so a second opening starts where the last one left off.
extern CWideText SettingFolderText;
CWideText& BrowseInitialFolder();

// The picker's flags: file-system folders only, a status line, file-system ancestors. The
// "computers only" bit is left out on purpose: with it no folder at all can be chosen.
constexpr UINT kBrowseFolderFlags = 0x000D;
