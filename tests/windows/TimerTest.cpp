// Named windowless timers: ticks reach their owner (and, with the flag, its named-timer hook),
// kills by id and by name, lookups across owners, and owners that go away.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "Timer.h"

namespace {

// Checks timers that need no window: ticks come through the thread's message queue, so a test sees
// them only while it pumps. RecordingTimer puts both callbacks into one list, which keeps the
// order of a plain tick and its named report and not just their number. Tests with 5 ms timers
// pump until the record or a flag shows what they wait for, while those with 1000 ms timers ask
// about ownership and wait for no tick. The onTick callback runs inside the plain tick, so a test
// can kill the timer or delete its owner in mid-delivery.
class RecordingTimer : public CTimer {
public:
    struct Tick {
        UINT uID;
        bool bNamed;
        CString strName;
    };

    void OnTimer(UINT uTimerID) override
    {
        // Recorded before the callback runs, because onTick may delete this object and no member
        // may be used after that.
        ticks.push_back({uTimerID, false, CString()});
        if (onTick) onTick(uTimerID);
    }
    void OnNamedTimer(UINT uTimerID, const CString& strTimerName) override
    {
        ticks.push_back({uTimerID, true, strTimerName});
    }

    // Plain and named entries count apart: one tick of a flagged timer leaves two entries, so both
    // counts become 1.
    int Count(UINT uTimerID, bool bNamed) const
    {
        int n = 0;
        for (const Tick& tick : ticks) n += (tick.uID == uTimerID && tick.bNamed == bNamed) ? 1 : 0;
        return n;
    }

    std::vector<Tick> ticks;
    std::function<void(UINT)> onTick;
};

TEST(TimerTest, NamedTimerReportsEachTickAgainWithItsNameAfterTheTickItself)
{
    RecordingTimer owner;
    const UINT uNamed = owner.SetTimer(5, L"poll", TRUE);
    const UINT uPlain = owner.SetTimer(5, L"plain", FALSE);
    ASSERT_NE(0u, uNamed);
    ASSERT_TRUE(VxTest::PumpUntil([&] { return owner.Count(uNamed, true) >= 2 && owner.Count(uPlain, false) >= 2; }));
    EXPECT_EQ(0, owner.Count(uPlain, true)) << "only flagged timers are reported by name";
    for (size_t i = 0; i < owner.ticks.size(); ++i) {
        if (!owner.ticks[i].bNamed) continue;
        // At i == 0 the unsigned i - 1 would wrap round, so this has to end the test and not just
        // note a failure.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(uNamed, owner.ticks[i - 1].uID);
        EXPECT_FALSE(owner.ticks[i - 1].bNamed) << "the plain tick comes first";
        EXPECT_EQ(CString(L"poll"), owner.ticks[i].strName);
    }
}

TEST(TimerTest, TimerKilledInItsOwnTickGetsNoNamedCall)
{
    RecordingTimer owner;
    const UINT uTimer = owner.SetTimer(5, L"once", TRUE);
    owner.onTick = [&owner](UINT uID) { owner.KillTimer(uID); };
    ASSERT_TRUE(VxTest::PumpUntil([&] { return owner.Count(uTimer, false) == 1; }));
    // Delivers what is still queued, so that a named report arriving late would be caught too.
    VxTest::PumpPending();
    EXPECT_EQ(0, owner.Count(uTimer, true));
    EXPECT_FALSE(owner.HasTimer(uTimer));
}

TEST(TimerTest, KillByNameKillsOnlyTheFirstOfTwoNamesakes)
{
    RecordingTimer owner;
    const UINT uFirst = owner.SetTimer(1000, L"dup", FALSE);
    const UINT uSecond = owner.SetTimer(1000, L"dup", TRUE);
    const UINT uOther = owner.SetTimer(1000, L"other", FALSE);
    // The same 2 is expected for a missing name below, so the HasTimer checks and not the result
    // prove the kill.
    EXPECT_EQ(2, owner.KillTimerByName(L"dup"));
    EXPECT_FALSE(owner.HasTimer(uFirst));
    EXPECT_TRUE(owner.HasTimer(uSecond));
    EXPECT_TRUE(owner.HasTimerName(L"dup"));
    EXPECT_FALSE(owner.HasTimerName(L"DUP")) << "names compare exactly";
    EXPECT_EQ(2, owner.KillTimerByName(L"missing"));
    EXPECT_EQ(2, owner.KillTimer(12345)) << "an id it does not own is left alone";
    EXPECT_EQ(1, owner.KillTimer(uOther));
    ASSERT_EQ(1u, owner.GetTimerEntries().size());
    EXPECT_EQ(uSecond, owner.GetTimerEntries()[0].uTimerID);
}

TEST(TimerTest, QueriesAnswerOnlyForTheOwnersOwnTimers)
{
    RecordingTimer first;
    RecordingTimer second;
    const UINT uFirst = first.SetTimer(1000, L"a", TRUE);
    const UINT uSecond = second.SetTimer(1000, L"b", FALSE);
    EXPECT_EQ(CString(L"a"), first.GetTimerName(uFirst));
    EXPECT_EQ(CString(), first.GetTimerName(uSecond));
    EXPECT_TRUE(first.GetTimerFlag(uFirst));
    EXPECT_FALSE(first.GetTimerFlag(uSecond));
    EXPECT_FALSE(second.GetTimerFlag(uSecond));
    EXPECT_EQ(&first, CTimer::FindTimerOwner(uFirst));
    EXPECT_EQ(&second, CTimer::FindTimerOwner(uSecond));
    EXPECT_EQ(nullptr, CTimer::FindTimerOwner(0));
}

TEST(TimerTest, DestroyedOwnerKillsItsTimersAndALateTickIsDropped)
{
    auto pOwner = std::make_unique<RecordingTimer>();
    const UINT uTimer = pOwner->SetTimer(1000, L"late", TRUE);
    pOwner.reset();
    EXPECT_EQ(nullptr, CTimer::FindTimerOwner(uTimer));
    EXPECT_FALSE(::KillTimer(nullptr, uTimer)) << "the system timer is gone too";
    // Nothing is checked afterwards; the call only has to return without reaching for the deleted
    // owner.
    CTimer::TimerProc(nullptr, WM_TIMER, uTimer, 0);  // a tick that was already queued
}

TEST(TimerTest, OwnerDeletedInsideItsOwnTickIsNotTouchedAgain)
{
    // Static, so the callback needs no captures: deleting the owner also destroys onTick, and any
    // captures with it.
    static RecordingTimer* s_pOwner = nullptr;
    static bool s_bDeleted = false;
    s_pOwner = new RecordingTimer;
    const UINT uTimer = s_pOwner->SetTimer(5, L"self", TRUE);
    s_pOwner->onTick = [](UINT) {  // touches nothing of its own once the owner is gone
        s_bDeleted = true;
        delete s_pOwner;
    };
    ASSERT_TRUE(VxTest::PumpUntil([] { return s_bDeleted; }));
    EXPECT_EQ(nullptr, CTimer::FindTimerOwner(uTimer));
}

}  // namespace
