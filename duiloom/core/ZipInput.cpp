#include "ZipInput.h"

#include <algorithm>
#include <cstring>

ZipInput::ZipInput(const BYTE* block, DWORD length) : m_canSeek(TRUE), m_block(block), m_length(length)
{
}

ZipInput::ZipInput(HANDLE file) : m_fromHandle(TRUE), m_file(file)
{
    m_canSeek = GetFileType(file) == FILE_TYPE_DISK;
    LARGE_INTEGER zero = {}, position = {};
    if (m_canSeek && SetFilePointerEx(file, zero, &position, FILE_CURRENT))
        m_initialOffset = static_cast<DWORD>(position.QuadPart);
}

ZipInput::~ZipInput()
{
    if (m_fromHandle && m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
}

DWORD ZipInput::Tell() const
{
    if (!m_fromHandle)
        return m_position - m_initialOffset;
    LARGE_INTEGER zero = {}, position = {};
    if (!m_canSeek || !SetFilePointerEx(m_file, zero, &position, FILE_CURRENT))
        return static_cast<DWORD>(-1);
    return static_cast<DWORD>(position.QuadPart - m_initialOffset);
}

int ZipInput::Seek(LONGLONG offset, int origin)
{
    if (!m_canSeek)
        return kSeekUnseekable;
    LONGLONG base = 0;
    switch (origin) {
    case ZIP_SEEK_SET: base = m_initialOffset; break;
    case ZIP_SEEK_CUR: base = m_fromHandle ? -1 : m_position; break;
    case ZIP_SEEK_END: base = m_fromHandle ? -1 : m_length; break;
    default: return kSeekBadOrigin;
    }
    if (m_fromHandle) {
        LARGE_INTEGER distance;
        distance.QuadPart = origin == ZIP_SEEK_SET ? base + offset : offset;
        DWORD method = origin == ZIP_SEEK_SET ? FILE_BEGIN : origin == ZIP_SEEK_CUR ? FILE_CURRENT : FILE_END;
        return SetFilePointerEx(m_file, distance, nullptr, method) ? 0 : kSeekFailed;
    }
    LONGLONG target = base + offset;
    if (target < 0 || target > 0xFFFFFFFFLL)
        return kSeekFailed;
    m_position = static_cast<DWORD>(target);
    return 0;
}

DWORD ZipInput::Read(void* buffer, DWORD itemSize, DWORD itemCount)
{
    if (itemSize == 0 || itemCount == 0)
        return 0;
    ULONGLONG wanted = static_cast<ULONGLONG>(itemSize) * itemCount;
    if (wanted > 0xFFFFFFFFULL)
        return 0;
    if (m_fromHandle) {
        DWORD read = 0;
        if (!ReadFile(m_file, buffer, static_cast<DWORD>(wanted), &read, nullptr))
            m_readError = TRUE;
        return read / itemSize;
    }
    DWORD available = m_position < m_length ? m_length - m_position : 0;
    DWORD items = std::min<ULONGLONG>(available, wanted) / itemSize;
    if (items > 0) {
        memcpy(buffer, m_block + m_position, static_cast<size_t>(items) * itemSize);
        m_position += items * itemSize;
    }
    return items;
}

const BYTE* ZipInput::BytesAt(LONGLONG offset, DWORD size) const
{
    if (m_fromHandle || offset < 0)
        return nullptr;
    const ULONGLONG start = static_cast<ULONGLONG>(m_initialOffset) + static_cast<ULONGLONG>(offset);
    if (start > m_length || m_length - start < size)
        return nullptr;
    return m_block + start;
}

bool ZipInput::ReadUInt16(DWORD* value)
{
    BYTE bytes[2];
    if (!ReadExact(bytes, sizeof(bytes)))
        return false;
    *value = bytes[0] | (bytes[1] << 8);
    return true;
}

bool ZipInput::ReadUInt32(DWORD* value)
{
    BYTE bytes[4];
    if (!ReadExact(bytes, sizeof(bytes)))
        return false;
    *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<DWORD>(bytes[3]) << 24);
    return true;
}
