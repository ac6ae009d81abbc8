/*
 * Answers questions about files, splits and joins paths, converts texts between code pages, and
 * finds the content server's address. GetModuleDir is the common anchor: the file test, the server
 * address file and the local log all start from the folder it gives. The conversions come in two
 * kinds: those that fill a caller's buffer leave it alone when the text does not fit, so callers
 * here zero it first, while those that answer a string size it themselves. GetContentServerRoot
 * guarantees the final "/" that GetSoftPageUrl relies on.
 */
#include "AppPaths.h"

#include "DownloadPath.h"
#include "ReadableFile.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <vector>

namespace {

const wchar_t kDefaultContentRoot[] = L"http://127.0.0.1:18080/";

// Answers -1 when there is no separator, so that adding 1 gives the start of the name in either
// case.
int LastSeparator(const wchar_t* text)
{
    int last = -1;
    for (int i = 0; text[i] != L'\0'; ++i)
        if (text[i] == L'\\' || text[i] == L'/') last = i;
    return last;
}

}  // namespace

int GetModuleDir(wchar_t* out)
{
    wchar_t path[kPathChars] = {};
    ::GetModuleFileNameW(nullptr, path, kPathChars);
    // "C:\App\Tool.exe" becomes "C:\App": the folder has no final separator, and callers add their
    // own.
    wchar_t* cut = wcsrchr(path, L'\\');
    if (cut != nullptr) *cut = L'\0';
    wcscpy(out, path);
    return 1;
}

BOOL PathExistsAs(const wchar_t* path, int wantFolder)
{
    if (path == nullptr) return FALSE;
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The kind must match: with wantFolder 0 an existing folder answers FALSE, and otherwise an
    // existing file does.
    return wantFolder ? isFolder : !isFolder;
}

BOOL FileExistsA(const char* path)
{
    // The attributes, not an open: a page asks this for every row's icon, and an open and a
    // close cost far more than the question. The manager's rule, asked with the wide path.
    if (path == nullptr) return FALSE;
    return IsSomethingAt(AnsiToWideString(path).c_str()) ? TRUE : FALSE;
}

BOOL ModuleFileExists(const wchar_t* relativePath)
{
    if (relativePath == nullptr) return FALSE;
    wchar_t folder[kPathChars] = {};
    GetModuleDir(folder);
    CString path(folder);
    if (relativePath[0] != L'\\' && relativePath[0] != L'/') path += L"\\";
    path += relativePath;
    char narrow[kPathChars] = {};
    // A path that does not fit in the narrow buffer leaves it empty, and the test below then
    // answers FALSE instead of asking about a cut path.
    WideToMultiByte(path, narrow, kPathChars, CP_ACP);
    return narrow[0] != '\0' && FileExistsA(narrow);
}

int GetFileNameFromPath(const wchar_t* path, wchar_t* out)
{
    if (path == nullptr || out == nullptr) return -1;
    // In "C:\a\b.exe" the last separator is at 4, so the name starts at 5. A path that ends in a
    // separator gives an empty name.
    const wchar_t* name = path + LastSeparator(path) + 1;
    wcsncpy(out, name, kPathChars - 1);
    // wcsncpy writes no terminator when the name fills all 259 characters it may copy.
    out[kPathChars - 1] = L'\0';
    return 0;
}

// Takes the text from its last dot on, dot included: "a.tar.gz" gives ".gz". Without a dot, out
// keeps what it held. The copy is not bounded, so out must have room for that text.
BOOL GetFileExtension(const wchar_t* text, wchar_t* out)
{
    if (text == nullptr || out == nullptr) return FALSE;
    const wchar_t* dot = wcsrchr(text, L'.');
    if (dot == nullptr) return FALSE;
    wcscpy(out, dot);
    return TRUE;
}

CString& BuildFileNameWithExtension(CString& out, const wchar_t* source, const wchar_t* baseName)
{
    wchar_t copy[kPathChars] = {};
    // Cut to 259 characters, so that whatever GetFileExtension copies out of it fits the extension
    // buffer.
    if (source != nullptr) wcsncpy(copy, source, kPathChars - 1);
    wchar_t extension[kPathChars] = {};
    // The answer is not needed: without a dot the zeroed buffer adds nothing. "setup.exe" with the
    // base name "Tool" gives "Tool.exe", and "setup" gives "Tool".
    GetFileExtension(copy, extension);
    out = baseName ? baseName : L"";
    out += extension;
    return out;
}

CString JoinFolderAndName(const CString& folder, const CString& fileName)
{
    return DownloadPath::Join(folder.GetString(), fileName.GetString()).c_str();
}

CString& GetSoftPageUrl(CString& out, int softId)
{
    // For id 42 the root is followed by "content/index/id/42.html".
    out = GetContentServerRoot() + L"content/index/id/";
    CString id;
    id.Format(L"%d%s", softId, L".html");
    out += id;
    return out;
}

// The length -1 makes Windows count the terminator too, so a 260-byte buffer takes at most 259
// bytes of text. The answer is 0 whether or not anything was written; callers have to look at the
// buffer.
int WideToMultiByte(const wchar_t* text, char* out, int outBytes, UINT codePage)
{
    if (text == nullptr || out == nullptr) return 0;
    const int needed = ::WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed > 0 && needed <= outBytes) ::WideCharToMultiByte(codePage, 0, text, -1, out, outBytes, nullptr, nullptr);
    return 0;
}

int AnsiToWide(const char* text, wchar_t* out, int outChars)
{
    if (text == nullptr || out == nullptr) return 0;
    const int needed = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (needed > 0 && needed <= outChars) ::MultiByteToWideChar(CP_ACP, 0, text, -1, out, outChars);
    return 0;
}

// Passes the real length, so no terminator is counted and the string has exactly the converted
// size. Empty text leaves early because Windows treats a length of 0 as an error.
std::string WideToCodePageString(const std::wstring& text, UINT codePage)
{
    if (text.empty()) return std::string();
    const int needed = ::WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string result(static_cast<size_t>(needed > 0 ? needed : 0), '\0');
    if (needed > 0)
        ::WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), &result[0], needed, nullptr,
                              nullptr);
    return result;
}

std::string WideToUtf8String(const std::wstring& text) { return WideToCodePageString(text, CP_UTF8); }

static std::wstring CodePageToWide(const std::string& text, UINT codePage)
{
    if (text.empty()) return std::wstring();
    const int needed = ::MultiByteToWideChar(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(needed > 0 ? needed : 0), L'\0');
    if (needed > 0)
        ::MultiByteToWideChar(codePage, 0, text.c_str(), static_cast<int>(text.size()), &result[0], needed);
    return result;
}

std::wstring AnsiToWideString(const std::string& text) { return CodePageToWide(text, CP_ACP); }

std::wstring Utf8ToWideString(const std::string& text) { return CodePageToWide(text, CP_UTF8); }

CString CategoryNameToText(const wchar_t* name)
{
    if (name == nullptr) return CString();
    // The trip through the ANSI code page and back changes characters that page cannot hold, so
    // the text shown is the one an ANSI round trip leaves.
    return CString(AnsiToWideString(WideToCodePageString(name, CP_ACP)).c_str());
}

int FormatDate(int64_t time, wchar_t* out)
{
    if (out == nullptr) return 0;
    out[0] = L'\0';
    const __time64_t value = time;
    // The day is counted in UTC, not local time: 0 and 86399 give the same date, 86400 the next
    // one. A four-digit year makes the answer 10.
    struct tm* utc = _gmtime64(&value);
    if (utc == nullptr) return 0;  // before 1970 or past the runtime's range
    char narrow[100] = {};
    if (strftime(narrow, sizeof(narrow), "%Y-%m-%d", utc) == 0) return 0;
    AnsiToWide(narrow, out, 100);
    return static_cast<int>(wcslen(out));
}

CString GetContentServerRoot()
{
    CString root;
    wchar_t value[1024] = {};
    if (::GetEnvironmentVariableW(L"VEXANOR_CONTENT_URL", value, 1024) > 0 && value[0] != L'\0') {
        root = value;
    } else {
        wchar_t folder[kPathChars] = {};
        GetModuleDir(folder);
        FILE* file = _wfopen((CString(folder) + L"\\VexanorDemoServer.url").GetString(), L"rb");
        if (file != nullptr) {
            char line[1024] = {};
            // fgets keeps the line end, which the Trim below removes; it would otherwise end up
            // inside every address built on the root.
            if (fgets(line, sizeof(line), file) != nullptr) root = Utf8ToWideString(line).c_str();
            fclose(file);
        }
        root.Trim();
    }
    // A missing file and a blank first line both end here with an empty root.
    if (root.IsEmpty()) root = kDefaultContentRoot;
    if (root.Right(1) != L"/") root += L"/";
    return root;
}

CString FormatLocalLogLine(const SYSTEMTIME& time, DWORD processId, const wchar_t* message)
{
    CString stamp;
    stamp.Format(L"%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                 time.wSecond);
    CString line;
    line.Format(L"(%s)<%d>%s", stamp.GetString(), static_cast<int>(processId), message ? message : L"");
    return line;
}

void WriteLocalLog(const char* format, ...)
{
    char narrow[2048] = {};
    va_list args;
    va_start(args, format);
    // _vsnprintf does not end a text it has to cut. One byte less than the zeroed buffer holds
    // keeps the last zero in place.
    _vsnprintf(narrow, sizeof(narrow) - 1, format, args);
    va_end(args);
    wchar_t message[2048] = {};
    AnsiToWide(narrow, message, 2048);

    wchar_t folder[kPathChars] = {};
    GetModuleDir(folder);
    const CString path = CString(folder) + L"\\log\\Vexanor_exe.log";
    // The log folder is not made here: without it the line only reaches the debugger.
    FILE* file = _wfopen(path.GetString(), L"a");
    if (file != nullptr) {
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        // The file gets the stamped line in UTF-8, while the debugger below gets the bare message.
        const std::string line =
            WideToCodePageString(FormatLocalLogLine(now, ::GetCurrentProcessId(), message).GetString(), CP_UTF8);
        // fputs takes the line as plain text, so a percent sign in the message is not read as a
        // format.
        fputs(line.c_str(), file);
        fputs("\n", file);
        fflush(file);
        fclose(file);
    }
    ::OutputDebugStringW(message);
}
