// DuiSystem: the one framework object of the process. It owns the skin (package, resource
// tables, files taken from the package), the control factory list, the dialogs, the handlers,
// the framework task queue and the tray icon data, and is the framework's logging entry.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>
#include <shellapi.h>

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DuiMemoryArena.h"
#include "DuiTaskManager.h"
#include "DuiXmlDocument.h"
#include "ZipArchive.h"

class CControlBase;
class CDuiObject;
class CDlgBase;
class CDuiHandler;

// Base of a process-wide single object: the constructor records it, the destructor forgets it.
template <typename T>
class Singleton {
public:
    Singleton() { s_pSingleton = static_cast<T*>(this); }
    virtual ~Singleton()
    {
        if (s_pSingleton == static_cast<T*>(this)) s_pSingleton = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* GetSingleton() { return s_pSingleton; }

private:
    static inline T* s_pSingleton = nullptr;
};

// A "font" entry of the resource list (copied by value).
struct DuiFontInfo {
    CString strName;  // the entry's name, also its key
    CString strFont;  // the face after DuiSystem::GetDefaultFont
    int nFontSize = 0;  // "size"
    int nFontStyle = 0;  // Gdiplus::FontStyle bits: 1 bold, 2 italic, 4 underline, 8 strikeout
    CString strOS;  // the "os" filter it was stored under
};

// A file taken out of the skin package: the bytes belong to the in-memory file table.
struct MemFileInfo {
    BYTE* pData = nullptr;
    DWORD dwSize = 0;
};

// One control factory record: the tag it makes, its creator, and what to run at shutdown.
// Once added to the framework it belongs to it.
struct DuiControlFactory {
    LPCTSTR (*pfnGetTag)() = nullptr;
    CControlBase* (*pfnCreate)(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent) = nullptr;  // may be null
    void (*pfnShutdown)() = nullptr;  // may be null
};

// Exact, case-sensitive hashing of table names.
struct DuiStringHash {
    size_t operator()(const CString& str) const noexcept
    {
        return std::hash<std::wstring_view>()(std::wstring_view(str.GetString(), str.GetLength()));
    }
};

class DuiSystem : public Singleton<DuiSystem> {
public:
    using StringTable = std::unordered_map<CString, CString, DuiStringHash>;

    DuiSystem(HINSTANCE hInst, LANGID wLanguage = 0, CString strResourceFile = L"", UINT uAppID = 0,
              UINT nIDTemplate = 0, CString strStyle = L"");
    ~DuiSystem() override;

    // ---- The instance ------------------------------------------------------------------------
    // The live framework. Creates one with empty arguments only when none was ever made in
    // this process; once the framework was released it answers null, so late callers during
    // shutdown never start a second framework.
    static DuiSystem* GetInstance();
    static void ReleaseInstance();
    static BOOL HasInstance();

    BOOL Init();  // restarts what Shutdown stopped; answers whether the task thread started
    void Shutdown();
    void CloseLog();

    LANGID GetLanguageId() const { return m_wLanguage; }
    void SetLanguageId(LANGID wLanguage) { m_wLanguage = wLanguage; }  // tables are not reread
    UINT GetAppID() const { return m_uAppID; }
    HINSTANCE GetInstanceHandle() const { return m_hInst; }
    const CString& GetResourceFile() const { return m_strResourceFile; }
    const CString& GetCurStyle() const { return m_strCurStyle; }
    DuiTaskManager* GetTaskManager() { return &m_TaskMsg; }
    std::vector<DuiControlFactory*>* GetControlFactoryList() { return &m_vecControlFactory; }
    CDlgBase* GetNotifyWindow() const { return m_pNotifyMsgBox; }
    static UINT GetDefaultTemplateId() { return s_nIDTemplate; }

    // ---- Paths (each ends with a backslash) --------------------------------------------------
    static CString GetExePath();
    static CString GetSkinPath();
    static CString GetXmlPath();
    static void SetRootPath(const CString& strPath);  // "" goes back to the program's folder

    // ---- Resource tables (names compare exactly; absent names answer "") ----------------------
    CString GetConfig(const CString& strName) const;
    void SetConfig(const CString& strName, LPCTSTR lpszValue);
    CString GetStyle(const CString& strName) const;
    CString GetXmlFile(const CString& strName) const;
    CString GetString(const CString& strName) const;  // with its references expanded
    CString GetSkin(const CString& strName) const;  // a leading "skin:" is ignored
    BOOL GetFont(const CString& strName, DuiFontInfo& fontInfo) const;  // output untouched when absent
    void ExpandStringRefs(CString& strText) const;  // "[name]" references, in place

    static CString GetLanguageName();
    static CString LanguageNameOf(LANGID wLanguage);
    static int GetOSMajorVersion();
    static CString GetOSName();
    static CString OSNameOf(DWORD dwPlatformId, DWORD dwMajor, DWORD dwMinor);
    static BOOL MatchOSName(const CString& strList);
    static CString GetDefaultFont(const CString& strFace);
    static CString DefaultFontOf(const CString& strFace, int nOSMajorVersion, const CString& strLanguage);

    BOOL LoadResourceXml(const CString& strFile, const CString& strStyle);

    // ---- Skin package and files --------------------------------------------------------------
    BOOL OpenResourcePackage();
    BOOL IsPackageOpen() const { return m_hResourceZip != nullptr; }
    // The bytes of a package entry (they stay with the in-memory file table); null and size 0
    // on any failure.
    BYTE* ReadPackageFile(const CString& strPath, DWORD& dwSize);
    // Stores a copy of the bytes (the caller keeps its own buffer).
    void AddMemFile(const CString& strPath, const MemFileInfo& memFile);
    BOOL GetMemFile(const CString& strPath, MemFileInfo& memFile) const;
    void FreeMemFiles();

    BOOL LoadXmlFile(DuiXmlDocument& xmlDoc, CString strName);
    // The image is the caller's (delete).
    BOOL LoadImageFile(const CString& strFile, BOOL bUseEcm, Gdiplus::Image*& pImage);
    BOOL LoadBitmapFile(const CString& strFile, CBitmap& bitmap, CSize& size);
    BOOL LoadIconFile(const CString& strFile, HICON& hIcon);  // the icon is the caller's
    // A new zero-terminated copy of the file, the caller's (delete[]).
    BOOL LoadFileData(const CString& strFile, BYTE*& pBuffer);

    // ---- Framework log ------------------------------------------------------------------------
    static void WriteLog(int nLevel, LPCTSTR lpszFormat, ...);
    void ApplyLogSettings();

private:
    enum : int { LOG_LEVEL_DEBUG = 1, LOG_LEVEL_ERROR = 4 };
    static constexpr DWORD kMaxPackageFileSize = 4 * 1024 * 1024;  // larger entries are refused

    // The skin package's bytes: a global block read from the package file, or a program
    // resource used in place (not freed).
    class PackageMemory {
    public:
        PackageMemory() = default;
        ~PackageMemory() { Free(); }
        PackageMemory(const PackageMemory&) = delete;
        PackageMemory& operator=(const PackageMemory&) = delete;

        BOOL ReadFile(const CString& strPath);
        void UseResource(void* pData, DWORD dwSize);
        void Free();
        void* GetData() const { return m_pData; }
        DWORD GetSize() const { return m_dwSize; }

    private:
        HGLOBAL m_hGlobal = nullptr;  // owned when the bytes came from a file
        void* m_pData = nullptr;
        DWORD m_dwSize = 0;
    };

    // Construction and destruction steps.
    void StartGdiplus();
    void StopGdiplus();
    void StartTaskThread();
    void RegisterBuiltinFactories();  // the built-in control records land with the control factory
    void ReleaseHandlers();
    void ReleaseDialogs();
    void ReleaseTrayIcon();
    void ReleaseControlFactories();
    void ClearTables();

    // Skin package.
    BOOL OpenPackageFile(const CString& strPath);
    BOOL OpenPackageResource(HRSRC hResource);
    BOOL OpenPackageMemory();
    void IndexPackage();
    void ClosePackage();
    // Where a picture or data file was found: a disk path, else bytes of the package.
    struct SkinFileSource {
        CString strDiskPath;
        const BYTE* pData = nullptr;  // not owned: the in-memory file table's
        DWORD dwSize = 0;
    };
    BOOL FindSkinFile(const CString& strFile, SkinFileSource& source);
    BOOL ParsePackageXml(DuiXmlDocument& xmlDoc, const BYTE* pData, DWORD dwSize) const;
    void StoreMemFile(const CString& strPath, const MemFileInfo& memFile);  // bytes already in the arena

    // Resource list.
    void ApplyResourceEntry(const DuiXmlNode& node, CString& strStyle);
    void AddFontEntry(const DuiXmlNode& node);
    BOOL PassesStyle(LPCTSTR lpszStyle) const;
    static BOOL PassesLanguage(LPCTSTR lpszLang);
    void ExpandStringRefsOf(CString& strText, const CString& strOwner) const;

    CString m_strResourceFile;  // the skin package or resource list named at construction
    ZipArchive* m_hResourceZip = nullptr;  // owned: the open skin package
    PackageMemory m_packageMemory;  // the package's bytes, read in place by the zip reader
    // The package directory by entry name (ASCII letters folded, as the zip reader's own
    // case-ignoring lookup does), so that a lookup does not walk the whole directory.
    struct PackageEntry {
        int nIndex = -1;
        DWORD dwSize = 0;
    };
    std::unordered_map<CString, PackageEntry, DuiStringHash> m_mapPackageEntries;
    StringTable m_mapCfgPool;
    StringTable m_mapStylePool;
    StringTable m_mapXmlPool;
    StringTable m_mapSkinPool;
    StringTable m_mapStringPool;
    std::unordered_map<CString, DuiFontInfo, DuiStringHash> m_mapFontPool;
    std::unordered_map<CString, MemFileInfo, DuiStringHash> m_mapMemFile;  // every pData lives in the arena
    DuiMemoryArena m_memFileArena;

    HINSTANCE m_hInst = nullptr;
    UINT m_uAppID = 0;
    LANGID m_wLanguage = 0;  // 0 follows the system's default language
    CString m_strCurStyle;

    DuiTaskManager m_TaskMsg;
    std::vector<DuiControlFactory*> m_vecControlFactory;  // owned
    std::vector<CDlgBase*> m_vecDuiDlg;  // owned; entry 0 is the main window
    std::vector<CDuiHandler*> m_vecDuiHandler;  // owned; registration order
    CDlgBase* m_pNotifyMsgBox = nullptr;  // not owned: one of the dialogs
    NOTIFYICONDATAW m_NotifyIconData{};  // cbSize 0: no tray icon

    ULONG_PTR m_gdiplusToken = 0;  // non-zero while this object holds GDI+ started
    BOOL m_bComInitialized = FALSE;

    static inline DuiSystem* s_pIns = nullptr;
    static inline BOOL s_bReleased = FALSE;  // a framework lived and was destroyed
    static inline UINT s_nIDTemplate = 0;  // the process-wide default dialog template
    static CString s_strRootPath;
};
