/*
 * A hash table from folded entry names to directory entries, with linear probing. Add widens a
 * name onto the end of the shared character buffer, folds it there, and either claims a slot for
 * it or takes the characters off again. Slots refer to their keys by offset, since the buffer may
 * move as it grows. Find expects a key that is already folded: it hashes what it is given.
 */
#include "DuiPackageIndex.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace {

constexpr DWORD kMaxNameLength = 259;  // as the zip reader's records cut names
constexpr size_t kMinSlots = 16;

}  // namespace

CString DuiPackageIndex::Key(CString strName)
{
    wchar_t* pKey = strName.GetBuffer();
    for (int i = 0; i < strName.GetLength(); ++i) pKey[i] = FoldKeyChar(pKey[i]);
    strName.ReleaseBuffer(strName.GetLength());
    return strName;
}

void DuiPackageIndex::Clear()
{
    m_keys.clear();
    m_slots.clear();
    m_nUsed = 0;
}

void DuiPackageIndex::Reserve(int nCount)
{
    // Twice the expected count, rounded up to a power of two: 100 entries need 200, so 16 doubles
    // up to 256. Assigning wipes the slots, hence only while none is used.
    size_t nSlots = kMinSlots;
    while (nSlots < static_cast<size_t>(std::max(nCount, 0)) * 2) nSlots *= 2;
    if (nSlots > m_slots.size() && m_nUsed == 0) m_slots.assign(nSlots, Slot());
    // A skin's names are short: one buffer of this size holds most packages' keys.
    m_keys.reserve(static_cast<size_t>(std::max(nCount, 0)) * 32);
}

DWORD DuiPackageIndex::Hash(const wchar_t* pKey, DWORD dwLength)
{
    DWORD dwHash = 2166136261u;  // FNV-1a over the characters
    for (DWORD i = 0; i < dwLength; ++i) dwHash = (dwHash ^ pKey[i]) * 16777619u;
    return dwHash;
}

// The table must have slots, or the mask is meaningless: Find checks for that and Add grows first.
// The probe has no other end than a match or an empty slot, so it relies on the table never being
// full.
size_t DuiPackageIndex::SlotOf(DWORD dwHash, const wchar_t* pKey, DWORD dwLength) const
{
    const size_t nMask = m_slots.size() - 1;
    for (size_t i = dwHash & nMask;; i = (i + 1) & nMask) {
        const Slot& slot = m_slots[i];
        if (slot.entry.nIndex < 0) return i;
        if (slot.dwHash == dwHash && slot.dwKeyLength == dwLength &&
            wmemcmp(m_keys.data() + slot.dwKeyOffset, pKey, dwLength) == 0)
            return i;
    }
}

void DuiPackageIndex::Grow()
{
    std::vector<Slot> old(std::max(m_slots.size() * 2, kMinSlots));
    old.swap(m_slots);
    const size_t nMask = m_slots.size() - 1;
    // Keys are already distinct, so the stored hash alone places each slot again; no characters
    // are compared.
    for (const Slot& slot : old) {
        if (slot.entry.nIndex < 0) continue;
        size_t i = slot.dwHash & nMask;
        while (m_slots[i].entry.nIndex >= 0) i = (i + 1) & nMask;
        m_slots[i] = slot;
    }
}

void DuiPackageIndex::Add(const char* pName, DWORD dwLength, const Entry& entry)
{
    if (entry.nIndex < 0) return;
    // Names that differ only past this length become one key, and the first of them wins.
    dwLength = std::min(dwLength, kMaxNameLength);
    const size_t nOffset = m_keys.size();
    // Names of ASCII alone (nearly all) widen byte by byte; others take the code page.
    if (std::all_of(pName, pName + dwLength, [](char ch) { return static_cast<BYTE>(ch) < 0x80; })) {
        m_keys.insert(m_keys.end(), pName, pName + dwLength);
    } else {
        wchar_t wide[kMaxNameLength + 1] = {};
        const int nWide = dwLength ? MultiByteToWideChar(CP_ACP, 0, pName, static_cast<int>(dwLength), wide,
                                                         static_cast<int>(kMaxNameLength))
                                   : 0;
        m_keys.insert(m_keys.end(), wide, wide + std::max(nWide, 0));
    }
    wchar_t* pKey = m_keys.data() + nOffset;
    const DWORD dwKeyLength = static_cast<DWORD>(m_keys.size() - nOffset);
    for (DWORD i = 0; i < dwKeyLength; ++i) pKey[i] = FoldKeyChar(pKey[i]);

    // Keeps the table at most half full: with 16 slots the ninth key gives 18 > 16 and doubles it
    // to 32. An empty table gets its first slots here. Growing leaves the character buffer alone,
    // so pKey stays valid.
    if ((m_nUsed + 1) * 2 > m_slots.size()) Grow();
    const DWORD dwHash = Hash(pKey, dwKeyLength);
    Slot& slot = m_slots[SlotOf(dwHash, pKey, dwKeyLength)];
    if (slot.entry.nIndex >= 0) {  // a later entry of a key already taken
        m_keys.resize(nOffset);
        return;
    }
    slot = Slot{dwHash, static_cast<DWORD>(nOffset), dwKeyLength, entry};
    ++m_nUsed;
}

const DuiPackageIndex::Entry* DuiPackageIndex::Find(const CString& strKey) const
{
    if (m_slots.empty()) return nullptr;
    const DWORD dwLength = static_cast<DWORD>(strKey.GetLength());
    const Slot& slot = m_slots[SlotOf(Hash(strKey.GetString(), dwLength), strKey.GetString(), dwLength)];
    // The pointer leads into the slot array: a later Add that grows it, or a Clear, ends its life.
    return slot.entry.nIndex >= 0 ? &slot.entry : nullptr;
}
