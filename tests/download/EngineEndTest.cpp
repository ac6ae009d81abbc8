// The download benchmarks' end-of-transfer hook against an engine that the download manager
// loads and releases: the hook is a pointer into xldl.dll.
#include "DownloadTestKit.h"

#include "PlainGet.h"

namespace {

// Run in a process of its own by the next test: a call into a released library ends the process.
// The benchmark's order: the manager loads the engine, the hook is made, the manager is
// uninitialised (and lets the library go) while the hook still lives.
TEST(EngineEndChild, DISABLED_OutlivesTheManagersEngine)
{
    CDownManager manager;
    ASSERT_NE(0, manager.Init());
    {
        VxBench::EngineEnd end;
        ASSERT_TRUE(manager.Uninit());
        EXPECT_NE(nullptr, ::GetModuleHandleW(L"xldl.dll")) << "released under the hook";
    }
    EXPECT_EQ(nullptr, ::GetModuleHandleW(L"xldl.dll")) << "the hook keeps the library after its end";
}

TEST(EngineEnd, OutlivesTheManagersEngineInAProcessOfItsOwn)
{
    const std::string printed = VxTest::RunOwnTestsInChild(L"EngineEndChild.DISABLED_OutlivesTheManagersEngine", 60000);
    EXPECT_NE(printed.find("[  PASSED  ] 1 test."), std::string::npos) << printed;
}

}  // namespace
