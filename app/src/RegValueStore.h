// Reads and writes single registry values under one root, opening the key for each call and
// closing it again, so nothing is held between requests.
#pragma once

#include <afxwin.h>

class RegValueStore {
public:
    explicit RegValueStore(HKEY root = HKEY_CURRENT_USER) : m_root(root) {}

    DWORD ReadDword(HKEY ignored, const wchar_t* keyPath, const wchar_t* valueName, DWORD defaultValue) const;
    // A REG_SZ or REG_EXPAND_SZ text of up to MAX_PATH - 1 characters; else the default.
    void ReadString(CString& out, HKEY ignored, const wchar_t* keyPath, const wchar_t* valueName,
                    const wchar_t* defaultValue) const;
    // Create the key under `root` when it is missing.
    BOOL WriteDword(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, DWORD value) const;
    BOOL WriteString(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* text) const;

private:
    HKEY OpenForWriting(HKEY root, const wchar_t* keyPath) const;

    HKEY m_root;
};
