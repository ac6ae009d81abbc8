// DuiSystem: the one framework object of the process. It owns the skin (package, resource
// tables, files taken from the package), the control factory list, the dialogs, the handlers,
// the framework task queue and the tray icon data, and is the framework's logging entry.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>
#include <shellapi.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DuiMemoryArena.h"
#include "DuiPackageIndex.h"
#include "DuiTaskManager.h"
#include "DuiXmlDocument.h"
#include "IDuiWindowFactory.h"
#include "ZipArchive.h"

class CControlBase;
class CDuiObject;
class CDuiHandler;
class DuiSystem;

// A layer above the core that joins every framework object at its start: it adds its factory
// records and installs its services (DuiSystem::InstallLayer).
using DuiLayerStart = void (*)(DuiSystem& system);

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

// A file of the in-memory file table (taken out of the skin package, or added): a handle that
// shares the ownership of the block holding its bytes, so they stay valid as long as the
// handle does, whatever the table lets go of meanwhile (an older entry past the cache's bound,
// the files freed, the package closed). Read-only: one block serves every holder.
struct MemFileInfo {
    std::shared_ptr<const BYTE> pData;  // shared; null: no file
    DWORD dwSize = 0;
    const BYTE* Data() const { return pData.get(); }
};

// One control factory record: the tag it makes, its creator, and what to run at shutdown.
// Once added to the framework it belongs to it.
struct DuiControlFactory {
    LPCTSTR (*pfnGetTag)() = nullptr;
    CControlBase* (*pfnCreate)(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent) = nullptr;  // may be null
    void (*pfnShutdown)() = nullptr;  // may be null
};

// A new record for a control class that names its tag and makes itself from it.
template <typename T>
DuiControlFactory* NewControlFactory()
{
    return new DuiControlFactory{&T::GetControlTag, &T::CreateControl, nullptr};
}

// Exact, case-sensitive hashing of table names.
struct DuiStringHash {
    size_t operator()(const CString& str) const noexcept
    {
        return std::hash<std::wstring_view>()(std::wstring_view(str.GetString(), str.GetLength()));
    }
};

// Why the skin could not be read, kept by DuiSystem::OpenResourcePackage for the application:
// the framework log stays off until the skin names its log file, so a skin that cannot be read
// has no other way to tell anybody.
enum DuiPackageResult : int {
    DUI_PACKAGE_OK = 0,           // the package (or plain folder) and its resource list were read
    DUI_PACKAGE_CANNOT_OPEN,      // the package file exists but cannot be opened
    DUI_PACKAGE_CANNOT_READ,      // reading its bytes failed
    DUI_PACKAGE_EMPTY,            // the file holds no bytes
    DUI_PACKAGE_NOT_ZIP,          // the bytes are no zip archive
    DUI_PACKAGE_DAMAGED_ZIP,      // a zip archive whose directory is cut off or damaged
    DUI_PACKAGE_NO_RESOURCE_LIST, // the resource list is missing
    DUI_PACKAGE_BAD_RESOURCE_LIST,  // the resource list does not parse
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
    // Whether a file name from the skin may be looked for: it stays inside the package or the
    // skin's folder (DuiPathText::StaysInside). An absolute or climbing name is refused with a
    // log line; nothing outside is read or loaded.
    static BOOL AcceptSkinName(const CString& strName);
    // AcceptSkinName for a name read while a skin load runs; any name outside loads.
    static BOOL AcceptLoadedName(const CString& strName);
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
    // FALSE when the skin could not be read; GetPackageResult then says why. A package that
    // cannot be opened is never read as a resource list itself.
    BOOL OpenResourcePackage();
    BOOL IsPackageOpen() const { return m_hResourceZip != nullptr; }
    int GetPackageResult() const { return m_nPackageResult; }  // a DuiPackageResult
    // A short text of the result naming the file, "" for DUI_PACKAGE_OK.
    CString GetPackageResultText() const;
    // A handle to the bytes of a package entry, read from the package by that entry alone
    // (the package is never read whole); null and size 0 on any failure. The handle keeps
    // its bytes alive: the table may let go of the entry later without affecting it.
    MemFileInfo ReadPackageFile(const CString& strPath);
    // Stores a copy of the bytes (the caller keeps its own buffer).
    void AddMemFile(const CString& strPath, const BYTE* pData, DWORD dwSize);
    // A handle like ReadPackageFile's, for an entry the table holds now.
    BOOL GetMemFile(const CString& strPath, MemFileInfo& memFile) const;
    // Also forgets the folders that skin lookups found missing on disk: until then (or until
    // the skin is reopened) a lookup does not look for loose files in them again.
    void FreeMemFiles();

    // A file that does not parse answers FALSE and logs the file, the parser's description and
    // the offset where parsing stopped.
    // pbFound (may be null) tells whether the file was found at all.
    BOOL LoadXmlFile(DuiXmlDocument& xmlDoc, CString strName, BOOL* pbFound = nullptr);
    // The log line of skin XML that does not parse (a file name, or what XML text was for).
    static void LogXmlParseFailure(LPCTSTR lpszFile, const pugi::xml_parse_result& result);
    // The top-level element a dialog ("dlg"), popup, menu or panel file needs. XML without it
    // is refused like XML that does not parse: a null node and a log line naming the file
    // (the document's source name) and the element found instead.
    static DuiXmlNode GetRootElement(const DuiXmlDocument& xmlDoc, LPCTSTR lpszRoot);
    // One spelling of a skin file's name as the system compares names: without case, either
    // separator, without an "xml:" prefix or "xml" folder. For the checks of files already
    // being loaded.
    static CString FileNameKey(const CString& strName);
    // The image is the caller's (delete).
    BOOL LoadImageFile(const CString& strFile, BOOL bUseEcm, Gdiplus::Image*& pImage);
    // The same picture, shared with every holder that loaded it from the same file from the
    // second load on: its holders only read it.
    BOOL LoadSharedImageFile(const CString& strFile, BOOL bUseEcm, std::shared_ptr<Gdiplus::Image>& pImage);
    BOOL LoadBitmapFile(const CString& strFile, CBitmap& bitmap, CSize& size);
    // Bytes of pixels (4 a pixel) that skin pictures and bitmaps were decoded to so far, each
    // decode counted once: a picture shared or copied from the picture cache adds nothing.
    ULONGLONG GetDecodedPictureBytes() const { return m_ullDecodedPictureBytes.load(); }
    BOOL LoadIconFile(const CString& strFile, HICON& hIcon);  // the icon is the caller's
    // A new zero-terminated copy of the file, the caller's (delete[]).
    BOOL LoadFileData(const CString& strFile, BYTE*& pBuffer);
    // The same, also telling how many bytes the file holds (the terminator not counted): text
    // that may hold zero bytes, UTF-16 above all, cannot be measured by its end.
    BOOL LoadFileData(const CString& strFile, BYTE*& pBuffer, DWORD& dwSize);

    // ---- Framework log ------------------------------------------------------------------------
    enum : int { LOG_LEVEL_DEBUG = 1, LOG_LEVEL_ERROR = 4 };
    static void WriteLog(int nLevel, LPCTSTR lpszFormat, ...);
    // Configures the log from the skin's settings, then writes the lines held while the resource
    // list was read.
    void ApplyLogSettings();

    // ---- Layers above the core (DuiSystemLayers.cpp) ----------------------------------------
    // Each installed layer joins every framework object made from then on, in installation
    // order, and the live one at once; a layer installed before is not installed again.
    static void InstallLayer(DuiLayerStart pfnStart);
    // Installed by the window layer when it joins; owned from then on, deleted once the dialogs
    // are gone. Null goes back to making no windows.
    void InstallWindowFactory(std::unique_ptr<IDuiWindowFactory> pFactory);
    IDuiWindowFactory& GetWindowFactory() const;  // the installed one, else one that makes nothing
    // Run late in the destruction, after the dialogs and the skin, in the order added.
    void AddShutdownHook(void (*pfnHook)());

    // ---- Control factory (DuiSystemFactory.cpp) ----------------------------------------------
    // Every installed layer's records, which take their places in the built-in table's order;
    // the constructor's last step.
    void RegisterBuiltinControls();
    // A built-in record (owned from then on) at the place of its tag in the built-in table,
    // ahead of every record of a tag outside that table.
    void AddBuiltinControlFactory(DuiControlFactory* pFactory);
    // Appends a record, which the framework owns from then on; the same record twice (or null)
    // is ignored. Records for one tag may coexist: the first that answers makes the control.
    // Answers the number of records in the list.
    int AddControlFactory(DuiControlFactory* pFactory);
    // Removes and deletes the first record of exactly that tag, without its shutdown callback.
    BOOL RemoveControlFactory(LPCTSTR lpszTag);
    // A new control of the tag (the caller's), from the first record whose creator answers;
    // null when none does or no framework lives.
    static CControlBase* CreateControlByTag(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);

    // ---- Handlers, broadcasts, handler timers (DuiSystemHandlers.cpp) ------------------------
    // Registers the handler (the framework owns it from then on) and binds it to the control of
    // that name under the object, or to the object itself for an empty name. FALSE, with
    // nothing registered (the handler stays the caller's), for a null object or handler or
    // without a framework; FALSE, registered but unbound, when the control is missing.
    static BOOL BindDuiHandler(CDuiObject* pDuiObject, CDuiHandler* pDuiHandler, const CString& strControlName,
                               BOOL bInit);
    void AppendDuiHandler(CDuiHandler* pDuiHandler);  // once; null is ignored
    // Unregisters and deletes the handler; every object bound to it loses it first. FALSE,
    // nothing deleted, for a handler that is not registered.
    BOOL RemoveDuiHandler(CDuiHandler* pDuiHandler);
    CDuiHandler* GetDuiHandlerAt(int nIndex) const;  // null outside the list
    int GetDuiHandlerCount() const { return static_cast<int>(m_vecDuiHandler.size()); }
    // Every handler in registration order, including those registered meanwhile; answers 0.
    LRESULT BroadcastDuiMessage(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void BroadcastDuiTimer(UINT uTimerID, const CString& strTimerName);
    // Timers of the main window (dialog 0); 0 and nothing done without one.
    static UINT AddMainWindowTimer(UINT uElapse, const CString& strName, BOOL bNotifyByName);
    static void RemoveMainWindowTimer(UINT uTimerID);
    static void RemoveMainWindowTimerByName(const CString& strName);
    // The window background kept by the first handler (id 905 "skin.wnd"); FALSE without a
    // handler, without a kept background, and for a type that is none of the three.
    BOOL QueryWindowBackground(int* pType, int* pResourceID, COLORREF* pColor, CString* pFile);
    BOOL StoreWindowBackground(int nType, int nResourceID, COLORREF crColor, const CString& strFile);
    // Sets, clears or asks (DUI_BACKGROUND_MARK_*) the first handler's mark of a stored
    // background being loaded; FALSE without handler, or when asked and the mark is not set.
    BOOL MarkStoredBackground(int nMark);
    void RefreshWindowBackgrounds();  // every dialog with a window, in list order
    // Lookups below an object (a dialog: body, then base; a popup; a control and its
    // descendants); by id, every registered dialog after that.
    static CControlBase* GetControlByName(CDuiObject* pDuiObject, const CString& strName);
    static CControlBase* GetControlById(CDuiObject* pDuiObject, UINT uID);
    CControlBase* GetControlByIdInDialogs(UINT uID) const;
    static CControlBase* GetDialogControl(const CString& strDialogName, const CString& strControlName);

    // ---- Dialogs, message box, notification box (DuiSystemDialogs.cpp) ----------------------
    void AddDuiDialog(CDlgBase* pDlg);  // the framework owns it from then on; null is ignored
    // Takes the dialog out of the list and deletes it (also when it was not listed). A dialog
    // whose modal run the framework is driving is ended as cancelled and deleted by that run.
    void RemoveDuiDialog(CDlgBase* pDlg);
    CDlgBase* FindDuiDialog(const CString& strName) const;  // the first of that name
    CDlgBase* GetDuiDialogAt(int nIndex) const;  // null outside the list
    int GetDuiDialogCount() const { return static_cast<int>(m_vecDuiDlg.size()); }
    // A dialog from an XML-table name, an ".xml" file ("xml:" is put in front unless it holds
    // a ":") or XML text starting with "<?xml". Modeless dialogs get their window at once; null
    // when the template names nothing or the window cannot be made.
    static CDlgBase* CreateDialogFromXml(LPCTSTR lpszXmlTemplate, CDuiObject* pParent, const CString& strName,
                                         BOOL bModal, UINT nIDTemplate, BOOL bAddToList);
    // Modal: runs it, deletes it and answers its end code; modeless: shows it and answers 0.
    // 0 when it cannot be made.
    static INT_PTR OpenDialogFromXml(LPCTSTR lpszXmlTemplate, CDuiObject* pParent, const CString& strName,
                                     BOOL bModal);
    static int ResolveDialogTemplate(LPCTSTR lpszXmlTemplate, CDuiObject* pParent, UINT nIDTemplate);
    // The skin's "dlg_msgbox", run modally: the button the user pressed (1, 2, 6, 7), 0 when
    // the box cannot be made. uType: MB_* button set (bits 0-3) and icon (bits 4-7).
    static INT_PTR ShowMessageBox(CDuiObject* pParent, LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr,
                                  UINT uType = MB_OK, int nWidth = 0, int nHeight = 0);
    // The skin image name of the icon of a message-box type ("skin:IDB_ICON_...").
    static CString GetMessageIconName(UINT uType);
    void CreateNotifyWindow(LPCTSTR lpszXmlTemplate, const CString& strName);  // hidden, modeless
    void RemoveNotifyWindow();
    void SetNotifyControlTitle(const CString& strControlName, const CString& strText);
    void SetNotifyControlImage(const CString& strControlName, const CString& strImage);
    void SetNotifyControlVisible(const CString& strControlName, BOOL bVisible);
    void ResizeNotifyWindow(int cx, int cy);
    // Shows the box at the bottom-right corner, on top; it hides itself after uDelay ms (0:
    // never). Answers the auto-close timer's id, 0 when none runs.
    int PlaceNotifyWindow(UINT uDelay);
    void HideNotifyWindow();

    // ---- Action tasks and programs (DuiSystemActions.cpp) ------------------------------------
    // Queue an action or a notification for the UI thread (from any thread; an object may only
    // be given from the UI thread, which owns it). Nothing happens without a framework.
    static void QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strControlName,
                                const CString& strAction, CDuiObject* pDuiObject);
    static void QueueNotifyTask(const CString& strText, UINT uNotifyType, const CString& strCaption, int nDelay,
                                int nWidth, int nHeight);
    // Runs the task on the UI thread through the main window (WM_USER+3); 0 without one.
    static LRESULT RunTaskOnUIThread(DuiLoom::IBaseTask* pTask, DuiTaskManager* pTaskManager);
    // Starts the program (elevated through "runas" with bAdmin) with the command line
    // "file" params, and waits for its end with bWait. TRUE when it was started.
    static BOOL ExecuteProcess(const CString& strFile, const CString& strParams, BOOL bAdmin, BOOL bWait);

    // ---- Single instance, UI plug-ins, tray icon ---------------------------------------------
    // (DuiSystemInstance.cpp, DuiSystemPlugin.cpp, DuiSystemTray.cpp)

    // Leaves the hand-over record for the running instance in the shared mapping and announces it
    // to every top-level window. TRUE once written and announced, whoever took it. FALSE, with
    // nothing written, when the key or the text does not fit the record or the mapping is unusable.
    BOOL NotifyRunningInstance(UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strKey,
                               const CString& strText);

    // Loads a UI plug-in DLL and has its "CreateObject" make an object of that type. On TRUE the
    // module and the object are the caller's; on FALSE both are null and nothing stays loaded.
    BOOL LoadPluginFile(const CString& strFile, const CString& strObjectType, HINSTANCE& hModule,
                        LPVOID& pObject);

    // One notification-area icon on the main window. A call that fails before reaching the shell
    // changes nothing; a failed add leaves no icon.
    BOOL InitTrayIcon(CDuiHandler* pHandler, const CString& strIcon, const CString& strTip,
                      const CString& strMenu);
    BOOL SetTrayIcon(const CString& strIcon);  // FALSE without an icon; a failure keeps the old one
    BOOL SetTrayTip(const CString& strText);  // "APP_NAME", then a line with the text when given
    void RemoveTrayIcon();
    const NOTIFYICONDATAW& GetTrayIconData() const { return m_NotifyIconData; }  // cbSize 0: no icon

private:
    static constexpr DWORD kMaxPackageFileSize = kZipMaxEntrySize;  // larger entries are refused


    // Construction and destruction steps.
    void StartGdiplus();
    void StopGdiplus();
    void StartTaskThread();
    void ReleaseHandlers();
    void ReleaseDialogs();
    void ReleaseTrayIcon();
    void ReleaseControlFactories();
    void ClearTables();

    // Skin package.
    // Each answers a DuiPackageResult.
    int OpenPackageFile(const CString& strPath);
    int OpenPackageResource(HRSRC hResource);
    // Why a file package did not open: it cannot be opened or read, is empty, or is no zip archive.
    static int PackageFileFault(const CString& strPath);
    static int UnreadableArchiveResult(const BYTE* pStart, DWORD dwLength);
    // A file package is read by entry through a handle of its own, a resource in place.
    BOOL OpenPackageArchive(const void* pSource, DWORD dwLength, int nKind);
    BOOL ReadResourceList(const CString& strListFile);
    BOOL FailPackage(int nResult, const CString& strFile);
    void IndexPackage();
    void ClosePackage();
    // Where a picture or data file was found: a disk path, else bytes of the package.
    struct SkinFileSource {
        CString strDiskPath;
        MemFileInfo entry;  // a package entry's bytes
        // How the picture cache knows the file: its path and state, or the package entry.
        CString PictureKey(const CString& strFile) const;
        ULONGLONG PictureStamp() const;
        // The name of the decision on the file within a load: its key and stamp.
        CString DecisionKey(const CString& strFile) const;
    };
    BOOL FindSkinFile(const CString& strFile, SkinFileSource& source);
    // The one decision on a skin picture in a load: refused at once when refused before in it,
    // else decoded (decode answers the walk's decoded bytes) and charged, dropped past the bound.
    BOOL DecideSkinPicture(const SkinFileSource& source, const CString& strFile,
                           const std::function<BOOL(ULONGLONG&)>& decode, const std::function<void()>& drop);
    // Decodes the picture wherever it was found; strFile names it in log lines.
    BOOL DecodeSkinPicture(const SkinFileSource& source, const CString& strFile, BOOL bUseEcm, Gdiplus::Image*& pImage);
    // The one place where a skin picture's decoded pixels are charged.
    // Counts a decode and charges it to the running load: FALSE when the load's bound is passed
    // and the picture is to be dropped.
    // The bytes are the walk's of the file (every frame or page), or a copy's handed to a holder.
    BOOL ChargeDecodedPicture(ULONGLONG ullBytes, const CString& strFile);
    std::atomic<ULONGLONG> m_ullDecodedPictureBytes{0};
    BOOL ParsePackageXml(DuiXmlDocument& xmlDoc, const BYTE* pData, DWORD dwSize, const CString& strFile) const;

    // Lines the reading of the resource list writes come before the list has said where the log
    // goes and what it takes: they are held (as many as a load's quota) on the reading thread,
    // and written once the log is configured.
    void HoldLogLines();
    void ConfigureLog();
    void HoldLine(int nLevel, LPCTSTR lpszFormat, va_list args);
    void WriteHeldLines();
    DWORD m_dwHoldingLogThread = 0;  // 0: no lines are held
    std::vector<std::pair<int, CString>> m_vecHeldLogLines;

    // Resource list.
    void ApplyResourceEntry(const DuiXmlNode& node, CString& strStyle);
    void AddFontEntry(const DuiXmlNode& node);
    BOOL PassesStyle(LPCTSTR lpszStyle) const;
    static BOOL PassesLanguage(LPCTSTR lpszLang);
    void ExpandStringRefsOf(CString& strText, const CString& strOwner) const;

    CString m_strResourceFile;  // the skin package or resource list named at construction
    ZipArchive* m_hResourceZip = nullptr;  // owned: the open skin package
    int m_nPackageResult = DUI_PACKAGE_OK;  // of the last OpenResourcePackage
    CString m_strPackageResultFile;  // the package or list file the result is about
    DuiPackageIndex m_packageIndex;  // the open package's entries by name
    StringTable m_mapCfgPool;
    StringTable m_mapStylePool;
    StringTable m_mapXmlPool;
    StringTable m_mapSkinPool;
    StringTable m_mapStringPool;
    int m_nLongestStringName = 0;  // a reference with a longer name names no string
    std::unordered_map<CString, DuiFontInfo, DuiStringHash> m_mapFontPool;
    // Every entry's block is an arena block or one of its own; the table and every handle
    // handed out share it.
    std::unordered_map<CString, MemFileInfo, DuiStringHash> m_mapMemFile;
    DuiMemoryArena m_memFileArena;
    // What the table keeps of the package stays within kDuiMaxPackageCacheBytes, counted in
    // the memory it takes: small entries share the arena's chunks (one heap block per chunk,
    // not per file) up to half the bound, and stay until the files are freed; larger ones,
    // and small ones past that half, are kept one by one here, most recently read first, and
    // let go of oldest first while arena and list together pass the bound. A package of many
    // large entries would otherwise keep every one for good.
    struct InflatedEntry {
        CString strMemKey;
        std::shared_ptr<const BYTE> pData;  // shared with the table and the handles out
        DWORD dwSize = 0;
    };
    std::list<InflatedEntry> m_listInflated;
    SIZE_T m_nInflatedBytes = 0;
    BOOL m_bLastReadRefused = FALSE;  // the last ReadPackageFile found the entry but the load's bound refused it
    // ReadPackageFile, with a line for a missing entry or without (a first guess of a lookup).
    MemFileInfo ReadPackageEntry(const CString& strPath, BOOL bLogMissing);
    std::shared_ptr<BYTE> InflateEntry(int nIndex, DWORD dwSize, BOOL& bInArena);
    void KeepInflatedEntry(const CString& strMemKey, const MemFileInfo& file);
    void TouchInflatedEntry(const BYTE* pData);
    std::vector<CString> m_vecMissingDiskFolders;  // full paths ending in "\", found missing by lookups
    // The program folder's write time when the package's resource list was last looked for on
    // disk and neither it nor an "xml" folder was there; 0 when it must be looked for.
    ULONGLONG m_ullListlessFolderTime = 0;
    CString FindLooseResourceList(const CString& strFile);
    std::unordered_set<CString, DuiStringHash> m_setReadLists;  // resource lists read since the start, by key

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

    // Dialogs and the services installed for the lower layers (DuiSystemDialogs.cpp,
    // DuiSystemActions.cpp).
    void InstallServices();
    void UninstallServices();
    void RunShutdownHooks();
    IDuiWindowFactory& Windows() const { return GetWindowFactory(); }
    HWND GetMainWindowHandle() const;  // any thread
    INT_PTR RunModalDialog(CDlgBase* pDlg);  // runs it, then takes it out of the list and deletes it
    BOOL IsRunningModal(const CDlgBase* pDlg) const;
    static DuiSystem* Live() { return s_pIns; }  // never creates a framework
    // CreateDialogFromXml, a modeless window shown or left hidden from the start.
    static CDlgBase* MakeDialogFromXml(LPCTSTR lpszXmlTemplate, CDuiObject* pParent, const CString& strName,
                                       BOOL bModal, UINT nIDTemplate, BOOL bAddToList, BOOL bShow);

    std::unique_ptr<IDuiWindowFactory> m_pWindowFactory;  // owned; installed by the window layer
    std::vector<void (*)()> m_vecShutdownHooks;
    // Taken by the UI thread when it changes the dialog list and by the task thread when it
    // looks for the main window; the UI thread reads the list without it.
    mutable std::mutex m_dialogListLock;
    std::vector<CDlgBase*> m_vecModalDialogs;  // not owned: dialogs in a modal run of RunModalDialog

    static inline DuiSystem* s_pIns = nullptr;
    static inline BOOL s_bReleased = FALSE;  // a framework lived and was destroyed
    static inline UINT s_nIDTemplate = 0;  // the process-wide default dialog template
    static CString s_strRootPath;
};

// The framework while one lives, else null. Unlike DuiSystem::GetInstance it never creates
// one: controls made before the framework or after its release simply go without skin lookups.
inline DuiSystem* LiveFramework() { return DuiSystem::HasInstance() ? DuiSystem::GetInstance() : nullptr; }
