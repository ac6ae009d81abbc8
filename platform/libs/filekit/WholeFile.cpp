#include "WholeFile.h"

#include <windows.h>

#include <atomic>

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

// The process id tells two processes' temporaries apart, the number two of one process.
std::wstring TemporaryFor(const std::wstring& path) {
    static std::atomic<unsigned long> s_number{0};
    return path + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++s_number) + L".tmp";
}

// A file that is open at the moment of the move (a reader, another writer's own move) cannot
// be replaced under Wine whatever its sharing, nor without delete sharing under Windows: such
// a hold lasts moments, so the move is tried again a few times before it counts as failed.
bool MoveWithRetry(const std::wstring& from, const std::wstring& to, DWORD flags) {
    constexpr int kTries = 8;
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
        const DWORD error = ::GetLastError();
        if (attempt == kTries || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) return false;
        ::Sleep(static_cast<DWORD>(attempt * 4));
        ::SetLastError(error);
    }
}

bool Flush(const std::wstring& file) {
    FileHandle handle(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    return handle.IsOpen() && ::FlushFileBuffers(handle.Get());
}

}  // namespace

namespace VxWholeFile {

bool MayReplace(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

Pending::Pending(const std::wstring& path) : m_path(path), m_temporary(TemporaryFor(path)) {}

Pending::~Pending() {
    if (m_made) Abandon(Step::Done);
}

Step Pending::Abandon(Step step) {
    const DWORD error = ::GetLastError();
    if (m_made) {
        ::SetFileAttributesW(m_temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(m_temporary.c_str());
        m_made = false;
    }
    ::SetLastError(error != 0 || step == Step::Done ? error : ERROR_WRITE_FAULT);
    return step;
}

Step Pending::Write(const std::string& bytes) {
    if (!MayReplace(m_path)) return Step::Refused;
    FileHandle file(::CreateFileW(m_temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file.IsOpen()) return Step::Create;  // what is in its place is not ours to delete
    m_made = true;
    DWORD written = 0;
    const bool whole = ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size() && ::FlushFileBuffers(file.Get());
    file.Close();
    return whole ? Step::Done : Abandon(Step::Write);
}

Step Pending::Fill(const std::function<bool(const std::wstring& temporary)>& make) {
    if (!MayReplace(m_path)) return Step::Refused;
    if (::GetFileAttributesW(m_temporary.c_str()) != INVALID_FILE_ATTRIBUTES) {
        ::SetLastError(ERROR_FILE_EXISTS);
        return Step::Create;
    }
    m_made = true;  // whatever `make` leaves there is ours
    if (!make(m_temporary)) return Abandon(Step::Write);
    return Flush(m_temporary) ? Step::Done : Abandon(Step::Write);
}

Step Pending::Commit(const std::wstring& previous) {
    if (!m_made) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return Step::Move;
    }
    // Without the old file (a first write) there is nothing to keep.
    bool kept = !previous.empty() && MoveWithRetry(m_path, previous, MOVEFILE_REPLACE_EXISTING);
    if (!previous.empty() && !kept && ::GetLastError() != ERROR_FILE_NOT_FOUND) return Abandon(Step::Move);
    if (!MoveWithRetry(m_temporary, m_path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        if (kept) ::MoveFileExW(previous.c_str(), m_path.c_str(), 0);  // the file as it was, back in its place
        ::SetLastError(error);
        return Abandon(Step::Move);
    }
    m_made = false;
    return Step::Done;
}

Step Replace(const std::wstring& path, const std::string& bytes) {
    Pending pending(path);
    const Step written = pending.Write(bytes);
    return written == Step::Done ? pending.Commit() : written;
}

}  // namespace VxWholeFile
