// The one answer to "is the installer there" for every caller that asks (the pages' rows, the
// home page's natives, the download manager): a regular file this process can open for
// reading. A folder, a device, a name the system refuses or a file that another process holds
// without sharing reading is not an installer that can be installed now, so each of them
// counts as absent everywhere alike.
#pragma once

bool IsReadableFile(const wchar_t* path);
