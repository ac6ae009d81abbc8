// What the demo catalogue answers: category slices with paging and the three sorts, case-blind
// search with its total, and the installed and update lists kept consistent with the
// software status while programs are installed, uninstalled and updates ignored.
#include "VexanorFunFixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

using namespace FunTest;

namespace {

// Checks the answers of the software library against one another and against fixed totals of its
// demo catalogue. Small helpers build the query structures and return each answer in heap memory,
// so a test can keep an earlier answer as a snapshot while the library's state moves on. The
// browsing and search tests walk whole result sets page by page. The install tests change the
// state step by step and compare status, lists and counts after each step, using 2 for installed,
// 6 for installed with an update and 8 for not installed.
std::unique_ptr<SoftPage> Query(const SoftQuery& query, int* answer = nullptr) {
    // The page starts zeroed, and the library's result goes out through answer only when the
    // caller asks for it.
    std::unique_ptr<SoftPage> page(new SoftPage());
    int result = SoftLib::QuerySoftList(&query, page.get());
    if (answer) *answer = result;
    return page;
}

// Builds a category query: the leading 1 selects browsing, where Search uses 2. The fourth field
// is the category kind, 1 for the catalogue; the installed lists use 4.
SoftQuery Browse(int category, int offset, int count, int sort) {
    return SoftQuery{1, offset, count, 1, category, sort, {}};
}

// Leaves the category at 0 and fixes the page size at 20, so loops over a search must advance by
// 20.
SoftQuery Search(const wchar_t* keyword, int offset, int sort = 0) {
    SoftQuery query = {2, offset, 20, 1, 0, sort, {}};
    wcsncpy(query.keyword, keyword, 259);
    return query;
}

// Kind 1 gives the catalogue's categories and kind 4 those of the installed programs. In both,
// entry 0 covers all programs and the themed ones follow.
std::unique_ptr<SoftCategoryList> Categories(int kind) {
    std::unique_ptr<SoftCategoryList> list(new SoftCategoryList());
    EXPECT_EQ(1, SoftLib::GetCategoryList(kind, 0, 0, list.get()));
    return list;
}


}  // namespace

class VexanorFunCatalogue : public FunLibFixture {};

TEST_F(VexanorFunCatalogue, DemoCatalogueIsLargeEnoughForEveryPage) {
    auto categories = Categories(1);
    EXPECT_GE(categories->count, 12u);
    EXPECT_EQ(std::wstring(L"全部软件"), categories->entries[0].name);
    EXPECT_EQ(300, categories->entries[0].softCount);
    int themed = 0;
    // Starts at 1 because entry 0 already counts all programs; including it would double the sum
    // to 600.
    for (uint32_t i = 1; i < categories->count; ++i) themed += categories->entries[i].softCount;
    EXPECT_EQ(300, themed) << "every program belongs to one themed category";

    // Every installer is the one the loopback server delivers: same name rule, same size.
    bool chinese = false, latin = false;
    for (int offset = 0; offset < 300; offset += 50) {
        auto page = Query(Browse(categories->entries[0].categoryId, offset, 50, 1));
        // The loop below walks the whole entries array, not just count entries, so a page that is
        // not full has to stop the test here.
        ASSERT_EQ(50u, page->count);
        for (const SoftInfo& soft : page->entries) {
            std::wstring name = FileNameOf(soft.downloadUrl);
            // The expected size follows from the file name alone, by the same function the server
            // side uses, so catalogue and download agree without a shared table.
            EXPECT_EQ(static_cast<int64_t>(VxDemo::InstallerSize(name)), soft.size) << soft.softId;
            EXPECT_EQ(0, wcsncmp(soft.downloadUrl, L"download/", 9)) << "relative until the server root is set";
            // Install and Uninstall accept either number, so a record word equal to the id would
            // let a mix-up of the two go unnoticed.
            EXPECT_NE(soft.softId, soft.recordWord);
            // Icon paths are relative to the program's folder, and each one must name a file that
            // exists there.
            std::wstring icon = VxTest::ExeDir() + L"\\" + soft.iconPath;
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(icon.c_str())) << soft.softId;
            for (const wchar_t* p = soft.name; *p; ++p) {
                // The range is the main block of Chinese characters in Unicode. Both flags gather
                // over all 300 names, so one name of each kind is enough.
                chinese = chinese || (*p >= 0x4E00 && *p <= 0x9FFF);
                latin = latin || (*p >= L'A' && *p <= L'z');
            }
        }
    }
    EXPECT_TRUE(chinese && latin);
}

// One slice request with the answer and number of entries it must give.
struct SliceCase {
    const char* what;
    int offset;
    int count;
    int answer;
    uint32_t filled;
};

TEST_F(VexanorFunCatalogue, CategorySlicesPageThroughTheCategory) {
    // Copies the entry, because the list that Categories returns is destroyed at the end of this
    // statement.
    auto all = Categories(1)->entries[0];
    // The total is 300, so offset 290 with 20 wanted leaves 10, and a wish for 80 is cut to 50. An
    // offset at or past the end is still a valid query with an empty page. A negative offset is
    // refused, while a negative count is answered with nothing.
    const SliceCase cases[] = {
        {"first page", 0, 20, 1, 20},     {"last full page", 280, 20, 1, 20}, {"half page at the end", 290, 20, 1, 10},
        {"past the end", 300, 20, 1, 0},  {"at most fifty", 0, 80, 1, 50},    {"nothing wanted", 0, 0, 1, 0},
        {"negative offset", -1, 20, 0, 0}, {"negative count", 0, -3, 1, 0},
    };
    for (const SliceCase& test : cases) {
        int answer = -1;
        auto page = Query(Browse(all.categoryId, test.offset, test.count, 1), &answer);
        EXPECT_EQ(test.answer, answer) << test.what;
        EXPECT_EQ(test.filled, page->count) << test.what;
        // The total is the size of the category, not of the slice, so it must be 300 even for an
        // empty page; a refused query makes no promise about it.
        if (answer) {
            EXPECT_EQ(300u, page->total) << test.what;
        }
    }
    int answer = -1;
    Query(Browse(999, 0, 20, 1), &answer);
    EXPECT_EQ(0, answer) << "unknown category";
}

TEST_F(VexanorFunCatalogue, EachSortGivesOneDeterministicOrderOfTheWholeCategory) {
    auto categories = Categories(1);
    // A reference into the list, so categories has to stay alive for the whole test.
    const SoftCategory& chat = categories->entries[1];
    // Sort keys: downloads are the library's own, so sort 1 is checked for completeness only.
    std::map<int, std::function<bool(const SoftInfo&, const SoftInfo&)>> ordered = {
        {1, [](const SoftInfo&, const SoftInfo&) { return true; }},
        {2, [](const SoftInfo& a, const SoftInfo& b) {
             // Highest score first, and equal scores by rising id. With scores 90, 90 and 85 for
             // ids 7, 9 and 3 the order is 7, 9, 3; without the tie rule 7 and 9 could change
             // places between pages.
             return a.scoreTimes10 > b.scoreTimes10 || (a.scoreTimes10 == b.scoreTimes10 && a.softId < b.softId);
         }},
        {4, [](const SoftInfo& a, const SoftInfo& b) {
             // The same rule with the newest release first.
             return a.releaseTime > b.releaseTime || (a.releaseTime == b.releaseTime && a.softId < b.softId);
         }},
    };
    for (auto& sort : ordered) {
        std::vector<SoftInfo> all;
        for (int offset = 0; offset < chat.softCount; offset += 20) {
            auto page = Query(Browse(chat.categoryId, offset, 20, sort.first));
            EXPECT_EQ(static_cast<uint32_t>(chat.softCount), page->total);
            // Takes just the filled entries, since the last page may hold fewer than 20.
            all.insert(all.end(), page->entries, page->entries + page->count);
        }
        ASSERT_EQ(static_cast<size_t>(chat.softCount), all.size()) << "sort " << sort.first;
        std::set<int> ids;
        for (size_t i = 0; i < all.size(); ++i) {
            ids.insert(all[i].softId);
            if (i > 0) {
                // Comparing neighbours is enough: the order is transitive, so correct pairs make
                // the whole list correct.
                EXPECT_TRUE(sort.second(all[i - 1], all[i])) << "sort " << sort.first << " at " << i;
            }
        }
        // Together with the size checked above, distinct ids show that paging neither repeats nor
        // skips a program.
        EXPECT_EQ(all.size(), ids.size()) << "no program twice, sort " << sort.first;
        auto again = Query(Browse(chat.categoryId, 0, 20, sort.first));
        EXPECT_EQ(all[0].softId, again->entries[0].softId) << "the same order every time";
    }
    std::set<int> firsts;
    // Takes the first program of each sort. If a sort were ignored and all three gave the same
    // order, the set would hold one id.
    for (int sort : {1, 2, 4}) firsts.insert(Query(Browse(chat.categoryId, 0, 20, sort))->entries[0].softId);
    EXPECT_GT(firsts.size(), 1u) << "the sorts differ";
}

TEST_F(VexanorFunCatalogue, SearchIsCaseBlindAndReportsItsTotal) {
    // The first four characters of a real installer name, so the search is certain to concern a
    // program in the catalogue.
    std::wstring brand = FileNameOf(Info(1001)->downloadUrl).substr(0, 4);  // a Latin brand start
    std::wstring upper = brand, lower = brand;
    for (wchar_t& c : upper) c = towupper(c);
    for (wchar_t& c : lower) c = towlower(c);
    auto mixed = Query(Search(brand.c_str(), 0));
    auto high = Query(Search(upper.c_str(), 0));
    auto low = Query(Search(lower.c_str(), 0));
    EXPECT_GT(mixed->total, 0u);
    EXPECT_EQ(mixed->total, high->total);
    EXPECT_EQ(mixed->total, low->total);

    auto chinese = Query(Search(L"浏览器", 0));
    EXPECT_GE(chinese->total, 20u);
    std::set<int> ids;
    // Runs up to the reported total, so a total that is too high or too low shows up in the id
    // count after the loop.
    for (uint32_t offset = 0; offset < chinese->total; offset += 20) {
        auto page = Query(Search(L"浏览器", static_cast<int>(offset)));
        for (uint32_t i = 0; i < page->count; ++i) {
            // A match may lie in the name or the description, so both are searched as one text.
            std::wstring text = std::wstring(page->entries[i].name) + page->entries[i].description;
            EXPECT_NE(std::wstring::npos, text.find(L"浏览器"));
            ids.insert(page->entries[i].softId);
        }
    }
    EXPECT_EQ(chinese->total, ids.size());

    int answer = -1;
    // An empty keyword is a valid query that finds nothing; it does not list the whole catalogue.
    EXPECT_EQ(0u, Query(Search(L"", 0), &answer)->total);
    EXPECT_EQ(1, answer);
    EXPECT_EQ(0u, Query(Search(L"no such program anywhere", 0))->total);
    // The variable still holds 1 from the query before, so the 0 below must have come from this
    // call.
    Query(Search(L"浏览器", -20), &answer);
    EXPECT_EQ(0, answer);
}

TEST_F(VexanorFunCatalogue, ServerRootPrefixesEveryDownloadUrl) {
    // Read before a root is set, while the URL is still relative, to serve as the tail expected
    // afterwards.
    std::wstring relative = Info(1001)->downloadUrl;
    ASSERT_EQ(1, SoftLib::SetServerUrl(L"http://127.0.0.1:4567"));
    EXPECT_EQ(L"http://127.0.0.1:4567/" + relative, std::wstring(Info(1001)->downloadUrl)) << "a missing / is added";
    ASSERT_EQ(1, SoftLib::SetServerUrl(L"http://127.0.0.1:4567/"));
    // 31 characters are the 22 of the root with its slash and the 9 of "download/". A doubled
    // slash would break the match, and the update list must carry the prefix too.
    EXPECT_EQ(0, wcsncmp(Updates()->entries[0].soft.downloadUrl, L"http://127.0.0.1:4567/download/", 31));
}

TEST_F(VexanorFunCatalogue, InstalledListsAndUpdatesAgreeWithTheStatus) {
    auto installedCategories = Categories(4);
    const SoftCategory& all = installedCategories->entries[0];
    EXPECT_EQ(std::wstring(L"全部软件"), all.name);
    // secondCount counts all installed programs, local ones included: the 30 from the catalogue
    // and 10 others checked below.
    EXPECT_EQ(40, all.secondCount);
    EXPECT_GE(installedCategories->count, 12u) << "enough tabs to page through";

    auto entries = InstalledOf(all.categoryId, all.secondCount);
    ASSERT_EQ(40u, entries.size());
    auto updates = Updates();
    EXPECT_EQ(15u, updates->count);
    std::set<int> updateIds;
    int official = 0;
    for (uint32_t i = 0; i < updates->count; ++i) {
        const UpdateSoftInfo& update = updates->entries[i];
        updateIds.insert(update.soft.softId);
        // Bit 4 in the program's flags marks the official group of updates.
        official += (update.soft.flags & 4) ? 1 : 0;
        EXPECT_NE(std::wstring::npos, std::wstring(update.whatsNew).find(L"</br>"));
        EXPECT_EQ(6, SoftLib::GetSoftStatus(update.soft.softId));
    }
    EXPECT_GT(official, 0);
    EXPECT_LT(official, 15) << "both groups of the updates page have rows";

    int local = 0, catalogue = 0;
    for (const InstalledSoftInfo& entry : entries) {
        if (entry.flags & kInstalledLocal) {
            ++local;
            // A local program has no catalogue record, so its embedded id is 0 and it is known by
            // its own name and id.
            EXPECT_EQ(0, entry.soft.softId);
            EXPECT_GT(wcslen(entry.name), 0u);
            continue;
        }
        ++catalogue;
        ASSERT_TRUE(entry.flags & kInstalledCatalogue);
        EXPECT_EQ(entry.softId, entry.soft.softId);
        bool offersUpdate = updateIds.count(entry.softId) != 0;
        // 6 is installed (2) plus update offered (4). With 15 updates among 30 catalogue programs,
        // half the entries have 6 and half have 2.
        EXPECT_EQ(offersUpdate ? 6 : 2, entry.flags);
        EXPECT_EQ(entry.flags, SoftLib::GetSoftStatus(entry.softId));
    }
    EXPECT_EQ(10, local);
    EXPECT_EQ(30, catalogue);

    // The category tabs list the catalogue programs of their category; their counts add up.
    int perCategory = 0;
    for (uint32_t i = 1; i < installedCategories->count; ++i) {
        const SoftCategory& category = installedCategories->entries[i];
        perCategory += category.softCount;
        // Asks for one page of 20 from kind 4, so the comparison of count with softCount holds for
        // categories of at most 20 programs.
        auto page = Query(SoftQuery{1, 0, 20, 4, category.categoryId, 1, {}});
        EXPECT_EQ(static_cast<uint32_t>(category.softCount), page->count);
        for (uint32_t k = 0; k < page->count; ++k) EXPECT_NE(8, SoftLib::GetSoftStatus(page->entries[k].softId));
        EXPECT_EQ(static_cast<size_t>(category.secondCount), InstalledOf(category.categoryId, category.secondCount).size());
    }
    // The 10 local programs are not part of the softCount of any tab, so the tabs add up to 30 and
    // not 40.
    EXPECT_EQ(30, perCategory);
}

TEST_F(VexanorFunCatalogue, InstallUninstallAndIgnoreKeepEveryListConsistent) {
    SoftCategory all = InstalledAllCategory();
    // Kept as a snapshot for the whole test: the last step still takes entries[2] from it after
    // the library's own list has become shorter.
    auto updates = Updates();
    const int updated = updates->entries[0].soft.softId;
    const int ignored = updates->entries[1].soft.softId;
    const int fresh = 1002;
    // Runs the lambda at once to pick the first local program as a copy. Without one the result is
    // an empty entry, and the step that uninstalls it would fail.
    const InstalledSoftInfo localEntry = [&] {
        for (const InstalledSoftInfo& entry : InstalledOf(all.categoryId, 40))
            if (entry.flags & kInstalledLocal) return entry;
        return InstalledSoftInfo();
    }();

    // One action with the state expected after it. The counts include the effect of all earlier
    // steps, so the rows cannot be reordered or run alone.
    struct Step {
        const char* what;
        std::function<int()> act;
        int answer;
        int id;
        int status;
        int installedCount;
        uint32_t updateCount;
    };
    // Starts from 40 installed and 15 updates. A new program gives 41 and 15, installing an update
    // 41 and 14, ignoring another 41 and 13. Uninstalling the new and the local program gives 39
    // and 13, and removing a program that had an update lowers both, to 38 and 12. Refused steps
    // change nothing.
    const Step steps[] = {
        {"install a new program", [&] { return SoftLib::Install(WriteInstaller(fresh).c_str(), 0, fresh, nullptr); }, 1,
         fresh, 2, 41, 15},
        {"install an update with its record word",
         [&] { return SoftLib::Install(WriteInstaller(updated).c_str(), Info(updated)->recordWord, updated, nullptr); }, 1,
         updated, 2, 41, 14},
        {"ignore an update", [&] { return SoftLib::IgnoreUpdate(ignored); }, 1, ignored, 2, 41, 13},
        {"ignore it again", [&] { return SoftLib::IgnoreUpdate(ignored); }, 0, ignored, 2, 41, 13},
        {"uninstall by record word", [&] { return SoftLib::Uninstall(Info(fresh)->recordWord, 1, nullptr); }, 1, fresh, 8,
         40, 13},
        {"uninstall a local program by id", [&] { return SoftLib::Uninstall(localEntry.softId, 1, nullptr); }, 1,
         localEntry.softId, 8, 39, 13},
        {"uninstall what is not installed", [&] { return SoftLib::Uninstall(fresh, 1, nullptr); }, 0, fresh, 8, 39, 13},
        {"uninstall a program with an update by id", [&] { return SoftLib::Uninstall(updates->entries[2].soft.softId, 1, nullptr); },
         1, updates->entries[2].soft.softId, 8, 38, 12},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.answer, step.act()) << step.what;
        EXPECT_EQ(step.status, SoftLib::GetSoftStatus(step.id)) << step.what;
        // A program can be run exactly when it is installed, so the expected answer follows from
        // the status.
        EXPECT_EQ(step.status == 8 ? 0 : 1, SoftLib::RunSoft(step.id, 0)) << step.what;
        // Fetched anew after each step, because the category is a copy and its count does not
        // follow the library.
        SoftCategory now = InstalledAllCategory();
        EXPECT_EQ(step.installedCount, now.secondCount) << step.what;
        EXPECT_EQ(static_cast<size_t>(step.installedCount), InstalledOf(now.categoryId, now.secondCount).size()) << step.what;
        EXPECT_EQ(step.updateCount, Updates()->count) << step.what;
    }
}

TEST_F(VexanorFunCatalogue, InstallNeedsTheWholeInstallerOfTheRightProgram) {
    struct Refusal {
        const char* what;
        std::function<int()> act;
    };
    // Each row has one thing wrong. In the two rows for another program the file is the complete
    // installer of 1005, and only the id or record word points to 1006.
    const Refusal refusals[] = {
        {"no file", [&] { return SoftLib::Install((m_downloads + L"\\" + FileNameOf(Info(1003)->downloadUrl)).c_str(), 0, 1003, nullptr); }},
        {"short file", [&] { return SoftLib::Install(WriteInstaller(1004, -1).c_str(), 0, 1004, nullptr); }},
        {"another program's id", [&] { return SoftLib::Install(WriteInstaller(1005).c_str(), 0, 1006, nullptr); }},
        {"another program's record word",
         [&] { return SoftLib::Install(WriteInstaller(1005).c_str(), Info(1006)->recordWord, 0, nullptr); }},
        {"a name the catalogue does not know", [&] { return SoftLib::Install(L"C:\\nowhere\\setup.exe", 0, 0, nullptr); }},
    };
    for (const Refusal& refusal : refusals) EXPECT_EQ(0, refusal.act()) << refusal.what;
    // A refused install must leave the program as it was, not installed.
    EXPECT_EQ(8, SoftLib::GetSoftStatus(1004));
    EXPECT_EQ(8, SoftLib::GetSoftStatus(1005));
    // The same file that was refused above succeeds here, so the mismatch was the reason. With
    // neither id nor record word the program is found by the installer's file name, which is why
    // an unknown name fails.
    EXPECT_EQ(1, SoftLib::Install(WriteInstaller(1005).c_str(), 0, 0, nullptr)) << "id 0 takes the installer's program";
    EXPECT_EQ(2, SoftLib::GetSoftStatus(1005));
}

TEST_F(VexanorFunCatalogue, FailNextQueryFailsOnlyTheNextCall) {
    std::unique_ptr<SoftPage> page(new SoftPage());
    SoftQuery query = Browse(1, 0, 20, 1);
    // 3 selects QuerySoftList and 2 GetCategoryList. The failure is used up by one call, so the
    // same query succeeds right after.
    VxFunTest_FailNextQuery(3);
    EXPECT_EQ(0, SoftLib::QuerySoftList(&query, page.get()));
    EXPECT_EQ(0u, page->count);
    EXPECT_EQ(1, SoftLib::QuerySoftList(&query, page.get()));
    VxFunTest_FailNextQuery(2);
    std::unique_ptr<SoftCategoryList> list(new SoftCategoryList());
    // A call of the other kind neither fails nor uses up the pending failure, which still hits
    // GetCategoryList below.
    EXPECT_EQ(1, SoftLib::QuerySoftList(&query, page.get())) << "another ordinal is not failed";
    EXPECT_EQ(0, SoftLib::GetCategoryList(1, 0, 0, list.get()));
    EXPECT_EQ(0u, list->count);
}
