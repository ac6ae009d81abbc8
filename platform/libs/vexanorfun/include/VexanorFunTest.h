// Test hooks of the Vexanor_Fun.dll stand-in: named exports (C convention) that the real
// library does not have. Only tests and the demo set-up use them.
#pragma once

#include "VexanorFun.h"

// Stops the library's thread, forgets the callback, the call journal and every forced value,
// reads the catalogue again and then the state file with the changes in "state.journal" beside
// it; keepState 0 deletes the state file and empties that journal first.
// Answers 1 when the catalogue was read.
VEXANORFUN_API int VxFunTest_Reset(int keepState);

// bits >= 0: GetReadyFlags answers exactly these bits from now on; -1: back to the delays.
VEXANORFUN_API int VxFunTest_SetReadyBits(int bits);

// Delays after InitLibrary before bit 0 (lists) and bit 1 (home) are reported.
VEXANORFUN_API int VxFunTest_SetReadyDelays(int listMs, int homeMs);

// The next call of the given query ordinal (2, 3, 4, 10 or 15; 0 for any of them) answers
// failure and fills nothing.
VEXANORFUN_API int VxFunTest_FailNextQuery(int ordinal);

// status >= 0: GetSoftStatus answers it for this software from now on (also values the demo
// catalogue never yields, such as 4 alone); -1: back to the catalogue's answer.
VEXANORFUN_API int VxFunTest_ForceSoftStatus(int softId, int status);

// Completion callbacks of Install and Uninstall: synchronous (async 0) or from the library's
// own thread after delayMs.
VEXANORFUN_API int VxFunTest_SetCallbackMode(int async, int delayMs);

// Sends {1, 2, softId, path} to the registered download-event callback, synchronously or
// from the library's own thread. Answers the callback's result (synchronous), 1 when queued,
// -1 without a callback.
VEXANORFUN_API int VxFunTest_FireNotice(int softId, const wchar_t* path, int fromOwnThread);

// hold 1: the state file is not rewritten until hold 0 (or a reset, or the withdrawal of the
// download-event callback) lets the newest state be written; every change still goes to the
// journal beside it before its call answers.
VEXANORFUN_API int VxFunTest_HoldStateSaves(int hold);

// hold 1: the calling thread takes the lock that every process loading the library from this
// folder shares around its changes (waiting as long as a change would), as another process
// busy with the files would hold it; answers 1 when taken. hold 0 (on the same thread) lets go.
VEXANORFUN_API int VxFunTest_HoldSharedLock(int hold);

// Waits until the library's thread has nothing queued, no callback runs and the state file
// holds every change; 1 when idle.
VEXANORFUN_API int VxFunTest_WaitIdle(int timeoutMs);

// The call journal: one line per entry-point call, "<ordinal> <name>(<arguments>) = <result>".
// Copies it into out (cch characters with the terminator) and answers its length.
VEXANORFUN_API int VxFunTest_GetJournal(wchar_t* out, int cch);
VEXANORFUN_API int VxFunTest_ClearJournal();

// The folder of the library's files (catalogue.xml, state.xml, state.journal, feedback.txt,
// VexanorFun.log).
VEXANORFUN_API int VxFunTest_GetDataFolder(wchar_t* out, int cch);
