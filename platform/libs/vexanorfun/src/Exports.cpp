// The entry points of Vexanor_Fun.dll. Each one keeps every C++ exception inside the library:
// the caller is C-convention code that cannot unwind through it.
#include "FunLibrary.h"
#include "VexanorFunTest.h"

#include <cwchar>
#include <exception>

namespace {

// Runs one entry point's work and passes its answer on. After an exception the fault is logged and
// the caller gets 0, the same value the calls use for failure or for nothing found. The body must
// return an int, so hooks around void methods return 1 themselves.
template <typename Body>
int Guarded(const wchar_t* entryPoint, Body body) {
    try {
        return body();
    } catch (const std::exception& fault) {
        FunLibrary::Instance().ReportFault(entryPoint, fault.what());
    } catch (...) {
        // Something other than a std::exception carries no text to log; ReportFault puts a fixed
        // wording in place of the null.
        FunLibrary::Instance().ReportFault(entryPoint, nullptr);
    }
    return 0;
}

// Called inside the guarded bodies, so the first call of the process, whichever it is, also builds
// the library there.
FunLibrary& Lib() { return FunLibrary::Instance(); }

}  // namespace

int __stdcall VexanorFun_SetServerUrl(const wchar_t* rootUrl) {
    return Guarded(L"SetServerUrl", [&] { return Lib().SetServerUrl(rootUrl); });
}
int __stdcall VexanorFun_GetCategoryList(int kind, int reserved1, int reserved2, SoftCategoryList* list) {
    return Guarded(L"GetCategoryList", [&] { return Lib().GetCategoryList(kind, reserved1, reserved2, list); });
}
int __stdcall VexanorFun_QuerySoftList(const SoftQuery* query, SoftPage* page) {
    return Guarded(L"QuerySoftList", [&] { return Lib().QuerySoftList(query, page); });
}
int __stdcall VexanorFun_QueryUpdateList(const SoftQuery* query, UpdatePage* page) {
    return Guarded(L"QueryUpdateList", [&] { return Lib().QueryUpdateList(query, page); });
}
// With synchronous callbacks, done runs before this call returns and on the caller's thread;
// Install behaves the same way.
int __stdcall VexanorFun_Uninstall(int dataWord, int mode, SoftTaskProc done) {
    return Guarded(L"Uninstall", [&] { return Lib().Uninstall(dataWord, mode, done); });
}
int __stdcall VexanorFun_SubmitFeedback(const wchar_t* version, const wchar_t* contact, const wchar_t* text) {
    return Guarded(L"SubmitFeedback", [&] { return Lib().SubmitFeedback(version, contact, text); });
}
// A 0 is ambiguous here: it stands for an id the library does not know as well as for a fault.
int __stdcall VexanorFun_GetSoftStatus(int softId) {
    return Guarded(L"GetSoftStatus", [&] { return Lib().GetSoftStatus(softId); });
}
// After a fault the 0 reads as nothing being ready yet, so a polling caller simply asks again.
int __stdcall VexanorFun_GetReadyFlags() {
    return Guarded(L"GetReadyFlags", [&] { return Lib().GetReadyFlags(); });
}
int __stdcall VexanorFun_QueryInstalledList(const SoftQuery* query, InstalledList* list) {
    return Guarded(L"QueryInstalledList", [&] { return Lib().QueryInstalledList(query, list); });
}
int __stdcall VexanorFun_RunSoft(int softId, int reserved) {
    return Guarded(L"RunSoft", [&] { return Lib().RunSoft(softId, reserved); });
}
int __stdcall VexanorFun_Install(const wchar_t* installerPath, int recordWord, int softId, SoftTaskProc done) {
    return Guarded(L"Install", [&] { return Lib().Install(installerPath, recordWord, softId, done); });
}
int __stdcall VexanorFun_GetSoftInfo(int softId, SoftInfo* info) {
    return Guarded(L"GetSoftInfo", [&] { return Lib().GetSoftInfo(softId, info); });
}
// Unless it is called from the callback itself, this waits until calls in flight have returned.
// The caller must therefore not hold a lock that its callback needs.
int __stdcall VexanorFun_SetDownloadEventCallback(DownloadEventProc callback) {
    return Guarded(L"SetDownloadEventCallback", [&] { return Lib().SetDownloadEventCallback(callback); });
}
int __stdcall VexanorFun_NotifyDownloadEvent(const DownloadEvent* event) {
    return Guarded(L"NotifyDownloadEvent", [&] { return Lib().NotifyDownloadEvent(event); });
}
int __stdcall VexanorFun_IgnoreUpdate(int softId) {
    return Guarded(L"IgnoreUpdate", [&] { return Lib().IgnoreUpdate(softId); });
}
int __stdcall VexanorFun_SetSoftStatus(int softId, int status) {
    return Guarded(L"SetSoftStatus", [&] { return Lib().SetSoftStatus(softId, status); });
}
int __stdcall VexanorFun_InitLibrary(int reserved, int mode) {
    return Guarded(L"InitLibrary", [&] { return Lib().InitLibrary(reserved, mode); });
}
int __stdcall VexanorFun_ClearDownloadList() {
    return Guarded(L"ClearDownloadList", [&] { return Lib().ClearDownloadList(); });
}

// ---- test hooks ----

int VxFunTest_Reset(int keepState) {
    return Guarded(L"VxFunTest_Reset", [&] { return Lib().Reset(keepState != 0); });
}
int VxFunTest_SetReadyBits(int bits) {
    return Guarded(L"VxFunTest_SetReadyBits", [&] { Lib().ForceReadyBits(bits); return 1; });
}
int VxFunTest_SetReadyDelays(int listMs, int homeMs) {
    return Guarded(L"VxFunTest_SetReadyDelays", [&] { Lib().SetReadyDelays(listMs, homeMs); return 1; });
}
int VxFunTest_FailNextQuery(int ordinal) {
    return Guarded(L"VxFunTest_FailNextQuery", [&] { Lib().FailNextQuery(ordinal); return 1; });
}
int VxFunTest_ForceSoftStatus(int softId, int status) {
    return Guarded(L"VxFunTest_ForceSoftStatus", [&] { Lib().ForceSoftStatus(softId, status); return 1; });
}
int VxFunTest_SetCallbackMode(int async, int delayMs) {
    return Guarded(L"VxFunTest_SetCallbackMode", [&] { Lib().SetCallbackMode(async != 0, delayMs); return 1; });
}
// The callback's own result passes through unchanged, so in synchronous mode a -1 can come from
// the callback as well as from there being none.
int VxFunTest_FireNotice(int softId, const wchar_t* path, int fromOwnThread) {
    return Guarded(L"VxFunTest_FireNotice", [&] { return Lib().FireNotice(softId, path, fromOwnThread != 0); });
}
int VxFunTest_HoldStateSaves(int hold) {
    return Guarded(L"VxFunTest_HoldStateSaves", [&] { Lib().HoldStateSaves(hold != 0); return 1; });
}
int VxFunTest_HoldSharedLock(int hold) {
    return Guarded(L"VxFunTest_HoldSharedLock", [&] { return Lib().HoldSharedLock(hold != 0) ? 1 : 0; });
}
int VxFunTest_WaitIdle(int timeoutMs) {
    return Guarded(L"VxFunTest_WaitIdle", [&] { return Lib().WaitIdle(timeoutMs) ? 1 : 0; });
}
int VxFunTest_GetJournal(wchar_t* out, int cch) {
    // Answers the full length even when the copy is cut: with 500 characters and cch 100, out gets
    // 99 characters and the terminator, and the answer is 500. A call with null out therefore
    // measures the text, though further calls may lengthen it before the next one.
    return Guarded(L"VxFunTest_GetJournal", [&] {
        std::wstring text = Lib().Log().JournalText();
        // The test for cch above 0 also keeps cch - 1 from going negative before the cast to
        // size_t. With cch 1 just the terminator is written.
        if (out && cch > 0) {
            size_t length = text.size() < static_cast<size_t>(cch - 1) ? text.size() : static_cast<size_t>(cch - 1);
            wmemcpy(out, text.data(), length);
            out[length] = L'\0';
        }
        return static_cast<int>(text.size());
    });
}
int VxFunTest_ClearJournal() {
    return Guarded(L"VxFunTest_ClearJournal", [&] { Lib().Log().ClearJournal(); return 1; });
}
int VxFunTest_GetDataFolder(wchar_t* out, int cch) {
    return Guarded(L"VxFunTest_GetDataFolder", [&] {
        std::wstring folder = Lib().DataFolder();
        // Unlike the journal, the folder is not cut to fit: a path of 20 characters needs cch 21
        // or more, otherwise the answer is 0 and out stays untouched.
        if (!out || cch <= static_cast<int>(folder.size())) return 0;
        // The extra character is the terminator, which c_str guarantees.
        wmemcpy(out, folder.c_str(), folder.size() + 1);
        return static_cast<int>(folder.size());
    });
}
