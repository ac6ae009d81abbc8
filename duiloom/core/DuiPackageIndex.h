// The skin package's directory by entry name, so that a lookup does not walk the directory.
// Keys fold ASCII letters and read "\" as "/", as the zip reader's own case-ignoring lookup
// does. Built in one pass over the directory when a package opens: the keys share one buffer
// and the table is one flat array, so a package of many entries costs a few allocations in
// all rather than several per entry.
#pragma once

#include <afxstr.h>

#include <vector>

class DuiPackageIndex {
public:
    struct Entry {
        int nIndex = -1;
        DWORD dwSize = 0;
        DWORD dwCompressedSize = 0;  // equal to the size for a stored entry
    };

    // A name's key: ASCII letters in lower case, "\" as "/", the rest as it is.
    static CString Key(CString strName);
    static wchar_t FoldKeyChar(wchar_t ch)
    {
        return (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch - L'A' + L'a') : ch == L'\\' ? L'/' : ch;
    }

    void Clear();
    void Reserve(int nCount);
    // A stored 8-bit name (the ANSI code page, as the zip reader widens names). Of entries with
    // one key, the first added is the one found.
    void Add(const char* pName, DWORD dwLength, const Entry& entry);
    // The entry of a key made by Key(); null when there is none.
    const Entry* Find(const CString& strKey) const;

private:
    struct Slot {
        DWORD dwHash = 0;
        DWORD dwKeyOffset = 0;
        DWORD dwKeyLength = 0;
        Entry entry;  // nIndex -1: an empty slot
    };
    static DWORD Hash(const wchar_t* pKey, DWORD dwLength);
    size_t SlotOf(DWORD dwHash, const wchar_t* pKey, DWORD dwLength) const;  // its slot, or the empty one to take
    void Grow();

    std::vector<wchar_t> m_keys;  // every key, one after another
    std::vector<Slot> m_slots;    // open addressing; a power of two, never more than half full
    size_t m_nUsed = 0;
};
