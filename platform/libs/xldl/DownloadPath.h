// The rules of a download's paths: how a folder and a name are joined, how a folder's final
// separators go, and whether the engine can keep a download at a path. The engine (xldl.dll)
// and the program share no library, so both build them from this one header.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "Xldl.h"

namespace DownloadPath {

// The system's plain file calls take paths of at most this many characters.
constexpr size_t kLongestPath = MAX_PATH - 1;
// Beside a download go its part and its record; the record's name is the longer.
constexpr size_t kRecordSuffixLength = sizeof(XLDL_RECORD_SUFFIX) / sizeof(wchar_t) - 1;
// Room kept for an installer's file name when a download folder is chosen.
constexpr size_t kInstallerNameRoom = 64;
// The longest folder (its full path, without a final separator) in which installers named
// with up to kInstallerNameRoom characters fit, by Fits below.
constexpr size_t kLongestFolder = kLongestPath - kRecordSuffixLength - 1 - kInstallerNameRoom;

inline bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Whether anything (a file, a folder, a link) has this name.
inline bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || IsSeparator(folder.back())) return folder + name;
    return folder + L"\\" + name;
}

// The folder without its final separators; a drive's root ("C:\") keeps its own.
inline std::wstring TrimFolder(std::wstring folder) {
    while (folder.size() > 3 && IsSeparator(folder.back())) folder.pop_back();
    return folder;
}

// Whether the engine can keep a download at this path: its record's full path, the longest
// of its paths, fits what the system takes.
inline bool Fits(const std::wstring& path) {
    const std::wstring record = path + XLDL_RECORD_SUFFIX;
    // As written too: a path resolved shorter ("..") must still fit the callers' fields.
    if (path.empty() || record.size() > kLongestPath) return false;
    const DWORD needed = ::GetFullPathNameW(record.c_str(), 0, nullptr, nullptr);  // with the terminator
    return needed > 0 && needed - 1 <= kLongestPath;
}

// The path of the download named `name` in `folder`, or "" when the engine cannot keep it
// there: a shortened path would name another file, maybe outside the folder.
inline std::wstring In(const std::wstring& folder, const std::wstring& name) {
    const std::wstring path = Join(folder, name);
    return Fits(path) ? path : std::wstring();
}

inline bool FolderFitsInstallers(const std::wstring& folder) {
    return Fits(Join(folder, std::wstring(kInstallerNameRoom, L'x')));
}

}  // namespace DownloadPath
