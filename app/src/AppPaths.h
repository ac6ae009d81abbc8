// Paths, code pages, the content server's addresses and the program's own log file.
// Buffers are 260 characters (wide) or 260 bytes (narrow); a conversion that does not fit
// leaves its buffer as it was.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <string>

constexpr int kPathChars = 260;

int GetModuleDir(wchar_t* out);  // out of kPathChars; answers 1
BOOL PathExistsAs(const wchar_t* path, int wantFolder);
BOOL FileExistsA(const char* path);
BOOL ModuleFileExists(const wchar_t* relativePath);
int GetFileNameFromPath(const wchar_t* path, wchar_t* out);  // out of kPathChars; -1 for null
BOOL GetFileExtension(const wchar_t* text, wchar_t* out);
CString& BuildFileNameWithExtension(CString& out, const wchar_t* source, const wchar_t* baseName);
int GetDownloadFilePath(const wchar_t* ignored, const wchar_t* fileName, wchar_t* out);
// The same join with a given folder: what GetDownloadFilePath does with the stored one.
CString JoinFolderAndName(const CString& folder, const CString& fileName);
CString& GetSoftPageUrl(CString& out, int softId);

int WideToMultiByte(const wchar_t* text, char* out, int outBytes, UINT codePage);
int AnsiToWide(const char* text, wchar_t* out, int outChars);
std::string WideToUtf8String(const std::wstring& text);
std::string WideToCodePageString(const std::wstring& text, UINT codePage);
std::wstring AnsiToWideString(const std::string& text);
std::wstring Utf8ToWideString(const std::string& text);
CString CategoryNameToText(const wchar_t* name);
int FormatDate(int64_t time, wchar_t* out);  // out of 100; "" (0) for a time gmtime refuses

// The content server's root URL, ending in "/": VEXANOR_CONTENT_URL when set, else the first
// line of "VexanorDemoServer.url" in the program folder (the demo server writes it), else
// the demo server's default address.
CString GetContentServerRoot();

// One line of the local log, without the line feed.
CString FormatLocalLogLine(const SYSTEMTIME& time, DWORD processId, const wchar_t* message);
void WriteLocalLog(const char* format, ...);
