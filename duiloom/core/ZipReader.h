// One open zip archive: entry records (with a one-entry cache) and extraction.
#pragma once

#include "ZipArchive.h"
#include "ZipCursor.h"

#include <afxstr.h>

#include <memory>

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader() = default;
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Answers a ZipResultCode or a negative code of the directory layer.
    int Open(std::unique_ptr<ZipInput> input);
    void Close();
    // With directoryOnly, the central record alone: no local header is read.
    int GetEntry(int index, ZipEntryInfo* info, bool directoryOnly = false);
    int WalkDirectory(ZipDirectoryItemVisitor visit, void* context);
    int FindEntry(LPCWSTR name, BOOL ignoreCase, int* index, ZipEntryInfo* info);
    int Extract(int index, void* target, DWORD length, int kind);
    int GetStoredEntry(int index, const BYTE** data, DWORD* size);

private:
    void CloseMemoryExtraction();
    int FetchRecord(int index, ZipEntryInfo* info);
    int ReadCentralRecord(int index, ZipEntryInfo* info);  // no local header, DOS times
    int ExtractToMemory(int index, void* buffer, DWORD length);
    int ExtractToHandleOrFile(int index, void* target, int kind);
    int CreateEntryFolders(const char* storedName);
    int OpenTargetFile(LPCWSTR name, DWORD attributes, HANDLE* file, CString* path);
    int CopyCurrentEntry(HANDLE target);  // a result code
    bool ResolveUnderRoot(LPCWSTR name, CString* path, CString* relative) const;
    bool CreateFolderChain(const CString& relativeFolder) const;

    std::unique_ptr<ZipCursor> m_cursor;  // null before opening
    int m_memoryIndex = -1;               // entry open for extraction into memory
    ZipEntryInfo m_cached = {};
    int m_cachedIndex = -1;
    CString m_rootFolder;  // current folder at opening, with a trailing "\"
};
