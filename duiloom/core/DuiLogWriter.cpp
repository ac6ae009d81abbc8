/*
 * Turns printf-style calls into stamped lines appended to one file, and moves that file aside once
 * it grows past a limit. A line goes from Log through the level filter in LogV to WriteLine, which
 * runs under the lock, opens or reuses the file, rotates it if needed and then writes. Nothing is
 * accepted until SetLogFile has been given a path with a backslash, which also fixes the folder
 * and the base name of the backups. Rotation renames the log, then collects the matching backups
 * in a member table, sorts them by last write and deletes the oldest. The held file, the hold
 * count and that table are shared state, which the writing path touches only under the lock.
 */
#include "DuiLogWriter.h"

#include <io.h>
#include <stdio.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>

#include "DuiPathText.h"
#include "DuiTextConvert.h"

std::atomic<CDuiLogWriter*> CDuiLogWriter::s_instance{nullptr};

namespace {

ULONGLONG FileTimeValue(const FILETIME& time)
{
    // The cast comes before the shift because a 32-bit value can't be shifted by 32. High 1 and
    // low 5 give 4294967301, so plain integer order is time order.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A setting that is a whole positive decimal number; anything else is refused.
bool ParsePositive(LPCWSTR text, long long* value)
{
    if (!text)
        return false;
    while (iswspace(*text))
        ++text;
    if (!iswdigit(*text))
        return false;
    long long number = 0;
    // Capping at INT_MAX on each digit keeps a text of any length from overflowing: "99999999999"
    // ends as 2147483647.
    for (; iswdigit(*text); ++text)
        number = std::min(number * 10 + (*text - L'0'), static_cast<long long>(INT_MAX));
    while (iswspace(*text))
        ++text;
    // Only blanks may follow the digits, so "12 " gives 12 while "12KB" and "0" are refused and
    // `value` stays untouched.
    if (*text != L'\0' || number <= 0)
        return false;
    *value = number;
    return true;
}

bool FileExists(LPCWSTR path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

CDuiLogWriter* CDuiLogWriter::GetInstance()
{
    CDuiLogWriter* instance = s_instance.load();
    if (instance)
        return instance;
    // Any thread may log first; the loser of a creation race throws its copy away.
    CDuiLogWriter* created = new CDuiLogWriter();
    // On failure the exchange stores the winner's pointer in `instance`, which is what the losing
    // thread returns below.
    if (s_instance.compare_exchange_strong(instance, created))
        return created;
    delete created;
    return instance;
}

void CDuiLogWriter::ReleaseInstance()
{
    // The pointer is cleared before the delete, so a later GetInstance makes a new writer with
    // default settings and no path.
    delete s_instance.exchange(nullptr);
}

CDuiLogWriter::CDuiLogWriter()
{
    InitializeCriticalSection(&m_lock);
}

CDuiLogWriter::~CDuiLogWriter()
{
    if (m_pHeld)
        fclose(m_pHeld);
    DeleteCriticalSection(&m_lock);
}

void CDuiLogWriter::HoldOpen()
{
    Lock();
    // Only counts; the file itself is opened by the first line written during the hold.
    ++m_nHolds;
    Unlock();
}

void CDuiLogWriter::ReleaseHold()
{
    Lock();
    // A release without a matching hold is ignored, so the count never drops below zero.
    if (m_nHolds > 0 && --m_nHolds == 0 && m_pHeld)
        CloseLog(m_pHeld);
    Unlock();
}

BOOL CDuiLogWriter::IsPlainFileName(LPCWSTR name)
{
    // Two dots in a row are refused anywhere in the name, so "a..b.log" fails as well.
    if (!name || !*name || wcscmp(name, L".") == 0 || wcslen(name) > MAX_PATH || wcsstr(name, L".."))
        return FALSE;
    for (LPCWSTR p = name; *p; p += DuiCharUnits(p)) {
        if (*p < 0x20 || wcschr(L"\\/:*?\"<>|", *p))
            return FALSE;
        // A lone half of a surrogate pair names no file the system can make.
        if (DuiIsLoneSurrogate(p))
            return FALSE;
    }
    // The system drops trailing spaces and dots: a blank name would be the folder itself.
    const wchar_t last = name[wcslen(name) - 1];
    if (last == L' ' || last == L'.')
        return FALSE;
    // The system opens a device for these names, whatever folder and extension they have.
    return DuiPathText::IsDeviceSegment(name, static_cast<int>(wcslen(name))) ? FALSE : TRUE;
}

BOOL CDuiLogWriter::SetLogFile(LPCWSTR path)
{
    const CString newPath = path ? path : L"";
    const int slash = newPath.ReverseFind(L'\\');
    // An empty or null path gets past this test: it turns the log off but leaves the folder and
    // base name fixed.
    if (slash < 0 && !m_folder.IsEmpty() && !newPath.IsEmpty())
        return FALSE;  // relative to the current folder, wherever that is
    if (slash >= 0) {
        const CString folder = newPath.Left(slash + 1);
        if (!IsPlainFileName(newPath.Mid(slash + 1)) || (!m_folder.IsEmpty() && folder.CompareNoCase(m_folder) != 0))
            return FALSE;
    }
    Lock();
    if (m_pHeld)
        CloseLog(m_pHeld);  // the next line opens the new path
    Unlock();
    m_path = newPath;
    // Runs only for the first path with a backslash: "C:\logs\app.log" gives the folder "C:\logs\"
    // and the base name "app". A bare name given before that is stored, but the log stays disabled
    // because no folder is known.
    if (m_folder.IsEmpty() && slash >= 0) {
        m_folder = m_path.Left(slash + 1);
        m_baseName = m_path.Mid(slash + 1);
        int dot = m_baseName.ReverseFind(L'.');
        if (dot > 0)  // a name that starts with "." keeps it
            m_baseName = m_baseName.Left(dot);
    }
    m_enabled = (!m_path.IsEmpty() && !m_folder.IsEmpty()) ? TRUE : FALSE;
    return TRUE;
}

void CDuiLogWriter::ApplySettings(LPCWSTR level, LPCWSTR sizeKB, LPCWSTR backupCount)
{
    // A null or non-numeric level becomes 0, which lets all the DuiLogLevel values through.
    m_levelThreshold = level ? _wtoi(level) : 0;
    long long number = 0;
    // The product is clamped as a 64-bit number before the cast, since INT_MAX KB in bytes
    // wouldn't fit an int.
    m_sizeLimit = ParsePositive(sizeKB, &number)
        ? static_cast<int>(std::clamp(number * 1024, static_cast<long long>(kDuiMinLogFileBytes),
                                      static_cast<long long>(kDuiMaxLogFileBytes)))
        : kDefaultSizeLimit;
    m_backupsKept = ParsePositive(backupCount, &number) ? static_cast<int>(std::min<long long>(number, kDuiMaxLogBackups))
                                                        : kDefaultBackupCount;
}

void CDuiLogWriter::Log(int level, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    GetInstance()->LogV(level, format, args);
    va_end(args);
}

void CDuiLogWriter::LogV(int level, LPCWSTR format, va_list args)
{
    if (!format || !Accepts(level))
        return;
    Lock();
    WriteLine(level, format, args);
    Unlock();
}

LPCWSTR CDuiLogWriter::LevelName(int level)
{
    switch (level) {
    case DUILOG_INFO: return L"INFO";
    case DUILOG_ERROR: return L"ERROR";
    case DUILOG_CRITICAL: return L"CRITICAL";
    default: return L"DEBUG";
    }
}

void CDuiLogWriter::FormatMessageText(wchar_t* message, LPCWSTR format, va_list args) const
{
    // _vsnwprintf leaves a text that fills the buffer unterminated.
    _vsnwprintf(message, kMaxMessageChars, format, args);
    message[kMaxMessageChars] = L'\0';
}

int CDuiLogWriter::WriteLine(int level, LPCWSTR format, va_list args)
{
    wchar_t message[kMaxMessageChars + 1];
    FormatMessageText(message, format, args);

    FILE* file = m_pHeld ? m_pHeld : OpenLog(L"a");
    if (!file)
        return 0;
    // The size is tested before the line is added, so the file may end up past the limit by that
    // line, and the next one rotates it.
    long long size = _filelengthi64(_fileno(file));
    if (size < 0) {
        CloseLog(file);
        return -1;
    }
    if (size > m_sizeLimit) {
        // Windows won't rename a file the C runtime still has open, so it's closed before the
        // rotation.
        CloseLog(file);
        file = RotateAndReopen();
        if (!file)
            return -2;
    }
    WriteStampedLine(file, level, format, message);
    if (m_nHolds > 0) {
        // Each line reaches the file as it is written: a crash loses none of them.
        m_pHeld = file;
        fflush(file);
    } else {
        fclose(file);
    }
    return 0;
}

// Clears m_pHeld when it is the file being closed, so the next line opens the log again instead of
// writing to a closed stream.
void CDuiLogWriter::CloseLog(FILE* file)
{
    if (file == m_pHeld)
        m_pHeld = nullptr;
    fclose(file);
}

FILE* CDuiLogWriter::OpenLog(LPCWSTR mode)
{
    ++m_nFilesOpened;
    return _wfopen(m_path, mode);
}

FILE* CDuiLogWriter::RotateAndReopen()
{
    CString backupBase = m_baseName + L".logbak";
    // Renaming comes before pruning so that the new backup counts towards m_backupsKept. The base
    // name stays that of the first path, so logs set later in the same folder share one set of
    // backups.
    BOOL moved = RenameToBackup(m_path, backupBase);
    PruneBackups(m_folder, backupBase + L".*", m_backupsKept);
    // A log that could not be moved aside keeps its lines: append instead of truncating.
    return OpenLog(moved ? L"w+" : L"a+");
}

void CDuiLogWriter::WriteStampedLine(FILE* file, int level, LPCWSTR format, const wchar_t* message) const
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The format decides, not the finished message: a newline anywhere in it means none is added.
    LPCWSTR lineFormat = wcschr(format, L'\n') ? L"%s %02d-%02d-%02d %02d:%02d:%02d[%u] : %s"
                                               : L"%s %02d-%02d-%02d %02d:%02d:%02d[%u] : %s\n";
    // The longest prefix, with "CRITICAL" and a ten-digit thread id, takes 43 characters, so a
    // full message still fits with its newline and terminator.
    wchar_t line[kMaxMessageChars + 64];
    _snwprintf(line, _countof(line) - 1, lineFormat, LevelName(level), now.wYear, now.wMonth, now.wDay, now.wHour,
               now.wMinute, now.wSecond, static_cast<unsigned>(GetCurrentThreadId()), message);
    line[_countof(line) - 1] = L'\0';
    fputws(line, file);
}

BOOL CDuiLogWriter::RenameToBackup(LPCWSTR logPath, LPCWSTR backupBase)
{
    CString folder(logPath);
    folder = folder.Left(folder.ReverseFind(L'\\') + 1);
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString stamp;
    stamp.Format(L"%02d-%02d-%02d-%02d-%02d-%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond);
    CString backup;
    backup.Format(L"%s%s.%s.log", folder.GetString(), backupBase, stamp.GetString());
    // A second rotation within the same second must not collide with the first backup.
    for (int copy = 2; FileExists(backup) && copy < 1000; ++copy)
        backup.Format(L"%s%s.%s-%d.log", folder.GetString(), backupBase, stamp.GetString(), copy);
    // If even the "-999" name is taken, the move fails because MoveFileW doesn't overwrite, and
    // the caller goes on appending to the old log.
    return MoveFileW(logPath, backup);
}

BOOL CDuiLogWriter::PruneBackups(LPCWSTR folder, LPCWSTR pattern, int keep)
{
    // Has to come before FindBackups, which builds the paths to delete from m_backupFolder.
    if (!SetBackupFolder(folder))
        return FALSE;
    FindBackups(folder, pattern);
    if (m_backupCount > keep) {
        SortBackups();
        // With 7 found and 5 to keep, entries 0 and 1 go, the oldest two. A negative `keep` counts
        // as 0, so the index can't run past the table.
        for (int i = 0; i < m_backupCount - std::max(keep, 0); ++i)
            DeleteFileW(m_backups[i].path);
    }
    return TRUE;
}

BOOL CDuiLogWriter::SetBackupFolder(LPCWSTR folder)
{
    DWORD attributes = folder ? GetFileAttributesW(folder) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    size_t length = wcslen(folder);
    bool slashed = length > 0 && (folder[length - 1] == L'\\' || folder[length - 1] == L'/');
    // Leaves room for an added backslash and the terminator.
    if (length + 2 > kMaxPathChars)
        return FALSE;
    _snwprintf(m_backupFolder, kMaxPathChars - 1, slashed ? L"%s" : L"%s\\", folder);
    m_backupFolder[kMaxPathChars - 1] = L'\0';
    return TRUE;
}

BOOL CDuiLogWriter::FindBackups(LPCWSTR folder, LPCWSTR pattern)
{
    m_backupCount = 0;
    CString search(folder);
    if (!search.IsEmpty() && search[search.GetLength() - 1] != L'\\')
        search += L'\\';
    search += pattern;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(search, &found);
    if (find == INVALID_HANDLE_VALUE)
        return FALSE;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;  // also skips "." and ".."
        wchar_t path[kMaxPathChars];
        int length = _snwprintf(path, kMaxPathChars, L"%s%s", m_backupFolder, found.cFileName);
        // A cut path is skipped, since it could name another file and these paths are later
        // deleted.
        if (length > 0 && length < kMaxPathChars)
            AddBackup(path, found.ftLastWriteTime);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return TRUE;
}

BOOL CDuiLogWriter::AddBackup(LPCWSTR path, FILETIME lastWrite)
{
    BackupEntry* slot = nullptr;
    if (m_backupCount < kMaxBackups) {
        slot = &m_backups[m_backupCount++];
    } else {
        // A full table gives up its oldest entry, file included, during the scan itself. Sorting
        // is repeated each time because the entry put in slot 0 breaks the order.
        SortBackups();
        DeleteFileW(m_backups[0].path);
        slot = &m_backups[0];
    }
    wcsncpy(slot->path, path, kMaxPathChars - 1);
    slot->path[kMaxPathChars - 1] = L'\0';
    slot->lastWrite = lastWrite;
    return TRUE;
}

void CDuiLogWriter::SortBackups()
{
    // Oldest first: AddBackup and PruneBackups both delete from the front of the table.
    std::sort(m_backups, m_backups + m_backupCount, [](const BackupEntry& a, const BackupEntry& b) {
        return FileTimeValue(a.lastWrite) < FileTimeValue(b.lastWrite);
    });
}
