#include "DownloadFolder.h"

#include <winioctl.h>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Comment.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/ProcessingInstruction.h>
#include <Poco/DOM/Text.h>
#include <Poco/Exception.h>
#include <Poco/Util/XMLConfiguration.h>
#include <Poco/XML/XMLWriter.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "AppLog.h"
#include "AppPaths.h"
#include "DownManager.h"
#include "DuiFileStamp.h"
#include "WholeFile.h"

namespace {

const wchar_t kRegistryKey[] = L"Software\\ZuVexanor";
const char kFolderSource[] = "src\\OtherFun";

UINT SystemDriveType(const char* root) { return ::GetDriveTypeA(root); }

BOOL SystemFreeSpace(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters)
{
    DWORD totalClusters = 0;
    return ::GetDiskFreeSpaceA(root, sectorsPerCluster, bytesPerSector, freeClusters, &totalClusters);
}

const DriveQueries kSystemQueries{&SystemDriveType, &GetStorageBusType, &SystemFreeSpace};
const DriveQueries* s_pQueries = &kSystemQueries;

void ShowFailureBox(const CString& text)
{
    ::MessageBoxW(nullptr, text, L"Vexanor", MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

void (*s_pfnNotice)(const CString&) = &ShowFailureBox;

// Parsing "Setting.xml" costs milliseconds and the pages ask for the folder on every row and
// tick, so the folder read last is kept with the file's stamp and read again only when the
// stamp changes (someone else wrote, replaced or removed the file).
struct ReadFolder {
    CString path;  // of the file read
    ULONGLONG stamp;  // DuiFileStamp of the file when it was read
    CString folder;
};

// Guards the two below: the download manager asks for the folder from its own threads.
std::mutex s_folderLock;
std::optional<ReadFolder> s_readFolder;
// The folder of a save that failed (a read-only file still holds the old folder), or the one
// used in place of a stored folder that cannot serve: it answers instead of the file until a
// save succeeds.
std::optional<CString> s_unsavedFolder;
// Why the folder the user chose is not used in this run, while another stands in for it.
CString s_standInReason;

std::string Utf8Path(const CString& path)
{
    char narrow[kPathChars] = {};
    WideToMultiByte(path, narrow, kPathChars, CP_UTF8);
    return narrow;
}

// The folder is written whole: a Chinese folder of 90 characters already needs more than 260
// bytes of UTF-8, and an empty "DownLoadPath" would send downloads into the program folder.
std::string SettingsDocument(const CString& folder)
{
    const std::string utf8Folder = WideToUtf8String(folder.GetString());
    Poco::AutoPtr<Poco::XML::Document> document = new Poco::XML::Document;
    Poco::AutoPtr<Poco::XML::Element> root = document->createElement("Root");
    Poco::AutoPtr<Poco::XML::Element> element = document->createElement("DownLoadPath");
    Poco::AutoPtr<Poco::XML::Text> text = document->createTextNode(utf8Folder);
    Poco::AutoPtr<Poco::XML::ProcessingInstruction> instruction =
        document->createProcessingInstruction("xml", "version='1.0' encoding='UTF-8'");
    Poco::AutoPtr<Poco::XML::Comment> comment = document->createComment("Setting");
    element->appendChild(text);
    root->appendChild(element);
    document->appendChild(instruction);
    document->appendChild(comment);
    document->appendChild(root);
    std::ostringstream stream;
    Poco::XML::DOMWriter writer;
    writer.setOptions(Poco::XML::XMLWriter::PRETTY_PRINT);
    writer.writeNode(stream, document);
    return stream.str();
}

// The whole file goes to a temporary beside it, which then replaces it.
bool WriteSettingsFile(const CString& path, const std::string& content, CString& reason)
{
    const CString temporary = L"a temporary file beside " + path;
    switch (VxWholeFile::Replace(path.GetString(), content)) {
    case VxWholeFile::Step::Done: return true;
    case VxWholeFile::Step::Refused: reason = path + L" is read-only"; break;
    case VxWholeFile::Step::Create: reason = L"cannot create " + temporary; break;
    case VxWholeFile::Step::Write: reason.Format(L"cannot write %s (error %lu)", temporary.GetString(), ::GetLastError()); break;
    case VxWholeFile::Step::Move: reason.Format(L"cannot replace %s (error %lu)", path.GetString(), ::GetLastError()); break;
    }
    return false;
}

void HandFolderToDownloads(const CString& folder)
{
    char oem[kPathChars] = {};
    WideToMultiByte(folder, oem, kPathChars, CP_OEMCP);
    theDownManager.SetSavePath(oem);
}

struct RegistryKey {
    HKEY hKey = nullptr;
    ~RegistryKey()
    {
        if (hKey != nullptr) ::RegCloseKey(hKey);
    }
};

}  // namespace

const DriveQueries& SystemDriveQueries() { return kSystemQueries; }

void SetDriveQueries(const DriveQueries* queries) { s_pQueries = queries ? queries : &kSystemQueries; }

void SetSettingsFailureNotice(void (*pfnNotice)(const CString& text))
{
    s_pfnNotice = pfnNotice ? pfnNotice : &ShowFailureBox;
}

const wchar_t* DefaultFolderRegistryKey() { return kRegistryKey; }

CString GetSettingsFilePath()
{
    wchar_t folder[kPathChars] = {};
    GetModuleDir(folder);
    return CString(folder) + L"\\Setting.xml";
}

namespace {

CString ParseDownloadPath(const CString& settingsPath)
{
    CString result;
    try {
        Poco::AutoPtr<Poco::Util::XMLConfiguration> config = new Poco::Util::XMLConfiguration(Utf8Path(settingsPath));
        const std::wstring folder = Utf8ToWideString(config->getString("DownLoadPath"));
        if (folder.size() < kPathChars) result.Format(L"%ws", folder.c_str());
    } catch (const Poco::Exception&) {
        VX_TRACE(kFolderSource, 569, "%S", L"Poco读取配置异常！");
        result.Empty();
    } catch (const std::exception&) {
        VX_TRACE(kFolderSource, 569, "%S", L"Poco读取配置异常！");
        result.Empty();
    }
    return result;
}

}  // namespace

CString GetDownloadPath()
{
    {
        std::lock_guard<std::mutex> lock(s_folderLock);
        if (s_unsavedFolder) return *s_unsavedFolder;
    }
    return GetChosenDownloadPath();
}

CString GetChosenDownloadPath()
{
    const CString path = GetSettingsFilePath();
    {
        std::lock_guard<std::mutex> lock(s_folderLock);
        if (s_unsavedFolder && s_standInReason.IsEmpty()) return *s_unsavedFolder;
    }
    // The stamp is taken before the parse: a write racing with the parse leaves a stamp that no
    // longer matches, so the next call reads again.
    const ULONGLONG stamp = DuiFileStamp(path);
    {
        std::lock_guard<std::mutex> lock(s_folderLock);
        if (s_readFolder && s_readFolder->path == path && s_readFolder->stamp == stamp) return s_readFolder->folder;
    }
    const CString folder = stamp != 0 ? ParseDownloadPath(path) : CString();
    if (stamp == 0) VX_TRACE(kFolderSource, 569, "%S", L"Poco读取配置异常！");
    std::lock_guard<std::mutex> lock(s_folderLock);
    s_readFolder = ReadFolder{path, stamp, folder};
    return folder;
}

BOOL SaveDownloadPath(const CString& folder)
{
    const CString path = GetSettingsFilePath();
    VX_TRACE(kFolderSource, 497, "download folder saved as [%S]", folder.GetString());
    CString reason;
    bool saved = false;
    try {
        saved = WriteSettingsFile(path, SettingsDocument(folder), reason);
    } catch (const Poco::Exception& e) {
        reason = CString(AnsiToWideString(e.displayText()).c_str());
    }
    if (saved) {
        std::lock_guard<std::mutex> lock(s_folderLock);
        s_unsavedFolder.reset();
        s_standInReason.Empty();
        s_readFolder.reset();  // read back once from what was written
    } else {
        {
            std::lock_guard<std::mutex> lock(s_folderLock);
            s_unsavedFolder = folder;
            s_standInReason.Empty();  // the user's newest choice is this one
        }
        VX_WARN(kFolderSource, 497, "cannot write %S: %S", path.GetString(), reason.GetString());
        s_pfnNotice(L"无法保存下载目录设置：" + path + L"\n" + reason + L"\n本次运行仍使用 " + folder);
    }

    HandFolderToDownloads(folder);
    return saved ? TRUE : FALSE;
}

void UseDownloadPathForThisRun(const CString& folder, const CString& reason)
{
    {
        std::lock_guard<std::mutex> lock(s_folderLock);
        s_unsavedFolder = folder;
        s_standInReason = reason;
    }
    VX_TRACE(kFolderSource, 498, "this run downloads into [%S]; Setting.xml keeps its folder", folder.GetString());
    HandFolderToDownloads(folder);
}

CString GetDownloadPathStandInReason()
{
    std::lock_guard<std::mutex> lock(s_folderLock);
    return s_unsavedFolder ? s_standInReason : CString();
}

BOOL PrepareDownloadFolder(const CString& folder, CString& refusal)
{
    if (!DownloadPath::FolderFitsInstallers(folder.GetString())) {
        refusal.Format(L"下载目录的路径太长：%s\n安装包的路径会超出系统允许的长度，请选择不超过 %d 个字符的目录。",
                       folder.GetString(), static_cast<int>(DownloadPath::kLongestFolder));
        return FALSE;
    }
    if (!CreateFolderPath(folder)) {
        refusal = L"无法创建下载目录：" + folder + L"\n请选择其他目录。";
        return FALSE;
    }
    return TRUE;
}

void GetDefaultDownloadFolder(CString& out)
{
    RegistryKey key;
    DWORD disposition = 0;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                          nullptr, &key.hKey, &disposition) != ERROR_SUCCESS)
        key.hKey = nullptr;

    wchar_t stored[kPathChars + 1] = {};
    if (key.hKey != nullptr) {
        DWORD type = 0;
        DWORD size = kPathChars * sizeof(wchar_t);  // room for all 260 characters
        if (::RegQueryValueExW(key.hKey, L"DownLoadPath", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            stored[0] = L'\0';
    }
    out = stored;
    if (out.IsEmpty()) {
        char root[kPathChars] = {};
        FindBestDownloadDrive(root);
        out.Format(L"%wsSoftDownLoad", AnsiToWideString(root).c_str());
        if (!IsExistingDirectory(out)) ::CreateDirectoryW(out, nullptr);
        out += L"\\";
        if (key.hKey != nullptr) {
            const DWORD bytes = static_cast<DWORD>((out.GetLength() + 1) * sizeof(wchar_t));
            ::RegSetValueExW(key.hKey, L"DownLoadPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(out.GetString()),
                             bytes);
        }
    }
    VX_TRACE(kFolderSource, 476, "default download folder [%S]", out.GetString());
}

BOOL IsExistingDirectory(const wchar_t* path)
{
    if (path == nullptr || *path == L'\0') return FALSE;
    // The file search does not take a final backslash; the folder itself is what counts.
    return PathExistsAs(DownloadPath::TrimFolder(path).c_str(), 1);
}

BOOL CreateFolderPath(const wchar_t* path)
{
    if (path == nullptr || *path == L'\0') return FALSE;
    if (IsExistingDirectory(path)) return TRUE;
    const CString folder = DownloadPath::TrimFolder(path).c_str();
    const int slash = std::max(folder.ReverseFind(L'\\'), folder.ReverseFind(L'/'));
    // A drive root or a share that is not there cannot be made; its parent is tried first.
    if (slash > 0 && folder[slash - 1] != L':' && folder[slash - 1] != L'\\' && !CreateFolderPath(folder.Left(slash)))
        return FALSE;
    ::CreateDirectoryW(folder, nullptr);
    return IsExistingDirectory(folder);
}

void FindBestDownloadDrive(char* out)
{
    double best = 0.0;
    for (char letter = 'C'; letter < 'Z'; ++letter) {
        const char root[] = {letter, ':', '\\', '\0'};
        if (s_pQueries->pfnDriveType(root) != DRIVE_FIXED) continue;
        const char device[] = {'\\', '\\', '.', '\\', letter, ':', '\0'};
        WORD bus = 0;
        if (s_pQueries->pfnBusType(device, bus) == 0 && bus == BusTypeUsb) continue;
        DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0;
        if (!s_pQueries->pfnFreeSpace(root, &sectorsPerCluster, &bytesPerSector, &freeClusters)) continue;
        const double megabytes = static_cast<double>(freeClusters) * bytesPerSector * sectorsPerCluster / 1024.0 / 1024.0;
        if (megabytes > best) {
            best = megabytes;
            strcpy(out, root);
        }
    }
}

int GetStorageBusType(const char* device, WORD& bus)
{
    // The volume device ("\\.\X:") answers the property query; access 0 is all it needs.
    HANDLE hDevice = ::CreateFileA(device, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hDevice == INVALID_HANDLE_VALUE) return -1;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    STORAGE_DESCRIPTOR_HEADER header{};
    DWORD returned = 0;
    int result = -1;
    if (::DeviceIoControl(hDevice, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), &header, sizeof(header),
                          &returned, nullptr) &&
        header.Size >= sizeof(STORAGE_DEVICE_DESCRIPTOR)) {
        std::unique_ptr<BYTE[]> buffer(new BYTE[header.Size]());
        if (::DeviceIoControl(hDevice, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), buffer.get(), header.Size,
                              &returned, nullptr)) {
            bus = static_cast<WORD>(reinterpret_cast<STORAGE_DEVICE_DESCRIPTOR*>(buffer.get())->BusType & 0xFFFF);
            result = 0;
        }
    }
    ::CloseHandle(hDevice);
    return result;
}

int GetDownloadFilePath(const wchar_t*, const wchar_t* fileName, wchar_t* out)
{
    const CString path = JoinFolderAndName(GetDownloadPath(), fileName ? fileName : L"");
    if (out != nullptr) {
        wcsncpy(out, path, kPathChars - 1);
        out[kPathChars - 1] = L'\0';
    }
    return 1;
}
