/*
 * Reads a path's attributes without opening the file and folds them into one number.
 */
#include "DuiFileStamp.h"

ULONGLONG DuiFileStamp(LPCWSTR lpszPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(lpszPath, GetFileExInfoStandard, &data)) return 0;
    const ULONGLONG ullWritten =
        (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    const ULONGLONG ullSize = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // The multiplier is odd, so different sizes give different products even after wrapping.
    const ULONGLONG ullStamp = ullWritten ^ (ullSize * 0x9E3779B97F4A7C15ull);
    return ullStamp != 0 ? ullStamp : 1;
}
