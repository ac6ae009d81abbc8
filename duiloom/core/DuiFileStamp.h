// A file's state as one number, to tell whether it changed since it was read: the time of its
// last write and its size, mixed so that a change of either changes the stamp down to one tick
// of the time. A file that cannot be read has the stamp 0; any other stamp is not 0.
#pragma once

#include <afxwin.h>

ULONGLONG DuiFileStamp(LPCWSTR lpszPath);
