#include "DuiSystem.h"

#include <objbase.h>

#include <algorithm>
#include <cstdarg>
#include <initializer_list>

#include "DuiDraw.h"
#include "DuiFileStamp.h"
#include "DuiFrameCache.h"
#include "DuiImageCache.h"
#include "DuiLoadBudget.h"
#include "DuiLogWriter.h"
#include "DuiPathText.h"
#include "DuiTextConvert.h"
#include "DuiXmlNesting.h"

namespace {

constexpr LPCTSTR kDefaultResourceList = L"xml\\resource.xml";
constexpr LPCTSTR kLogStartLine = L"------------------DuiLoom Start-------------------";
constexpr LPCTSTR kLogEndLine = L"------------------DuiLoom End-------------------";
// The framework log's name under "log\" when the skin's "logfile" is no plain file name.
constexpr LPCTSTR kDefaultLogFile = L"duiloom.log";

// Whether the names from p on are such that the system keeps them as they are in a full path:
// none empty, none ending in a dot or a space (so no "." or ".." either), no "/".
bool HasPlainNames(LPCWSTR p)
{
    wchar_t chLast = L'\\';
    for (; *p != L'\0'; ++p) {
        if (*p == L'/' || *p == L':') return false;
        if (*p == L'\\' && (chLast == L'\\' || chLast == L'.' || chLast == L' ')) return false;
        chLast = *p;
    }
    return chLast != L'\\' && chLast != L'.' && chLast != L' ';
}

// The full form of a path into `strFull`, whose buffer serves one candidate after the other.
// The program's folder and the names in a skin are plain paths, full or relative to the
// current folder, whose full form is known without asking the system to parse them (that
// costs as much as the rest of a lookup in the package).
void FullPathInto(const CString& strPath, CString& strFull)
{
    const int nLength = strPath.GetLength();
    const wchar_t chDrive = nLength >= 3 ? static_cast<wchar_t>(strPath[0] | 0x20) : L'\0';
    const bool bDrive = chDrive >= L'a' && chDrive <= L'z' && strPath[1] == L':' && strPath[2] == L'\\';
    if (nLength < MAX_PATH && bDrive && HasPlainNames(strPath.GetString() + 3)) {
        strFull = strPath;
        return;
    }
    wchar_t szFull[MAX_PATH * 2];
    // A relative path (no drive, not rooted: HasPlainNames refuses ":" and a leading "\").
    if (nLength < MAX_PATH && HasPlainNames(strPath)) {
        const DWORD dwFolder = GetCurrentDirectoryW(MAX_PATH, szFull);
        if (dwFolder > 0 && dwFolder < MAX_PATH) {
            strFull = szFull;
            if (szFull[dwFolder - 1] != L'\\') strFull += L'\\';
            strFull += strPath;
            return;
        }
    }
    const DWORD dwLength = GetFullPathNameW(strPath, MAX_PATH * 2, szFull, nullptr);
    if (dwLength > 0 && dwLength < MAX_PATH * 2)
        strFull = szFull;
    else
        strFull = strPath;
}

CString FullPathOf(const CString& strPath)
{
    CString strFull;
    FullPathInto(strPath, strFull);
    return strFull;
}

// Whether the first `nLength` characters of two paths are the same, letters compared without
// case. Paths made from the same folder share its spelling: those characters are settled
// without the runtime's locale-aware case mapping, which costs more than all the rest of a
// lookup that probes nothing.
bool SamePathStart(LPCWSTR lpszOne, LPCWSTR lpszOther, int nLength)
{
    for (int i = 0; i < nLength; ++i) {
        if (lpszOne[i] != lpszOther[i]) return _wcsnicmp(lpszOne + i, lpszOther + i, nLength - i) == 0;
    }
    return true;
}

// The first place on disk that holds a file or folder of the name `strFile`, "" when none
// does: the folder followed by each subfolder and the name, then the name alone (full, or
// relative to the current folder). Probing the disk is the costly part of every skin lookup
// (a missing path costs more than inflating and parsing a small dialog), so a path is not
// probed when the answer is already known: it resolves to a path probed before in this search
// (the program runs in its own folder, where the relative candidate is the program-folder
// one), or it lies below a folder that a probe found missing. Missing folders are remembered
// across searches in `missingFolders`: a packaged skin has no loose-file folders at all, and
// each of its lookups would probe them again. Every candidate is spelled in the same two
// buffers, since a lookup that probes nothing should cost next to nothing.
CString FirstExistingPath(const CString& strFolder, std::initializer_list<LPCTSTR> subfolders, const CString& strFile,
                          std::vector<CString>& missingFolders)
{
    constexpr size_t kMaxProbed = 4;  // callers give at most three candidates
    CString probed[kMaxProbed];
    size_t nProbed = 0;
    CString strPath, strFull;
    const size_t nCandidates = subfolders.size() + 1;
    for (size_t i = 0; i < nCandidates; ++i) {
        if (i < subfolders.size()) {
            strPath = strFolder;
            strPath += subfolders.begin()[i];
            strPath += strFile;
        } else {
            strPath = strFile;
        }
        if (strPath.IsEmpty()) continue;
        FullPathInto(strPath, strFull);
        // Case mapping keeps the length of a path.
        auto same = [&strFull](const CString& strOther) {
            return strOther.GetLength() == strFull.GetLength() && SamePathStart(strOther, strFull, strFull.GetLength());
        };
        auto below = [&strFull](const CString& strMissing) {
            return strFull.GetLength() > strMissing.GetLength() &&
                   SamePathStart(strFull, strMissing, strMissing.GetLength());
        };
        if (std::any_of(probed, probed + nProbed, same) ||
            std::any_of(missingFolders.begin(), missingFolders.end(), below)) {
            continue;
        }
        if (GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES) return strPath;
        // "Path not found": the file's own folder (or one above it) does not exist.
        const CString strMissing = strFull.Left(strFull.ReverseFind(L'\\') + 1);
        if (GetLastError() == ERROR_PATH_NOT_FOUND && !strMissing.IsEmpty()) {
            if (missingFolders.size() >= kDuiMaxMissingFolders) missingFolders.erase(missingFolders.begin());
            missingFolders.push_back(strMissing);
        }
        if (nProbed < kMaxProbed) probed[nProbed++] = strFull;
    }
    return CString();
}

// Folds ASCII letters only, like the zip reader when it ignores case; "\" becomes "/".
CString PackageKey(const CString& strKey)
{
    return DuiPackageIndex::Key(strKey);
}

bool IsAscii(const CString& strText)
{
    return std::all_of(strText.GetString(), strText.GetString() + strText.GetLength(),
                       [](wchar_t ch) { return ch < 0x80; });
}

// The in-memory file table's key made from the package key: only letters beyond ASCII still
// need the system's case mapping, so for most names the two keys are one (and the package key
// is taken over as it is).
CString MemFileKeyOf(CString strPackageKey)
{
    if (!IsAscii(strPackageKey)) strPackageKey.MakeLower();
    return strPackageKey;
}

// The in-memory file table's key: forward slashes, lower case.
CString MemFileKey(const CString& strPath)
{
    return MemFileKeyOf(PackageKey(strPath));
}

}  // namespace

CString DuiSystem::s_strRootPath;

// ---- Life cycle ------------------------------------------------------------------------------

DuiSystem::DuiSystem(HINSTANCE hInst, LANGID wLanguage, CString strResourceFile, UINT uAppID,
                     UINT nIDTemplate, CString strStyle)
    : m_strResourceFile(strResourceFile.IsEmpty() ? CString(kDefaultResourceList) : strResourceFile),
      m_hInst(hInst),
      m_uAppID(uAppID),
      m_wLanguage(wLanguage),
      m_strCurStyle(strStyle)
{
    s_pIns = this;
    if (s_nIDTemplate == 0 && nIDTemplate != 0) s_nIDTemplate = nIDTemplate;
    SetDrawResourceModule(m_hInst);

    StartGdiplus();
    HoldLogLines();
    OpenResourcePackage();
    ApplyLogSettings();
    StartTaskThread();

    HRESULT hr = CoInitialize(nullptr);
    m_bComInitialized = SUCCEEDED(hr);
    if (!m_bComInitialized) WriteLog(LOG_LEVEL_ERROR, L"CoInitialize failed");

    RegisterBuiltinControls();
    InstallServices();
}

DuiSystem::~DuiSystem()
{
    s_bReleased = TRUE;
    // Stopped first: a queued task must never run against a handler or dialog deleted below.
    m_TaskMsg.StopThread(INFINITE);

    // Handlers go before the dialogs that hold their objects; the services stay installed
    // while the dialogs go, since closing windows still reach the framework through them.
    ReleaseHandlers();
    ReleaseDialogs();
    UninstallServices();
    ClearTables();
    FreeMemFiles();
    ClosePackage();
    ReleaseTrayIcon();
    RunShutdownHooks();
    if (m_bComInitialized) CoUninitialize();
    m_bComInitialized = FALSE;
    ReleaseControlFactories();

    CloseLog();
    StopGdiplus();
    if (s_pIns == this) s_pIns = nullptr;
}

DuiSystem* DuiSystem::GetInstance()
{
    if (!s_pIns && !s_bReleased) new DuiSystem(nullptr);  // the constructor publishes itself
    return s_pIns;
}

void DuiSystem::ReleaseInstance()
{
    delete s_pIns;
    s_pIns = nullptr;
}

BOOL DuiSystem::HasInstance()
{
    return s_pIns != nullptr;
}

BOOL DuiSystem::Init()
{
    StartGdiplus();
    HoldLogLines();
    OpenResourcePackage();
    ApplyLogSettings();
    return m_TaskMsg.StartThread(THREAD_PRIORITY_NORMAL);
}

void DuiSystem::Shutdown()
{
    m_TaskMsg.StopThread(INFINITE);
    CloseLog();
    StopGdiplus();
}

void DuiSystem::CloseLog()
{
    WriteLog(LOG_LEVEL_DEBUG, kLogEndLine);
    CDuiLogWriter::ReleaseInstance();
}

void DuiSystem::StartGdiplus()
{
    if (m_gdiplusToken != 0) return;  // Init after construction must not start it twice
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok) m_gdiplusToken = 0;
}

void DuiSystem::StopGdiplus()
{
    // The kept pictures are GDI+ objects: they go while it still runs, whoever started it.
    SkinImageCache().Clear();
    SkinFrameCache().Clear();
    if (m_gdiplusToken == 0) return;
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
}

void DuiSystem::StartTaskThread()
{
    m_TaskMsg.StartThread(THREAD_PRIORITY_NORMAL);
}

void DuiSystem::ReleaseTrayIcon()
{
    if (m_NotifyIconData.cbSize == 0) return;
    if (m_NotifyIconData.hIcon) DestroyIcon(m_NotifyIconData.hIcon);
    Shell_NotifyIconW(NIM_DELETE, &m_NotifyIconData);
    m_NotifyIconData = NOTIFYICONDATAW{};
}

void DuiSystem::ClearTables()
{
    m_mapCfgPool.clear();
    m_mapStylePool.clear();
    m_mapXmlPool.clear();
    m_mapSkinPool.clear();
    m_mapStringPool.clear();
    m_nLongestStringName = 0;
    m_mapFontPool.clear();
}

// ---- Paths -----------------------------------------------------------------------------------

CString DuiSystem::GetExePath()
{
    if (!s_strRootPath.IsEmpty()) return s_strRootPath;
    // The program's file does not move while it runs; every skin lookup asks for its folder.
    static const CString s_strModuleFolder = [] {
        wchar_t szModule[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, szModule, MAX_PATH);
        const CString strPath(szModule);
        return strPath.Left(strPath.ReverseFind(L'\\') + 1);
    }();
    return s_strModuleFolder;
}

CString DuiSystem::GetSkinPath()
{
    return GetExePath();
}

CString DuiSystem::GetXmlPath()
{
    return GetExePath() + L"xml\\";
}

void DuiSystem::SetRootPath(const CString& strPath)
{
    s_strRootPath = strPath;
}

// ---- Tables ----------------------------------------------------------------------------------

namespace {

CString LookUp(const DuiSystem::StringTable& table, const CString& strName)
{
    auto it = table.find(strName);
    return it == table.end() ? CString() : it->second;
}

}  // namespace

CString DuiSystem::GetConfig(const CString& strName) const
{
    return LookUp(m_mapCfgPool, strName);
}

void DuiSystem::SetConfig(const CString& strName, LPCTSTR lpszValue)
{
    m_mapCfgPool[strName] = lpszValue;
}

CString DuiSystem::GetStyle(const CString& strName) const
{
    return LookUp(m_mapStylePool, strName);
}

CString DuiSystem::GetXmlFile(const CString& strName) const
{
    return LookUp(m_mapXmlPool, strName);
}

CString DuiSystem::GetString(const CString& strName) const
{
    auto it = m_mapStringPool.find(strName);
    if (it == m_mapStringPool.end()) return CString();
    CString strText = it->second;
    ExpandStringRefsOf(strText, strName);
    return strText;
}

CString DuiSystem::GetSkin(const CString& strName) const
{
    return LookUp(m_mapSkinPool, DuiPathText::StartsWith(strName, L"skin:") ? strName.Mid(5) : strName);
}

BOOL DuiSystem::GetFont(const CString& strName, DuiFontInfo& fontInfo) const
{
    auto it = m_mapFontPool.find(strName);
    if (it == m_mapFontPool.end()) return FALSE;
    fontInfo = it->second;
    return TRUE;
}

// ---- String references -----------------------------------------------------------------------

namespace {

// The text being expanded, with for each character the set of names whose insertion put it
// there. A reference found inside the value of its own name (directly or through other
// values) is a cycle: it stays as written and is hidden from the bracket searches, so it
// neither expands forever nor stops the references after it.
class RefExpansion {
public:
    RefExpansion(CString& strText, const CString& strOwner) : m_strText(strText)
    {
        m_origins.assign(strText.GetLength(), 0);
        m_sets.push_back(strOwner.IsEmpty() ? std::vector<CString>() : std::vector<CString>{strOwner});
    }

    int FindOpen(int nStart) const { return FindBracket(L'[', nStart); }
    int FindClose() const { return FindBracket(L']', 0); }

    int FindCloseFrom(int nStart) const { return FindBracket(L']', nStart); }

    // The length the text would have after ReplaceAll.
    long long LengthAfter(const CString& strName, const CString& strValue) const
    {
        const CString strRef = L"[" + strName + L"]";
        const int nRefLen = strRef.GetLength();
        long long llLength = m_strText.GetLength();
        CDuiLoadBudget::CountScanned(llLength);
        for (int nHit = m_strText.Find(strRef); nHit >= 0; nHit = m_strText.Find(strRef, nHit + nRefLen)) {
            const int nSet = m_origins[nHit];
            if (nSet != kHidden && !Contains(m_sets[nSet], strName)) llLength += strValue.GetLength() - nRefLen;
        }
        return llLength;
    }

    // Answers where the text first changed: what lies before it is as it was.
    int ReplaceAll(const CString& strName, const CString& strValue)
    {
        int nFirstChange = -1;
        const CString strRef = L"[" + strName + L"]";
        const int nRefLen = strRef.GetLength();
        CString strOut;
        std::vector<int> origins;
        int nPos = 0;
        CDuiLoadBudget::CountScanned(m_strText.GetLength());
        for (int nHit = m_strText.Find(strRef); nHit >= 0; nHit = m_strText.Find(strRef, nPos)) {
            if (nFirstChange < 0) nFirstChange = nHit;
            Copy(nPos, nHit, strOut, origins);
            const int nSet = m_origins[nHit];
            if (nSet == kHidden || Contains(m_sets[nSet], strName)) {
                Copy(nHit, nHit + nRefLen, strOut, origins);
                origins[origins.size() - nRefLen] = kHidden;
                origins.back() = kHidden;
            } else {
                const int nNewSet = AddSet(nSet, strName);
                strOut += strValue;
                origins.insert(origins.end(), strValue.GetLength(), nNewSet);
            }
            nPos = nHit + nRefLen;
        }
        Copy(nPos, m_strText.GetLength(), strOut, origins);
        m_strText = strOut;
        m_origins.swap(origins);
        return nFirstChange < 0 ? m_strText.GetLength() : nFirstChange;
    }

private:
    static constexpr int kHidden = -1;  // a bracket of a reference kept because of a cycle

    int FindBracket(wchar_t ch, int nStart) const
    {
        for (int i = std::max(nStart, 0); i < m_strText.GetLength(); ++i) {
            if (m_strText[i] == ch && m_origins[i] != kHidden) {
                CDuiLoadBudget::CountScanned(i + 1 - std::max(nStart, 0));
                return i;
            }
        }
        CDuiLoadBudget::CountScanned(m_strText.GetLength() - std::max(nStart, 0));
        return -1;
    }

    void Copy(int nFrom, int nTo, CString& strOut, std::vector<int>& origins) const
    {
        strOut.Append(m_strText.GetString() + nFrom, nTo - nFrom);
        origins.insert(origins.end(), m_origins.begin() + nFrom, m_origins.begin() + nTo);
    }

    static BOOL Contains(const std::vector<CString>& names, const CString& strName)
    {
        return std::find(names.begin(), names.end(), strName) != names.end();
    }

    int AddSet(int nParent, const CString& strName)
    {
        std::vector<CString> names = m_sets[nParent];
        names.push_back(strName);
        m_sets.push_back(std::move(names));
        return static_cast<int>(m_sets.size()) - 1;
    }

    CString& m_strText;
    std::vector<int> m_origins;  // per character: index into m_sets, or kHidden
    std::vector<std::vector<CString>> m_sets;
};

}  // namespace

void DuiSystem::ExpandStringRefs(CString& strText) const
{
    ExpandStringRefsOf(strText, CString());
}

void DuiSystem::ExpandStringRefsOf(CString& strText, const CString& strOwner) const
{
    // Each value holds its references as written; a reference is looked up when the scan
    // reaches it, and the "]" that ends it is the first "]" of the whole text.
    // Values that nest without a cycle still multiply; the cap keeps such a skin bounded.
    if (strText.Find(L'[') < 0) return;
    int nReplacements = 0;
    RefExpansion expansion(strText, strOwner);
    // The first "]" moves only where the text changed: found again from there, not from the
    // start, so that a text of many "[" is read once.
    int nClose = expansion.FindClose();
    for (int nOpen = expansion.FindOpen(0); nOpen >= 0 && nReplacements < kDuiMaxStringReplacements;
         nOpen = expansion.FindOpen(nOpen + 1)) {
        // A "]" at or before this "[" stays the first one: no later reference can expand.
        if (nClose <= nOpen + 1) break;
        const int nNameLength = nClose - nOpen - 1;
        if (nNameLength > m_nLongestStringName) continue;  // no string has so long a name
        const CString strName = strText.Mid(nOpen + 1, nNameLength);
        CDuiLoadBudget::CountScanned(nNameLength);
        if (!CDuiLoadBudget::ChargeScanned(nNameLength)) break;
        auto it = m_mapStringPool.find(strName);
        if (it == m_mapStringPool.end()) continue;
        // Values made of others twice over double per level: bounded as they expand,
        // the text stays as far as it got.
        if (!CDuiLoadBudget::ChargeScanned(2LL * strText.GetLength())) break;
        const long long llLength = expansion.LengthAfter(strName, it->second);
        if (llLength > kDuiMaxExpandedTextChars) {
            CDuiLoadBudget::NoteItemBound(L"characters in one text with its string references", kDuiMaxExpandedTextChars);
            break;
        }
        if (!CDuiLoadBudget::ChargeText(static_cast<int>(std::max(0LL, llLength - strText.GetLength())))) break;
        const int nChanged = expansion.ReplaceAll(strName, it->second);
        ++nReplacements;
        if (nClose >= nChanged) nClose = expansion.FindCloseFrom(nChanged);
        if (nClose < 0) break;
    }
}

// ---- Language, operating system and fonts ----------------------------------------------------

CString DuiSystem::GetLanguageName()
{
    LANGID wLanguage = s_pIns ? s_pIns->m_wLanguage : 0;
    if (wLanguage == 0) wLanguage = GetSystemDefaultLangID();
    return LanguageNameOf(wLanguage);
}

CString DuiSystem::LanguageNameOf(LANGID wLanguage)
{
    switch (wLanguage) {
    case 1028:  // Taiwan
    case 3076:  // Hong Kong
    case 5124:  // Macau
        return L"zh-tw";
    case 2052:  // PRC
    case 4100:  // Singapore writes simplified Chinese
        return L"zh-cn";
    default:
        return L"en-us";
    }
}

namespace {

BOOL ReadOSVersion(OSVERSIONINFOEXW& info)
{
    info = OSVERSIONINFOEXW{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return TRUE;
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
}

}  // namespace

int DuiSystem::GetOSMajorVersion()
{
    OSVERSIONINFOEXW info;
    return ReadOSVersion(info) ? static_cast<int>(info.dwMajorVersion) : 0;
}

CString DuiSystem::GetOSName()
{
    OSVERSIONINFOEXW info;
    if (!ReadOSVersion(info)) return CString();
    return OSNameOf(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

CString DuiSystem::OSNameOf(DWORD dwPlatformId, DWORD dwMajor, DWORD dwMinor)
{
    if (dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && dwMajor == 4) {
        if (dwMinor == 0) return L"win95";
        if (dwMinor == 10) return L"win98";
        if (dwMinor == 90) return L"winme";
        return CString();
    }
    if (dwPlatformId != VER_PLATFORM_WIN32_NT) return CString();
    if (dwMajor <= 4) return L"winnt";
    static const struct {
        DWORD dwMajor, dwMinor;
        LPCTSTR lpszName;
    } kNtNames[] = {
        {5, 0, L"win2000"}, {5, 1, L"winxp"}, {5, 2, L"win2003"},
        {6, 0, L"vista"},   {6, 1, L"win7"},  {6, 2, L"win8"},
    };
    for (const auto& entry : kNtNames) {
        if (entry.dwMajor == dwMajor && entry.dwMinor == dwMinor) return entry.lpszName;
    }
    return CString();
}

BOOL DuiSystem::MatchOSName(const CString& strList)
{
    const CString strOS = GetOSName();
    int nStart = 0;
    for (;;) {
        const int nComma = strList.Find(L',', nStart);
        if (nComma < 0) break;
        if (strList.Mid(nStart, nComma - nStart).CompareNoCase(strOS) == 0) return TRUE;
        nStart = nComma + 1;
    }
    // The item after the last comma counts only when something is written there.
    const CString strLast = strList.Mid(nStart);
    return !strLast.IsEmpty() && strLast.CompareNoCase(strOS) == 0;
}

CString DuiSystem::GetDefaultFont(const CString& strFace)
{
    return DefaultFontOf(strFace, GetOSMajorVersion(), GetLanguageName());
}

CString DuiSystem::DefaultFontOf(const CString& strFace, int nOSMajorVersion, const CString& strLanguage)
{
    // Faces that came with Vista are missing on XP and older.
    if (!strFace.IsEmpty()) {
        if (nOSMajorVersion <= 5 && (strFace == L"微软雅黑" || strFace == L"Segoe UI")) return L"Tahoma";
        return strFace;
    }
    if (nOSMajorVersion > 5) return strLanguage == L"zh-cn" ? L"微软雅黑" : L"Segoe UI";
    return L"Tahoma";
}

// ---- Resource list ---------------------------------------------------------------------------

BOOL DuiSystem::LoadResourceXml(const CString& strFile, const CString& strStyle)
{
    m_strCurStyle = strStyle;

    DuiXmlDocument xmlDoc;
    BOOL bLoaded = FALSE;
    const CString strDiskPath = FindLooseResourceList(strFile);
    // A list that includes itself, or lists that each include the next twice, however they are
    // spelled, would be read without end or twice per level: each list is read once per start.
    // One spelling for each place a list can be found: a full disk path, or a package entry as
    // the package looks it up.
    const CString strReading = MemFileKey(strDiskPath.IsEmpty() ? strFile : FullPathOf(strDiskPath));
    if (!m_setReadLists.insert(strReading).second) {
        WriteLog(LOG_LEVEL_ERROR, L"DuiSystem::LoadResourceXml %s skipped, already read", strFile.GetString());
        return FALSE;
    }
    const CDuiLoadBudget budget(strFile);
    if (!budget.IsAllowed()) return FALSE;
    xmlDoc.SetSourceName(strFile);
    if (!strDiskPath.IsEmpty()) {
        const pugi::xml_parse_result result = xmlDoc.LoadFile(strDiskPath, DUIXML_PARSE_FILE, 0);
        if (!result) LogXmlParseFailure(strDiskPath, result);
        bLoaded = static_cast<bool>(result);
    } else if (m_hResourceZip) {
        const MemFileInfo file = ReadPackageFile(strFile);
        bLoaded = file.pData && ParsePackageXml(xmlDoc, file.Data(), file.dwSize, strFile);
    }
    if (!bLoaded) return FALSE;

    // A list of another root is refused like a dialog of one.
    const DuiXmlNode root = GetRootElement(xmlDoc, L"root");
    if (!root.IsValid()) return FALSE;
    CString strReadingStyle = strStyle;
    for (DuiXmlNode node = root.GetChild(L"res"); node.IsValid() && !CDuiLoadBudget::IsSpent();
         node = node.GetNextSiblingNamed(L"res")) {
        ApplyResourceEntry(node, strReadingStyle);
    }
    return TRUE;
}

namespace {

// A folder's last write time, once a change can no longer hide in the same tick of its file
// system's clock (two seconds on FAT); 0 before, or when it cannot be read.
ULONGLONG SettledWriteTime(const CString& strFolder)
{
    constexpr ULONGLONG kSettleTicks = 3ull * 10000000;  // in 100 ns
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(strFolder, GetFileExInfoStandard, &data)) return 0;
    FILETIME ftNow{};
    ::GetSystemTimeAsFileTime(&ftNow);
    auto ticks = [](const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; };
    const ULONGLONG ullWritten = ticks(data.ftLastWriteTime);
    return ullWritten != 0 && ticks(ftNow) > ullWritten + kSettleTicks ? ullWritten : 0;
}

}  // namespace

CString DuiSystem::FindLooseResourceList(const CString& strFile)
{
    // Each opening of a package looks for a loose resource list on disk, which wins over the
    // package's: one put there since the last opening is read. Under Wine a look that finds
    // nothing costs as much as the rest of the opening beyond reading the package. The package's
    // list is looked for in the program's folder ("xml\resource.xml", the program running in
    // its folder) and in an "xml" folder there: nothing comes into either without the program
    // folder's write time moving while the "xml" folder is missing, so a search that found
    // neither holds until it moves.
    const CString strXmlFolder = GetExePath() + L"xml\\";
    const BOOL bPackageList = m_hResourceZip != nullptr && strFile == kDefaultResourceList &&
                              FullPathOf(strFile).CompareNoCase(GetExePath() + strFile) == 0;
    const ULONGLONG ullFolderTime = bPackageList ? SettledWriteTime(GetExePath()) : 0;
    if (ullFolderTime != 0 && ullFolderTime == m_ullListlessFolderTime) {
        if (std::find(m_vecMissingDiskFolders.begin(), m_vecMissingDiskFolders.end(), strXmlFolder) ==
            m_vecMissingDiskFolders.end()) {
            if (m_vecMissingDiskFolders.size() >= kDuiMaxMissingFolders)
                m_vecMissingDiskFolders.erase(m_vecMissingDiskFolders.begin());
            m_vecMissingDiskFolders.push_back(strXmlFolder);
        }
        return CString();
    }
    const CString strPath = FirstExistingPath(GetExePath(), {L"", L"xml\\"}, strFile, m_vecMissingDiskFolders);
    if (!bPackageList) return strPath;
    const BOOL bNoXmlFolder = std::find(m_vecMissingDiskFolders.begin(), m_vecMissingDiskFolders.end(),
                                        strXmlFolder) != m_vecMissingDiskFolders.end();
    m_ullListlessFolderTime = strPath.IsEmpty() && bNoXmlFolder ? ullFolderTime : 0;
    return strPath;
}

void DuiSystem::ApplyResourceEntry(const DuiXmlNode& node, CString& strStyle)
{
    const CString strType = node.GetAttribute(L"type").GetValue();
    const CString strName = node.GetAttribute(L"name").GetValue();
    auto attr = [&node](LPCTSTR lpszName) { return node.GetAttribute(lpszName).GetValue(); };

    if (strType == L"res") {
        if (!PassesLanguage(attr(L"lang"))) return;
        const CString strFile = attr(L"file");
        // Includes are nesting too: a chain of them ends at the one bound.
        const CDuiXmlNesting nesting(node, nullptr);
        if (nesting.IsAllowed() && AcceptSkinName(strFile))
            LoadResourceXml(m_hResourceZip ? strFile : GetExePath() + strFile, strStyle);
    } else if (strType == L"cfg") {
        m_mapCfgPool[strName] = attr(L"value");
        if (m_strCurStyle.IsEmpty() && strName == L"defaultStyle") {
            m_strCurStyle = attr(L"value");
            strStyle = m_strCurStyle;
        }
    } else if (strType == L"style") {
        m_mapStylePool[strName] = attr(L"value");
    } else if (strType == L"xml") {
        if (PassesStyle(attr(L"style"))) m_mapXmlPool[strName] = attr(L"file");
    } else if (strType == L"img") {
        if (PassesStyle(attr(L"style"))) m_mapSkinPool[strName] = attr(L"file");
    } else if (strType == L"str") {
        if (PassesLanguage(attr(L"lang")) && PassesStyle(attr(L"style"))) {
            m_mapStringPool[strName] = attr(L"value");
            m_nLongestStringName = std::max(m_nLongestStringName, strName.GetLength());
        }
    } else if (strType == L"font") {
        AddFontEntry(node);
    }
}

void DuiSystem::AddFontEntry(const DuiXmlNode& node)
{
    auto attr = [&node](LPCTSTR lpszName) { return CString(node.GetAttribute(lpszName).GetValue()); };
    const CString strOS = attr(L"os");
    if (!strOS.IsEmpty() && !MatchOSName(strOS)) return;

    static const struct {
        LPCTSTR lpszAttribute;
        int nBit;
    } kStyleBits[] = {
        {L"bold", Gdiplus::FontStyleBold},
        {L"italic", Gdiplus::FontStyleItalic},
        {L"underline", Gdiplus::FontStyleUnderline},
        {L"strikeout", Gdiplus::FontStyleStrikeout},
    };
    DuiFontInfo fontInfo;
    fontInfo.strName = attr(L"name");
    fontInfo.strFont = GetDefaultFont(attr(L"font"));
    fontInfo.nFontSize = _wtoi(attr(L"size"));
    for (const auto& style : kStyleBits) {
        if (attr(style.lpszAttribute) == L"true") fontInfo.nFontStyle |= style.nBit;
    }
    fontInfo.strOS = strOS;
    m_mapFontPool[fontInfo.strName] = fontInfo;
}

BOOL DuiSystem::PassesStyle(LPCTSTR lpszStyle) const
{
    return lpszStyle[0] == 0 || m_strCurStyle == lpszStyle;
}

BOOL DuiSystem::PassesLanguage(LPCTSTR lpszLang)
{
    return lpszLang[0] == 0 || GetLanguageName() == lpszLang;
}

// ---- Skin package ----------------------------------------------------------------------------

namespace {

const struct {
    int nResult;
    LPCTSTR lpszText;
} kPackageResultTexts[] = {
    {DUI_PACKAGE_CANNOT_OPEN, L"the skin package cannot be opened"},
    {DUI_PACKAGE_CANNOT_READ, L"the skin package cannot be read"},
    {DUI_PACKAGE_EMPTY, L"the skin package is empty"},
    {DUI_PACKAGE_NOT_ZIP, L"the skin package is no zip archive"},
    {DUI_PACKAGE_DAMAGED_ZIP, L"the skin package is a truncated or damaged zip archive"},
    {DUI_PACKAGE_NO_RESOURCE_LIST, L"the skin has no resource list"},
    {DUI_PACKAGE_BAD_RESOURCE_LIST, L"the resource list of the skin does not parse"},
};

}  // namespace

CString DuiSystem::GetPackageResultText() const
{
    for (const auto& entry : kPackageResultTexts) {
        if (entry.nResult == m_nPackageResult) return m_strPackageResultFile + L": " + entry.lpszText;
    }
    return CString();
}

BOOL DuiSystem::FailPackage(int nResult, const CString& strFile)
{
    m_nPackageResult = nResult;
    m_strPackageResultFile = strFile;
    return FALSE;
}

BOOL DuiSystem::OpenResourcePackage()
{
    ClearTables();
    m_setReadLists.clear();
    FreeMemFiles();
    m_nPackageResult = DUI_PACKAGE_OK;
    m_strPackageResultFile.Empty();

    const CString strPath = GetExePath() + m_strResourceFile;
    CString strListFile = strPath;
    // Only the skin's own name decides: a program folder whose name holds ".ui" is no package.
    if (m_strResourceFile.Find(L".ui") >= 0) {
        // A package that cannot be opened is not read as a resource list in its place: its
        // bytes are no XML, and the reason would be lost in a parse error. Only a package
        // that is not there at all leaves the list on disk to be read.
        const int nResult = OpenPackageFile(strPath);
        if (nResult == DUI_PACKAGE_CANNOT_OPEN && !DuiPathText::PathExists(strPath)) {
            m_strResourceFile = kDefaultResourceList;
            strListFile = m_strResourceFile;
        } else {
            if (nResult != DUI_PACKAGE_OK) return FailPackage(nResult, m_strResourceFile);
            strListFile = kDefaultResourceList;
        }
    } else if (DuiPathText::StartsWith(m_strResourceFile, L"res:")) {
        const UINT nResourceId = wcstoul(m_strResourceFile.GetString() + 4, nullptr, 10);
        HRSRC hResource = nResourceId ? FindResourceW(m_hInst, MAKEINTRESOURCEW(nResourceId), L"UI") : nullptr;
        if (hResource) {
            const int nResult = OpenPackageResource(hResource);
            if (nResult != DUI_PACKAGE_OK) return FailPackage(nResult, m_strResourceFile);
            strListFile = kDefaultResourceList;
        } else {
            m_strResourceFile = kDefaultResourceList;
            strListFile = m_strResourceFile;
        }
    } else {
        strListFile = m_strResourceFile;
    }
    return ReadResourceList(strListFile);
}

BOOL DuiSystem::ReadResourceList(const CString& strListFile)
{
    if (LoadResourceXml(strListFile, m_strCurStyle)) return TRUE;
    // The same places LoadResourceXml looks in: was the list there and did not parse?
    const BOOL bFound =
        m_hResourceZip ? m_packageIndex.Find(PackageKey(strListFile)) != nullptr
                       : !FirstExistingPath(GetExePath(), {L"", L"xml\\"}, strListFile, m_vecMissingDiskFolders).IsEmpty();
    return FailPackage(bFound ? DUI_PACKAGE_BAD_RESOURCE_LIST : DUI_PACKAGE_NO_RESOURCE_LIST,
                       m_hResourceZip ? m_strResourceFile + L"\\" + strListFile : strListFile);
}

int DuiSystem::OpenPackageFile(const CString& strPath)
{
    ClosePackage();
    // The archive opens the file and reads the directory and later each entry asked for, never
    // the whole file: a package may hold entries far larger than any the framework takes.
    if (OpenPackageArchive(strPath.GetString(), 0, ZIP_IO_FILE)) return DUI_PACKAGE_OK;
    return PackageFileFault(strPath);
}

int DuiSystem::PackageFileFault(const CString& strPath)
{
    // Only an archive that did not open has its file looked at again, to tell the reason.
    const HANDLE hFile = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return DUI_PACKAGE_CANNOT_OPEN;
    int nResult = DUI_PACKAGE_OK;
    LARGE_INTEGER size{};
    BYTE signature[2] = {};
    DWORD dwRead = 0;
    if (!GetFileSizeEx(hFile, &size) || size.QuadPart >= MAXDWORD)
        nResult = DUI_PACKAGE_CANNOT_READ;
    else if (size.QuadPart == 0)
        nResult = DUI_PACKAGE_EMPTY;
    else if (!::ReadFile(hFile, signature, sizeof(signature), &dwRead, nullptr))
        nResult = DUI_PACKAGE_CANNOT_READ;
    else
        nResult = UnreadableArchiveResult(signature, dwRead);
    CloseHandle(hFile);
    return nResult;
}

int DuiSystem::UnreadableArchiveResult(const BYTE* pStart, DWORD dwLength)
{
    // Bytes that begin as a zip does ("PK") but have no readable directory were cut short or
    // damaged on their way; anything else was never a zip archive.
    return dwLength >= 2 && pStart[0] == 'P' && pStart[1] == 'K' ? DUI_PACKAGE_DAMAGED_ZIP : DUI_PACKAGE_NOT_ZIP;
}

int DuiSystem::OpenPackageResource(HRSRC hResource)
{
    ClosePackage();
    HGLOBAL hLoaded = LoadResource(m_hInst, hResource);
    void* pData = hLoaded ? LockResource(hLoaded) : nullptr;
    if (!pData) return DUI_PACKAGE_CANNOT_READ;
    const DWORD dwSize = SizeofResource(m_hInst, hResource);
    if (dwSize == 0) return DUI_PACKAGE_EMPTY;
    // A resource lives as long as the program: the archive reads it in place.
    if (OpenPackageArchive(pData, dwSize, ZIP_IO_MEMORY)) return DUI_PACKAGE_OK;
    return UnreadableArchiveResult(static_cast<const BYTE*>(pData), dwSize);
}

BOOL DuiSystem::OpenPackageArchive(const void* pSource, DWORD dwLength, int nKind)
{
    m_hResourceZip = ZipOpenArchive(pSource, dwLength, nKind);
    if (!m_hResourceZip) return FALSE;
    IndexPackage();
    return TRUE;
}

void DuiSystem::IndexPackage()
{
    // One walk over the directory here instead of one per lookup, reading the directory alone:
    // an entry's own header is checked when the entry is read. An entry whose record cannot be
    // read stays out, just as a lookup of it would fail.
    m_packageIndex.Clear();
    ZipEntryInfo count{};
    if (ZipGetEntry(m_hResourceZip, -1, &count) != ZIP_OK) return;
    m_packageIndex.Reserve(count.index);
    ZipWalkDirectory(
        m_hResourceZip,
        [](void* pIndex, const ZipDirectoryItem& item) {
            static_cast<DuiPackageIndex*>(pIndex)->Add(
                item.name, item.nameLength, DuiPackageIndex::Entry{item.index, item.uncompressedSize, item.compressedSize});
        },
        &m_packageIndex);
}

void DuiSystem::ClosePackage()
{
    SkinImageCache().Clear();
    if (m_hResourceZip) ZipCloseArchive(m_hResourceZip);
    m_hResourceZip = nullptr;
    m_packageIndex.Clear();
}

MemFileInfo DuiSystem::ReadPackageFile(const CString& strPath)
{
    return ReadPackageEntry(strPath, TRUE);
}

MemFileInfo DuiSystem::ReadPackageEntry(const CString& strPath, BOOL bLogMissing)
{
    if (!m_hResourceZip) return MemFileInfo();

    // Most lookups find the entry cached: one key, and for names beyond ASCII a second one.
    const CString strPackageKey = PackageKey(strPath);
    const bool bAsciiKey = IsAscii(strPackageKey);
    const CString strLowerKey = bAsciiKey ? CString() : MemFileKeyOf(strPackageKey);
    const CString& strMemKey = bAsciiKey ? strPackageKey : strLowerKey;
    m_bLastReadRefused = FALSE;
    auto itCached = m_mapMemFile.find(strMemKey);
    if (itCached != m_mapMemFile.end()) {
        TouchInflatedEntry(itCached->second.Data());
        return itCached->second;
    }

    CString strEntry = strPath;  // as the log lines name it
    strEntry.Replace(L'\\', L'/');
    // Names of 256 characters or more are never found, as in the zip reader's own lookup.
    const DuiPackageIndex::Entry* pEntry = strEntry.GetLength() < 256 ? m_packageIndex.Find(strPackageKey) : nullptr;
    if (!pEntry) {
        // Every include of a missing file asks again: one line a load, the rest summed up.
        if (bLogMissing && CDuiLoadBudget::TakeLogLine(L"not found file"))
            WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, not found file", strEntry.GetString());
        return MemFileInfo();
    }
    const DuiPackageIndex::Entry entry = *pEntry;
    if (entry.dwSize == 0) {
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, file is empty", strEntry.GetString());
        return MemFileInfo();
    }
    if (entry.dwSize > kMaxPackageFileSize) {
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, file too large", strEntry.GetString());
        return MemFileInfo();
    }

    // Taking an entry out is work the load pays for, each time: an entry let go of is read again.
    if (!CDuiLoadBudget::ChargeInflatedBytes(entry.dwSize, strEntry)) {
        m_bLastReadRefused = TRUE;
        return MemFileInfo();
    }
    BOOL bInArena = FALSE;
    std::shared_ptr<BYTE> pData = InflateEntry(entry.nIndex, entry.dwSize, bInArena);
    if (!pData) {
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, could not unzip file", strEntry.GetString());
        return MemFileInfo();
    }
    const MemFileInfo file{std::move(pData), entry.dwSize};
    m_mapMemFile[strMemKey] = file;
    if (!bInArena) KeepInflatedEntry(strMemKey, file);
    return file;
}

std::shared_ptr<BYTE> DuiSystem::InflateEntry(int nIndex, DWORD dwSize, BOOL& bInArena)
{
    // Small entries go to the arena while it takes at most half the cache's bound, counted
    // with a whole chunk more, which the next block may need.
    bInArena = dwSize <= DuiMemoryArena::kChunkSize / 4 &&
               m_memFileArena.GetReservedBytes() + DuiMemoryArena::kChunkSize <= kDuiMaxPackageCacheBytes / 2;
    // Zero-filled, so a damaged entry that inflates short leaves no stale bytes behind.
    std::shared_ptr<BYTE> pData = bInArena ? m_memFileArena.Allocate(dwSize)
                                           : std::shared_ptr<BYTE>(new (std::nothrow) BYTE[dwSize](),
                                                                   std::default_delete<BYTE[]>());
    int nResult = pData ? ZipExtractEntry(m_hResourceZip, nIndex, pData.get(), dwSize, ZIP_IO_MEMORY) : ZIP_ERR_NO_MEMORY;
    // A buffer that took everything leaves the reader's entry open; the call that finds nothing
    // more closes it, so a later extraction of the same entry (after the files were freed)
    // starts from its beginning again.
    if (nResult == ZIP_MORE_DATA) nResult = ZipExtractEntry(m_hResourceZip, nIndex, pData.get(), dwSize, ZIP_IO_MEMORY);
    return nResult == ZIP_OK ? pData : nullptr;
}

void DuiSystem::KeepInflatedEntry(const CString& strMemKey, const MemFileInfo& file)
{
    m_listInflated.push_front(InflatedEntry{strMemKey, file.pData, file.dwSize});
    m_nInflatedBytes += file.dwSize;
    // The oldest go first; the entry just inflated stays, its caller reads it now.
    while (m_nInflatedBytes + m_memFileArena.GetReservedBytes() > kDuiMaxPackageCacheBytes &&
           m_listInflated.size() > 1) {
        const InflatedEntry& oldest = m_listInflated.back();
        auto itFile = m_mapMemFile.find(oldest.strMemKey);
        if (itFile != m_mapMemFile.end() && itFile->second.pData == oldest.pData) m_mapMemFile.erase(itFile);
        m_nInflatedBytes -= oldest.dwSize;
        m_listInflated.pop_back();
    }
}

void DuiSystem::TouchInflatedEntry(const BYTE* pData)
{
    for (auto it = m_listInflated.begin(); it != m_listInflated.end(); ++it) {
        if (it->pData.get() != pData) continue;
        if (it != m_listInflated.begin()) m_listInflated.splice(m_listInflated.begin(), m_listInflated, it);
        return;
    }
}

void DuiSystem::AddMemFile(const CString& strPath, const BYTE* pData, DWORD dwSize)
{
    MemFileInfo copy;
    std::shared_ptr<BYTE> pCopy = (pData && dwSize) ? m_memFileArena.Allocate(dwSize) : nullptr;
    if (pCopy) {
        memcpy(pCopy.get(), pData, dwSize);
        copy = MemFileInfo{std::move(pCopy), dwSize};
    }
    // A replaced entry's block goes with its last holder.
    m_mapMemFile[MemFileKey(strPath)] = copy;
}

BOOL DuiSystem::GetMemFile(const CString& strPath, MemFileInfo& memFile) const
{
    auto it = m_mapMemFile.find(MemFileKey(strPath));
    if (it == m_mapMemFile.end()) return FALSE;
    memFile = it->second;
    return TRUE;
}

void DuiSystem::FreeMemFiles()
{
    SkinImageCache().Clear();  // its package stamps are addresses in the arena
    m_mapMemFile.clear();
    m_listInflated.clear();
    m_nInflatedBytes = 0;
    m_memFileArena.Release();
    m_vecMissingDiskFolders.clear();
}

BOOL DuiSystem::ParsePackageXml(DuiXmlDocument& xmlDoc, const BYTE* pData, DWORD dwSize, const CString& strFile) const
{
    // The same reading rule as a file on disk: a byte-order mark chooses UTF-8 or UTF-16 (little
    // or big endian), bytes without one read as UTF-8; only the parse options differ.
    const pugi::xml_parse_result result = xmlDoc.LoadBuffer(pData, dwSize, DUIXML_PARSE_PACKAGE, 0);
    if (!result) LogXmlParseFailure(strFile, result);
    return static_cast<bool>(result);
}

CString DuiSystem::FileNameKey(const CString& strName)
{
    CString strKey = MemFileKey(DuiPathText::StartsWith(strName, L"xml:") ? strName.Mid(4) : strName);
    while (strKey.Replace(L"//", L"/") > 0) {
    }
    // The skin's files are looked for in the program folder and its "xml" folder alike.
    return DuiPathText::StartsWith(strKey, L"xml/") ? strKey.Mid(4) : strKey;
}

DuiXmlNode DuiSystem::GetRootElement(const DuiXmlDocument& xmlDoc, LPCTSTR lpszRoot)
{
    // The parser takes text with several top-level elements; one of them is no root.
    const int nElements = xmlDoc.GetDocumentElementCount();
    if (nElements > 1) {
        WriteLog(LOG_LEVEL_ERROR, L"Load xml file %s failed, it has %d top-level elements, not one <%s>",
                 xmlDoc.GetSourceName().GetString(), nElements, lpszRoot);
        return DuiXmlNode();
    }
    const DuiXmlNode node = xmlDoc.GetChild(lpszRoot);
    if (node.IsValid()) return node;
    const DuiXmlNode found = xmlDoc.GetDocumentElement();
    WriteLog(LOG_LEVEL_ERROR, L"Load xml file %s failed, its root element is <%s>, not <%s>",
             xmlDoc.GetSourceName().GetString(), found.IsValid() ? found.GetName() : L"", lpszRoot);
    return node;
}

void DuiSystem::LogXmlParseFailure(LPCTSTR lpszFile, const pugi::xml_parse_result& result)
{
    // The parser's description is plain ASCII.
    const CString strDescription(result.description());
    WriteLog(LOG_LEVEL_ERROR, L"Parse xml file %s failed, %s at offset %d", lpszFile ? lpszFile : L"",
             strDescription.GetString(), static_cast<int>(result.offset));
}

// ---- File loaders ----------------------------------------------------------------------------

BOOL DuiSystem::LoadXmlFile(DuiXmlDocument& xmlDoc, CString strName, BOOL* pbFound)
{
    BOOL bFound = FALSE;
    if (!pbFound) pbFound = &bFound;
    *pbFound = FALSE;
    if (DuiPathText::StartsWith(strName, L"xml:")) strName = strName.Mid(4);
    CString strFile = strName;
    if (strName.Find(L".xml") < 0) {
        auto it = m_mapXmlPool.find(strName);
        if (it != m_mapXmlPool.end()) strFile = it->second;
    }
    if (!AcceptLoadedName(strFile)) return FALSE;

    const CString strDiskPath = FirstExistingPath(GetExePath(), {L"", L"xml\\"}, strFile, m_vecMissingDiskFolders);
    if (!strDiskPath.IsEmpty()) {
        *pbFound = TRUE;
        xmlDoc.SetSourceName(strDiskPath);
        const pugi::xml_parse_result result = xmlDoc.LoadFile(strDiskPath, DUIXML_PARSE_FILE, 0);
        if (!result) LogXmlParseFailure(strDiskPath, result);
        return static_cast<bool>(result);
    }

    if (!m_hResourceZip) {
        WriteLog(LOG_LEVEL_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml file", strFile.GetString());
        return FALSE;
    }
    // The first place is a guess: only a file in neither place is worth a line.
    MemFileInfo file = ReadPackageEntry(strFile, FALSE);
    if (!file.pData && !m_bLastReadRefused) file = ReadPackageFile(L"xml\\" + strFile);
    if (!file.pData) {
        if (!m_bLastReadRefused && CDuiLoadBudget::TakeLogLine(L"not found xml in zip file"))
            WriteLog(LOG_LEVEL_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml in zip file", strFile.GetString());
        return FALSE;
    }
    *pbFound = TRUE;
    xmlDoc.SetSourceName(strFile);
    return ParsePackageXml(xmlDoc, file.Data(), file.dwSize, strFile);
}

BOOL DuiSystem::AcceptSkinName(const CString& strName)
{
    if (DuiPathText::StaysInside(strName)) return TRUE;
    WriteLog(LOG_LEVEL_ERROR, L"Load file %s refused, a skin's files lie inside its package or its folder",
             strName.GetString());
    return FALSE;
}

BOOL DuiSystem::AcceptLoadedName(const CString& strName)
{
    // Outside a load a name comes from the program itself (a picture the user dropped, the
    // tray's icon), which may lie anywhere.
    return !CDuiLoadBudget::IsLoading() || AcceptSkinName(strName);
}

BOOL DuiSystem::FindSkinFile(const CString& strFile, SkinFileSource& source)
{
    if (!AcceptLoadedName(strFile)) return FALSE;
    source.strDiskPath = FirstExistingPath(GetSkinPath(), {L""}, strFile, m_vecMissingDiskFolders);
    if (!source.strDiskPath.IsEmpty()) return TRUE;
    if (!m_hResourceZip) return FALSE;
    source.entry = ReadPackageEntry(strFile, FALSE);
    if (!source.entry.pData && !m_bLastReadRefused) source.entry = ReadPackageFile(L"skins\\" + strFile);
    return source.entry.pData != nullptr;
}

CString DuiSystem::SkinFileSource::PictureKey(const CString& strFile) const
{
    return !strDiskPath.IsEmpty() ? strDiskPath : L"|package|" + strFile;
}

ULONGLONG DuiSystem::SkinFileSource::PictureStamp() const
{
    // The cache is cleared whenever the package closes or its files are freed; within that
    // time an entry read again after the table let go of it gets another block, and another
    // stamp, which only costs a decode.
    return !strDiskPath.IsEmpty() ? DuiFileStamp(strDiskPath)
                                  : (reinterpret_cast<ULONGLONG>(entry.Data()) ^ entry.dwSize) | 1;
}

BOOL DuiSystem::ChargeDecodedPicture(ULONGLONG ullBytes, const CString& strFile)
{
    m_ullDecodedPictureBytes += ullBytes;
    return CDuiLoadBudget::ChargePictureBytes(ullBytes, strFile);
}

CString DuiSystem::SkinFileSource::DecisionKey(const CString& strFile) const
{
    CString strKey;
    strKey.Format(L"%s|%I64u", PictureKey(strFile).GetString(), PictureStamp());
    strKey.MakeUpper();
    return strKey;
}

BOOL DuiSystem::DecideSkinPicture(const SkinFileSource& source, const CString& strFile,
                                  const std::function<BOOL(ULONGLONG&)>& decode, const std::function<void()>& drop)
{
    // A picture refused earlier in this load is refused again without a second walk or line.
    const CString strDecision = source.DecisionKey(strFile);
    if (CDuiLoadBudget::WasPictureRefused(strDecision)) return FALSE;
    ULONGLONG ullBytes = 0;  // what the walk found it decodes to
    BOOL bLoaded = decode(ullBytes);
    if (bLoaded && !ChargeDecodedPicture(ullBytes, strFile)) {
        drop();
        bLoaded = FALSE;
    }
    if (!bLoaded) CDuiLoadBudget::NotePictureRefused(strDecision);
    return bLoaded;
}

BOOL DuiSystem::DecodeSkinPicture(const SkinFileSource& source, const CString& strFile, BOOL bUseEcm,
                                  Gdiplus::Image*& pImage)
{
    return DecideSkinPicture(
        source, strFile,
        [&](ULONGLONG& ullBytes) {
            return !source.strDiskPath.IsEmpty()
                       ? LoadImageFromFile(source.strDiskPath, bUseEcm, pImage, &ullBytes)
                       : LoadImageFromMemory(source.entry.Data(), source.entry.dwSize, bUseEcm, pImage, strFile, &ullBytes);
        },
        [&]() {
            delete pImage;
            pImage = nullptr;
        });
}

BOOL DuiSystem::LoadImageFile(const CString& strFile, BOOL bUseEcm, Gdiplus::Image*& pImage)
{
    SkinFileSource source;
    if (!FindSkinFile(strFile, source)) return FALSE;
    const CString strKey = source.PictureKey(strFile);
    const ULONGLONG ullStamp = source.PictureStamp();
    pImage = SkinImageCache().CopyOf(strKey, ullStamp, bUseEcm);
    if (pImage != nullptr) {
        // The holder's own copy costs what a decode would: ten holders of one large picture
        // are ten of it.
        if (ChargeDecodedPicture(static_cast<ULONGLONG>(pImage->GetWidth()) * pImage->GetHeight() * 4, strFile)) return TRUE;
        delete pImage;
        pImage = nullptr;
        return FALSE;
    }
    const BOOL bLoaded = DecodeSkinPicture(source, strFile, bUseEcm, pImage);
    if (bLoaded && pImage != nullptr && SkinImageCache().SeenBefore(strKey, ullStamp, bUseEcm))
        SkinImageCache().Keep(strKey, ullStamp, bUseEcm, *pImage);
    return bLoaded;
}

BOOL DuiSystem::LoadSharedImageFile(const CString& strFile, BOOL bUseEcm, std::shared_ptr<Gdiplus::Image>& pImage)
{
    SkinFileSource source;
    if (!FindSkinFile(strFile, source)) return FALSE;
    const CString strKey = source.PictureKey(strFile);
    const ULONGLONG ullStamp = source.PictureStamp();
    pImage = SkinImageCache().SharedOf(strKey, ullStamp, bUseEcm);
    if (pImage != nullptr) return TRUE;
    Gdiplus::Image* pDecoded = nullptr;
    const BOOL bLoaded = DecodeSkinPicture(source, strFile, bUseEcm, pDecoded);
    std::unique_ptr<Gdiplus::Image> pOwned(pDecoded);
    // Bytes that are no picture are not kept: the caller drops them.
    const BOOL bUsable = bLoaded && pOwned != nullptr && pOwned->GetLastStatus() == Gdiplus::Ok && pOwned->GetWidth() != 0;
    if (bUsable)
        pImage = SkinImageCache().Share(strKey, ullStamp, bUseEcm, std::move(pOwned));
    else
        pImage = std::move(pOwned);
    return bLoaded;
}

BOOL DuiSystem::LoadBitmapFile(const CString& strFile, CBitmap& bitmap, CSize& size)
{
    SkinFileSource source;
    if (!FindSkinFile(strFile, source)) return FALSE;
    return DecideSkinPicture(
        source, strFile,
        [&](ULONGLONG& ullBytes) {
            return !source.strDiskPath.IsEmpty()
                       ? LoadBitmapFromFile(source.strDiskPath, bitmap, size, &ullBytes)
                       : LoadBitmapFromMemory(source.entry.Data(), source.entry.dwSize, bitmap, size, strFile, &ullBytes);
        },
        [&]() { bitmap.DeleteObject(); });
}

BOOL DuiSystem::LoadIconFile(const CString& strFile, HICON& hIcon)
{
    SkinFileSource source;
    if (!FindSkinFile(strFile, source)) return FALSE;
    if (!source.strDiskPath.IsEmpty()) return GetFileIcon(source.strDiskPath, hIcon);
    return LoadIconFromMemory(source.entry.Data(), source.entry.dwSize, hIcon, strFile);
}

namespace {

BYTE* ReadWholeFile(const CString& strPath, DWORD* pdwSize = nullptr)
{
    HANDLE hFile = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return nullptr;
    BYTE* pBuffer = nullptr;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(hFile, &size) && size.QuadPart < MAXDWORD) {
        const DWORD dwSize = static_cast<DWORD>(size.QuadPart);
        pBuffer = new BYTE[dwSize + 1]();
        DWORD dwRead = 0;
        if (!ReadFile(hFile, pBuffer, dwSize, &dwRead, nullptr) || dwRead != dwSize) {
            delete[] pBuffer;
            pBuffer = nullptr;
        } else if (pdwSize != nullptr) {
            *pdwSize = dwSize;
        }
    }
    CloseHandle(hFile);
    return pBuffer;
}

}  // namespace

BOOL DuiSystem::LoadFileData(const CString& strFile, BYTE*& pBuffer)
{
    DWORD dwSize = 0;
    return LoadFileData(strFile, pBuffer, dwSize);
}

BOOL DuiSystem::LoadFileData(const CString& strFile, BYTE*& pBuffer, DWORD& dwSize)
{
    SkinFileSource source;
    if (!FindSkinFile(strFile, source)) return FALSE;
    if (!source.strDiskPath.IsEmpty()) {
        DWORD dwRead = 0;
        BYTE* pData = ReadWholeFile(source.strDiskPath, &dwRead);
        if (!pData) return FALSE;
        pBuffer = pData;
        dwSize = dwRead;
        return TRUE;
    }
    pBuffer = new BYTE[source.entry.dwSize + 1];
    memcpy(pBuffer, source.entry.Data(), source.entry.dwSize);
    pBuffer[source.entry.dwSize] = 0;
    dwSize = source.entry.dwSize;
    return TRUE;
}

// ---- Log -------------------------------------------------------------------------------------

void DuiSystem::WriteLog(int nLevel, LPCTSTR lpszFormat, ...)
{
    // Once the framework is gone its writer is too; do not bring a disabled one back to life.
    if (!s_pIns || !lpszFormat) return;
    CDuiLogWriter* pWriter = CDuiLogWriter::GetInstance();
    const BOOL bHeld = s_pIns->m_dwHoldingLogThread == ::GetCurrentThreadId();
    // Every line the log takes is charged to the running load, whatever its kind.
    if ((!bHeld && !pWriter->Accepts(nLevel)) || !CDuiLoadBudget::ChargeLogLine()) return;
    va_list args;
    va_start(args, lpszFormat);
    if (bHeld) {
        s_pIns->HoldLine(nLevel, lpszFormat, args);
    } else {
        pWriter->LogV(nLevel, lpszFormat, args);
    }
    va_end(args);
}

void DuiSystem::HoldLogLines()
{
    m_vecHeldLogLines.clear();
    m_dwHoldingLogThread = ::GetCurrentThreadId();
}

void DuiSystem::HoldLine(int nLevel, LPCTSTR lpszFormat, va_list args)
{
    // The load's quota and its summing-up lines: the list is one load.
    if (m_vecHeldLogLines.size() >= static_cast<size_t>(kDuiMaxLoadLogLines) + 2) return;
    CString strLine;
    strLine.FormatV(lpszFormat, args);
    m_vecHeldLogLines.emplace_back(nLevel, strLine.Left(kDuiMaxLogMessageChars));
}

void DuiSystem::WriteHeldLines()
{
    std::vector<std::pair<int, CString>> vecLines;
    vecLines.swap(m_vecHeldLogLines);
    for (const auto& line : vecLines) WriteLog(line.first, L"%s", line.second.GetString());
}

void DuiSystem::ApplyLogSettings()
{
    m_dwHoldingLogThread = 0;  // the start line comes first, then the held ones
    ConfigureLog();
    WriteHeldLines();
}

void DuiSystem::ConfigureLog()
{
    const CString strLogFile = GetConfig(L"logfile");
    if (strLogFile.IsEmpty()) return;
    // The skin is untrusted: its name must not lead the log out of the program's "log" folder.
    const BOOL bPlain = CDuiLogWriter::IsPlainFileName(strLogFile);
    CDuiLogWriter* pWriter = CDuiLogWriter::GetInstance();
    pWriter->SetLogFile(GetExePath() + L"log\\" + (bPlain ? strLogFile : CString(kDefaultLogFile)));
    // A missing, non-numeric or non-positive size or count keeps the writer's default.
    pWriter->ApplySettings(GetConfig(L"loglevel"), GetConfig(L"logFileSize"), GetConfig(L"logFileNumber"));
    WriteLog(LOG_LEVEL_DEBUG, kLogStartLine);
    if (!bPlain) {
        // Half a surrogate pair would end the line where the log converts it.
        CString strShown = strLogFile;
        for (int i = 0; i < strShown.GetLength(); i += DuiCharUnits(strShown.GetString() + i)) {
            if (DuiIsLoneSurrogate(strShown.GetString() + i)) strShown.SetAt(i, L'?');
        }
        WriteLog(LOG_LEVEL_ERROR, L"Log file name \"%s\" refused, not a plain file name; the log is \"%s\"",
                 strShown.GetString(), kDefaultLogFile);
    }
}
