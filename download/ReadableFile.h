// Two questions about an installer's path, asked by every caller alike (the pages' rows, the
// home page's natives, the download manager):
// - IsReadableFile: can it be installed now? A regular file this process can open for
//   reading. A folder, a device, a name the system refuses or a file that another process
//   holds without sharing reading is not an installer that can be installed now.
// - IsInstallerGone: may a finished download's record be dropped? Only when nothing is there
//   (or a folder or a device is). A file held for a moment by a scanner or a backup tool is
//   still the user's download: it cannot be installed now, but it is not gone.
// - IsSomethingAt: the one rule of "is something at this path" for the pages and the manager:
//   only the system's "no such file or folder", a name or drive it refuses say nothing is; any
//   other refusal (a file or share that does not answer now) says something may be.
#pragma once

bool IsSomethingAt(const wchar_t* path);
bool IsReadableFile(const wchar_t* path);
bool IsInstallerGone(const wchar_t* path);
