// The download folder: kept in "Setting.xml" beside the program, with a machine-wide default
// in the registry computed from the fixed, non-USB drive with the most free space.
#pragma once

#include <afxwin.h>

// What the drive choice asks of the system; tests give their own answers.
struct DriveQueries {
    UINT (*pfnDriveType)(const char* root);  // root "X:\"
    // device "\\.\X:"; 0 and the bus type on success, -1 when it cannot be asked
    int (*pfnBusType)(const char* device, WORD& bus);
    BOOL (*pfnFreeSpace)(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters);
};

const DriveQueries& SystemDriveQueries();
void SetDriveQueries(const DriveQueries* queries);  // null: back to the system's

// Where a failed save is told to the user; null restores the message box.
void SetSettingsFailureNotice(void (*pfnNotice)(const CString& text));

CString GetSettingsFilePath();
// "Setting.xml"'s folder, or "" when it is missing, malformed or without the key. After a
// failed save the folder that could not be saved answers until a save succeeds.
CString GetDownloadPath();
// The folder the user chose: what "Setting.xml" holds, or a newer choice that could not be
// saved; not the stand-in of a chosen folder that cannot serve.
CString GetChosenDownloadPath();
// The folder this run uses in place of a stored one that cannot serve, and why: it answers
// instead of the file, which keeps the user's folder, until a save succeeds. Handed to the
// download manager.
void UseDownloadPathForThisRun(const CString& folder, const CString& reason);
// Why the chosen folder is not used in this run; "" when it is.
CString GetDownloadPathStandInReason();
// The settings dialog's rule for a download folder: installers' paths below it fit what the
// system takes, and it exists or can be made now. FALSE with the text telling the user why.
BOOL PrepareDownloadFolder(const CString& folder, CString& refusal);
// Writes "Setting.xml" anew (through a temporary file, so no crash leaves it empty) and hands
// the folder to the download manager. FALSE when it could not be written: logged, told to the
// user, and the folder kept in memory.
BOOL SaveDownloadPath(const CString& folder);
void GetDefaultDownloadFolder(CString& out);
BOOL IsExistingDirectory(const wchar_t* path);
// Creates the folder with every missing folder above it; TRUE when it exists afterwards.
BOOL CreateFolderPath(const wchar_t* path);
void FindBestDownloadDrive(char* out);  // out of 260 bytes, untouched when no drive qualifies
int GetStorageBusType(const char* device, WORD& bus);
// The registry key of the machine-wide default, below HKEY_LOCAL_MACHINE.
const wchar_t* DefaultFolderRegistryKey();
