// CArray, CList and CMap with the MFC interface, and the named collections
// built from them (CPtrArray, CStringList, CMapStringToPtr, ...).
// All keep their order when elements are removed. CMap iterates in insertion
// order (MFC's own order depends on its hash buckets; callers never rely on it).
#pragma once

#include <windows.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "mfc/String.h"

#ifndef VX_MFC_POSITION_DEFINED
#define VX_MFC_POSITION_DEFINED
namespace mfc_detail {
struct Position;  // never defined: a POSITION is an opaque node pointer
}
// A node address in disguise: NULL stands for "no element", and a position goes stale once its
// element is removed.
typedef mfc_detail::Position* POSITION;
#endif

// ---------------------------------------------------------------------------
// Hashing of map keys: text by its characters, integers and pointers by value.

inline UINT HashKey(LPCWSTR key)
{
    // Each step is nHash * 33 + character, wrapping at 32 bits: "ab" gives 97 * 33 + 98 = 3299. A
    // null pointer hashes to 0, the same as an empty text.
    UINT nHash = 0;
    if (key) {
        while (*key) nHash = (nHash << 5) + nHash + static_cast<UINT>(*key++);
    }
    return nHash;
}

inline UINT HashKey(LPCSTR key)
{
    // The same steps as for wide text. The cast to unsigned char keeps characters above 0x7F from
    // being sign-extended, so they add 128 to 255.
    UINT nHash = 0;
    if (key) {
        while (*key) nHash = (nHash << 5) + nHash + static_cast<unsigned char>(*key++);
    }
    return nHash;
}

// Goes through the pointer overload so that a string object and a plain pointer to the same text
// hash alike; the string maps store the one and look up by the other.
inline UINT HashKey(const CStringW& key) { return HashKey(key.GetString()); }
inline UINT HashKey(const CStringA& key) { return HashKey(key.GetString()); }

template <class ARG_KEY>
UINT HashKey(const ARG_KEY& key)
{
    // Stops a class type used as a key at compile time, since the conversions below only make
    // sense for integers, enums and pointers.
    static_assert(std::is_integral_v<ARG_KEY> || std::is_enum_v<ARG_KEY> || std::is_pointer_v<ARG_KEY>,
                  "give this key type its own HashKey overload");
    UINT64 v;
    if constexpr (std::is_pointer_v<ARG_KEY>) {
        v = reinterpret_cast<UINT_PTR>(key);
    } else {
        v = static_cast<UINT64>(key);
    }
    // Folds the upper half into the lower one, so that 64-bit keys differing only in their high
    // bits still differ after the cast to UINT.
    v ^= v >> 32;
    // Example: addresses 0x1000 and 0x1010 give 0x1100 and 0x1111, so the bits above the alignment
    // reach the lowest digit.
    return static_cast<UINT>(v ^ (v >> 4));  // pointers: the low bits are alignment zeros
}

// ---------------------------------------------------------------------------
// CArray: a growable array with contiguous storage (GetData).

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
    static_assert(!std::is_same_v<TYPE, bool>, "use BOOL elements: GetData needs contiguous storage");

public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // -1 for an empty array, so a loop up to and including this bound runs zero times; the signed
    // index type matters here.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // New elements are value-initialised (zero for plain types). The growth step is
    // left to the vector.
    void SetSize(INT_PTR nNewSize, INT_PTR /*nGrowBy*/ = -1) { m_data.resize(nNewSize > 0 ? nNewSize : 0); }
    void FreeExtra() { m_data.shrink_to_fit(); }
    // Destroys the elements but keeps the allocated block for reuse; FreeExtra is the call that
    // asks for it to be given back.
    void RemoveAll() { m_data.clear(); }

    // Indexes are not checked here or in the accessors below: nIndex must lie in
    // 0..GetUpperBound(). A reference or GetData pointer is good only until the array next
    // reallocates.
    const TYPE& GetAt(INT_PTR nIndex) const { return m_data[nIndex]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_data[nIndex]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[nIndex] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_data[nIndex]; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_data[nIndex]; }
    const TYPE& operator[](INT_PTR nIndex) const { return m_data[nIndex]; }
    TYPE& operator[](INT_PTR nIndex) { return m_data[nIndex]; }
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    // Elements are copied before the array grows: the argument may refer into this array.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        TYPE value(newElement);
        // With 2 elements and nIndex 5, the size becomes 6: elements 2 to 4 are value-initialised
        // and 5 takes the value. nIndex must not be negative.
        if (nIndex >= GetSize()) SetSize(nIndex + 1);
        m_data[nIndex] = std::move(value);
    }
    INT_PTR Add(ARG_TYPE newElement)
    {
        TYPE value(newElement);
        m_data.push_back(std::move(value));
        return GetSize() - 1;
    }
    // Answers the index of the first appended element.
    INT_PTR Append(const CArray& src)
    {
        const INT_PTR oldSize = GetSize();
        if (&src == this) {
            // A vector may not insert a range of its own elements, because growing invalidates the
            // source iterators; hence the separate copy.
            const std::vector<TYPE> copy(m_data);
            m_data.insert(m_data.end(), copy.begin(), copy.end());
        } else {
            m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        }
        return oldSize;
    }
    void Copy(const CArray& src)
    {
        if (&src != this) m_data = src.m_data;
    }
    // Past the end, the array first grows to nIndex (as in MFC).
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nCount <= 0) return;
        // Copied first because newElement may refer into this array, and SetSize or insert can
        // move that storage.
        TYPE value(newElement);
        // With 2 elements, InsertAt(5, x, 2) first grows to 5 and then puts x at 5 and 6, which
        // makes 7 in all.
        if (nIndex > GetSize()) SetSize(nIndex);
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), value);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        // The copy also covers an array inserted into itself. It is taken before SetSize, so
        // elements added by the growth are not part of what is inserted.
        const std::vector<TYPE> copy(pNewArray->m_data);
        // Inserting an empty array changes nothing, even when nStartIndex lies past the end: the
        // array does not grow then.
        if (copy.empty()) return;
        if (nStartIndex > GetSize()) SetSize(nStartIndex);
        m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end());
    }
    // Removes up to nCount elements from nIndex; the rest keep their order.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0) return;
        // Compares against the remaining length rather than computing nIndex + nCount first, which
        // could overflow for a huge nCount. With 5 elements, RemoveAt(3, 10) gives last = 5 and
        // removes elements 3 and 4.
        const INT_PTR last = nCount > GetSize() - nIndex ? GetSize() : nIndex + nCount;
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + last);
    }

private:
    std::vector<TYPE> m_data;
};

// ---------------------------------------------------------------------------
// CList: a doubly linked list addressed by POSITION.

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
    struct CNode {
        explicit CNode(ARG_TYPE value) : data(value) {}
        CNode* pNext = nullptr;
        CNode* pPrev = nullptr;
        TYPE data;
    };

public:
    explicit CList(INT_PTR /*nBlockSize*/ = 10) {}
    // Copies element by element into nodes of its own. Sharing the nodes would make both
    // destructors delete them.
    CList(const CList& other) { AddTail(&other); }
    CList& operator=(const CList& other)
    {
        if (&other != this) {
            RemoveAll();
            AddTail(&other);
        }
        return *this;
    }
    ~CList() { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The head and tail accessors, like RemoveHead and RemoveTail, dereference the end node
    // unchecked, so the list must not be empty.
    TYPE& GetHead() { return m_pHead->data; }
    const TYPE& GetHead() const { return m_pHead->data; }
    TYPE& GetTail() { return m_pTail->data; }
    const TYPE& GetTail() const { return m_pTail->data; }
    // The value is moved out before Unlink, which deletes the node that holds it.
    TYPE RemoveHead() { TYPE value(std::move(m_pHead->data)); Unlink(m_pHead); return value; }
    TYPE RemoveTail() { TYPE value(std::move(m_pTail->data)); Unlink(m_pTail); return value; }

    POSITION AddHead(ARG_TYPE newElement) { return Link(new CNode(newElement), nullptr, m_pHead); }
    POSITION AddTail(ARG_TYPE newElement) { return Link(new CNode(newElement), m_pTail, nullptr); }
    // The other list's elements keep their order; adding a list to itself doubles it.
    void AddHead(const CList* pNewList)
    {
        // Runs from the other list's tail to its head, because each AddHead puts its element in
        // front: {1,2} added to {3,4} gives {2,3,4}, then {1,2,3,4}.
        const CNode* node = pNewList->m_pTail;
        for (INT_PTR n = pNewList->m_nCount; n > 0; --n, node = node->pPrev) AddHead(node->data);
    }
    void AddTail(const CList* pNewList)
    {
        const CNode* node = pNewList->m_pHead;
        // The count is read once, before anything is added. When the list is added to itself, a
        // walk until NULL would keep meeting the nodes it had just appended and never end.
        for (INT_PTR n = pNewList->m_nCount; n > 0; --n, node = node->pNext) AddTail(node->data);
    }
    void RemoveAll()
    {
        while (m_pHead) Unlink(m_pHead);
    }

    POSITION GetHeadPosition() const { return ToPos(m_pHead); }
    POSITION GetTailPosition() const { return ToPos(m_pTail); }
    // Answer the element at rPosition and move rPosition on (NULL past the end).
    TYPE& GetNext(POSITION& rPosition) { CNode* n = ToNode(rPosition); rPosition = ToPos(n->pNext); return n->data; }
    // The position moves on before the element is answered, so a caller who saved the old position
    // can remove that element and continue the walk. rPosition must not be NULL on entry.
    const TYPE& GetNext(POSITION& rPosition) const { CNode* n = ToNode(rPosition); rPosition = ToPos(n->pNext); return n->data; }
    TYPE& GetPrev(POSITION& rPosition) { CNode* n = ToNode(rPosition); rPosition = ToPos(n->pPrev); return n->data; }
    const TYPE& GetPrev(POSITION& rPosition) const { CNode* n = ToNode(rPosition); rPosition = ToPos(n->pPrev); return n->data; }

    TYPE& GetAt(POSITION position) { return ToNode(position)->data; }
    const TYPE& GetAt(POSITION position) const { return ToNode(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { ToNode(pos)->data = newElement; }
    // Only the removed element's position becomes invalid; the other nodes stay where they are in
    // memory.
    void RemoveAt(POSITION position) { Unlink(ToNode(position)); }
    // A NULL position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        if (!position) return AddHead(newElement);
        CNode* at = ToNode(position);
        return Link(new CNode(newElement), at->pPrev, at);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        if (!position) return AddTail(newElement);
        CNode* at = ToNode(position);
        return Link(new CNode(newElement), at, at->pNext);
    }

    // Searches after startAfter (from the head when NULL); compares with ==.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        // Passing the last match as startAfter finds the next duplicate: in {7,3,7}, Find(7)
        // answers the first element, Find(7, first) the third, and a further search from there
        // NULL.
        for (CNode* n = startAfter ? ToNode(startAfter)->pNext : m_pHead; n; n = n->pNext) {
            if (n->data == searchValue) return ToPos(n);
        }
        return nullptr;
    }
    POSITION FindIndex(INT_PTR nIndex) const
    {
        // An index outside the list answers NULL; otherwise the walk from the head takes nIndex
        // steps, so indexing in a loop costs quadratic time.
        if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
        CNode* n = m_pHead;
        while (nIndex-- > 0) n = n->pNext;
        return ToPos(n);
    }

private:
    static POSITION ToPos(CNode* node) { return reinterpret_cast<POSITION>(node); }
    static CNode* ToNode(POSITION pos) { return reinterpret_cast<CNode*>(pos); }

    // Puts the node between two neighbours. A null neighbour means that end of the list, and
    // m_pHead or m_pTail is set in place of the neighbour's pointer; in an empty list both are
    // null and the node becomes head and tail.
    POSITION Link(CNode* node, CNode* prev, CNode* next)
    {
        node->pPrev = prev;
        node->pNext = next;
        (prev ? prev->pNext : m_pHead) = node;
        (next ? next->pPrev : m_pTail) = node;
        ++m_nCount;
        return ToPos(node);
    }
    // The reverse of Link: the neighbours, or the list's ends, are joined past the node before it
    // is deleted. The node must belong to this list, or the count and the ends go wrong.
    void Unlink(CNode* node)
    {
        (node->pPrev ? node->pPrev->pNext : m_pHead) = node->pNext;
        (node->pNext ? node->pNext->pPrev : m_pTail) = node->pPrev;
        --m_nCount;
        delete node;
    }

    CNode* m_pHead = nullptr;  // owned, with every node after it
    CNode* m_pTail = nullptr;
    INT_PTR m_nCount = 0;
};

// ---------------------------------------------------------------------------
// CMap: a hash map; POSITION walks the entries in insertion order.

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
public:
    class CPair {
    public:
        // Constant because the entry sits in the bucket chosen by this key's hash; a changed key
        // could no longer be found. The value may be changed freely.
        const KEY key;
        VALUE value;

    protected:
        explicit CPair(ARG_KEY keyval) : key(keyval), value() {}
    };

private:
    // An entry is in two chains at once: the singly linked chain of its bucket, for lookup, and
    // the doubly linked list of all entries, for iteration and ownership.
    class CAssoc : public CPair {
    public:
        CAssoc(ARG_KEY keyval, UINT hash) : CPair(keyval), nHashValue(hash) {}
        CAssoc* pNextInBucket = nullptr;
        CAssoc* pNext = nullptr;  // insertion order
        CAssoc* pPrev = nullptr;
        // Kept so that Rehash need not hash the key again and Find can reject most entries without
        // comparing keys.
        UINT nHashValue;
    };

public:
    explicit CMap(INT_PTR /*nBlockSize*/ = 10) {}
    CMap(const CMap& other) { CopyFrom(other); }
    CMap& operator=(const CMap& other)
    {
        if (&other != this) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~CMap() { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        const CAssoc* assoc = Find(key);
        if (!assoc) return FALSE;
        // rValue is written only on a hit; after FALSE it still holds what the caller had in it.
        rValue = assoc->value;
        return TRUE;
    }
    const CPair* PLookup(ARG_KEY key) const { return Find(key); }
    CPair* PLookup(ARG_KEY key) { return Find(key); }
    // Adds the key with a value-initialised value when it is missing.
    VALUE& operator[](ARG_KEY key)
    {
        CAssoc* assoc = Find(key);
        // The reference stays valid while the map grows, since Rehash relinks entries without
        // moving them; it ends when the entry is removed.
        return (assoc ? assoc : Insert(key))->value;
    }
    // Replacing the value of an existing key leaves the entry at its old place in the iteration
    // order.
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll();

    POSITION GetStartPosition() const { return ToPos(m_pFirst); }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        const CAssoc* assoc = ToAssoc(rNextPosition);
        rKey = assoc->key;
        rValue = assoc->value;
        // The successor is read before returning, so the entry just answered may be removed during
        // a walk. Entries added meanwhile go to the end and are still visited.
        rNextPosition = ToPos(assoc->pNext);
    }
    const CPair* PGetFirstAssoc() const { return m_pFirst; }
    CPair* PGetFirstAssoc() { return m_pFirst; }
    // The downcast holds because CPair's constructor is protected and the map creates its entries
    // as CAssoc.
    const CPair* PGetNextAssoc(const CPair* pAssoc) const { return static_cast<const CAssoc*>(pAssoc)->pNext; }
    CPair* PGetNextAssoc(const CPair* pAssoc) { return static_cast<const CAssoc*>(pAssoc)->pNext; }

    UINT GetHashTableSize() const { return static_cast<UINT>(m_buckets.size()); }
    // May be called on a filled map, as the entries are redistributed. 0 becomes 1 because the
    // bucket index is a remainder by this number.
    void InitHashTable(UINT hashSize, BOOL /*bAllocNow*/ = TRUE) { Rehash(hashSize > 0 ? hashSize : 1); }

private:
    static POSITION ToPos(CAssoc* assoc) { return reinterpret_cast<POSITION>(assoc); }
    static CAssoc* ToAssoc(POSITION pos) { return reinterpret_cast<CAssoc*>(pos); }

    CAssoc* Find(ARG_KEY key) const
    {
        // A map that has had no insertion since construction or RemoveAll has no buckets, and the
        // remainder below would divide by zero.
        if (m_buckets.empty()) return nullptr;
        const UINT hash = HashKey(key);
        for (CAssoc* a = m_buckets[hash % m_buckets.size()]; a; a = a->pNextInBucket) {
            if (a->nHashValue == hash && a->key == key) return a;
        }
        return nullptr;
    }
    CAssoc* Insert(ARG_KEY key);
    void Rehash(size_t nBuckets);
    void CopyFrom(const CMap& other)
    {
        // Follows the source's insertion order, so the copy iterates alike; its bucket count grows
        // on its own and may differ.
        for (const CAssoc* a = other.m_pFirst; a; a = a->pNext) (*this)[a->key] = a->value;
    }

    std::vector<CAssoc*> m_buckets;  // chains of the entries, which are owned through m_pFirst
    CAssoc* m_pFirst = nullptr;      // owned, with every entry after it
    CAssoc* m_pLast = nullptr;
    INT_PTR m_nCount = 0;
};

// Adds an entry without looking for an existing one, so callers must have had a null answer from
// Find first, as operator[] does. With 17 buckets, the 35th entry finds 34 >= 34 and triggers a
// Rehash to 35 buckets; the next comes at 70 entries, to 71.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::CAssoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Insert(ARG_KEY key)
{
    // Keep chains short: grow past two entries per bucket (17 buckets to start, as MFC).
    if (m_buckets.empty()) Rehash(17);
    else if (static_cast<size_t>(m_nCount) >= 2 * m_buckets.size()) Rehash(2 * m_buckets.size() + 1);
    CAssoc* assoc = new CAssoc(key, HashKey(key));
    // Chosen only after the possible Rehash, which changes both the table and the divisor.
    CAssoc*& bucket = m_buckets[assoc->nHashValue % m_buckets.size()];
    assoc->pNextInBucket = bucket;
    bucket = assoc;
    assoc->pPrev = m_pLast;
    (m_pLast ? m_pLast->pNext : m_pFirst) = assoc;
    m_pLast = assoc;
    ++m_nCount;
    return assoc;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key)
{
    if (m_buckets.empty()) return FALSE;
    const UINT hash = HashKey(key);
    // link is the address of the pointer that leads to the current entry, be it the bucket itself
    // or the previous entry's pNextInBucket, so the first entry of a chain needs no special case.
    for (CAssoc** link = &m_buckets[hash % m_buckets.size()]; *link; link = &(*link)->pNextInBucket) {
        CAssoc* a = *link;
        if (a->nHashValue != hash || !(a->key == key)) continue;
        *link = a->pNextInBucket;
        (a->pPrev ? a->pPrev->pNext : m_pFirst) = a->pNext;
        (a->pNext ? a->pNext->pPrev : m_pLast) = a->pPrev;
        --m_nCount;
        // The caller's key may point into this entry's own key text, so it must not be read from
        // here on.
        delete a;
        return TRUE;
    }
    return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll()
{
    // Frees the entries along the insertion list, which reaches each of them once; the buckets
    // only point at the same entries.
    while (m_pFirst) {
        CAssoc* next = m_pFirst->pNext;
        delete m_pFirst;
        m_pFirst = next;
    }
    m_pLast = nullptr;
    m_nCount = 0;
    // Dropping the table leaves no dangling chains and sends the next Insert back to 17 buckets,
    // whatever InitHashTable had set.
    m_buckets.clear();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Rehash(size_t nBuckets)
{
    // Empties the chains, then rebuilds each pNextInBucket from the stored hashes. nBuckets must
    // not be 0. The insertion list is untouched, so positions stay valid.
    m_buckets.assign(nBuckets, nullptr);
    for (CAssoc* a = m_pFirst; a; a = a->pNext) {
        CAssoc*& bucket = m_buckets[a->nHashValue % nBuckets];
        a->pNextInBucket = bucket;
        bucket = a;
    }
}

// ---------------------------------------------------------------------------
// The named collections. Classes rather than typedefs, so that they can be
// forward-declared as in MFC code.

class CPtrArray : public CArray<void*, void*> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CStringArray : public CArray<CString, const CString&> {};

class CPtrList : public CList<void*, void*> {
public:
    using CList::CList;
};
class CStringList : public CList<CString, const CString&> {
public:
    using CList::CList;
};

// Keys are stored as strings of the map's own but looked up by plain pointer, so a lookup needs no
// temporary string and the caller's text need not outlive the call.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
public:
    using CMap::CMap;
};
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
public:
    using CMap::CMap;
};
// Keys match by address alone; what they point to is not read.
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
public:
    using CMap::CMap;
};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
public:
    using CMap::CMap;
};
