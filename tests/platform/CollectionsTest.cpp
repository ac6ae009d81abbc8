// CArray, CList, CMap and the named collections: order on insertion and removal, lookups.
#include <afxtempl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The parameter is CArray<T, A>, so passing a CDWordArray compiles only while that type is a
// CArray or derives from one. T is deduced from the array, which gives vector<DWORD> there.
template <class T, class A>
std::vector<T> Items(const CArray<T, A>& a)
{
    return std::vector<T>(a.GetData(), a.GetData() + a.GetSize());
}

// GetNext takes the position by reference: it returns the item there and moves the position on,
// reaching null after the tail. An empty list starts at null and gives an empty vector.
template <class T, class A>
std::vector<T> Items(const CList<T, A>& l)
{
    std::vector<T> out;
    for (POSITION pos = l.GetHeadPosition(); pos;) out.push_back(l.GetNext(pos));
    return out;
}

// Follows the links towards the head, so comparing it with Items shows that both directions of the
// chain agree after inserts.
template <class T, class A>
std::vector<T> ItemsBackwards(const CList<T, A>& l)
{
    std::vector<T> out;
    for (POSITION pos = l.GetTailPosition(); pos;) out.push_back(l.GetPrev(pos));
    return out;
}

TEST(ArrayCollection, InsertAndRemoveKeepOrder)
{
    CArray<int, int> a;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Add(i * 10), i);
    // From 0, 10, 20, 30, 40 this gives 0, 5, 10 and so on; the next call then puts two copies of
    // -1 in front.
    a.InsertAt(1, 5);
    a.InsertAt(0, -1, 2);
    EXPECT_EQ(Items(a), (std::vector<int>{-1, -1, 0, 5, 10, 20, 30, 40}));
    // Takes out indices 2 to 4, which hold 0, 5 and 10.
    a.RemoveAt(2, 3);
    EXPECT_EQ(Items(a), (std::vector<int>{-1, -1, 20, 30, 40}));
    a.RemoveAt(3, 100);  // clipped at the end
    a.RemoveAt(9);       // out of range: nothing
    EXPECT_EQ(Items(a), (std::vector<int>{-1, -1, 20}));
    EXPECT_EQ(a.GetUpperBound(), 2);
    // The size is 3 here, so indices 3 and 4 become the gap, 7 lands at index 5 and the size
    // becomes 6.
    a.InsertAt(5, 7);  // past the end: the gap is zero-filled
    EXPECT_EQ(Items(a), (std::vector<int>{-1, -1, 20, 0, 0, 7}));
    // Shrinking drops the tail, and growing again must not bring it back: index 2 held 20 and has
    // to read 0 once SetAtGrow stretches the array to four.
    a.SetSize(2);
    a.SetAtGrow(3, 9);
    EXPECT_EQ(Items(a), (std::vector<int>{-1, -1, 0, 9}));
    a.ElementAt(0) = 1;
    a[1] = 2;
    a.SetAt(2, 3);
    EXPECT_EQ(a.GetAt(0) + a[1] + a.GetAt(2), 6);
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(ArrayCollection, AppendCopyAndInsertArray)
{
    CDWordArray a, b;
    a.Add(1);
    a.Add(2);
    b.Add(9);
    // Append returns the index of the first element it added, which is the old size.
    EXPECT_EQ(a.Append(b), 2);
    EXPECT_EQ(a.Append(a), 3);  // appending itself doubles it
    EXPECT_EQ(Items(a), (std::vector<DWORD>{1, 2, 9, 1, 2, 9}));
    // The six values of a go in front of the single 9, which moves to index 6.
    b.InsertAt(0, &a);
    EXPECT_EQ(b.GetSize(), 7);
    EXPECT_EQ(b[6], 9u);
    b.Copy(a);
    EXPECT_EQ(Items(b), Items(a));
}

TEST(ArrayCollection, StringArrayAddsFromItsOwnElements)
{
    CStringArray names;
    names.Add(L"first element, longer than any inline buffer");
    // Growth can move the storage while the argument still refers to an element in it, so Add must
    // not read that reference after the old buffer is gone.
    for (int i = 0; i < 100; ++i) names.Add(names[0]);  // the argument lives in the growing array
    // The same hazard with shifting added: names[50] is itself moved to make room. The size is 1 +
    // 100 + 3 = 104.
    names.InsertAt(0, names[50], 3);
    ASSERT_EQ(names.GetSize(), 104);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) EXPECT_EQ(names[i], L"first element, longer than any inline buffer");
    names.SetAt(1, L"中文");
    names.RemoveAt(0);
    EXPECT_EQ(names.GetAt(0), L"中文");
}

TEST(ListCollection, PositionsWalkInsertAndRemove)
{
    CList<int, int> l;
    // This position is kept across the inserts below and used again by RemoveAt, so adding
    // neighbours must leave existing positions valid.
    const POSITION two = l.AddTail(2);
    l.AddHead(1);
    l.AddTail(4);
    l.InsertAfter(two, 3);
    l.InsertBefore(l.GetHeadPosition(), 0);
    // A null position means the end of the list: InsertBefore then adds at the head and
    // InsertAfter at the tail.
    l.InsertBefore(nullptr, -1);
    l.InsertAfter(nullptr, 5);
    EXPECT_EQ(Items(l), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ItemsBackwards(l), (std::vector<int>{5, 4, 3, 2, 1, 0, -1}));
    l.RemoveAt(two);
    // With 2 already gone, this removes the head -1 and the next call the tail 5.
    l.RemoveAt(l.FindIndex(0));
    l.RemoveAt(l.GetTailPosition());
    EXPECT_EQ(Items(l), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(l.GetCount(), 4);
    EXPECT_EQ(l.RemoveHead(), 0);
    EXPECT_EQ(l.RemoveTail(), 4);
    EXPECT_EQ(l.GetHead(), 1);
    EXPECT_EQ(l.GetTail(), 3);
    // Two items are left, 1 and 3, so index 2 is one past the last and gives null.
    EXPECT_EQ(l.FindIndex(2), nullptr);
    l.SetAt(l.FindIndex(1), 30);
    EXPECT_EQ(Items(l), (std::vector<int>{1, 30}));
    l.RemoveAll();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    EXPECT_EQ(l.GetTailPosition(), nullptr);
}

TEST(ListCollection, FindStartsAfterTheGivenPosition)
{
    CStringList l;
    for (const wchar_t* s : {L"a", L"b", L"a", L"c"}) l.AddTail(s);
    const POSITION first = l.Find(L"a");
    ASSERT_NE(first, nullptr);
    // The search begins behind the given position, so passing the last hit steps to the next one
    // instead of finding it again.
    const POSITION second = l.Find(L"a", first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(l.Find(L"a", second), nullptr);
    EXPECT_EQ(l.Find(L"z"), nullptr);
    EXPECT_EQ(l.GetAt(l.Find(L"c")), L"c");

    CStringList copy(l);
    copy.AddHead(&l);
    // The list is its own source here, so the walk must stop at the eight items present at the
    // start or it would chase its own tail. The counts go 4, 8, 16.
    copy.AddTail(&copy);
    EXPECT_EQ(copy.GetCount(), 16);
    EXPECT_EQ(Items(copy)[4], L"a");
    EXPECT_EQ(Items(copy)[7], L"c");
}

TEST(ListCollection, PointerListHoldsPointers)
{
    int values[3] = {};
    CPtrList l;
    for (int& v : values) l.AddTail(&v);
    // All three ints are zero, so only a comparison of addresses can pick out the middle one.
    l.RemoveAt(l.Find(&values[1]));
    POSITION pos = l.GetHeadPosition();
    EXPECT_EQ(l.GetNext(pos), &values[0]);
    EXPECT_EQ(l.GetNext(pos), &values[2]);
    EXPECT_EQ(pos, nullptr);
}

TEST(MapCollection, StringKeysLookUpByText)
{
    CMap<CString, LPCTSTR, int, int> m;
    m[L"下载"] = 1;
    m.SetAt(L"download", 2);
    m.SetAt(CString(L"Download"), 3);  // keys are case-sensitive
    m[L"下载"] = 4;                     // replaces
    EXPECT_EQ(m.GetCount(), 3);
    int v = 0;
    // The key is joined at run time and has its own buffer, so it matches only if the map compares
    // characters and not pointers.
    EXPECT_TRUE(m.Lookup(CString(L"下") + L"载", v));
    EXPECT_EQ(v, 4);
    EXPECT_TRUE(m.Lookup(L"Download", v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(m.Lookup(L"DOWNLOAD", v));
    EXPECT_EQ(m[L"new"], 0);  // operator[] adds a zero value
    EXPECT_EQ(m.GetCount(), 4);
    ASSERT_NE(m.PLookup(L"download"), nullptr);
    EXPECT_EQ(m.PLookup(L"download")->value, 2);
    EXPECT_EQ(m.PLookup(L"nothing"), nullptr);
}

TEST(MapCollection, ManyKeysAndRemovalKeepInsertionOrder)
{
    CMapStringToString m;
    for (int i = 0; i < 2000; ++i) {
        CString key;
        key.Format(L"key%d", i);
        m[key] = key + L"=value";
    }
    for (int i = 0; i < 2000; i += 2) {
        CString key;
        key.Format(L"key%d", i);
        EXPECT_TRUE(m.RemoveKey(key));
    }
    EXPECT_FALSE(m.RemoveKey(L"key0"));
    // The even keys are gone, leaving key1, key3 and so on up to key1999.
    ASSERT_EQ(m.GetCount(), 1000);
    int expected = 1;
    CString key, value;
    // GetNextAssoc moves pos on, so the loop header only steps the expected number. After 1000
    // passes it is 1 + 2 * 1000 = 2001, which also proves that no entry was skipped.
    for (POSITION pos = m.GetStartPosition(); pos; expected += 2) {
        m.GetNextAssoc(pos, key, value);
        CString want;
        want.Format(L"key%d", expected);
        ASSERT_EQ(key, want);
        ASSERT_EQ(value, want + L"=value");
    }
    EXPECT_EQ(expected, 2001);
    m.RemoveAll();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetStartPosition(), nullptr);
}

TEST(MapCollection, PointerAndWordKeys)
{
    int a = 0, b = 0;
    CMapPtrToPtr pointers;
    pointers[&a] = &b;
    pointers[&b] = &a;
    void* found = nullptr;
    EXPECT_TRUE(pointers.Lookup(&b, found));
    EXPECT_EQ(found, &a);
    EXPECT_TRUE(pointers.RemoveKey(&a));
    EXPECT_FALSE(pointers.Lookup(&a, found));

    CMapWordToPtr words;
    // Going past 255 shows that the keys are not cut to one byte: otherwise 256 would fall on 0
    // and the count would stay at 256.
    for (WORD w = 0; w < 300; ++w) words[w] = &words;
    EXPECT_EQ(words.GetCount(), 300);
    EXPECT_TRUE(words.Lookup(299, found));

    CMapStringToPtr named;
    named.SetAt(L"主窗口", &a);
    EXPECT_TRUE(named.Lookup(L"主窗口", found));
    EXPECT_EQ(found, &a);

    // The copy owns its entries, so emptying the source must not affect it.
    CMapStringToPtr copy(named);
    named.RemoveAll();
    EXPECT_TRUE(copy.Lookup(L"主窗口", found));
}

}  // namespace
