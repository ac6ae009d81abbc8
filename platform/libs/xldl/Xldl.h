// Contract of the download engine xldl.dll, shared by the program and the stand-in.
// The program loads the library at run time and looks every entry point up by name, so it
// still starts when the engine is missing. C calling convention, undecorated names.
// Records are passed by address and are byte-exact (pack 1): the engine writes into blocks
// the program allocated, and the offsets below are the ones both sides rely on.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#define XLDL_CALL __cdecl

// A task; pointer-sized so that no build truncates it. 0 means none.
typedef intptr_t XlTaskHandle;

// Engine states of a task.
enum {
    XL_STATE_NONE = 0,        // no such task (query of an unknown handle)
    XL_STATE_FAILED = 1,      // network failure, short body, refused by the server
    XL_STATE_PAUSED = 2,      // stopped (or created, not started); the partial file is kept
    XL_STATE_DOWNLOADING = 3,
    XL_STATE_COMPLETE = 4,    // the file has its final name
    XL_STATE_STARTING = 5,    // passing: started, no answer from the server yet
    XL_STATE_STOPPING = 6     // passing: stop asked, the transfer is winding down
};

#pragma pack(push, 1)

// Everything the engine needs to create a task. Texts UTF-16, zero-terminated.
typedef struct XlTaskParam {
    int32_t reserved0;
    wchar_t url[8264];         // 4
    wchar_t fileName[260];     // 16,532
    uint8_t reserved17052[520];
    wchar_t saveFolder[260];   // 17,572
    uint8_t reserved18092[4];
    int32_t option18096;       // the program writes 0
    uint8_t reserved18100[256];
    int32_t options18356[4];   // the program writes 0, 5, 0, 1
    uint8_t reserved18372[8192];
} XlTaskParam;

// A task's status as the engine reports it.
typedef struct XlTaskInfo {
    int32_t state;             // XL_STATE_*
    int32_t reserved4;
    wchar_t fileName[260];     // 8: the task's file name (the final one, without folder)
    uint8_t reserved528[536];
    float fraction;            // 1,064: downloaded part, 0.0 to 1.0
    uint8_t reserved1068[96];
    uint8_t flag1164;
    float value1165;           // 1,165: not 4-byte aligned
    uint8_t reserved1169[260];
} XlTaskInfo;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(XlTaskParam) == 26564, "XlTaskParam size");
static_assert(offsetof(XlTaskParam, url) == 4, "XlTaskParam url");
static_assert(offsetof(XlTaskParam, fileName) == 16532, "XlTaskParam fileName");
static_assert(offsetof(XlTaskParam, saveFolder) == 17572, "XlTaskParam saveFolder");
static_assert(offsetof(XlTaskParam, option18096) == 18096, "XlTaskParam option18096");
static_assert(offsetof(XlTaskParam, options18356) == 18356, "XlTaskParam options18356");
static_assert(sizeof(XlTaskInfo) == 1429, "XlTaskInfo size");
static_assert(offsetof(XlTaskInfo, fileName) == 8, "XlTaskInfo fileName");
static_assert(offsetof(XlTaskInfo, fraction) == 1064, "XlTaskInfo fraction");
static_assert(offsetof(XlTaskInfo, flag1164) == 1164, "XlTaskInfo flag1164");
static_assert(offsetof(XlTaskInfo, value1165) == 1165, "XlTaskInfo value1165");
#endif

// The entry points, as the program looks them up (the names are the function names).
typedef int(XLDL_CALL* XL_Init_t)(void);               // non-zero: ready; 0 when the companion is missing
typedef int(XLDL_CALL* XL_UnInit_t)(void);             // ends every task and the companion
// 0 on failure, also when the task's longest path (its record's) would not be shorter than
// MAX_PATH characters, and for a file name that is no plain file of the folder (a device name
// such as CON or COM1 with any extension, a name ending in a dot or a space, a separator, a
// stream, a wildcard, a control character, or the engine's own suffixes ".xltd" and ".xltd.cfg").
// From its first start until it completes or is deleted, a task holds its temporary file and
// record open without write or delete sharing.
typedef XlTaskHandle(XLDL_CALL* XL_CreateTask_t)(const XlTaskParam* param);
typedef int(XLDL_CALL* XL_DeleteTask_t)(XlTaskHandle task);
typedef int(XLDL_CALL* XL_StartTask_t)(XlTaskHandle task);  // non-zero: started (resumes a partial file)
typedef int(XLDL_CALL* XL_StopTask_t)(XlTaskHandle task);   // non-zero: stopping or stopped
// Answers non-zero for a known task. An unknown handle (or 0) gets state 0, fraction 0 and
// an empty name, and 0.
typedef int(XLDL_CALL* XL_QueryTaskInfoEx_t)(XlTaskHandle task, XlTaskInfo* info);
// Removes the temporary file of the file named by the parameter's file name and folder, and
// the record beside it (never the finished file), only when the record is in the engine's own
// form, no process holds either file open and neither is a link or has another name (a hard
// link); a temporary file without such a record is left alone. Non-zero when neither file is
// there afterwards.
typedef int(XLDL_CALL* XL_DelTempFile_t)(const XlTaskParam* param);
// The nine entry points the program looks up but never calls take nothing and answer 0:
// XL_QueryTaskInfo, XL_SetSpeedLimit, XL_SetUploadSpeedLimit, XL_SetProxy, XL_SetUserAgent,
// XL_GetFileSizeWithUrl, XL_ParseThunderPrivateUrl, XL_SetAdditionInfo, XL_SetFileIdAndSize.
typedef int(XLDL_CALL* XL_Unused_t)(void);

// Where the engine keeps a download until it is complete: the final path plus this suffix.
#define XLDL_TEMP_SUFFIX L".xltd"
// Beside a temporary file: the URL and the validators a resume of it needs.
#define XLDL_RECORD_SUFFIX L".xltd.cfg"
// The companion program, relative to the folder of xldl.dll.
#define XLDL_COMPANION L"download\\MiniThunderPlatform.exe"

// Test hooks (exported under these names; the program never calls them). XL_UnInit ends
// every refusal and gate and restores the usual stall time.
// Stops the task's transfer and makes it report the state and fraction until it is started,
// stopped or deleted. 0 for an unknown task.
typedef int(XLDL_CALL* XLTest_SetTaskState_t)(XlTaskHandle task, int state, float fraction);
// Copies up to `capacity` of the states the task has been in, oldest first; answers their number.
typedef int(XLDL_CALL* XLTest_StateHistory_t)(XlTaskHandle task, int* states, int capacity);
// answered 0: the task's queries answer 0 and leave the caller's block as it was, as an
// engine that cannot tell does; 1: answered again. 0 for an unknown task.
typedef int(XLDL_CALL* XLTest_SetQueryAnswered_t)(XlTaskHandle task, int answered);
// refuse non-zero: every XL_StartTask answers 0 and starts nothing, until called with 0.
typedef int(XLDL_CALL* XLTest_RefuseStarts_t)(int refuse);
// A transfer that receives nothing for this long, or whose answer's head is not whole this
// long after its request, fails (0: back to the usual 30 s).
typedef int(XLDL_CALL* XLTest_SetStallTimeout_t)(unsigned long milliseconds);
// The companion's process id while the engine is initialised, else 0.
typedef unsigned long(XLDL_CALL* XLTest_CompanionProcessId_t)(void);
// Sets `event` (a Win32 event handle the caller keeps open) each time a transfer of any task
// has ended, right after its task turned complete, paused or failed; null: no more. Lets a
// caller learn of the end without polling against the transfer.
typedef int(XLDL_CALL* XLTest_SetEndEvent_t)(void* event);
// `gate`, an auto-reset event the caller keeps open: every transfer that was told to stop
// waits until the gate is set before it writes down its part and ends (one transfer per set);
// null: no more. Lets a caller keep a stop in progress for as long as it needs.
typedef int(XLDL_CALL* XLTest_SetStopGate_t)(void* gate);

#ifdef __cplusplus
}
#endif
