// DuiRunCommand: the command of a "run:" action, taken apart into what to start and how.
//   [admin@]command[&]   where command is "file[|parameters]" when it names an ".exe", else a
//   string-table key whose value is such a command; "{platpath}" at its start stands for the
//   program folder.
#pragma once

#include <afxwin.h>

struct DuiRunCommand {
    CString strFile;  // canonicalised when the shell can
    CString strParams;  // "" when the command has no "|"
    BOOL bAdmin = FALSE;  // start through "runas"
    BOOL bWait = FALSE;  // wait for the program to end

    // FALSE (nothing to run) for an empty command. The markers "admin@", ".exe" and
    // "{platpath}" are found without regard to case; the text itself keeps its case, since
    // file systems and programs may care about it.
    static BOOL Parse(const CString& strCommand, DuiRunCommand& command);
};

// The shell's canonical form of a path (at most MAX_PATH characters); the text is replaced
// only on success.
BOOL CanonicalizePath(CString& strPath);
