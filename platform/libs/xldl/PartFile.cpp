#include "PartFile.h"

#include <vector>

#include <winternl.h>

#include "DownloadPath.h"

namespace VxXl {

namespace {

// Read for the record and the checks, write for the bytes, delete for the final rename and the
// record's removal; others may only read.
constexpr DWORD kOwnAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
constexpr DWORD kOthersMay = FILE_SHARE_READ;

VxNet::OwnedHandle OpenExisting(const std::wstring& path, DWORD access, DWORD share, DWORD flags) {
    return VxNet::OwnedHandle(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr));
}

// The full name the system resolves an open file or folder to; empty when it cannot tell.
std::wstring ResolvedName(HANDLE file) {
    std::vector<wchar_t> name(MAX_PATH + 8);
    DWORD length = ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    if (length >= name.size()) {
        name.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    }
    return length > 0 && length < name.size() ? std::wstring(name.data(), length) : std::wstring();
}

// Whether an open file resolves to the very name it was opened by, in its folder as that folder
// resolves (a folder on the way that is a link does not count). Under Wine a link made on the
// Unix side shows no reparse point and is followed whatever the flags say: only the name it
// resolves to, its target's, gives it away.
bool ResolvesToItsName(HANDLE file, const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return false;
    VxNet::OwnedHandle folder = OpenExisting(path.substr(0, slash + 1), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             FILE_FLAG_BACKUP_SEMANTICS);
    std::wstring expected = folder ? ResolvedName(folder.Get()) : std::wstring();
    if (expected.empty()) return false;
    if (!DownloadPath::IsSeparator(expected.back())) expected += L'\\';
    expected += path.substr(slash + 1);
    const std::wstring resolved = ResolvedName(file);
    return ::CompareStringOrdinal(resolved.c_str(), static_cast<int>(resolved.size()), expected.c_str(),
                                  static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

// Opens an existing file for the engine's own use without following a link: a file that does
// not resolve to its own name is not opened (ERROR_CANT_RESOLVE_FILENAME).
VxNet::OwnedHandle OpenExistingUnfollowed(const std::wstring& path, DWORD access, DWORD share) {
    VxNet::OwnedHandle file = OpenExisting(path, access, share, 0);
    if (file && !ResolvesToItsName(file.Get(), path)) {
        file.Reset();
        ::SetLastError(ERROR_CANT_RESOLVE_FILENAME);
    }
    return file;
}

bool IsLone(const BY_HANDLE_FILE_INFORMATION& info) {
    return !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) &&
           info.nNumberOfLinks == 1;
}

// Whether an open handle is a plain file of the disk with no other name: not a device, a
// folder or a reparse point (a link leading elsewhere), and no hard link elsewhere.
bool IsLoneFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    return ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) && IsLone(info);
}

// CREATE_NEW: a name someone else has, or made again in between, is no file of ours. It makes
// a new file or nothing, never opens one through a link (even a link to nowhere), so what it
// answers is a plain file with one name, and a download's start asks no more of it.
VxNet::OwnedHandle CreateFresh(const std::wstring& path) {
    return VxNet::OwnedHandle(::CreateFileW(path.c_str(), kOwnAccess, kOthersMay, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
}

int64_t HandleSize(HANDLE file) {
    LARGE_INTEGER size;
    return file && ::GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

// The file's index on its volume, from the file's own status: unlike the volume's serial number,
// which under Wine is a trip to the mount manager (about a millisecond), it asks no one.
bool FileIndex(HANDLE file, LONGLONG& index) {
    IO_STATUS_BLOCK status;
    FILE_INTERNAL_INFORMATION info;
    if (::NtQueryInformationFile(file, &status, &info, sizeof(info), FileInternalInformation) != 0) return false;
    index = info.IndexNumber.QuadPart;
    return true;
}

// Whether two handles are of one file by their volumes' serial numbers and file indexes: exact,
// but two trips to the mount manager under Wine.
bool SameBySerial(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION one, other;
    return ::GetFileInformationByHandle(a, &one) && ::GetFileInformationByHandle(b, &other) &&
           one.dwVolumeSerialNumber == other.dwVolumeSerialNumber && one.nFileIndexHigh == other.nFileIndexHigh &&
           one.nFileIndexLow == other.nFileIndexLow;
}

// Byte locks belong to a file, whatever handle takes them: a byte far past any end, locked
// through `held`, keeps `named` from locking it only when both are the same file. Same only
// when `named` is kept out while `held` has the byte and let in once `held` frees it, so a
// lock someone else holds on another file cannot pass for ours; Unknown when `held` cannot
// take the byte or `named` stays kept out. Four calls to the Wine server, none to the mount
// manager.
enum class LockSays { Same, Other, Unknown };

LockSays AskLocks(HANDLE held, HANDLE named) {
    OVERLAPPED beyond{};
    beyond.Offset = 0xFFFFFFF0u;
    beyond.OffsetHigh = 0x3FFFFFFFu;
    constexpr DWORD kTry = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    if (!::LockFileEx(held, kTry, 0, 1, 0, &beyond)) return LockSays::Unknown;
    const bool blocked = !::LockFileEx(named, kTry, 0, 1, 0, &beyond);
    if (!blocked) ::UnlockFileEx(named, 0, 1, 0, &beyond);
    ::UnlockFileEx(held, 0, 1, 0, &beyond);
    if (!blocked) return LockSays::Other;
    if (!::LockFileEx(named, kTry, 0, 1, 0, &beyond)) return LockSays::Unknown;
    ::UnlockFileEx(named, 0, 1, 0, &beyond);
    return LockSays::Same;
}

// Whether `path` leads to the file `held` holds: the same file index on the same volume. The
// index is cheap; the volume is told by the locks, and by the serial numbers only when the
// locks cannot tell.
bool NamesHeld(const std::wstring& path, HANDLE held) {
    if (!held) return false;
    VxNet::OwnedHandle named = OpenExisting(path, FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    LONGLONG heldIndex = 0, namedIndex = 0;
    if (!named || !FileIndex(held, heldIndex) || !FileIndex(named.Get(), namedIndex) || heldIndex != namedIndex)
        return false;
    const LockSays locks = AskLocks(held, named.Get());
    return locks == LockSays::Same || (locks == LockSays::Unknown && SameBySerial(held, named.Get()));
}

}  // namespace

PartFile::PartFile(std::wstring partPath, std::wstring recordPath)
    : m_partPath(std::move(partPath)), m_recordPath(std::move(recordPath)) {}

bool PartFile::TakeOver(const std::wstring& url, PartRecord& record) {
    record = PartRecord{};
    // A look at the name costs no trip to the Wine server, an open that fails does: the first
    // start of every download finds no record.
    if (!DownloadPath::Exists(m_recordPath)) return false;
    m_record = OpenExistingUnfollowed(m_recordPath, kOwnAccess, kOthersMay);
    m_part = OpenExistingUnfollowed(m_partPath, kOwnAccess, kOthersMay);
    PartRecord read;
    const bool usable = m_record && m_part && IsLoneFile(m_record.Get()) && IsLoneFile(m_part.Get()) &&
                        PartRecord::ReadFrom(m_record.Get(), read) && read.url == url && !read.IfRange().empty() &&
                        read.part >= 0 && read.part == HandleSize(m_part.Get()) && (read.total < 0 || read.part <= read.total);
    if (!usable) {
        Close();
        return false;
    }
    record = read;
    return true;
}

bool PartFile::Create(const PartRecord& record) {
    Close();
    RemoveLeftover();
    // The record comes first and in the engine's form at once: a part is never without a
    // record that a clean-up knows for the engine's, whenever its task is cut off.
    m_record = CreateFresh(m_recordPath);
    if (m_record && record.WriteTo(m_record.Get())) m_part = CreateFresh(m_partPath);
    if (!m_part) {
        DropRecord();  // made just now, for a part that could not be made
        Close();
    }
    return IsOpen();
}

bool PartFile::StillNamed() const {
    return NamesHeld(m_partPath, m_part.Get()) && NamesHeld(m_recordPath, m_record.Get());
}

int64_t PartFile::Size() const { return HandleSize(m_part.Get()); }

// A part that has that length already is not cut: the file system under Wine (ext4) starts
// writing back all that follows a cut to nothing when the file is closed, 2 to 4 ms for 50 MB
// on the way to completion, and a fresh part, just created, has nothing to cut.
bool PartFile::CutTo(int64_t length) {
    LARGE_INTEGER position;
    position.QuadPart = length;
    const int64_t size = Size();
    return size >= 0 && ::SetFilePointerEx(m_part.Get(), position, nullptr, FILE_BEGIN) &&
           (size == length || ::SetEndOfFile(m_part.Get()));
}

bool PartFile::Write(const char* data, size_t size) {
    DWORD written = 0;
    return ::WriteFile(m_part.Get(), data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

bool PartFile::WriteRecord(const PartRecord& record) { return m_record && record.WriteTo(m_record.Get()); }

bool PartFile::Finish(const std::wstring& finalPath, int64_t total) {
    // Neither whether the handle's file is still a lone plain file of `total` bytes nor whether
    // the part's path names it asks the mount manager.
    FILE_STANDARD_INFO standard;
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (!m_part || total < 0 ||
        !::GetFileInformationByHandleEx(m_part.Get(), FileStandardInfo, &standard, sizeof(standard)) ||
        !::GetFileInformationByHandleEx(m_part.Get(), FileAttributeTagInfo, &tag, sizeof(tag)) ||
        standard.Directory || standard.NumberOfLinks != 1 || standard.EndOfFile.QuadPart != total ||
        (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) ||
        !NamesHeld(m_partPath, m_part.Get()))
        return false;
    // The file this handle holds takes the name, whatever now has the part's name; a file
    // already at the final name (an older download) is replaced, a link there not followed.
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + finalPath.size() * sizeof(wchar_t));
    FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(finalPath.size() * sizeof(wchar_t));
    finalPath.copy(rename->FileName, finalPath.size());
    if (!::SetFileInformationByHandle(m_part.Get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
        return false;
    m_part.Reset();
    return true;
}

void PartFile::DropRecord() {
    FILE_DISPOSITION_INFO dispose{TRUE};
    if (m_record) ::SetFileInformationByHandle(m_record.Get(), FileDispositionInfo, &dispose, sizeof(dispose));
    m_record.Reset();
}

void PartFile::Close() {
    m_part.Reset();
    m_record.Reset();
}

// Both are opened for deletion without sharing, so no one opens them meanwhile, and neither
// through a link: a file that is a link, or has a name elsewhere too, is none the engine made.
// A part whose record is not the engine's is never touched; a record without its part goes
// on the same terms.
void PartFile::RemoveLeftover() const {
    if (!DownloadPath::Exists(m_recordPath)) return;  // nothing goes without its record
    VxNet::OwnedHandle record = OpenExistingUnfollowed(m_recordPath, GENERIC_READ | DELETE, 0);
    if (!record || !IsLoneFile(record.Get())) return;
    std::string head(PartRecord::HeaderLength(), '\0');
    DWORD read = 0;
    if (!::ReadFile(record.Get(), &head[0], static_cast<DWORD>(head.size()), &read, nullptr)) return;
    head.resize(read);
    if (!PartRecord::IsOwnForm(head)) return;
    VxNet::OwnedHandle part = OpenExistingUnfollowed(m_partPath, FILE_READ_ATTRIBUTES | DELETE, 0);
    if (!part && ::GetLastError() != ERROR_FILE_NOT_FOUND) return;  // held, or not ours to delete
    if (part && !IsLoneFile(part.Get())) return;
    FILE_DISPOSITION_INFO dispose{TRUE};
    // The part goes first (its handle closes first): a crash between the two leaves a record
    // without its part, which the next clean-up takes, never a part without its record.
    if (part && !::SetFileInformationByHandle(part.Get(), FileDispositionInfo, &dispose, sizeof(dispose))) return;
    ::SetFileInformationByHandle(record.Get(), FileDispositionInfo, &dispose, sizeof(dispose));
}

bool PartFile::AnyNameTaken() const { return DownloadPath::Exists(m_partPath) || DownloadPath::Exists(m_recordPath); }

}  // namespace VxXl
