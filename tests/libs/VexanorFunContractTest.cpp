// The binary contract of Vexanor_Fun.dll as the program sees it: every entry point is bound
// by ordinal, answers through the shared header and, on the 32-bit build, removes exactly its
// own arguments from the stack.
#include "VexanorFunFixture.h"

#include <set>
#include <sstream>

#if defined(__i386__)
// No compiler scheduling may sit between the pushes, the call and the measurement.
asm(R"(
    .text
    .globl _VxStdcallProbe
    .def _VxStdcallProbe; .scl 2; .type 32; .endef
_VxStdcallProbe:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl %esp, %esi
    movl 12(%ebp), %edi
    movl 16(%ebp), %ecx
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%edi,%ecx,4)
    jmp 1b
2:  call *8(%ebp)
    movl %esp, %ecx
    subl %esi, %ecx
    movl 20(%ebp), %edx
    movl %ecx, (%edx)
    movl %esi, %esp
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
)");
#endif

using namespace FunTest;

namespace {

// Both callbacks are __stdcall like the entry points, so each removes its own argument when the
// library calls it; they exist to supply a real pointer and answer 0.
int __stdcall IgnoreNotice(const DownloadEvent*) { return 0; }
int __stdcall IgnoreTaskEnd(void*, int) { return 0; }

// The ordinals this program imports from Vexanor_Fun.dll, read from its own import table.
std::set<unsigned> ImportedOrdinals(bool& anyByName) {
    std::set<unsigned> ordinals;
    anyByName = false;
    // The handle of a null name is the load address of the running executable, so the offsets in
    // its headers can be added straight to base. The imports looked at are therefore those of the
    // test program itself, not of any DLL it loaded.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The descriptor table carries no length that is used here: an entry whose Name is zero ends
    // it.
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); import->Name;
         ++import) {
        // Module names are compared without regard to case, as the linker may record either form.
        // The loop goes on after a match, so a second descriptor for the same DLL would be added
        // to the same set.
        if (lstrcmpiA(reinterpret_cast<char*>(base + import->Name), "Vexanor_Fun.dll") != 0) continue;
        // OriginalFirstThunk still holds the ordinals and names after loading; the loader has
        // overwritten the FirstThunk table with the resolved addresses, which would be misread
        // here.
        auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
        for (; thunk->u1.Ordinal; ++thunk) {
            // The top bit of a thunk marks an import by ordinal and the low 16 bits are the
            // ordinal: on a 32-bit build 0x80000015 gives 21. Without that bit the value is the
            // offset of a name.
            if (IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal))
                ordinals.insert(static_cast<unsigned>(IMAGE_ORDINAL(thunk->u1.Ordinal)));
            else
                anyByName = true;
        }
    }
    return ordinals;
}

// Collects the distinct numbers that begin the lines of the library's call journal. Repeated calls
// collapse into one entry, so the result tells which ordinals were called, not how often or in
// what order.
std::set<int> JournalOrdinals() {
    std::wstring journal(200000, L'\0');
    // The buffer is cut to the length returned, so the line reader does not run into the zero
    // padding.
    journal.resize(VxFunTest_GetJournal(&journal[0], static_cast<int>(journal.size())));
    std::set<int> ordinals;
    std::wistringstream lines(journal);
    std::wstring line;
    while (std::getline(lines, line)) {
        // _wtoi reads the leading digits and stops at the first other character; a line that does
        // not begin with a number gives 0 and is skipped.
        int ordinal = _wtoi(line.c_str());
        if (ordinal > 0) ordinals.insert(ordinal);
    }
    return ordinals;
}

}  // namespace

class VexanorFunContract : public FunLibFixture {};

TEST_F(VexanorFunContract, EntryPointsAreImportedByOrdinalOnly) {
    // Taking the addresses makes the linker import every entry point.
    const void* entryPoints[] = {
        reinterpret_cast<const void*>(&VexanorFun_SetServerUrl), reinterpret_cast<const void*>(&VexanorFun_GetCategoryList),
        reinterpret_cast<const void*>(&VexanorFun_QuerySoftList), reinterpret_cast<const void*>(&VexanorFun_QueryUpdateList),
        reinterpret_cast<const void*>(&VexanorFun_Uninstall), reinterpret_cast<const void*>(&VexanorFun_SubmitFeedback),
        reinterpret_cast<const void*>(&VexanorFun_GetSoftStatus), reinterpret_cast<const void*>(&VexanorFun_GetReadyFlags),
        reinterpret_cast<const void*>(&VexanorFun_QueryInstalledList), reinterpret_cast<const void*>(&VexanorFun_RunSoft),
        reinterpret_cast<const void*>(&VexanorFun_Install), reinterpret_cast<const void*>(&VexanorFun_GetSoftInfo),
        reinterpret_cast<const void*>(&VexanorFun_SetDownloadEventCallback),
        reinterpret_cast<const void*>(&VexanorFun_NotifyDownloadEvent), reinterpret_cast<const void*>(&VexanorFun_IgnoreUpdate),
        reinterpret_cast<const void*>(&VexanorFun_SetSoftStatus), reinterpret_cast<const void*>(&VexanorFun_InitLibrary),
        reinterpret_cast<const void*>(&VexanorFun_ClearDownloadList)};
    for (const void* entryPoint : entryPoints) ASSERT_NE(nullptr, entryPoint);

    bool anyByName = true;
    std::set<unsigned> ordinals = ImportedOrdinals(anyByName);
    // The ordinals have gaps at 9, 12, 13 and 18. Each listed one must be imported, while an
    // additional one would not fail this check.
    std::set<unsigned> expected = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 14, 15, 16, 17, 19, 20, 21, 22};
    for (unsigned ordinal : expected) EXPECT_TRUE(ordinals.count(ordinal)) << "ordinal " << ordinal;
    // The test hooks are the only imports by name.
    EXPECT_TRUE(anyByName);

    // GetModuleHandleW loads nothing, so a handle here means the library came in through the
    // import table.
    HMODULE library = GetModuleHandleW(L"Vexanor_Fun.dll");
    ASSERT_NE(nullptr, library);
    EXPECT_EQ(nullptr, GetProcAddress(library, "VexanorFun_InitLibrary"));
    EXPECT_EQ(nullptr, GetProcAddress(library, "InitLibrary"));
    // Equality needs the address taken in the code to be the one from the import table; the
    // address of a local jump stub would differ.
    EXPECT_EQ(reinterpret_cast<FARPROC>(&VexanorFun_InitLibrary), GetProcAddress(library, MAKEINTRESOURCEA(21)));
}

TEST_F(VexanorFunContract, EveryOrdinalAnswersThroughTheProgramHeader) {
    std::unique_ptr<SoftCategoryList> categories(new SoftCategoryList());
    std::unique_ptr<SoftPage> page(new SoftPage());
    std::unique_ptr<UpdatePage> updates(new UpdatePage());
    std::unique_ptr<SoftInfo> info(new SoftInfo());
    std::vector<InstalledSoftInfo> installed(40);
    // The list holds just a pointer into the vector, which must outlive the query and have room
    // for the number of entries asked for.
    InstalledList installedList = {0, installed.data()};

    EXPECT_EQ(1, CallStdcall(&VexanorFun_SetDownloadEventCallback, &IgnoreNotice));
    EXPECT_EQ(1, CallStdcall(&VexanorFun_InitLibrary, 0, 2));
    EXPECT_EQ(1, CallStdcall(&VexanorFun_SetServerUrl, L"http://127.0.0.1:8080/"));
    // Setting the bits directly makes the next answer independent of how far the library's start
    // has come.
    VxFunTest_SetReadyBits(3);
    EXPECT_EQ(3, CallStdcall(&VexanorFun_GetReadyFlags));
    EXPECT_EQ(1, CallStdcall(&VexanorFun_GetCategoryList, 1, 0, 0, categories.get()));
    EXPECT_GE(categories->count, 12u);

    // The category id comes from the list fetched just above, so that call must stay first. The
    // third value is the number of entries asked for, hence the 20 expected in page->count.
    SoftQuery browse = {1, 0, 20, 1, categories->entries[0].categoryId, 1, {}};
    EXPECT_EQ(1, CallStdcall(&VexanorFun_QuerySoftList, &browse, page.get()));
    EXPECT_EQ(20u, page->count);
    const SoftInfo& first = page->entries[0];

    SoftCategory all = InstalledAllCategory();
    SoftQuery installedQuery = {1, 0, all.secondCount, 4, all.categoryId, 1, {}};
    // The installed and update queries answer with the number of entries, here 40 and 15, whereas
    // QuerySoftList answers 1 and puts the number in the page.
    EXPECT_EQ(40, CallStdcall(&VexanorFun_QueryInstalledList, &installedQuery, &installedList));
    SoftQuery updateQuery = {0, 0, 50, 2, 0, 1, {}};
    EXPECT_EQ(15, CallStdcall(&VexanorFun_QueryUpdateList, &updateQuery, updates.get()));
    EXPECT_EQ(1, CallStdcall(&VexanorFun_GetSoftInfo, first.softId, info.get()));
    EXPECT_EQ(first.softId, info->softId);
    // 8 is the status of a program that is not installed, so the install further down starts from
    // a clear state.
    EXPECT_EQ(8, CallStdcall(&VexanorFun_GetSoftStatus, 1002));

    EXPECT_EQ(1, CallStdcall(&VexanorFun_SetSoftStatus, 1002, 4));
    std::wstring installer = WriteInstaller(1002);
    DownloadEvent event = {1, 2, 1002, {}};
    // wcsncpy adds no terminator when it cuts a longer path; the limit of 259 relies on the event
    // having been zeroed beforehand.
    wcsncpy(event.path, installer.c_str(), 259);
    EXPECT_EQ(1, CallStdcall(&VexanorFun_NotifyDownloadEvent, &event));
    EXPECT_EQ(1, CallStdcall(&VexanorFun_Install, installer.c_str(), 0, 1002, &IgnoreTaskEnd));
    EXPECT_EQ(1, CallStdcall(&VexanorFun_RunSoft, 1002, 0));
    EXPECT_EQ(1, CallStdcall(&VexanorFun_Uninstall, Info(1002)->recordWord, 1, &IgnoreTaskEnd));
    EXPECT_EQ(1, CallStdcall(&VexanorFun_IgnoreUpdate, updates->entries[0].soft.softId));
    EXPECT_EQ(1, CallStdcall(&VexanorFun_ClearDownloadList));
    wchar_t version[80] = L"1.0.0.1", contact[32] = L"12345", text[8192] = L"好用 nice";
    EXPECT_EQ(1, CallStdcall(&VexanorFun_SubmitFeedback, version, contact, text));
    EXPECT_EQ(1, CallStdcall(&VexanorFun_SetDownloadEventCallback, static_cast<DownloadEventProc>(nullptr)));

    // The sets must be equal, so dropping one of the calls above fails the test just as an
    // unexpected ordinal in the journal does.
    std::set<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 14, 15, 16, 17, 19, 20, 21, 22};
    EXPECT_EQ(expected, JournalOrdinals());
}

TEST_F(VexanorFunContract, BadArgumentsAnswerZeroWithoutCrashing) {
    SoftQuery query = {1, 0, 20, 1, 1, 1, {}};
    EXPECT_EQ(0, SoftLib::QuerySoftList(nullptr, nullptr));
    EXPECT_EQ(0, SoftLib::QuerySoftList(&query, nullptr));
    EXPECT_EQ(0, SoftLib::QueryUpdateList(nullptr, nullptr));
    EXPECT_EQ(0, SoftLib::QueryInstalledList(&query, nullptr));
    EXPECT_EQ(0, SoftLib::GetCategoryList(1, 0, 0, nullptr));
    // The output is valid here, so the refusal is due to the first argument, 3. The temporary list
    // lives until the whole statement ends.
    EXPECT_EQ(0, SoftLib::GetCategoryList(3, 0, 0, std::unique_ptr<SoftCategoryList>(new SoftCategoryList()).get()));
    EXPECT_EQ(0, SoftLib::GetSoftInfo(1001, nullptr));
    EXPECT_EQ(0, SoftLib::NotifyDownloadEvent(nullptr));
    EXPECT_EQ(0, SoftLib::Install(nullptr, 0, 0, nullptr));
    EXPECT_EQ(0, SoftLib::SetServerUrl(nullptr));
    EXPECT_EQ(0, SoftLib::SubmitFeedback(nullptr, L"", L""));
    EXPECT_EQ(0, SoftLib::SetSoftStatus(0, 4));
    EXPECT_EQ(0, SoftLib::Uninstall(0, 1, nullptr));
    // The 0 for an impossible id is distinct from the 8 that a known but uninstalled program gets.
    EXPECT_EQ(0, SoftLib::GetSoftStatus(-5));
}

TEST_F(VexanorFunContract, ReadyBitsFollowTheStartAndTheDelays) {
    struct Case {
        int listMs, homeMs, expected;
    };
    // Bit 1 stands for the lists and bit 2 for home. No delay gives 1 + 2 = 3; an hour's delay,
    // far longer than the test runs, keeps a bit away. In the last case home has no delay, yet the
    // answer is 0 because it waits for the lists.
    const Case cases[] = {{0, 0, 3}, {0, 3600000, 1}, {3600000, 0, 0} /* home never before the lists */};
    for (const Case& test : cases) {
        // The fixture resets just once per test, so each case needs its own reset to get back to
        // the state before InitLibrary. The delays are set before that call because they are to
        // apply to the start it makes.
        ASSERT_EQ(1, VxFunTest_Reset(0));
        VxFunTest_SetReadyDelays(test.listMs, test.homeMs);
        EXPECT_EQ(0, SoftLib::GetReadyFlags()) << "nothing is ready before InitLibrary";
        EXPECT_EQ(1, SoftLib::InitLibrary(0, 2));
        EXPECT_EQ(test.expected, SoftLib::GetReadyFlags()) << test.listMs << " " << test.homeMs;
    }
    // 2 alone is a combination that none of the cases above produces, so it must come from the
    // value set directly.
    VxFunTest_SetReadyBits(2);
    EXPECT_EQ(2, SoftLib::GetReadyFlags());
    VxFunTest_SetReadyBits(-1);
    EXPECT_EQ(0, SoftLib::GetReadyFlags());
}

#if defined(__i386__)
namespace {
int __cdecl CallerPops(int a, int b) { return a + b; }
int __stdcall CalleePops(int a, int b) { return a * b; }
}  // namespace

TEST(StdcallProbe, SeesWhoRemovesTheArguments) {
    const uint32_t words[] = {6, 7};
    // -1 is neither of the expected results, so a probe that wrote nothing would be noticed.
    int delta = -1;
    EXPECT_EQ(13, VxStdcallProbe(reinterpret_cast<const void*>(&CallerPops), words, 2, &delta));
    // Two words of 4 bytes are pushed and the callee leaves them, so the stack pointer ends 8
    // below its saved value. The probe then restores it, which is why a mismatch can be measured
    // without upsetting the caller.
    EXPECT_EQ(-8, delta) << "a C-convention callee leaves its arguments behind";
    EXPECT_EQ(42, VxStdcallProbe(reinterpret_cast<const void*>(&CalleePops), words, 2, &delta));
    // The callee took its 8 bytes off, and delta had to change from -8 to get here.
    EXPECT_EQ(0, delta);
}
#endif
