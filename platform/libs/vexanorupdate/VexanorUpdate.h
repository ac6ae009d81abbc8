// Contract of the self-update library VexanorUpdate.dll, shared by the program and the
// stand-in. Bound at load; C calling convention; every text is narrow, in the ANSI code page.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef VEXANORUPDATE_BUILD
#define ZYV_API
#else
#define ZYV_API __declspec(dllimport)
#endif
#define ZYV_CALL __cdecl

// Results of ZyvQueryUpdate (and codes in the task status text); the program's table of
// texts for them is its own. 0, 7 and 8 offer a new version, 5 is up to date.
enum {
    ZYV_NEW_VERSION = 0,
    ZYV_INIT_FAILED = 2,       // no URL or current version, or a version that is no version
    ZYV_BAD_RESPONSE = 4,      // server unreachable, or not 200
    ZYV_UP_TO_DATE = 5,
    ZYV_UNSUPPORTED = 7,       // new version; this one is no longer supported
    ZYV_FORCED = 8,            // new version to be installed without asking
    ZYV_BAD_CONTENT = 9,       // the manifest names no valid version
    ZYV_UNKNOWN_RESPONSE = 10, // the manifest asks for a code this library does not know
    ZYV_NO_PACKAGE = 11,
    ZYV_BAD_PACKAGE_URL = 12,
    ZYV_NETWORK_FAILED = 13,
    ZYV_DOWNLOAD_CANCELLED = 14,
    ZYV_REPLACE_FAILED = 23,    // "Version.ini" cannot be replaced (a folder, read-only, held)
    ZYV_NO_VERSION_OBJECT = 26, // download asked for while no new version is on offer
    ZYV_WRONG_STATE = 27,       // download already running, or apply before a finished download
    ZYV_DOWNLOAD_FAILED = 28,
    ZYV_FOLDER_FAILED = 31,     // "update\" cannot be made
    ZYV_QUERY_FIRST = 33
};

// States of a task in the task list.
enum { ZYV_TASK_WAITING = 0, ZYV_TASK_DOWNLOADING = 1, ZYV_TASK_FINISHED = 2, ZYV_TASK_FAILED = 3, ZYV_TASK_CANCELLED = 4 };

#pragma pack(push, 1)
typedef struct UpdateTaskRecord {
    char name[256];          // text 1: the package's file name
    char url[1024];          // text 2: where it comes from
    char localPath[1024];    // text 3: where it is kept ("update\" in the program folder)
    char version[1024];      // text 4: the version it brings
    int32_t state;           // 3,328: ZYV_TASK_*
    char status[128];        // text 5: "<code> <text>" of the last outcome, empty while running
    int32_t done;            // 3,460: bytes received
    int32_t total;           // 3,464: bytes expected (0 while unknown)
    uint8_t silent;          // flag 1: the offer may be installed without asking
    uint8_t forced;          // flag 2: code 8
    uint8_t keepsFiles;      // flag 3: 1, applying replaces no program file
    uint8_t padding;
} UpdateTaskRecord;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(UpdateTaskRecord) == 3472, "UpdateTaskRecord size");
static_assert(offsetof(UpdateTaskRecord, state) == 3328, "UpdateTaskRecord state");
static_assert(offsetof(UpdateTaskRecord, status) == 3332, "UpdateTaskRecord status");
static_assert(offsetof(UpdateTaskRecord, done) == 3460, "UpdateTaskRecord done");
static_assert(offsetof(UpdateTaskRecord, total) == 3464, "UpdateTaskRecord total");
static_assert(offsetof(UpdateTaskRecord, silent) == 3468, "UpdateTaskRecord flags");
#endif

// Reads "manifest.ini" at `serverUrl` and compares its version with `currentVersion`.
ZYV_API int ZYV_CALL ZyvQueryUpdate(const char* serverUrl, const char* currentVersion, int* reserved);
// Sets *supported to 1 when the offer may be downloaded without asking.
ZYV_API int ZYV_CALL ZyvGetIsSupportSilence(int* supported);
// Two calls: (null, 0) answers 0 when there is nothing to read, else 2 with *size = bytes
// needed; then (buffer, size) answers 1 with the NUL-terminated description.
ZYV_API int ZYV_CALL ZyvGetNewVersionInformation(char* buffer, unsigned int* size);
// Writes the offered version's number when it fits in *size bytes (answers 1); else sets
// *size to the bytes needed and answers 0.
ZYV_API int ZYV_CALL ZyvGetTargetVersion(char* buffer, int* size);
// Starts downloading the offered package on the library's thread; 0 when started. The
// event is signalled once when the download has ended, whatever the outcome.
ZYV_API int ZYV_CALL ZyvDownloadUpdate(void* event);
// Two calls: (null, 0) answers 2 with *size = bytes of the task list; then (buffer, size)
// answers 0 with the buffer filled with UpdateTaskRecords.
ZYV_API int ZYV_CALL ZyvGetTasksState(void* buffer, unsigned int* size);
// Installs the downloaded version: writes its number into "Version.ini" of the program
// folder and keeps the package in "update\"; no program file is replaced. 0 on success;
// ZYV_REPLACE_FAILED leaves "Version.ini" as it was, and the apply may be tried again.
ZYV_API int ZYV_CALL ZyvApplyUpdate(int* result);
// Asks a running download to end; returns at once.
ZYV_API int ZYV_CALL ZyvUpdateCancel(void);
// Cancels, waits a limited time for the download thread and forgets everything.
ZYV_API int ZYV_CALL ZyvDestroyUpdater(void);

// Test hooks (the program never calls them).
// The folder that stands for the program folder (null or "" for the real one).
ZYV_API void ZYV_CALL ZyvTest_SetAppFolder(const char* folder);
// Adds bytes to the reported size of the task list, which then is no multiple of a record.
ZYV_API void ZYV_CALL ZyvTest_SetTaskListPadding(unsigned int bytes);
// The total the task list reports instead of the real one (0: the real one), as a library
// that expected fewer bytes than came.
ZYV_API void ZYV_CALL ZyvTest_SetReportedTotal(int bytes);

#ifdef __cplusplus
}
#endif
