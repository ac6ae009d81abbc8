#include "ReadableFile.h"

#include <windows.h>

bool IsReadableFile(const wchar_t* path) {
    if (path == nullptr || path[0] == L'\0') return false;
    // The attributes first: most paths asked about are not there (a page asks for each of its
    // rows on every tick), and under Wine the question costs a fiftieth of an open.
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A device's name ("nul", "com1") in any folder opens too, as a character device.
    const bool regular = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return regular;
}

namespace {

// Whether attributes that could not be read still leave something at the path.
bool RefusalLeavesSomething(DWORD error) {
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME &&
           error != ERROR_BAD_PATHNAME && error != ERROR_INVALID_DRIVE;
}

}  // namespace

bool IsSomethingAt(const wchar_t* path) {
    if (path == nullptr || path[0] == L'\0') return false;
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES || RefusalLeavesSomething(GetLastError());
}

bool IsInstallerGone(const wchar_t* path) {
    if (path == nullptr || path[0] == L'\0') return true;
    const DWORD attributes = GetFileAttributesW(path);
    // Only the system's "no such file" says the installer is gone; any other refusal (a file
    // or share that does not answer now) says nothing about it.
    if (attributes == INVALID_FILE_ATTRIBUTES) return !RefusalLeavesSomething(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    // Attribute access is never refused for sharing, so a held file opens here; a device's
    // name ("nul", "com1") answers attributes too and is told apart by its type.
    HANDLE file = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;  // there, not to be looked into now
    const bool device = GetFileType(file) != FILE_TYPE_DISK;
    CloseHandle(file);
    return device;
}
