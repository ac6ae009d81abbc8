/*
 * Runs a task queue with one worker thread and checks what becomes of each task: whether it ran,
 * which status it was told, and when and on which thread it was deleted. The tasks write events
 * such as "a:run", "a:told3" and "a:deleted" into a shared journal; a test waits for a late event
 * and then compares the order. In these tests told3 follows a run that returned TRUE, told1 a run
 * that returned FALSE, and told2 means the task was dropped before it ran. The journal has to
 * outlive the queue, because tasks dropped by the queue's destructor still write to it.
 */
#include <DuiTaskManager.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using DuiLoom::IBaseTask;

namespace {

// What the test tasks did, in order, from whichever thread they ran on.
class Journal {
public:
    // The default argument is evaluated at the call, so the thread stored is the one reporting the
    // event. A repeated event is listed twice, but only its latest thread is kept.
    void Add(const std::string& event, DWORD thread = GetCurrentThreadId())
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        m_threads[event] = thread;
        m_changed.notify_all();
    }

    // The answer is a snapshot: a false can be out of date as soon as the lock is released.
    bool Has(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    }

    // Waits (without pumping messages) until the event was recorded.
    bool WaitFor(const std::string& event)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is tested before the first wait, so an event recorded earlier returns at
        // once. The wait gives up the mutex, which lets Add get in, and after ten seconds without
        // the event the result is false.
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
        });
    }

    // Returns a copy, so the caller can go through it while the worker keeps adding.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    // Only the events that end with the suffix, e.g. ":run".
    std::vector<std::string> Events(const std::string& suffix)
    {
        std::vector<std::string> picked;
        // Must not hold m_mutex here: Events() takes it, and a std::mutex cannot be locked twice
        // by one thread. The suffix is cut off the result, so ":run" turns "e:run" into "e".
        for (const std::string& e : Events())
            if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
                picked.push_back(e.substr(0, e.size() - suffix.size()));
        return picked;
    }

    DWORD ThreadOf(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An event that was never recorded gives 0, which is no valid thread id; the lookup also
        // inserts that entry.
        return m_threads[event];
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::map<std::string, DWORD> m_threads;
};

// Reports each stage of its life to the journal. `result` is what Run returns and so decides the
// status the queue reports; `work` is optional and runs inside Run.
class RecordingQueueTask : public IBaseTask {
public:
    RecordingQueueTask(Journal* journal, std::string name, int type = 1, BOOL result = TRUE,
                  std::function<void(DuiTaskManager*)> work = nullptr)
        : IBaseTask(type), m_journal(journal), m_name(std::move(name)), m_result(result), m_work(std::move(work))
    {
    }
    // Deletion is an event of its own, so a test can tell which thread released the task and can
    // wait until the queue is done with it.
    ~RecordingQueueTask() override { m_journal->Add(m_name + ":deleted"); }

    BOOL Run(DuiTaskManager* queue) override
    {
        // Recorded before the work starts, so a test can wait for this event while the work is
        // still blocking.
        m_journal->Add(m_name + ":run");
        if (m_work)
            m_work(queue);
        return m_result;
    }
    void NotifyResult(DuiTaskManager*, int status) override
    {
        m_journal->Add(m_name + ":told" + std::to_string(status));
    }

private:
    Journal* m_journal;  // not owned
    std::string m_name;
    BOOL m_result;
    std::function<void(DuiTaskManager*)> m_work;
};

// The pointer is meant to be handed to a queue, which deletes the task after running or dropping
// it; the tests never delete one themselves.
RecordingQueueTask* Task(Journal* journal, const std::string& name, int priority = DuiLoom::kDefaultTaskPriority)
{
    auto* task = new RecordingQueueTask(journal, name);
    task->SetPriority(priority);
    return task;
}

RecordingQueueTask* UITask(Journal* journal, const std::string& name)
{
    auto* task = new RecordingQueueTask(journal, name);
    task->SetRunOnUIThread(TRUE);
    return task;
}

// A hidden top-level window of the test thread that runs handed-over tasks, as the main
// dialog does.
class TaskWindow {
public:
    TaskWindow()
    {
        // The static initialiser registers the window class once per process; later windows reuse
        // the name, since registering it again would fail.
        static const wchar_t* className = [] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = &TaskWindow::Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"VxTaskWindow";
            RegisterClassW(&wc);
            return L"VxTaskWindow";
        }();
        // The window belongs to the thread that creates it, so a message sent from the worker is
        // handled only when that thread lets sent messages through.
        m_hwnd = CreateWindowExW(0, className, L"tasks", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    }
    ~TaskWindow()
    {
        if (m_hwnd)
            DestroyWindow(m_hwnd);
    }
    HWND Handle() const { return m_hwnd; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The result of the hand-over becomes the answer to the message, and the parameters are
        // passed on unread.
        if (message == WM_DUI_RUNTASK)
            return DuiTaskManager::RunHandedOverTask(wParam, lParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND m_hwnd = nullptr;
};

// Ends the process with a message when a step that must not block does block.
class Watchdog {
public:
    explicit Watchdog(const char* what) : m_what(what)
    {
        // Started in the constructor body, when the mutex, condition and flag the thread uses
        // already exist.
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Testing m_finished covers a destructor that runs before this thread starts to wait:
            // the notification is then lost, but the flag is seen.
            if (!m_done.wait_for(lock, std::chrono::seconds(20), [this] { return m_finished; })) {
                fprintf(stderr, "deadlock: %s\n", m_what);
                fflush(stderr);
                // Ends the process without any cleanup, which could hang on the blocked thread. It
                // does not flush stdio either, hence the fflush before it.
                TerminateProcess(GetCurrentProcess(), 3);
            }
        });
    }
    ~Watchdog()
    {
        {
            // The lock is released before the join; the watching thread needs the mutex to wake
            // up, so joining while holding it would hang.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    const char* m_what;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// Signals after adding, so a worker woken by the signal finds the task in the queue.
void AddAndSignal(DuiTaskManager& queue, IBaseTask* task)
{
    queue.AddTaskLocked(task);
    queue.Signal();
}

}  // namespace

TEST(TaskManagerTest, RunsByPriorityFirstComeFirstServedAmongEquals)
{
    Journal journal;
    DuiTaskManager queue;
    struct Added {
        const char* name;
        int priority;
    } added[] = {{"a", 5}, {"b", 0x10000}, {"c", 5}, {"d", 0x10000}, {"e", 1}, {"f", 5}};
    // Ids count up in the order of adding, whatever the priority.
    int expectedId = 1;
    for (const Added& a : added)
        EXPECT_EQ(expectedId++, queue.AddTaskLocked(Task(&journal, a.name, a.priority)));
    EXPECT_EQ(6, queue.GetTaskCount());
    EXPECT_FALSE(queue.Signal());  // no worker yet

    // The worker starts only once all six tasks are queued. Had it been running earlier, it could
    // have taken "a" before "e" was added.
    ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_NORMAL));
    EXPECT_TRUE(queue.Signal());
    // "d" comes last: it shares the highest number, 0x10000, with "b" and was added after it.
    ASSERT_TRUE(journal.WaitFor("d:deleted"));
    // Lower numbers run first: "e" with 1, then "a", "c", "f" with 5 in the order they were added,
    // then "b" and "d".
    EXPECT_EQ((std::vector<std::string>{"e", "a", "c", "f", "b", "d"}), journal.Events(":run"));
    EXPECT_EQ((std::vector<std::string>{"e", "a", "c", "f", "b", "d"}), journal.Events(":told3"));
}

TEST(TaskManagerTest, TellsEachTaskHowItRanOnTheWorker)
{
    Journal journal;
    DuiTaskManager queue;
    ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_NORMAL));
    AddAndSignal(queue, new RecordingQueueTask(&journal, "yes", 1, TRUE));
    AddAndSignal(queue, new RecordingQueueTask(&journal, "no", 1, FALSE));
    ASSERT_TRUE(journal.WaitFor("no:deleted"));
    EXPECT_EQ((std::vector<std::string>{"yes:run", "yes:told3", "yes:deleted", "no:run", "no:told1", "no:deleted"}),
              journal.Events());
    EXPECT_NE(GetCurrentThreadId(), journal.ThreadOf("yes:run"));
    EXPECT_EQ(journal.ThreadOf("yes:run"), journal.ThreadOf("yes:told3"));
}

TEST(TaskManagerTest, StartsOnceStopsOnceAndRestartsIdsAtOne)
{
    Journal journal;
    DuiTaskManager queue;
    EXPECT_FALSE(queue.StopThread(0));
    EXPECT_FALSE(queue.IsThreadRunning());
    ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_NORMAL));
    EXPECT_TRUE(queue.IsThreadRunning());
    EXPECT_FALSE(queue.StartThread(THREAD_PRIORITY_NORMAL));
    // A null task is refused with 0 and uses up no id, as the next task still gets 1.
    EXPECT_EQ(0, queue.AddTaskLocked(nullptr));

    // AddTask leaves the locking to its caller, unlike AddTaskLocked.
    queue.Lock();
    EXPECT_EQ(1, queue.AddTask(Task(&journal, "1")));
    EXPECT_EQ(2, queue.AddTask(Task(&journal, "2")));
    queue.Unlock();
    queue.Signal();
    // Both tasks must be finished before the stop, which would otherwise drop them.
    ASSERT_TRUE(journal.WaitFor("2:deleted"));

    EXPECT_TRUE(queue.StopThread(INFINITE));
    EXPECT_FALSE(queue.IsThreadRunning());
    EXPECT_FALSE(queue.StopThread(INFINITE));
    ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_BELOW_NORMAL));
    // The id is 1 again and not 3, so a stop resets the counter.
    EXPECT_EQ(1, queue.AddTaskLocked(Task(&journal, "again")));
    queue.Signal();
    EXPECT_TRUE(journal.WaitFor("again:deleted"));
}

TEST(TaskManagerTest, StopLetsTheRunningTaskFinishAndDropsTheRestInOrder)
{
    Journal journal;
    DuiTaskManager queue;
    ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_NORMAL));
    // The running task keeps going until the stop has begun.
    queue.AddTaskLocked(new RecordingQueueTask(&journal, "running", 1, TRUE, [](DuiTaskManager* q) {
        while (!q->IsStopRequested())
            SwitchToThread();
    }));
    for (const char* name : {"x", "y", "z"})
        queue.AddTaskLocked(Task(&journal, name));
    queue.Signal();
    // Makes sure the worker has taken "running" off the queue; a stop that came earlier would drop
    // it along with the others.
    ASSERT_TRUE(journal.WaitFor("running:run"));

    EXPECT_TRUE(queue.StopThread(INFINITE));
    EXPECT_EQ((std::vector<std::string>{"running:run", "running:told3", "running:deleted", "x:told2", "x:deleted",
                                        "y:told2", "y:deleted", "z:told2", "z:deleted"}),
              journal.Events());
    EXPECT_EQ(0, queue.GetTaskCount());
}

TEST(TaskManagerTest, StopOfAnIdleWorkerDropsTasksThatWereNeverSignalled)
{
    Journal journal;
    DuiTaskManager queue;
    ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_NORMAL));
    queue.AddTaskLocked(Task(&journal, "queued"));
    EXPECT_TRUE(queue.StopThread(INFINITE));
    // There is no "queued:run": the stop wakes the worker to end, not to work through the queue.
    EXPECT_EQ((std::vector<std::string>{"queued:told2", "queued:deleted"}), journal.Events());
}

TEST(TaskManagerTest, TerminatesAWorkerThatOutlivesTheWait)
{
    Journal journal;
    // Nothing sets this event, so the task blocks until its thread is terminated.
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto* stuck = new RecordingQueueTask(&journal, "stuck", 1, TRUE, [never](DuiTaskManager*) {
        WaitForSingleObject(never, INFINITE);
    });
    {
        DuiTaskManager queue;
        ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_NORMAL));
        AddAndSignal(queue, stuck);
        queue.AddTaskLocked(Task(&journal, "behind"));
        ASSERT_TRUE(journal.WaitFor("stuck:run"));
        // The wait of 20 ms runs out and the worker is terminated, yet the stop still reports
        // TRUE.
        EXPECT_TRUE(queue.StopThread(20));
        EXPECT_FALSE(queue.IsThreadRunning());
    }
    // "stuck" was neither told nor deleted, while "behind" was dropped as in an ordinary stop.
    // Checking after the block includes whatever the queue's destructor does.
    EXPECT_EQ((std::vector<std::string>{"stuck:run", "behind:told2", "behind:deleted"}), journal.Events());
    CloseHandle(never);  // the terminated worker never released "stuck"; it is left to the process
}

TEST(TaskManagerTest, RemovesTasksOfOneTypeAndClearsTheRest)
{
    Journal journal;
    {
        DuiTaskManager queue;
        queue.AddTaskLocked(new RecordingQueueTask(&journal, "a", 1));
        queue.AddTaskLocked(new RecordingQueueTask(&journal, "b", 2));
        queue.AddTaskLocked(new RecordingQueueTask(&journal, "c", 1));
        queue.AddTaskLocked(new RecordingQueueTask(&journal, "d", 3));
        queue.AddTaskLocked(new RecordingQueueTask(&journal, "e", 2));
        queue.RemoveTasksOfType(1);
        EXPECT_EQ((std::vector<std::string>{"a:told2", "a:deleted", "c:told2", "c:deleted"}), journal.Events());
        // The NoLock variant expects the caller to hold the queue's lock.
        queue.Lock();
        queue.RemoveTasksOfTypeNoLock(3);
        queue.Unlock();
        // Five tasks less two of type 1 and one of type 3 leaves "b" and "e", which the destructor
        // drops at the end of the block.
        EXPECT_EQ(2, queue.GetTaskCount());
        EXPECT_TRUE(journal.Has("d:deleted"));
    }
    // A queue that never had a worker still tells its tasks they were dropped.
    EXPECT_EQ((std::vector<std::string>{"a", "c", "d", "b", "e"}), journal.Events(":told2"));
    EXPECT_TRUE(journal.Events(":run").empty());
}

TEST(TaskManagerTest, HandsUITasksToTheWindowAndWaitsUntilTheyRan)
{
    Journal journal;
    TaskWindow window;
    ASSERT_TRUE(window.Handle());
    DuiTaskManager queue;
    HWND target = window.Handle();
    queue.SetUIWindowResolver([target] { return target; });
    ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_NORMAL));
    queue.AddTaskLocked(UITask(&journal, "ui"));
    queue.AddTaskLocked(Task(&journal, "worker"));
    queue.Signal();
    // This thread has to pump here. The UI task runs in this thread's window procedure, so
    // Journal::WaitFor would block the very task it waits for.
    ASSERT_TRUE(VxTest::PumpUntil([&] { return journal.Has("worker:deleted"); }));

    // "worker" starts only after "ui" is deleted, so the worker waits for the hand-over to end
    // before it takes the next task.
    EXPECT_EQ((std::vector<std::string>{"ui:run", "ui:told3", "ui:deleted", "worker:run", "worker:told3",
                                        "worker:deleted"}),
              journal.Events());
    EXPECT_EQ(GetCurrentThreadId(), journal.ThreadOf("ui:run"));
    EXPECT_EQ(GetCurrentThreadId(), journal.ThreadOf("ui:told3"));
    EXPECT_NE(GetCurrentThreadId(), journal.ThreadOf("worker:run"));
    // The window's thread runs and tells the UI task, but the worker deletes it.
    EXPECT_EQ(journal.ThreadOf("worker:run"), journal.ThreadOf("ui:deleted"));
}

TEST(TaskManagerTest, DropsUITasksSilentlyWithoutAWindow)
{
    // Keeps the handle value after its window is destroyed, for the third case.
    HWND gone = nullptr;
    {
        TaskWindow window;
        gone = window.Handle();
    }
    struct Case {
        const char* what;
        bool resolver;
        HWND window;
    } cases[] = {{"no resolver", false, nullptr}, {"no dialog", true, nullptr}, {"destroyed window", true, gone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        DuiTaskManager queue;
        if (c.resolver) {
            HWND window = c.window;
            queue.SetUIWindowResolver([window] { return window; });
        }
        ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_NORMAL));
        AddAndSignal(queue, UITask(&journal, "ui"));
        ASSERT_TRUE(journal.WaitFor("ui:deleted"));
        // The task is deleted without a run or a status, unlike a task dropped by a stop, which is
        // told 2.
        EXPECT_EQ(std::vector<std::string>{"ui:deleted"}, journal.Events());
    }
}

// The UI thread stops the queue while the worker is blocked handing a task to it.
TEST(TaskManagerTest, StopFromTheUIThreadDuringAHandOverDoesNotDeadlock)
{
    Journal journal;
    TaskWindow window;
    DuiTaskManager queue;
    HWND target = window.Handle();
    queue.SetUIWindowResolver([target] { return target; });
    ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_NORMAL));
    queue.AddTaskLocked(UITask(&journal, "ui"));
    queue.AddTaskLocked(Task(&journal, "behind"));
    queue.Signal();

    // Wait for the worker's message to arrive without running it.
    ASSERT_EQ(WAIT_OBJECT_0, MsgWaitForMultipleObjectsEx(0, nullptr, 10000, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE));
    // The message is waiting but has not been handled, so the worker is still blocked in the
    // hand-over.
    ASSERT_FALSE(journal.Has("ui:run"));
    {
        Watchdog watchdog("StopThread during a hand-over");
        // Nothing pumps messages between the check above and this call, so "ui" runs inside
        // StopThread. Waiting for the worker without letting sent messages through would leave
        // both threads waiting for each other.
        EXPECT_TRUE(queue.StopThread(INFINITE));
    }
    EXPECT_EQ((std::vector<std::string>{"ui:run", "ui:told3", "ui:deleted", "behind:told2", "behind:deleted"}),
              journal.Events());
    EXPECT_EQ(GetCurrentThreadId(), journal.ThreadOf("ui:run"));
}
