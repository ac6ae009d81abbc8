// CRC-32 of zip entries (the same values as zlib's crc32), folded with carry-less
// multiplication where the processor has it: checking every extracted entry then costs a
// fraction of inflating it.
#pragma once

#include <windows.h>

#include <cstddef>

// Continues `crc` (0 to start) over the bytes, like crc32(crc, data, size).
DWORD ZipCrc32(DWORD crc, const BYTE* data, size_t size);
