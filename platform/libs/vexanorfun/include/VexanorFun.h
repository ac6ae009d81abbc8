// Binary contract of the maker's function library Vexanor_Fun.dll, shared by the program and
// the stand-in library: the catalogue records and the entry points, which the library exports
// by ordinal only (the import library maps the names below to ordinals).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(VEXANORFUN_BUILD)
// The library exports through its .def files only, so nothing leaks out by name.
#define VEXANORFUN_API extern "C"
#else
#define VEXANORFUN_API extern "C" __declspec(dllimport)
#endif

// Every layout below is a wire format: packed, little-endian, UTF-16 texts in fixed fields
// whose writer keeps the terminator inside the field.
#pragma pack(push, 1)

struct SoftInfo {
    int32_t recordWord;        // handed back unchanged to Install; identifies the program
    int32_t reserved4;
    int32_t scoreTimes10;
    int32_t reserved12;
    int32_t flags;             // bit of value 4: the update is an official version
    int32_t softId;            // key of every other operation
    int32_t reserved24;
    int64_t size;              // installer size in bytes
    int64_t releaseTime;       // seconds since 1970-01-01 UTC
    uint8_t reserved44[144];
    wchar_t name[680];
    wchar_t downloadUrl[128];  // the installer's file name is the part after the last "\" or "/"
    wchar_t description[1024];
    wchar_t iconPath[520];     // relative to the program folder
};

struct SoftQuery {
    int32_t mode;        // 1 browse a category, 2 search, 0 update list
    int32_t offset;      // index of the first entry wanted
    int32_t count;       // entries wanted
    int32_t listKind;    // 1 catalogue, 2 updates, 4 installed software
    int32_t categoryId;  // 0 when the mode needs none
    int32_t sort;        // 1, 2 or 4; 0 for a search
    wchar_t keyword[260];
};

constexpr int kSoftPageCapacity = 50;

struct SoftPage {
    uint32_t count;  // entries filled
    uint32_t total;  // entries matching the request
    SoftInfo entries[kSoftPageCapacity];
};

struct UpdateSoftInfo {
    SoftInfo soft;
    wchar_t newVersion[64];
    uint8_t reserved5020[2264];
    wchar_t whatsNew[1024];  // "</br>" stands for a line break
};

struct UpdatePage {
    uint32_t count;
    UpdateSoftInfo entries[kSoftPageCapacity];
};

struct SoftCategory {
    int32_t categoryId;
    uint8_t reserved4[8];
    int32_t softCount;    // software in the category
    int32_t secondCount;  // entries the installed-software page asks for
    wchar_t name[64];
};

struct SoftCategoryList {
    uint32_t count;
    SoftCategory entries[kSoftPageCapacity];
};

// Flags of an installed program: a program the catalogue does not know, or a catalogue
// program (installed, update available).
constexpr int32_t kInstalledLocal = 0x8001;
constexpr int32_t kInstalledCatalogue = 0x6;

struct InstalledSoftInfo {
    int32_t softId;
    int32_t flags;
    uint8_t reserved8[72];
    wchar_t name[296];
    wchar_t text[908];
    wchar_t iconPath[520];
    SoftInfo soft;  // the catalogue record of a catalogue program
    uint8_t reserved8420[4440];
};

struct InstalledList {
    int32_t count;               // written by the library
    InstalledSoftInfo* entries;  // the caller's array of the request's count, owned by the caller
};

struct DownloadEvent {
    int32_t type;  // 1 in every notice the program sends
    int32_t code;  // 2 in every notice the program sends
    int32_t softId;
    wchar_t path[260];  // full path of the downloaded installer
};

#pragma pack(pop)

static_assert(sizeof(SoftInfo) == 4892, "SoftInfo is 4,892 bytes");
static_assert(offsetof(SoftInfo, scoreTimes10) == 8, "SoftInfo score");
static_assert(offsetof(SoftInfo, flags) == 16, "SoftInfo flags");
static_assert(offsetof(SoftInfo, softId) == 20, "SoftInfo id");
static_assert(offsetof(SoftInfo, size) == 28, "SoftInfo size");
static_assert(offsetof(SoftInfo, releaseTime) == 36, "SoftInfo release time");
static_assert(offsetof(SoftInfo, name) == 188, "SoftInfo name");
static_assert(offsetof(SoftInfo, downloadUrl) == 1548, "SoftInfo download URL");
static_assert(offsetof(SoftInfo, description) == 1804, "SoftInfo description");
static_assert(offsetof(SoftInfo, iconPath) == 3852, "SoftInfo icon path");
static_assert(sizeof(SoftQuery) == 544, "SoftQuery is 544 bytes");
static_assert(offsetof(SoftQuery, sort) == 20, "SoftQuery sort");
static_assert(offsetof(SoftQuery, keyword) == 24, "SoftQuery keyword");
static_assert(sizeof(SoftPage) == 244608, "SoftPage is 244,608 bytes");
static_assert(offsetof(SoftPage, entries) == 8, "SoftPage entries");
static_assert(sizeof(UpdateSoftInfo) == 9332, "UpdateSoftInfo is 9,332 bytes");
static_assert(offsetof(UpdateSoftInfo, whatsNew) == 7284, "UpdateSoftInfo what's new");
static_assert(sizeof(UpdatePage) == 466604, "UpdatePage is 466,604 bytes");
static_assert(sizeof(SoftCategory) == 148, "SoftCategory is 148 bytes");
static_assert(offsetof(SoftCategory, softCount) == 12, "SoftCategory count");
static_assert(offsetof(SoftCategory, secondCount) == 16, "SoftCategory second count");
static_assert(offsetof(SoftCategory, name) == 20, "SoftCategory name");
static_assert(sizeof(SoftCategoryList) == 7404, "SoftCategoryList is 7,404 bytes");
static_assert(sizeof(InstalledSoftInfo) == 12860, "InstalledSoftInfo is 12,860 bytes");
static_assert(offsetof(InstalledSoftInfo, flags) == 4, "InstalledSoftInfo flags");
static_assert(offsetof(InstalledSoftInfo, name) == 80, "InstalledSoftInfo name");
static_assert(offsetof(InstalledSoftInfo, text) == 672, "InstalledSoftInfo text");
static_assert(offsetof(InstalledSoftInfo, iconPath) == 2488, "InstalledSoftInfo icon path");
static_assert(offsetof(InstalledSoftInfo, soft) == 3528, "InstalledSoftInfo catalogue record");
static_assert(offsetof(InstalledSoftInfo, soft) + offsetof(SoftInfo, scoreTimes10) == 3536, "embedded score");
static_assert(offsetof(InstalledSoftInfo, soft) + offsetof(SoftInfo, size) == 3556, "embedded size");
static_assert(offsetof(InstalledSoftInfo, soft) + offsetof(SoftInfo, iconPath) == 7380, "embedded icon");
static_assert(sizeof(InstalledList) == 4 + sizeof(void*), "InstalledList is a count and a pointer");
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(InstalledList) == 8, "InstalledList is 8 bytes in the 32-bit program");
#endif
static_assert(sizeof(DownloadEvent) == 532, "DownloadEvent is 532 bytes");
static_assert(offsetof(DownloadEvent, path) == 12, "DownloadEvent path");

// Callbacks the program hands over. Both are callee-pops with every argument always passed,
// so the library and the program agree on the stack whatever the callee reads.
typedef int(__stdcall* DownloadEventProc)(const DownloadEvent* event);
typedef int(__stdcall* SoftTaskProc)(void* argument, int result);

// Software status answered by GetSoftStatus.
constexpr int kSoftInstalled = 2;
constexpr int kSoftNewerVersion = 4;
constexpr int kSoftNotInstalled = 8;

// Ready flags answered by GetReadyFlags.
constexpr int kReadyLists = 1;
constexpr int kReadyHome = 2;

// Entry points. The comment gives the ordinal, the only thing the library exports.
VEXANORFUN_API int __stdcall VexanorFun_SetServerUrl(const wchar_t* rootUrl);                            // 1
VEXANORFUN_API int __stdcall VexanorFun_GetCategoryList(int kind, int reserved1, int reserved2,
                                                        SoftCategoryList* list);                      // 2
VEXANORFUN_API int __stdcall VexanorFun_QuerySoftList(const SoftQuery* query, SoftPage* page);          // 3
VEXANORFUN_API int __stdcall VexanorFun_QueryUpdateList(const SoftQuery* query, UpdatePage* page);      // 4
VEXANORFUN_API int __stdcall VexanorFun_Uninstall(int dataWord, int mode, SoftTaskProc done);           // 5
VEXANORFUN_API int __stdcall VexanorFun_SubmitFeedback(const wchar_t* version, const wchar_t* contact,
                                                       const wchar_t* text);                          // 6
VEXANORFUN_API int __stdcall VexanorFun_GetSoftStatus(int softId);                                      // 7
VEXANORFUN_API int __stdcall VexanorFun_GetReadyFlags();                                                // 8
VEXANORFUN_API int __stdcall VexanorFun_QueryInstalledList(const SoftQuery* query, InstalledList* list); // 10
VEXANORFUN_API int __stdcall VexanorFun_RunSoft(int softId, int reserved);                              // 11
VEXANORFUN_API int __stdcall VexanorFun_Install(const wchar_t* installerPath, int recordWord, int softId,
                                                SoftTaskProc done);                                   // 14
VEXANORFUN_API int __stdcall VexanorFun_GetSoftInfo(int softId, SoftInfo* info);                        // 15
VEXANORFUN_API int __stdcall VexanorFun_SetDownloadEventCallback(DownloadEventProc callback);           // 16
VEXANORFUN_API int __stdcall VexanorFun_NotifyDownloadEvent(const DownloadEvent* event);                // 17
VEXANORFUN_API int __stdcall VexanorFun_IgnoreUpdate(int softId);                                       // 19
VEXANORFUN_API int __stdcall VexanorFun_SetSoftStatus(int softId, int status);                          // 20
VEXANORFUN_API int __stdcall VexanorFun_InitLibrary(int reserved, int mode);                            // 21
VEXANORFUN_API int __stdcall VexanorFun_ClearDownloadList();                                            // 22

// The program's view of the library.
namespace SoftLib {
inline int InitLibrary(int reserved, int mode) { return VexanorFun_InitLibrary(reserved, mode); }
inline int SetServerUrl(const wchar_t* rootUrl) { return VexanorFun_SetServerUrl(rootUrl); }
inline int SetDownloadEventCallback(DownloadEventProc callback) { return VexanorFun_SetDownloadEventCallback(callback); }
inline int GetReadyFlags() { return VexanorFun_GetReadyFlags(); }
inline int GetCategoryList(int kind, int reserved1, int reserved2, SoftCategoryList* list) {
    return VexanorFun_GetCategoryList(kind, reserved1, reserved2, list);
}
inline int QuerySoftList(const SoftQuery* query, SoftPage* page) { return VexanorFun_QuerySoftList(query, page); }
inline int QueryInstalledList(const SoftQuery* query, InstalledList* list) {
    return VexanorFun_QueryInstalledList(query, list);
}
inline int QueryUpdateList(const SoftQuery* query, UpdatePage* page) { return VexanorFun_QueryUpdateList(query, page); }
inline int GetSoftInfo(int softId, SoftInfo* info) { return VexanorFun_GetSoftInfo(softId, info); }
inline int GetSoftStatus(int softId) { return VexanorFun_GetSoftStatus(softId); }
inline int SetSoftStatus(int softId, int status) { return VexanorFun_SetSoftStatus(softId, status); }
inline int NotifyDownloadEvent(const DownloadEvent* event) { return VexanorFun_NotifyDownloadEvent(event); }
inline int Install(const wchar_t* installerPath, int recordWord, int softId, SoftTaskProc done) {
    return VexanorFun_Install(installerPath, recordWord, softId, done);
}
inline int RunSoft(int softId, int reserved) { return VexanorFun_RunSoft(softId, reserved); }
inline int Uninstall(int dataWord, int mode, SoftTaskProc done) { return VexanorFun_Uninstall(dataWord, mode, done); }
inline int IgnoreUpdate(int softId) { return VexanorFun_IgnoreUpdate(softId); }
inline int ClearDownloadList() { return VexanorFun_ClearDownloadList(); }
inline int SubmitFeedback(const wchar_t* version, const wchar_t* contact, const wchar_t* text) {
    return VexanorFun_SubmitFeedback(version, contact, text);
}
}  // namespace SoftLib
