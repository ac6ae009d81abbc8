// One answer to "can the installer be installed now" from every caller that installs: the rows
// of the pages and the home page's natives. The answer is yes for a regular file the program
// can open for reading, and no for anything else at the path. The download manager files a
// finished download whenever a file is there, held by another program too.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SoftPageKit.h"
#include "wke.h"

namespace {

using namespace AppTest;

// A software of the catalogue that is not installed and has an installer to download.
int SoftwareWithInstallerToFetch()
{
    for (int nId = 1001; nId < 1400; ++nId) {
        SoftInfo info{};
        if (SoftLib::GetSoftInfo(nId, &info) && info.downloadUrl[0] != L'\0' &&
            SoftLib::GetSoftStatus(nId) == kSoftNotInstalled)
            return nId;
    }
    return 0;
}

struct PathKind {
    const char* pszName;
    const wchar_t* pszSuffix;  // the callers ask for the installer's path with this added
    bool bPresent;
    bool bFiled;  // by the download manager
    // Turns the installer, a regular file, into this kind; answers a handle to close afterwards.
    std::function<HANDLE(const std::wstring&)> make;
};

HANDLE LeaveAsItIs(const std::wstring&) { return INVALID_HANDLE_VALUE; }

TEST(InstallerPresence, EveryCallerGivesOneAnswerForEachKindOfPath)
{
    MainWindow window;
    DownloadSetup downloads;
    ASSERT_TRUE(downloads.Ready());
    auto* pView = window.Control<CDuiWkeView>(L"webkit_soft");
    ASSERT_NE(pView, nullptr);
    const int nId = SoftwareWithInstallerToFetch();
    ASSERT_NE(nId, 0);
    SoftInfo info{};
    SoftLib::GetSoftInfo(nId, &info);
    const std::wstring installer = downloads.PathOf(CSoftRowActions::InstallerFileName(info.downloadUrl));
    const std::wstring change = L"ChangeSoftState(" + std::to_wstring(nId) + L", 1, 2, 3, 4, 5, 6);";

    const PathKind kinds[] = {
        {"missing", L"", false, false, [](const std::wstring& path) { ::DeleteFileW(path.c_str()); return INVALID_HANDLE_VALUE; }},
        {"a regular file", L"", true, true, LeaveAsItIs},
        {"an empty file", L"", true, true, [](const std::wstring& path) { WriteBytes(path, ""); return INVALID_HANDLE_VALUE; }},
        {"a folder", L"", false, false,
         [](const std::wstring& path) {
             ::DeleteFileW(path.c_str());
             ::CreateDirectoryW(path.c_str(), nullptr);
             return INVALID_HANDLE_VALUE;
         }},
        {"a file held open by another that shares no reading", L"", false, true,
         [](const std::wstring& path) {
             return ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         }},
        {"a name the system refuses", L"?", false, false, LeaveAsItIs},
        // The system drops a trailing dot or space from a name: the installer itself is asked for.
        {"the name with a trailing dot", L".", true, true, LeaveAsItIs},
        {"the name with a trailing space", L" ", true, true, LeaveAsItIs},
    };
    for (const PathKind& kind : kinds) {
        SCOPED_TRACE(kind.pszName);
        const std::wstring asked = installer + kind.pszSuffix;
        ASSERT_TRUE(WriteBytes(installer, "MZ"));
        // A finished download of the path, as the library announces one.
        DownloadEvent event{1, 2, nId, {}};
        wcsncpy(event.path, asked.c_str(), 259);
        theDownManager.RegisterDownloadedFile(&event);
        theDownManager.SetSubState(nId, SoftDownloaded);
        HANDLE held = kind.make(installer);

        const bool bRows = CSoftRowActions::InstallerPresent(asked.c_str()) != FALSE;
        VxFunTest_ClearJournal();
        ASSERT_EQ(wkeTestRunScript(pView->GetWebView(), change.c_str()), 1);
        const bool bHome = CountOf(Journal(), L"14 Install(") == 1;
        theDownManager.RemoveAllTaskRecords();
        const bool bManager = theDownManager.RegisterDownloadedFile(&event) != FALSE;
        theDownManager.RemoveAllTaskRecords();

        EXPECT_EQ(bRows, kind.bPresent) << "the pages' rows";
        EXPECT_EQ(bHome, kind.bPresent) << "the home page's natives";
        EXPECT_EQ(bManager, kind.bFiled) << "the download manager";
        if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
        ::RemoveDirectoryW(installer.c_str());
        ::DeleteFileW(installer.c_str());
    }
}

}  // namespace
