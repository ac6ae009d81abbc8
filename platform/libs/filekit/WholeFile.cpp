#include "WholeFile.h"

#include <windows.h>

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    // Closes now, keeping the last error of the step before.
    void Close() {
        if (!IsOpen()) return;
        const DWORD error = ::GetLastError();
        ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        ::SetLastError(error);
    }

private:
    HANDLE m_handle;
};

// Deletes the temporary of a failed step; the step's error stays the last error.
VxWholeFile::Step Abandon(const std::wstring& temporary, VxWholeFile::Step step) {
    const DWORD error = ::GetLastError();
    ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(temporary.c_str());
    ::SetLastError(error != 0 ? error : ERROR_WRITE_FAULT);
    return step;
}

VxWholeFile::Step MoveOver(const std::wstring& temporary, const std::wstring& path) {
    if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Abandon(temporary, VxWholeFile::Step::Move);
    return VxWholeFile::Step::Done;
}

}  // namespace

namespace VxWholeFile {

Step FlushAndReplace(const std::wstring& temporary, const std::wstring& path) {
    FileHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.IsOpen()) return Abandon(temporary, Step::Write);
    const bool flushed = ::FlushFileBuffers(file.Get()) != FALSE;
    file.Close();
    if (!flushed) return Abandon(temporary, Step::Write);
    return MoveOver(temporary, path);
}

Step Replace(const std::wstring& path, const std::string& bytes) {
    const std::wstring temporary = path + L".tmp";
    FileHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.IsOpen()) return Step::Create;  // what is in its place is not ours to delete
    DWORD written = 0;
    const bool whole = ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size() && ::FlushFileBuffers(file.Get());
    file.Close();
    if (!whole) return Abandon(temporary, Step::Write);
    return MoveOver(temporary, path);
}

}  // namespace VxWholeFile
