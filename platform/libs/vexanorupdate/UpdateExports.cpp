// The exports of VexanorUpdate.dll: C calling convention, narrow ANSI texts, and no C++
// exception across the boundary.
#include <winsock2.h>
#include <windows.h>

#include "Updater.h"
#include "VexanorUpdate.h"

using VxUpdate::Updater;

namespace {

// Runs the call and answers onFailure when it throws. Each export passes the failure value of its
// own convention: 1 where the updater answers 0 for success, 0 where it answers 1.
template <typename Call>
int Guarded(Call call, int onFailure) {
    try {
        return call();
    } catch (...) {
        return onFailure;  // out of memory: a failure code, never an exception in the caller
    }
}

}  // namespace

extern "C" {

// The reserved output is zeroed before anything can fail and plays no further part.
int ZYV_CALL ZyvQueryUpdate(const char* serverUrl, const char* currentVersion, int* reserved) {
    if (reserved) *reserved = 0;
    return Guarded([&] { return Updater::Instance().Query(serverUrl, currentVersion); }, 1);
}

int ZYV_CALL ZyvGetIsSupportSilence(int* supported) {
    return Guarded([&] { return Updater::Instance().SilenceSupported(supported); }, 0);
}

// Answers 1 with the text copied, 2 with the needed size when the buffer is missing or too small,
// and 0 when there is no description.
int ZYV_CALL ZyvGetNewVersionInformation(char* buffer, unsigned int* size) {
    return Guarded([&] { return Updater::Instance().Description(buffer, size); }, 0);
}

// A buffer that is too small also answers 0 here; the caller tells it by the size written back.
int ZYV_CALL ZyvGetTargetVersion(char* buffer, int* size) {
    return Guarded([&] { return Updater::Instance().TargetVersion(buffer, size); }, 0);
}

// 0 means only that the download has started. How it ended is in the task list once the event is
// signalled.
int ZYV_CALL ZyvDownloadUpdate(void* event) {
    return Guarded([&] { return Updater::Instance().Download(static_cast<HANDLE>(event)); }, 1);
}

int ZYV_CALL ZyvGetTasksState(void* buffer, unsigned int* size) {
    return Guarded([&] { return Updater::Instance().Tasks(buffer, size); }, 1);
}

int ZYV_CALL ZyvApplyUpdate(int* result) {
    return Guarded([&] { return Updater::Instance().Apply(result); }, 1);
}

// Does not wait for the download to end.
int ZYV_CALL ZyvUpdateCancel(void) { return Updater::Instance().Cancel(); }

int ZYV_CALL ZyvDestroyUpdater(void) {
    return Guarded([&] { return Updater::Instance().Destroy(); }, 1);
}

// The lambda returns a number only because Guarded needs one.
void ZYV_CALL ZyvTest_SetAppFolder(const char* folder) {
    Guarded([&] { Updater::Instance().SetAppFolder(folder); return 0; }, 0);
}

void ZYV_CALL ZyvTest_SetTaskListPadding(unsigned int bytes) { Updater::Instance().SetTaskListPadding(bytes); }

// Zero brings the real total back.
void ZYV_CALL ZyvTest_SetReportedTotal(int bytes) { Updater::Instance().SetReportedTotal(bytes); }

}  // extern "C"
