// The framework log: level-filtered lines appended to one file, rotated by size into
// time-stamped backups of which only the newest are kept.
#pragma once

#include <afxstr.h>

#include <atomic>
#include <cstdarg>

#include "DuiLimits.h"

// Levels of a log line; a line below the threshold is dropped.
enum DuiLogLevel {
    DUILOG_DEBUG = 1,
    DUILOG_INFO = 2,
    DUILOG_ERROR = 4,
    DUILOG_CRITICAL = 8,
};

class CDuiLogWriter {
public:
    static constexpr int kDefaultSizeLimit = 0x100000;  // bytes
    static constexpr int kDefaultBackupCount = 5;
    static constexpr int kDefaultLevelThreshold = DUILOG_ERROR;
    static constexpr int kMaxMessageChars = kDuiMaxLogMessageChars;
    static constexpr int kMaxBackups = kDuiMaxLogBackupsFound;
    static constexpr int kMaxPathChars = kDuiMaxLogPathChars;

    // One process-wide writer, created on first use.
    static CDuiLogWriter* GetInstance();
    static CDuiLogWriter* GetExisting() { return s_instance.load(); }  // null before the first use
    static void ReleaseInstance();

    CDuiLogWriter();
    ~CDuiLogWriter();
    CDuiLogWriter(const CDuiLogWriter&) = delete;
    CDuiLogWriter& operator=(const CDuiLogWriter&) = delete;

    // The first path with a "\" also fixes the folder and the base name of the backups;
    // later calls change only the path, within that folder. A path whose file name is not a
    // plain one, or a later path in another folder, is refused (FALSE) and nothing changes:
    // the writer never opens a file outside the folder it was first given.
    BOOL SetLogFile(LPCWSTR path);
    // A name that stays inside the folder it is joined to: no separator, drive, "..", wildcard
    // or control character, and no device name (CON, NUL, COM1, ...).
    static BOOL IsPlainFileName(LPCWSTR name);
    // Applies the skin's "loglevel", "logFileSize" (KB) and "logFileNumber" texts. A size or
    // number that is missing, not a number or not positive keeps the writer's default; others
    // are held to kDuiMinLogFileBytes..kDuiMaxLogFileBytes and at most kDuiMaxLogBackups.
    void ApplySettings(LPCWSTR level, LPCWSTR sizeKB, LPCWSTR backupCount);

    void SetLevelThreshold(int level) { m_levelThreshold = level; }
    void SetSizeLimit(int bytes) { m_sizeLimit = bytes > 0 ? bytes : kDefaultSizeLimit; }
    void SetBackupCount(int count) { m_backupsKept = count > 0 ? count : kDefaultBackupCount; }
    int GetLevelThreshold() const { return m_levelThreshold; }
    int GetSizeLimit() const { return m_sizeLimit; }
    int GetBackupCount() const { return m_backupsKept; }
    const CString& GetLogFile() const { return m_path; }
    // Times the log file was opened since the writer was made: what writing its lines cost.
    long GetFilesOpened() const { return m_nFilesOpened; }
    BOOL IsEnabled() const { return m_enabled; }
    // Read without the lock, like the level filter of every writing call.
    BOOL Accepts(int level) const { return m_enabled && level >= m_levelThreshold; }

    // Formats (Microsoft printf rules: %s is wide) and appends one line when accepted.
    static void Log(int level, LPCWSTR format, ...);
    void LogV(int level, LPCWSTR format, va_list args);

    // While held (a load runs), the log stays open between lines: one opening per load, not
    // one per line. Holds nest; the last release closes the file.
    void HoldOpen();
    void ReleaseHold();

    void Lock() { EnterCriticalSection(&m_lock); }
    void Unlock() { LeaveCriticalSection(&m_lock); }
    // Writes one line; the caller holds the lock. 0 written or the file could not be
    // opened, -1 its size could not be read, -2 it could not be created after a rotation.
    int WriteLine(int level, LPCWSTR format, va_list args);

    // Renames the log to "<folder><backupBase>.<stamp>.log"; answers whether it moved.
    BOOL RenameToBackup(LPCWSTR logPath, LPCWSTR backupBase);
    // Deletes the oldest backups matching the pattern in the folder until `keep` remain.
    BOOL PruneBackups(LPCWSTR folder, LPCWSTR pattern, int keep);
    BOOL SetBackupFolder(LPCWSTR folder);
    BOOL FindBackups(LPCWSTR folder, LPCWSTR pattern);
    BOOL AddBackup(LPCWSTR path, FILETIME lastWrite);
    void SortBackups();
    int GetBackupsFound() const { return m_backupCount; }

private:
    struct BackupEntry {
        wchar_t path[kMaxPathChars];
        FILETIME lastWrite;
    };

    static LPCWSTR LevelName(int level);
    void FormatMessageText(wchar_t* message, LPCWSTR format, va_list args) const;
    FILE* OpenLog(LPCWSTR mode);
    void CloseLog(FILE* file);  // the held file too
    FILE* RotateAndReopen();
    void WriteStampedLine(FILE* file, int level, LPCWSTR format, const wchar_t* message) const;

    static std::atomic<CDuiLogWriter*> s_instance;  // owned

    CRITICAL_SECTION m_lock;
    CString m_folder;    // ends with "\"
    CString m_path;
    CString m_baseName;  // the log's file name without its extension
    std::atomic<int> m_levelThreshold{kDefaultLevelThreshold};
    std::atomic<BOOL> m_enabled{FALSE};
    int m_sizeLimit = kDefaultSizeLimit;
    int m_backupsKept = kDefaultBackupCount;
    std::atomic<long> m_nFilesOpened{0};
    int m_nHolds = 0;
    FILE* m_pHeld = nullptr;  // owned: the log kept open while held
    // A fixed table so that pruning allocates nothing.
    wchar_t m_backupFolder[kMaxPathChars] = {};
    BackupEntry m_backups[kMaxBackups];
    int m_backupCount = 0;
};
