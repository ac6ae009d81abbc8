// CFile and CFileFind on real files in a fresh temporary folder.
#include <afxstr.h>
#include <mfc/File.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks file access through CFile and CFileFind against real files on disk. SetUp makes a private
// folder and keeps its path in m_dir, and TearDown deletes that folder with its contents, so one
// test does not meet another's files. Tests turn bare names into paths with PathOf and put
// starting content in place with WriteFileText. ReadAll reads an open file back from its start,
// and FindAll turns a whole search into sorted records, which lets assertions use fixed indices.
class FileTest : public testing::Test {
protected:
    void SetUp() override
    {
        WCHAR temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW answers a path that ends in a backslash, so the name follows without a
        // separator. The process id keeps parallel runs apart.
        m_dir.Format(L"%svx_file_%lu_%lu", temp, GetCurrentProcessId(), GetTickCount());
        // CreateDirectoryW fails when the folder already exists, so a test cannot start on top of
        // leftovers.
        ASSERT_TRUE(CreateDirectoryW(m_dir, nullptr));
    }
    void TearDown() override { RemoveTree(m_dir); }

    CString PathOf(LPCWSTR name) const { return m_dir + L"\\" + name; }

    // ASSERT_TRUE returns only from this helper: after a failed open the calling test is marked as
    // failed but goes on. The file is closed when f leaves scope, which callers rely on when they
    // reopen, rename or remove it.
    void WriteFileText(LPCWSTR name, const std::string& bytes) const
    {
        CFile f;
        ASSERT_TRUE(f.Open(PathOf(name), CFile::modeCreate | CFile::modeWrite));
        f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }

    // Works depth first, because RemoveDirectoryW removes only an empty folder.
    static void RemoveTree(const CString& dir)
    {
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW(dir + L"\\*", &data);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const CString name(data.cFileName);
                // Following these two entries would recurse into the same folder without end or
                // climb into the parent. In a do-while loop, continue still evaluates the
                // condition, so the search advances.
                if (name == L"." || name == L"..") continue;
                const CString path = dir + L"\\" + name;
                // DeleteFileW refuses a read-only file, such as the one FileFindListsAFolder
                // makes. The directory test below uses the attributes recorded by the search, so
                // this reset does not affect it.
                SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
                else DeleteFileW(path);
            } while (FindNextFileW(h, &data));
            // An open search handle can keep the folder from being removed, so it is closed before
            // RemoveDirectoryW.
            FindClose(h);
        }
        RemoveDirectoryW(dir);
    }

    CString m_dir;
};

// Needs a file opened for reading, and moves its position: the earlier position is lost and the
// file is left at the end of what was read.
std::string ReadAll(CFile& f)
{
    std::string bytes(static_cast<size_t>(f.GetLength()), '\0');
    f.SeekToBegin();
    // Shrinking to the count that Read answers makes a short read appear as a shorter string, not
    // as trailing zeros. With an empty file, zero bytes are requested.
    bytes.resize(f.Read(&bytes[0], static_cast<UINT>(bytes.size())));
    return bytes;
}

TEST_F(FileTest, WriteReadAndSeekRoundTrip)
{
    const CString path = PathOf(L"数据.bin");
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary));
    EXPECT_EQ(f.GetFilePath().CompareNoCase(path), 0);
    EXPECT_EQ(f.GetFileName(), L"数据.bin");
    EXPECT_EQ(f.GetFileTitle(), L"数据");

    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetPosition(), 10u);
    // Four back from the end of ten bytes is position 6, so "AB" replaces the digits 6 and 7 and
    // the file becomes 012345AB89.
    EXPECT_EQ(f.Seek(-4, CFile::end), 6u);
    f.Write("AB", 2);
    EXPECT_EQ(f.Seek(2, CFile::begin), 2u);
    // Moves on from position 2 to 3, so the next three bytes read are "345".
    EXPECT_EQ(f.Seek(1, CFile::current), 3u);
    char buf[4] = {};
    EXPECT_EQ(f.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "345");
    EXPECT_EQ(f.SeekToEnd(), 10u);
    EXPECT_EQ(f.Read(buf, 3), 0u);  // at the end
    EXPECT_EQ(ReadAll(f), "012345AB89");

    f.SetLength(4);
    EXPECT_EQ(f.GetLength(), 4u);
    f.SetLength(6);  // grows with zeros
    // The explicit length is needed because a std::string built from a plain literal would stop at
    // the first zero byte.
    EXPECT_EQ(ReadAll(f), std::string("0123\0\0", 6));
    f.Flush();
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    f.Close();  // closing twice is harmless
    f.Abort();
}

TEST_F(FileTest, OpenFlagsDecideCreationAndTruncation)
{
    const CString path = PathOf(L"flags.txt");
    CFile f;
    EXPECT_FALSE(f.Open(path, CFile::modeRead));  // missing file without modeCreate
    // Read directly after the failed Open, before another call can replace the error code.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(f.IsOpen());

    WriteFileText(L"flags.txt", "original");
    // With modeNoTruncate, modeCreate opens an existing file and keeps its content. The next Open
    // leaves that flag out and finds the length at 0.
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(ReadAll(f), "original");
    f.Close();

    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(f.GetLength(), 0u);
    f.Write("new", 3);
    f.Close();

    ASSERT_TRUE(f.Open(path, CFile::modeRead | CFile::shareDenyWrite));
    CFile second;
    // This request denies nothing itself, so the refusal comes from the shareDenyWrite held by f.
    // The failed Open must leave the object usable, since it is opened again at once.
    EXPECT_FALSE(second.Open(path, CFile::modeWrite | CFile::shareDenyNone));  // we deny writers
    EXPECT_TRUE(second.Open(path, CFile::modeRead | CFile::shareDenyNone));
    EXPECT_EQ(ReadAll(second), "new");
}

TEST_F(FileTest, RenameAndRemove)
{
    WriteFileText(L"old.txt", "x");
    EXPECT_TRUE(CFile::Rename(PathOf(L"old.txt"), PathOf(L"new.txt")));
    // Asks the system rather than CFile, so the result does not depend on the class being tested.
    EXPECT_EQ(GetFileAttributesW(PathOf(L"old.txt")), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(CFile::Remove(PathOf(L"new.txt")));
    EXPECT_EQ(GetFileAttributesW(PathOf(L"new.txt")), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(CFile::Remove(PathOf(L"new.txt")));
}

TEST_F(FileTest, AttachedHandleIsNotClosed)
{
    WriteFileText(L"a.txt", "abc");
    HANDLE h = CreateFileW(PathOf(L"a.txt"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    {
        // The inner scope makes the destructor run before the handle is used again below. A handle
        // passed to this constructor stays with the caller, who closes it.
        CFile f(h);
        EXPECT_EQ(f.GetLength(), 3u);
    }
    DWORD size = GetFileSize(h, nullptr);
    EXPECT_EQ(size, 3u);  // still usable
    EXPECT_TRUE(CloseHandle(h));
}

// Holds copies of the finder's answers for one entry, because the finder itself moves on with the
// next FindNextFile.
struct Found {
    std::wstring name, path, title;
    bool directory, dots, hidden, readOnly;
    ULONGLONG length;
};

// Answers an empty list when FindFile finds nothing. The finder is not closed, so the caller can
// still question it afterwards.
std::vector<Found> FindAll(CFileFind& finder, LPCWSTR pattern)
{
    std::vector<Found> out;
    if (!finder.FindFile(pattern)) return out;
    BOOL more = TRUE;
    while (more) {
        // FindNextFile has to run before even the first entry can be read, and it tells whether
        // another one follows. The entry is therefore stored even on FALSE: a single match gives
        // one FALSE and one record.
        more = finder.FindNextFile();
        out.push_back({finder.GetFileName().GetString(), finder.GetFilePath().GetString(),
                       finder.GetFileTitle().GetString(), finder.IsDirectory() != FALSE, finder.IsDots() != FALSE,
                       finder.IsHidden() != FALSE, finder.IsReadOnly() != FALSE, finder.GetLength()});
    }
    // Enumeration order depends on the file system. Comparing code units puts "." and ".." first,
    // then the Latin names, then the Chinese one.
    std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
    return out;
}

TEST_F(FileTest, FileFindListsAFolder)
{
    WriteFileText(L"a.txt", "12345");
    WriteFileText(L"b.dat", "");
    WriteFileText(L"隐藏.txt", "1");
    // Set after the content is written, since a read-only file would refuse to be opened for
    // writing.
    SetFileAttributesW(PathOf(L"隐藏.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(CreateDirectoryW(PathOf(L"sub.dir"), nullptr));

    CFileFind finder;
    const std::vector<Found> all = FindAll(finder, PathOf(L"*.*"));
    // Four entries made above plus "." and "..".
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].name, L".");
    EXPECT_TRUE(all[0].dots && all[0].directory);
    EXPECT_EQ(all[1].name, L"..");
    EXPECT_TRUE(all[1].dots);
    EXPECT_EQ(all[2].name, L"a.txt");
    EXPECT_EQ(all[2].path, std::wstring(PathOf(L"a.txt")));
    EXPECT_EQ(all[2].title, L"a");
    EXPECT_EQ(all[2].length, 5u);
    EXPECT_FALSE(all[2].directory || all[2].dots || all[2].hidden || all[2].readOnly);
    EXPECT_EQ(all[3].name, L"b.dat");
    EXPECT_EQ(all[3].length, 0u);
    EXPECT_EQ(all[4].name, L"sub.dir");
    EXPECT_TRUE(all[4].directory);
    EXPECT_FALSE(all[4].dots);
    EXPECT_EQ(all[4].title, L"sub");
    EXPECT_EQ(all[5].name, L"隐藏.txt");
    EXPECT_TRUE(all[5].hidden && all[5].readOnly);
    EXPECT_EQ(finder.GetRoot(), m_dir + L"\\");
}

TEST_F(FileTest, FileFindWithPatternAndNoMatch)
{
    WriteFileText(L"one.txt", "1");
    WriteFileText(L"two.txt", "22");
    WriteFileText(L"three.log", "333");

    CFileFind finder;
    const std::vector<Found> texts = FindAll(finder, PathOf(L"*.txt"));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].name, L"one.txt");
    EXPECT_EQ(texts[1].name, L"two.txt");

    // The single match is read after a FindNextFile that answers FALSE.
    ASSERT_TRUE(finder.FindFile(PathOf(L"three.log")));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ(finder.GetFileName(), L"three.log");
    FILETIME written = {};
    EXPECT_TRUE(finder.GetLastWriteTime(&written));
    // A timestamp that was filled in has a bit set in at least one half.
    EXPECT_NE(written.dwLowDateTime | written.dwHighDateTime, 0u);
    finder.Close();
    EXPECT_TRUE(finder.GetFileName().IsEmpty());

    EXPECT_FALSE(finder.FindFile(PathOf(L"*.none")));
    EXPECT_FALSE(finder.FindNextFile());
}

TEST_F(FileTest, FileFindDefaultsToTheCurrentFolder)
{
    WriteFileText(L"here.txt", "");
    WCHAR old[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, old);
    ASSERT_TRUE(SetCurrentDirectoryW(m_dir));
    CFileFind finder;
    // A null pattern lists the whole current folder, so the file comes third, after the two dot
    // entries.
    const std::vector<Found> found = FindAll(finder, nullptr);
    // The current folder belongs to the whole process. It is restored before the ASSERT below can
    // leave the test, and because TearDown cannot remove a folder that is still current.
    SetCurrentDirectoryW(old);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2].name, L"here.txt");
    EXPECT_EQ(found[2].path, std::wstring(PathOf(L"here.txt")));
}

}  // namespace
