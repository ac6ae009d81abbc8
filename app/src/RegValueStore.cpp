/*
 * Each public method opens its key for the one call and lets an OwnedKey close it on every way
 * out. Reads fall back to the caller's default on a missing key, a failed query or a value of the
 * wrong type. Writes go through OpenForWriting, which creates a missing key and hands over an open
 * handle.
 */
#include "RegValueStore.h"

#include <memory>
#include <type_traits>

namespace {

// unique_ptr skips its deleter for null, so RegCloseKey sees only keys that were opened.
struct KeyCloser {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
using OwnedKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

OwnedKey OpenKey(HKEY root, const wchar_t* keyPath)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, keyPath, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return OwnedKey();
    return OwnedKey(key);
}

}  // namespace

DWORD RegValueStore::ReadDword(HKEY, const wchar_t* keyPath, const wchar_t* valueName, DWORD defaultValue) const
{
    OwnedKey key = OpenKey(m_root, keyPath);
    if (!key) return defaultValue;
    DWORD type = 0, value = 0, size = sizeof(value);
    // The type is checked as well as the size: a four-byte REG_BINARY would fit but is refused.
    if (::RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return defaultValue;
    return value;
}

// A picture path may be as long as the system allows, so the whole of MAX_PATH is read.
void RegValueStore::ReadString(CString& out, HKEY, const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* defaultValue) const
{
    // Set first, so each early return below leaves the default in place.
    out = defaultValue ? defaultValue : L"";
    OwnedKey key = OpenKey(m_root, keyPath);
    if (!key) return;
    wchar_t text[MAX_PATH + 1] = {};
    DWORD type = 0, size = MAX_PATH * sizeof(wchar_t);  // the last character stays the terminator
    if (::RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return;
    text[size / sizeof(wchar_t)] = L'\0';  // a stored text need not carry its terminator
    // 520 bytes without a terminator put the added one at index 260; such a 260-character text is
    // refused here.
    if (wcslen(text) >= MAX_PATH) return;
    out = text;
}

HKEY RegValueStore::OpenForWriting(HKEY root, const wchar_t* keyPath) const
{
    OwnedKey key = OpenKey(m_root, keyPath);
    if (!key) {
        HKEY created = nullptr;
        if (::RegCreateKeyExW(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &created,
                              nullptr) == ERROR_SUCCESS)
            ::RegCloseKey(created);
        key = OpenKey(m_root, keyPath);
    }
    // The caller takes over the handle, null on failure; both writers wrap it in an OwnedKey.
    return key.release();
}

BOOL RegValueStore::WriteDword(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, DWORD value) const
{
    OwnedKey key(OpenForWriting(root, keyPath));
    if (!key) return FALSE;
    ::RegSetValueExW(key.get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    return TRUE;
}

BOOL RegValueStore::WriteString(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, const wchar_t* text) const
{
    OwnedKey key(OpenForWriting(root, keyPath));
    if (!key) return FALSE;
    // A null text leaves the value as it is. The size counts the terminator, so "abc" is stored as
    // 8 bytes.
    if (text)
        ::RegSetValueExW(key.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    return TRUE;
}
