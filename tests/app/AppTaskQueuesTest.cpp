// The program's own task queues: empty until something posts, and their tasks run where they say.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AppTaskQueues.h"

namespace {

HANDLE g_ran = nullptr;
DWORD g_ranOn = 0;
std::string g_text;

void RecordThread(CScCommonActionTask*)
{
    // The id is stored before the event is set, so the waiting test reads a finished value.
    g_ranOn = ::GetCurrentThreadId();
    ::SetEvent(g_ran);
}

void RecordText(std::string text) { g_text = text; }

TEST(AppTaskQueues, ACommonTaskRunsOnTheThirdQueuesWorkerOnceStarted)
{
    g_ran = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        // The inner scope destroys the queues before the event handle that their task signals is
        // closed.
        AppTaskQueues queues;
        queues.PostCommonActionTask(RecordThread);
        EXPECT_EQ(queues.Queue(2).GetTaskCount(), 1);
        // A wait of 0 ms only looks at the event.
        EXPECT_EQ(::WaitForSingleObject(g_ran, 0), WAIT_TIMEOUT) << "nothing runs before the queues start";
        queues.StartTaskQueues();
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(queues.Queue(i).IsThreadRunning());
        queues.Queue(2).Signal();
        ASSERT_EQ(::WaitForSingleObject(g_ran, 10000), WAIT_OBJECT_0);
        EXPECT_NE(g_ranOn, ::GetCurrentThreadId());
    }
    ::CloseHandle(g_ran);
}

TEST(AppTaskQueues, NotifyTasksGoToTheFirstTwoQueuesForTheUiThreadWithTheirOwnText)
{
    AppTaskQueues queues;  // never started: destroyed at once, its tasks dropped
    char text[] = "first";
    queues.PostNotifyActionTask1(RecordText, text);
    // Overwriting the caller's buffer after posting shows whether the task kept its own copy;
    // "gone!" has the length of "first" and fits.
    std::strcpy(text, "gone!");
    queues.PostNotifyActionTask2(RecordText, "second");
    EXPECT_EQ(queues.Queue(0).GetTaskCount(), 1);
    EXPECT_EQ(queues.Queue(1).GetTaskCount(), 1);
    EXPECT_EQ(queues.Queue(3).GetTaskCount(), 0);
    // The popped task belongs to the test, which runs it here by hand in place of the UI thread
    // and then releases it.
    DuiLoom::IBaseTask* task = queues.Queue(0).PopTask();
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(task->IsRunOnUIThread());
    EXPECT_EQ(task->GetPriority(), 0x10000);
    EXPECT_TRUE(task->Run(&queues.Queue(0)));
    EXPECT_EQ(g_text, "first");
    task->Release();
}

}  // namespace
