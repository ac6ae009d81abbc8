// The window background the user chose, kept in the current user's registry by the main
// window handler and asked for again by the framework after a restart.
#include <gtest/gtest.h>

#include <string>

#include "DuiBackground.h"
#include "DuiHandlerMain.h"

namespace {

const wchar_t kKey[] = L"Software\\Vexanor\\DuiLoom\\Config";

class BackgroundSkin : public ::testing::Test {
protected:
    // Starting and ending without the key makes each test a fresh user, whatever ran before; a key
    // that is not there makes the delete fail, which is ignored.
    void SetUp() override { ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }

    // Each request goes to a fresh handler, as after a restart.
    static LRESULT Ask(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        CDuiHandlerMain handler;
        return handler.OnDuiMessage(905, L"skin.wnd", uMsg, wParam, lParam);
    }
    static DWORD Type()
    {
        // 99 is no value the tests store, so an answer that leaves the variable unwritten shows.
        DWORD type = 99;
        EXPECT_EQ(Ask(1, reinterpret_cast<WPARAM>(&type), 0), 1);
        return type;
    }
    static DWORD Number(WPARAM kind)
    {
        DWORD value = 99;
        EXPECT_EQ(Ask(2, kind, reinterpret_cast<LPARAM>(&value)), 1);
        return value;
    }
    static CString File()
    {
        CString file = L"untouched";
        EXPECT_EQ(Ask(2, DUI_BACKGROUND_FILE, reinterpret_cast<LPARAM>(&file)), 1);
        return file;
    }
};

TEST_F(BackgroundSkin, AFreshUserHasTheFirstSkinPicture)
{
    EXPECT_EQ(Type(), 0u);
    EXPECT_EQ(Number(DUI_BACKGROUND_RESOURCE), 0u);
    EXPECT_EQ(File(), L"");
    DWORD value = 7;
    // An unknown kind and an unknown request both answer 0, where handled ones answer 1.
    EXPECT_EQ(Ask(2, 5, reinterpret_cast<LPARAM>(&value)), 0) << "no such kind";
    EXPECT_EQ(Ask(9, 0, 0), 0);
}

TEST_F(BackgroundSkin, EachKindSurvivesARestart)
{
    EXPECT_EQ(Ask(3, DUI_BACKGROUND_COLOR, 0x00336699), 1);
    EXPECT_EQ(Type(), 1u);
    EXPECT_EQ(Number(DUI_BACKGROUND_COLOR), 0x00336699u);
    EXPECT_EQ(Ask(3, DUI_BACKGROUND_RESOURCE, 3), 1);
    EXPECT_EQ(Type(), 0u);
    EXPECT_EQ(Number(DUI_BACKGROUND_RESOURCE), 3u);
    EXPECT_EQ(Number(DUI_BACKGROUND_COLOR), 0x00336699u) << "the colour stays for a later choice";
}

TEST_F(BackgroundSkin, PicturePathsUpToTheSystemLimitRoundTrip)
{
    // 127 and 128 stand on both sides of a power of two, and 259 characters with the terminator
    // fill MAX_PATH.
    for (size_t length : {10u, 127u, 128u, 259u}) {
        CString path = L"C:\\";
        while (static_cast<size_t>(path.GetLength()) < length - 4) path += L'p';
        path += L".png";
        ASSERT_EQ(static_cast<size_t>(path.GetLength()), length);
        EXPECT_EQ(Ask(3, DUI_BACKGROUND_FILE, reinterpret_cast<LPARAM>(&path)), 1);
        EXPECT_EQ(Type(), 2u);
        EXPECT_EQ(File(), path) << length << " characters";
    }
}

TEST_F(BackgroundSkin, AKindStoredAsTextReadsAsTheFirstKind)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    // Two UTF-16 units take 4 bytes, the size of a DWORD, so the type of the value and not its
    // size has to tell text from a number.
    const wchar_t text[] = L"2";
    ::RegSetValueExW(key, L"BkType", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
    ::RegCloseKey(key);
    EXPECT_EQ(Type(), 0u);
}

}  // namespace
