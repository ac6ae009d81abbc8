// Every name the program looks up in its skin, checked against the built "Vexanor.ui".
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "AppTestKit.h"
#include "SoftListRows.h"

namespace {

// Opens the built skin package afresh for each test and holds its contents against the names,
// picture paths and layout rules that the tests spell out. Most tests go through Load, which turns
// a table name into a parsed document, then search it with Named and test nesting with Inside;
// picture tests end in HasFile. A few tests create real dialogs instead, to measure buttons or to
// read what loading adds to the log. The DuiSystem object and the root path are shared state:
// SetUp sets the path and then builds the system, and TearDown undoes both, so dialogs made by a
// test have to be removed before it ends.
class ProductSkin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root path goes in before the constructor runs, because the package is given by bare
        // file name and the constructor is what opens it.
        DuiSystem::SetRootPath(AppTest::ProgramFolder());
        m_pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 0, L"Vexanor.ui", 11161, 102, L"");
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so the
        // tests themselves can use the system without checking the package again.
        ASSERT_TRUE(m_pSystem->IsPackageOpen());
    }
    void TearDown() override
    {
        DuiSystem::ReleaseInstance();
        // The root path is set through a static call and does not belong to this fixture object,
        // so it is put back rather than left for whatever test runs next in the process.
        DuiSystem::SetRootPath(L"");
    }

    // The XML of a table name, parsed from the package.
    bool Load(const wchar_t* lpszName, pugi::xml_document& doc)
    {
        // Two steps: the table maps the name to a path inside the package, then the package yields
        // the bytes of that path. A name absent from the table, an entry without data and XML that
        // does not parse all come back as false, so callers assert on the result before searching
        // the document.
        const CString file = m_pSystem->GetXmlFile(lpszName);
        if (file.IsEmpty()) return false;
        const MemFileInfo entry = m_pSystem->ReadPackageFile(file);
        if (entry.pData == nullptr) return false;
        // load_buffer parses its own copy of the bytes, so the document stays usable after the
        // local entry is gone. The encoding is stated, not detected: the files are read as UTF-8
        // and the document holds wide strings.
        return doc.load_buffer(entry.Data(), entry.dwSize, pugi::parse_default, pugi::encoding_utf8);
    }
    bool HasFile(const wchar_t* lpszPath)
    {
        // An entry of zero length counts as missing, so a picture that was packed empty fails just
        // like one left out.
        const MemFileInfo entry = m_pSystem->ReadPackageFile(lpszPath);
        return entry.pData != nullptr && entry.dwSize > 0;
    }

    DuiSystem* m_pSystem = nullptr;
};

// Searches the descendants of root depth first, not root itself, and returns the first exact,
// case-sensitive match. Names repeat between pages, so the root passed in decides which control is
// found. With no match, or a null root, the result is a null node, which tests as false and whose
// attributes read as empty strings.
pugi::xml_node Named(pugi::xml_node root, const wchar_t* name)
{
    return root.find_node([name](pugi::xml_node node) { return wcscmp(node.attribute(L"name").value(), name) == 0; });
}

// Walks up the parents, so any depth of nesting counts, but a node is not inside itself. A null
// node has no parent and gives false, which lets a single check fail both for a missing control
// and for a misplaced one.
bool Inside(pugi::xml_node node, pugi::xml_node ancestor)
{
    for (pugi::xml_node p = node.parent(); p; p = p.parent())
        if (p == ancestor) return true;
    return false;
}

TEST_F(ProductSkin, ConfigurationValues)
{
    // The names are wide strings, which a test message does not print as text, so here and below
    // they are narrowed with CStringA before being streamed.
    for (const wchar_t* name : {L"appMutex", L"logfile", L"loglevel", L"logFileSize", L"logFileNumber"})
        EXPECT_FALSE(m_pSystem->GetConfig(name).IsEmpty()) << CStringA(name).GetString();
}

TEST_F(ProductSkin, PicturesNamedByTheProgram)
{
    for (const wchar_t* name : {L"IDB_TRAY_ICON", L"IDB_ICON_INFO", L"IDB_ICON_QUESTION", L"IDB_ICON_WARN",
                                L"IDB_ICON_ERROR", L"IDB_ICON_CHECK"}) {
        // Two links are checked apart: the skin table has to give a path for the name, and that
        // path has to lead to a file with content.
        const CString file = m_pSystem->GetSkin(name);
        EXPECT_FALSE(file.IsEmpty()) << CStringA(name).GetString();
        EXPECT_TRUE(HasFile(file)) << CStringA(file).GetString();
    }
    // These two pictures are checked by their path, without a lookup in the skin table.
    EXPECT_TRUE(HasFile(L"skins\\Vexanor\\icon\\qeld_ico_17.png"));
    EXPECT_TRUE(HasFile(L"skins\\Vexanor\\icon\\qeld_ico_18.png"));
}

TEST_F(ProductSkin, MessageAndNotificationBoxes)
{
    pugi::xml_document box;
    ASSERT_TRUE(Load(L"dlg_msgbox", box));
    for (const wchar_t* name : {L"msgbox.text", L"msgbox.title"}) EXPECT_TRUE(Named(box, name)) << CStringA(name).GetString();
    // Asks for all ten sets, msgbox.type.0 to msgbox.type.9. The temporary string behind c_str
    // lives until the end of the full expression, so it is still valid while Named compares with
    // it.
    for (int i = 0; i <= 9; ++i) EXPECT_TRUE(Named(box, (L"msgbox.type." + std::to_wstring(i)).c_str())) << i;
    pugi::xml_document notify;
    EXPECT_TRUE(Load(L"dlg_notifymsg", notify));
}

// Every button of every button set lies wholly within its box at the box's own size: a
// button outside cannot be pressed.
TEST_F(ProductSkin, EveryButtonSetOfTheMessageAndNotificationBoxesLiesWithinTheBox)
{
    // The notification window has to be created before the table below is filled, since
    // GetNotifyWindow is read there once.
    m_pSystem->CreateNotifyWindow(L"dlg_notifymsg", L"");
    CDlgBase* pMessageBox = DuiSystem::CreateDialogFromXml(L"dlg_msgbox", nullptr, L"", FALSE, 0, TRUE);
    const struct {
        CDlgBase* pBox;
        const wchar_t* lpszSet;
    } boxes[] = {{m_pSystem->GetNotifyWindow(), L"notify.type."}, {pMessageBox, L"msgbox.type."}};
    for (const auto& box : boxes) {
        ASSERT_NE(nullptr, box.pBox) << CStringA(box.lpszSet).GetString();
        CRect rcClient;
        box.pBox->GetClientRect(&rcClient);
        // Counted over all sets of one box. Missing sets are skipped below, so without this count
        // a box with no sets at all would pass untested.
        int nButtons = 0;
        for (int i = 0; i <= 9; ++i) {
            const std::wstring set = box.lpszSet + std::to_wstring(i);
            CControlBase* pSet = box.pBox->GetControl(set.c_str());
            if (pSet == nullptr) continue;
            for (CControlBase* pButton : pSet->GetControls()) {
                CRect rcBoth;
                // Cutting the button's rectangle down to the client area leaves it unchanged only
                // if it lay wholly within. For example, a button from x = 300 to 380 in a client
                // area 360 wide is cut to 300 to 360, and the comparison fails.
                rcBoth.IntersectRect(pButton->GetRect(), rcClient);
                EXPECT_EQ(pButton->GetRect(), rcBoth) << CStringA(set.c_str()).GetString() << " "
                                                      << CStringA(pButton->GetName()).GetString();
                ++nButtons;
            }
        }
        EXPECT_GT(nButtons, 0) << CStringA(box.lpszSet).GetString();
    }
    // As a notification shows it: text, the yes-no-cancel set, the corner of the screen.
    DuiSystem::QueueNotifyTask(L"Vexanor 已下载完成，是否现在安装？", MB_YESNOCANCEL | MB_ICONQUESTION, L"", 0, 0, 0);
    const HWND hNotify = m_pSystem->GetNotifyWindow()->GetSafeHwnd();
    // The task was only queued, so the test waits for the window to become visible before taking
    // its picture. This is an EXPECT so that a timeout still reaches the removal of both boxes
    // below.
    EXPECT_TRUE(VxTest::PumpUntil([hNotify] { return ::IsWindowVisible(hNotify) != FALSE; }));
    VxTest::SaveWindowPng(hNotify, L"app_notify_box");
    // Both boxes are removed while the system still exists; TearDown releases it right after the
    // test.
    m_pSystem->RemoveDuiDialog(pMessageBox);
    m_pSystem->RemoveNotifyWindow();
}

TEST_F(ProductSkin, MainDialogControlsSitInItsBody)
{
    pugi::xml_document doc;
    ASSERT_TRUE(Load(L"dlg_main", doc));
    pugi::xml_node body = doc.child(L"dlg").child(L"body");
    ASSERT_TRUE(body);
    for (const wchar_t* name : {L"tabctrl.main", L"button.back", L"button.min1", L"button.close1", L"button.point",
                                L"button.downcount", L"edit-search", L"tab.home", L"tab.treasury", L"tab.uninstall",
                                L"tab.update", L"tab.download", L"tab.search", L"tabctrl.controls"})
        EXPECT_TRUE(Inside(Named(body, name), body)) << CStringA(name).GetString();
    // Here the element type matters as well as the name: the search box has to be a Myedit, not a
    // plain edit.
    EXPECT_STREQ(Named(body, L"edit-search").name(), L"Myedit");

    pugi::xml_node tabs = Named(body, L"tabctrl.main");
    // Collected in document order, because the position of a tab counts and not just its name. The
    // size is asserted first so that reading index 6, the last of seven, stays in range.
    std::vector<std::wstring> names;
    for (pugi::xml_node tab : tabs.children(L"tab")) names.push_back(tab.attribute(L"name").value());
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[6], L"tab.search");

    pugi::xml_node home = Named(body, L"tab.home");
    // Several pages hold a wkeview named webkit_soft. The search runs in document order from the
    // body, so this is the one that a lookup taking the first match would meet, and it has to be
    // the home page's.
    pugi::xml_node firstView = body.find_node([](pugi::xml_node n) {
        return wcscmp(n.name(), L"wkeview") == 0 && wcscmp(n.attribute(L"name").value(), L"webkit_soft") == 0;
    });
    ASSERT_TRUE(firstView);
    EXPECT_TRUE(Inside(firstView, home));

    pugi::xml_node categories = Named(body, L"tabctrl.controls");
    EXPECT_TRUE(Inside(categories, Named(body, L"tab.treasury")));
    // The category strip has to be empty in the skin. Comments and whitespace between the tags do
    // not count, since parse_default drops both.
    EXPECT_FALSE(categories.first_child());

    // The button names its menu in the action attribute as "menu:" and a table name. Left(5)
    // checks the prefix and Mid(5) keeps the rest, so "menu:abc" would load the table "abc". A
    // missing button gives an empty action and stops at the assertion.
    const CString action = Named(body, L"button.menu").attribute(L"action").value();
    ASSERT_EQ(action.Left(5), L"menu:");
    pugi::xml_document menu;
    ASSERT_TRUE(Load(action.Mid(5), menu));
    for (const wchar_t* name : {L"item_setting", L"item_aboutus", L"item_setup", L"item_suggest"})
        EXPECT_TRUE(Named(menu, name)) << CStringA(name).GetString();
}

TEST_F(ProductSkin, CategoryTabTemplateHoldsOneFiveColumnGrid)
{
    pugi::xml_document doc;
    ASSERT_TRUE(Load(L"tab_ext_treasury", doc));
    pugi::xml_node strip = doc.child(L"tabctrl");
    // The child range has only iterators, so std::distance does the counting. Exactly one tab is
    // required, which makes the child lookup below unambiguous.
    ASSERT_EQ(std::distance(strip.children(L"tab").begin(), strip.children(L"tab").end()), 1);
    pugi::xml_node grid = strip.child(L"tab").child(L"gridctrl");
    ASSERT_TRUE(grid);
    EXPECT_EQ(std::distance(grid.children(L"column").begin(), grid.children(L"column").end()), 5);
}

// Each page's controls sit on the page; the paging buttons answer the press of the mouse.
struct PageNames {
    // The tab whose descendants are searched; the names below are looked up under it and not in
    // the whole dialog.
    const wchar_t* page;
    std::vector<std::wstring> pressed;  // with "duimsg" "mouseldown"
    // These only have to be present; their duimsg attribute is not looked at.
    std::vector<std::wstring> plain;
};

TEST_F(ProductSkin, LibraryAndSearchPagesHoldTheirControls)
{
    pugi::xml_document doc;
    ASSERT_TRUE(Load(L"dlg_main", doc));
    std::vector<std::wstring> libraryPressed = {L"button.pageup", L"button.pagedown", L"soft.pageup", L"soft.pagedown"};
    // Page number buttons are named by bare digits: 1 to 10 on the library page and 12 to 20 on
    // the search page. The name 11 belongs to the search page too, but is listed among the plain
    // controls because it is not held to the mouse press. Names are compared whole, so "1" never
    // matches "10".
    for (int i = 1; i <= 10; ++i) libraryPressed.push_back(std::to_wstring(i));
    std::vector<std::wstring> searchPressed = {L"soft.pageupSearch", L"soft.pagedownSearch"};
    for (int i = 12; i <= 20; ++i) searchPressed.push_back(std::to_wstring(i));
    const PageNames pages[] = {
        {L"tab.treasury", libraryPressed, {L"tabctrl.controls", L"describe", L"combobox.sort", L"webkit_soft"}},
        {L"tab.search", searchPressed, {L"gridctrl.search", L"describe_search", L"11", L"webkit_soft"}}};
    for (const PageNames& names : pages) {
        pugi::xml_node page = Named(doc, names.page);
        ASSERT_TRUE(page);
        for (const std::wstring& name : names.pressed) {
            pugi::xml_node node = Named(page, name.c_str());
            EXPECT_TRUE(node) << CStringA(name.c_str()).GetString();
            // If the button is missing, the null node reads as an empty attribute, so this line
            // fails along with the one above but does not crash.
            EXPECT_STREQ(node.attribute(L"duimsg").value(), L"mouseldown") << CStringA(name.c_str()).GetString();
        }
        for (const std::wstring& name : names.plain) EXPECT_TRUE(Named(page, name.c_str())) << CStringA(name.c_str()).GetString();
        EXPECT_STREQ(Named(page, L"webkit_soft").name(), L"wkeview");
    }
    pugi::xml_node grid = Named(doc, L"gridctrl.search");
    EXPECT_EQ(std::distance(grid.children(L"column").begin(), grid.children(L"column").end()), 5);
    // The order of the sort choices matters, so the values are gathered as they stand. Three
    // choices are required, and the first two must carry 1 and 2.
    std::vector<std::wstring> values;
    for (pugi::xml_node item : Named(doc, L"combobox.sort").children(L"item")) values.push_back(item.attribute(L"value").value());
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], L"1");
    EXPECT_EQ(values[1], L"2");
}

TEST_F(ProductSkin, PicturesOfTheSoftwareRows)
{
    std::vector<std::wstring> files = {L"skins\\icon\\vexanor.png"};
    // Eleven star pictures, Score_0 to Score_10, since both ends are included.
    for (int i = 0; i <= 10; ++i) files.push_back(L"skins\\Vexanor\\point\\Score_" + std::to_wstring(i) + L".png");
    // Ten range pictures whose names carry both bounds: i = 0 gives 1-10, i = 4 gives 41-50 and i
    // = 9 gives 91-100.
    for (int i = 0; i < 10; ++i)
        files.push_back(L"skins\\Vexanor\\point\\" + std::to_wstring(i * 10 + 1) + L"-" + std::to_wstring(i * 10 + 10) + L".png");
    for (const wchar_t* name : {L"QELD_BEGIN", L"QELD_DEL", L"QELD_PAUSE", L"SETUP_QELD", L"OPEN_SOFT", L"SOFT_UPDATE",
                                L"ONE_KEY_SETUP"})
        files.push_back(std::wstring(L"skins\\Vexanor\\default\\") + name + L".png");
    for (const std::wstring& file : files) EXPECT_TRUE(HasFile(file.c_str())) << CStringA(file.c_str()).GetString();
}

// Pages choose their stars from one of two sets by the same index: a score shows the same stars
// whichever page shows it.
TEST_F(ProductSkin, BothScorePictureSetsShowTheSameStarsForAScore)
{
    // Returns the picture's pixels row by row, or an empty list if it cannot be loaded. The list
    // carries no width or height, so a comparison covers the number of pixels and their values.
    auto pixels = [this](const CString& strFile) {
        std::vector<Gdiplus::ARGB> out;
        Gdiplus::Image* pImage = nullptr;
        if (!m_pSystem->LoadImageFile(strFile, FALSE, pImage) || pImage == nullptr) return out;
        // Drawing into a 32-bit ARGB bitmap brings both pictures to one format, so files stored
        // with different pixel formats can still compare equal.
        Gdiplus::Bitmap bitmap(static_cast<INT>(pImage->GetWidth()), static_cast<INT>(pImage->GetHeight()),
                               PixelFormat32bppARGB);
        // The Graphics object is a temporary that ends with this statement, so it no longer holds
        // the bitmap when GetPixel reads it. The loaded image belongs to this lambda and is
        // deleted once drawn.
        Gdiplus::Graphics(&bitmap).DrawImage(pImage, 0, 0, pImage->GetWidth(), pImage->GetHeight());
        delete pImage;
        for (UINT y = 0; y < bitmap.GetHeight(); ++y)
            for (UINT x = 0; x < bitmap.GetWidth(); ++x) {
                Gdiplus::Color c;
                bitmap.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &c);
                out.push_back(c.GetValue());
            }
        return out;
    };
    // Takes both ends of the scale, values just under a full ten such as 9 and 99, and 41 and 48
    // from the same ten.
    for (int score : {0, 9, 41, 48, 55, 85, 99, 100}) {
        const CString stars = CSoftListRows::ScorePicture(score, ScorePictures::Stars);
        const CString ranges = CSoftListRows::ScorePicture(score, ScorePictures::Ranges);
        const std::vector<Gdiplus::ARGB> a = pixels(stars), b = pixels(ranges);
        // Two pictures that both failed to load would give equal empty lists, so the first must
        // hold pixels. A failure of the second alone then shows up as a difference.
        ASSERT_FALSE(a.empty()) << CStringA(stars).GetString();
        EXPECT_TRUE(a == b) << score << ": " << CStringA(stars).GetString() << " / " << CStringA(ranges).GetString();
    }
}

TEST_F(ProductSkin, SettingsDialogControls)
{
    pugi::xml_document doc;
    ASSERT_TRUE(Load(L"dlg_setting", doc));
    for (const wchar_t* name : {L"edit.path", L"opendir", L"button.choose", L"default_dir", L"button.sure"})
        EXPECT_TRUE(Named(doc, name)) << CStringA(name).GetString();
}

TEST_F(ProductSkin, InstalledPageControlsAndItsCategoryTemplate)
{
    pugi::xml_document main;
    ASSERT_TRUE(Load(L"dlg_main", main));
    // The paging buttons have the same names on the library page, so they are looked up from this
    // tab; a search of the whole dialog would return only the first match.
    pugi::xml_node page = Named(main, L"tab.uninstall");
    for (const wchar_t* name : {L"tabctrl.uninstall", L"describe.uninstall", L"button.pageup", L"button.pagedown",
                                L"uninstall.refresh"})
        EXPECT_TRUE(Inside(Named(page, name), page)) << CStringA(name).GetString();
    for (const wchar_t* name : {L"button.pageup", L"button.pagedown"})
        EXPECT_STREQ(Named(page, name).attribute(L"duimsg").value(), L"mouseldown");
    pugi::xml_document doc;
    // The template is a table entry of its own, with tabctrl as its top element: one tab holding
    // one grid of five columns, the same shape as the library's category template.
    ASSERT_TRUE(Load(L"tab_ext_uninstall", doc));
    pugi::xml_node strip = doc.child(L"tabctrl");
    ASSERT_EQ(std::distance(strip.children(L"tab").begin(), strip.children(L"tab").end()), 1);
    pugi::xml_node grid = strip.child(L"tab").child(L"gridctrl");
    ASSERT_TRUE(grid);
    EXPECT_EQ(std::distance(grid.children(L"column").begin(), grid.children(L"column").end()), 5);
    for (const wchar_t* path : {L"skins\\Vexanor\\point\\00.png", L"skins\\Vexanor\\point\\1-10.png",
                                L"skins\\Vexanor\\point\\91-100.png", L"skins\\Vexanor\\default\\SOFT_UNINSTALL.png",
                                L"skins\\icon\\vexanor.png"})
        EXPECT_TRUE(HasFile(path)) << CStringA(path).GetString();
}

// The dialogs opened from the menu and the skin button, with every control their handlers
// look up by name: a name missing from the skin makes the handler's lookup quietly do nothing.
TEST_F(ProductSkin, MenuDialogsHoldTheControlsTheirHandlersLookUp)
{
    // Each entry pairs a dialog's table name with the controls wanted in it. The lists differ in
    // length, hence a vector for each.
    const struct {
        const wchar_t* dialog;
        std::vector<const wchar_t*> controls;
    } dialogs[] = {
        {L"dlg_upgrade",
         {L"ani.scanning", L"div.checking_version", L"img.icon", L"text.upgrade_tips", L"div.new_version",
          L"text.lastest_version", L"text.network_error", L"button.retry", L"progress.upgrading",
          L"text.current_version", L"text.loading_tips", L"button.upgrade", L"text.upgrade_log",
          L"button.exit_upgrade"}},
        {L"dlg_suggest", {L"button.commit", L"edit.suggest", L"edit.qq"}},
        {L"dlg_aboutus", {L"soft.version"}},
        {L"dlg_skin", {L"skin.box.image", L"skin.box.color", L"skin.button.customize"}},
    };
    for (const auto& entry : dialogs) {
        pugi::xml_document doc;
        ASSERT_TRUE(Load(entry.dialog, doc)) << CStringA(entry.dialog).GetString();
        for (const wchar_t* name : entry.controls)
            EXPECT_TRUE(Named(doc, name)) << CStringA(entry.dialog).GetString() << ": " << CStringA(name).GetString();
    }

    pugi::xml_document main;
    ASSERT_TRUE(Load(L"dlg_main", main));
    // Looks under base, a sibling of the body element that the other main dialog checks search. A
    // skin button placed in the body would not be found here.
    pugi::xml_node base = main.child(L"dlg").child(L"base");
    EXPECT_TRUE(Inside(Named(base, L"button.skin"), base)) << "the skin button is looked up among the base controls";

    // A chosen picture is found as "SKIN_PIC_" followed by its place in the chooser.
    pugi::xml_document chooser;
    ASSERT_TRUE(Load(L"dlg_skin", chooser));
    // The place counts from 0 in document order, so the first item needs SKIN_PIC_0, the second
    // SKIN_PIC_1. Reordering the items without the table entries breaks the match.
    int nPlace = 0;
    for (pugi::xml_node item : Named(chooser, L"skin.box.image").children(L"item")) {
        const CString file = m_pSystem->GetSkin(L"SKIN_PIC_" + CString(std::to_wstring(nPlace).c_str()));
        // The item's own picture and the table entry must be the same path, character for
        // character; otherwise the picture applied would differ from the one shown in the chooser.
        EXPECT_EQ(file, CString(item.attribute(L"image").value())) << nPlace;
        EXPECT_TRUE(HasFile(file)) << nPlace;
        ++nPlace;
    }
    // With the chooser box missing or empty the loop never runs, so at least one picture is
    // required.
    EXPECT_GT(nPlace, 0);
}

// Every text box of the product scrolls its text along the way it grows, so what its user
// types past the shown part is kept: one of several lines downwards, with a bar; one of one line
// sideways. (A box that does not scroll takes only what it shows.)
TEST_F(ProductSkin, EveryEditScrollsTheWayItsTextGrows)
{
    pugi::xml_document resources;
    ASSERT_TRUE(HasFile(L"xml\\resource.xml"));
    // Read by its path and not through Load, because this file is the list of tables itself. Going
    // through its entries means that a layout added to the list later is covered without changing
    // this test.
    const MemFileInfo list = m_pSystem->ReadPackageFile(L"xml\\resource.xml");
    ASSERT_TRUE(list.pData != nullptr &&
                resources.load_buffer(list.Data(), list.dwSize, pugi::parse_default, pugi::encoding_utf8));
    int nEdits = 0;
    for (pugi::xml_node res : resources.child(L"root").children(L"res")) {
        // The list holds other kinds of resources too; only the xml entries are layouts that can
        // be parsed.
        if (wcscmp(res.attribute(L"type").value(), L"xml") != 0) continue;
        pugi::xml_document doc;
        ASSERT_TRUE(Load(res.attribute(L"name").value(), doc)) << CStringA(res.attribute(L"name").value()).GetString();
        // The union takes both element names at any depth. XPath names are case-sensitive, so
        // another spelling would not be selected.
        for (pugi::xpath_node hit : doc.select_nodes(L"//edit | //Myedit")) {
            const pugi::xml_node edit = hit.node();
            const std::string where = CStringA(res.attribute(L"name").value()).GetString() + std::string(" ") +
                                      CStringA(edit.attribute(L"name").value()).GetString();
            ++nEdits;
            // A flag is on if it reads exactly "true" or starts with a positive number: "1" is on,
            // while "0", "false" and a missing attribute all come out as 0 and are off.
            const auto on = [&edit](const wchar_t* flag) {
                const pugi::char_t* value = edit.attribute(flag).value();
                return wcscmp(value, L"true") == 0 || _wtoi(value) > 0;
            };
            // A box of several lines needs both the scrolling and the visible bar; a box of one
            // line needs only the sideways scrolling.
            if (on(L"multiline")) {
                EXPECT_TRUE(on(L"autovscroll")) << where;
                EXPECT_TRUE(on(L"vscroll")) << where;
            } else {
                EXPECT_TRUE(on(L"autohscroll")) << where;
            }
        }
    }
    // Keeps the test from passing on nothing, should the list or the element names change so that
    // no text boxes are found.
    EXPECT_GE(nEdits, 4);
}

TEST_F(ProductSkin, ThePackageHoldsItsResourceList)
{
    EXPECT_TRUE(HasFile(L"xml\\resource.xml"));
}


TEST_F(ProductSkin, EveryDialogLoadsWithinTheBoundsKeptForHostileSkins)
{
    // The folder and "log" are joined without a separator, so ProgramFolder has to end in one.
    const CString strLog = AppTest::ProgramFolder() + L"log\\" + m_pSystem->GetConfig(L"logfile");
    auto logSize = [&strLog]() {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        // A log that does not exist yet counts as size 0, and everything in it is then read as
        // new. Only the low half of the size is used, which is enough below 4 GB.
        return ::GetFileAttributesExW(strLog, GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
    };
    // Has to be taken before the first dialog is created: it marks where the new lines begin, so
    // entries from earlier runs and from SetUp are not blamed on these dialogs.
    const DWORD dwBefore = logSize();
    for (const wchar_t* name : {L"dlg_main", L"dlg_msgbox", L"dlg_notifymsg", L"dlg_setting", L"dlg_upgrade", L"dlg_suggest",
                                L"dlg_aboutus"}) {
        CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(name, nullptr, L"", FALSE, 0, TRUE);
        // Not fatal, so one dialog that fails to load does not keep the rest from being tried.
        // Each one is removed before the next is created.
        EXPECT_NE(nullptr, pDialog) << CStringA(name).GetString();
        if (pDialog != nullptr) m_pSystem->RemoveDuiDialog(pDialog);
    }
    std::string added;
    if (FILE* pFile = _wfopen(strLog, L"rb")) {
        // The file is opened in binary mode so that the offset counts the same bytes as the file
        // size measured earlier.
        fseek(pFile, static_cast<long>(dwBefore), SEEK_SET);
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pFile)) > 0;) added.append(buffer, n);
        fclose(pFile);
    }
    // Fragments of the messages that must not appear in the new part of the log. They are matched
    // as plain text, so rewording a message in the program calls for the same change here, or the
    // check no longer notices it.
    for (const char* line : {"one load takes at most", "failed, at most", "top-level elements", "is held to", "already read"})
        EXPECT_EQ(std::string::npos, added.find(line)) << line << "\n" << added;
}

}  // namespace
