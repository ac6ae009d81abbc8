#include "DownloadTask.h"

#include <atomic>
#include <memory>
#include <set>

#include "DownloadPath.h"
#include "XldlBounds.h"

namespace VxXl {

namespace {

constexpr size_t kBufferSize = 256 * 1024;

std::atomic<DWORD> g_stallTimeoutMs{kStallTimeoutMs};
std::atomic<HANDLE> g_endEvent{nullptr};
std::atomic<HANDLE> g_stopGate{nullptr};

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void Trace(const std::wstring& text) { ::OutputDebugStringW((L"xldl: " + text + L"\n").c_str()); }

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// After a body framed by its length, one stray line end is an old server's habit; anything
// else means the length and the bytes disagree, and neither can be taken as the file.
bool OnlyALineEnd(const std::string& stray) { return stray.empty() || stray == "\r\n" || stray == "\n"; }

}  // namespace

DownloadTask::DownloadTask(std::wstring url, std::wstring folder, std::wstring fileName, WorkerPool& workers)
    : m_url(std::move(url)),
      m_fileName(fileName),
      m_finalPath(DownloadPath::Join(folder, fileName)),
      m_part(DownloadPath::Join(folder, fileName) + XLDL_TEMP_SUFFIX, DownloadPath::Join(folder, fileName) + XLDL_RECORD_SUFFIX),
      m_workers(workers) {
    m_history.push_back(m_state);
}

DownloadTask::~DownloadTask() {
    EndTransfer();
    VxNet::Lock lock(m_lock);  // the job sets the idle event under the lock: it has left it now
}

void DownloadTask::SetStallTimeout(DWORD milliseconds) {
    g_stallTimeoutMs = milliseconds ? milliseconds : kStallTimeoutMs;
}

void DownloadTask::SetEndEvent(HANDLE event) { g_endEvent = event; }

void DownloadTask::SetStopGate(HANDLE gate) { g_stopGate = gate; }

bool DownloadTask::Start() {
    {
        VxNet::Lock lock(m_lock);
        if (m_state == XL_STATE_COMPLETE) return false;
        if (m_running) {
            if ((m_state == XL_STATE_DOWNLOADING || m_state == XL_STATE_STARTING) && !m_stopAsked) return true;
            // Still stopping: the job first finishes writing its part, then begins again.
            m_startAgain = true;
            m_forcedFraction = -1.0f;
            SetState(XL_STATE_STARTING);
            return true;
        }
        ::ResetEvent(m_cancel.Get());
        m_stopAsked = false;
        m_forcedFraction = -1.0f;
        SetState(XL_STATE_STARTING);
        m_running = true;
        ::ResetEvent(m_idle.Get());
    }
    // Outside the lock: the pool may make a thread, and queries go on meanwhile.
    if (m_workers.Run(Work, this)) return true;
    VxNet::Lock lock(m_lock);
    m_running = false;
    ::SetEvent(m_idle.Get());
    SetState(XL_STATE_FAILED);
    return false;
}

bool DownloadTask::Stop() {
    VxNet::Lock lock(m_lock);
    m_forcedFraction = -1.0f;
    if (m_state == XL_STATE_DOWNLOADING || m_state == XL_STATE_STARTING) {
        SetState(XL_STATE_STOPPING);
        AskToStop();
        m_startAgain = false;
        // A state set by the test hook has no transfer behind it to finish the stop.
        if (!m_running) SetState(XL_STATE_PAUSED);
        return true;
    }
    return m_state == XL_STATE_PAUSED || m_state == XL_STATE_STOPPING;
}

// Takes no lock: the figures are atomic, so a query never waits for a start, a stop or a
// transfer that holds the lock (and may be waiting for the Wine server meanwhile).
void DownloadTask::Query(XlTaskInfo& info) {
    const int state = m_state;
    const float forced = m_forcedFraction;
    const int64_t received = m_received, total = m_total;
    info.state = state;
    if (forced >= 0.0f) info.fraction = forced;
    else if (state == XL_STATE_COMPLETE) info.fraction = 1.0f;
    else if (total > 0) info.fraction = static_cast<float>(static_cast<double>(received) / static_cast<double>(total));
    else info.fraction = 0.0f;
    size_t length = m_fileName.size() < 259 ? m_fileName.size() : 259;
    m_fileName.copy(info.fileName, length);
    info.fileName[length] = L'\0';
}

void DownloadTask::ForceState(int state, float fraction) {
    {
        VxNet::Lock lock(m_lock);
        AskToStop();
        m_startAgain = false;
    }
    EndTransfer();
    VxNet::Lock lock(m_lock);
    SetState(state);
    m_forcedFraction = fraction < 0.0f ? 0.0f : fraction;
}

std::vector<int> DownloadTask::History() {
    VxNet::Lock lock(m_lock);
    return m_history;
}

void DownloadTask::EndTransfer() { ::WaitForSingleObject(m_idle.Get(), INFINITE); }

void DownloadTask::SetState(int state) {
    m_state = state;
    m_history.push_back(state);
}

void DownloadTask::Work(void* task) {
    DownloadTask* self = static_cast<DownloadTask*>(task);
    do self->Run();
    while (self->RunAgain());
}

// The job's last look: a start that came meanwhile has it transfer again; otherwise it sets
// the idle event under the lock, its last touch of the task (the destructor waits for both).
bool DownloadTask::RunAgain() {
    VxNet::Lock lock(m_lock);
    if (!m_startAgain) {
        m_running = false;
        ::SetEvent(m_idle.Get());
        return false;
    }
    m_startAgain = false;
    ::ResetEvent(m_cancel.Get());
    m_stopAsked = false;
    return true;
}

void DownloadTask::Run() {
    Outcome outcome = Transfer();
    HANDLE gate = g_stopGate.load();
    if (gate && (outcome == Outcome::Stopped || VxNet::IsSignalled(m_cancel.Get()))) ::WaitForSingleObject(gate, INFINITE);
    if (outcome != Outcome::Complete) KeepPartLength();
    bool renamed = true;
    {
        VxNet::Lock lock(m_lock);
        // The final name and the complete state appear together: no query sees one without the other.
        if (outcome == Outcome::Complete && !(renamed = TakeFinalName())) outcome = Outcome::Failed;
        if (outcome == Outcome::Complete) {
            m_received = m_total.load();
            SetState(XL_STATE_COMPLETE);
            m_startAgain = false;
        } else if (m_startAgain) {
            return;  // already "starting" again: RunAgain takes it from here
        } else if (outcome == Outcome::Stopped || m_stopAsked) {
            SetState(XL_STATE_PAUSED);
        } else {
            SetState(XL_STATE_FAILED);
        }
    }
    // A part whose rename failed is whole: its record says so, and a restart resumes it.
    if (!renamed) KeepPartLength();
    if (HANDLE ended = g_endEvent.load()) ::SetEvent(ended);
    // The record is of no use once the file has its name. Deleting a file costs several
    // milliseconds under Wine, so it goes after the completion is out, not before.
    if (outcome == Outcome::Complete) m_part.DropRecord();
}

DownloadTask::Outcome DownloadTask::Transfer() {
    // A part is resumed only with the record of the answer it came from, for this URL: a part
    // left by another download of the same name starts over. The record must also hold a
    // validator, after a pause as after a restart: a size alone cannot tell two versions apart.
    // From the first start on, the task holds both files, so a pause resumes what it wrote,
    // as long as their names still lead to them (a folder moved aside leaves other files there).
    if (m_part.IsOpen() && !m_part.StillNamed()) {
        Trace(L"the part's name no longer leads to the part held: " + m_url);
        return Outcome::Failed;
    }
    if (!m_part.IsOpen() && !m_part.TakeOver(m_url, m_kept) && !m_part.Create(m_kept = PartRecord{m_url})) {
        Trace(L"the part's name is held by another or is no plain file: " + m_url);
        return Outcome::Failed;
    }
    const int64_t size = m_part.Size();
    int64_t have = m_kept.IfRange().empty() || size < 0 ? 0 : size;
    Outcome outcome = Attempt(have, m_kept);
    // Once, from byte 0: a request without a range cannot ask for another start-over.
    if (outcome == Outcome::StartOver) outcome = Attempt(0, m_kept);
    return outcome == Outcome::StartOver ? Outcome::Failed : outcome;
}

// The part takes the final name only with every byte the answer promised.
bool DownloadTask::TakeFinalName() { return m_part.Finish(m_finalPath, m_total); }

// A record that gives the part's length lets a task made after a restart take the part over;
// one without it (a transfer cut off by a crash) never vouches for the bytes after it.
void DownloadTask::KeepPartLength() {
    if (!m_part.IsOpen() || m_kept.url.empty()) return;
    m_kept.part = m_part.Size();
    m_part.WriteRecord(m_kept);
}

// One request, with its redirects: resumes after `have` bytes when the server answers 206
// with exactly the rest of the same version, starts over on 200 and asks for a start-over
// when the part is of another version or longer than the file, or the 206 is anything but
// that rest. A 200 that names the part's own version with another length contradicts itself
// and fails.
DownloadTask::Outcome DownloadTask::Attempt(int64_t have, PartRecord& kept) {
    VxNet::HttpGet get;
    VxNet::IoResult opened = OpenFollowingRedirects(get, have, have > 0 ? kept.IfRange() : std::string());
    if (opened == VxNet::IoResult::Cancelled) return Outcome::Stopped;
    if (opened != VxNet::IoResult::Ok) return Outcome::Failed;
    const VxNet::HttpHead& head = get.Head();
    if (head.status == 416) {
        if (have <= 0) return Outcome::Failed;
        // Nothing left to send: the part is whole when it has exactly the file's bytes.
        if (head.rangeTotal == have && kept.SameVersion(head, head.rangeTotal, true)) {
            Progress(have, have, true);
            return Outcome::Complete;
        }
        return Outcome::StartOver;
    }
    int64_t offset = 0, total = head.chunked ? -1 : head.contentLength;
    if (head.status == 206 && have > 0) {
        if (!VxNet::HttpAnswer::RangeIsTheRest(head, have, kept.total, total)) {
            Trace(L"a 206 that is not the rest of the file, starting over: " + m_url);
            return Outcome::StartOver;
        }
        if (!kept.SameVersion(head, total, false)) return Outcome::StartOver;
        offset = have;
    } else if (head.status != 200) {
        return Outcome::Failed;
    } else if (kept.SameValidators(head)) {
        // Asked with a range or not, a 200 is the whole file from byte 0: under the kept
        // version's validators it must have that version's length.
        if (!VxNet::HttpAnswer::WholeFitsRecord(total, kept.total)) {
            Trace(L"a whole answer of the part's version with another length: " + m_url);
            return Outcome::Failed;
        }
        if (total < 0) total = kept.total;  // its body must then end there, neither before nor after
    }
    return ReceiveBody(get, offset, total, kept);
}

// Writes the body after `offset` bytes of the part. A fresh part is cut to nothing before
// its record names the new version, so a record never vouches for another version's bytes.
DownloadTask::Outcome DownloadTask::ReceiveBody(VxNet::HttpGet& get, int64_t offset, int64_t total, PartRecord& kept) {
    if (!m_part.CutTo(offset)) return Outcome::Failed;
    if (offset == 0) {
        kept = PartRecord::FromHead(m_url, get.Head(), total);
        if (!m_part.WriteRecord(kept)) return Outcome::Failed;
    }
    if (!Progress(offset, total, true)) return Outcome::Stopped;
    get.CallerSeesStops();
    // Only a Content-Length marks bytes past the total as stray; a chunked body or one that
    // the close ends has them as its own, and is then another file than announced.
    const bool lengthFramed = !get.Head().chunked && get.Head().contentLength >= 0;
    std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    std::string stray;  // bytes after the announced length
    int64_t received = offset;
    while (received != total) {
        size_t got = 0;
        VxNet::IoResult result = get.Read(buffer.get(), kBufferSize, got);
        if (result == VxNet::IoResult::Closed) break;
        if (result == VxNet::IoResult::Cancelled) return Outcome::Stopped;
        if (result == VxNet::IoResult::TimedOut) Trace(L"nothing received for a while: " + m_url);
        if (result == VxNet::IoResult::Failed) Trace(L"the body broke off: " + m_url);
        if (result != VxNet::IoResult::Ok) return Outcome::Failed;
        if (total >= 0 && received + static_cast<int64_t>(got) > total) {
            if (!lengthFramed) {
                Trace(L"a body longer than the file: " + m_url);
                m_part.CutTo(offset);
                return Outcome::Failed;
            }
            const size_t inside = static_cast<size_t>(total - received);
            stray.assign(buffer.get() + inside, got - inside);
            got = inside;
        }
        if (!m_part.Write(buffer.get(), got)) return Outcome::Failed;
        received += static_cast<int64_t>(got);
        bool going = Progress(received, total, false);
        if (received == total) break;  // whole: a stop that comes now has nothing left to stop
        if (!going) return Outcome::Stopped;
    }
    if (total >= 0 && received != total) {
        // Cut off, the bytes so far are the file's; ended in order before its size, the body
        // was another file than announced (a chunked or unsized one).
        if (!lengthFramed) m_part.CutTo(offset);
        return Outcome::Failed;
    }
    if (total >= 0 && !lengthFramed) {
        // The body must end where the file does: what follows would be another file.
        size_t more = 0;
        VxNet::IoResult result = get.Read(buffer.get(), kBufferSize, more);
        if (result != VxNet::IoResult::Closed) {
            m_part.CutTo(offset);
            if (result == VxNet::IoResult::Cancelled) return Outcome::Stopped;
            Trace(L"a body that goes on past the file: " + m_url);
            return Outcome::Failed;
        }
    }
    std::string more;
    get.TakeWhatFollows(more);
    stray += more;
    if (lengthFramed ? !OnlyALineEnd(stray) : !stray.empty()) {
        Trace(L"bytes after the body's end: " + m_url);
        m_part.CutTo(offset);
        return Outcome::Failed;
    }
    Progress(received, received, false);
    return Outcome::Complete;
}

// Follows 301, 302, 303, 307 and 308 for at most five hops, each with the same range and
// validator; a URL met twice is a loop. Other hosts stay out of reach: Open refuses them, and
// other schemes are refused before any request.
VxNet::IoResult DownloadTask::OpenFollowingRedirects(VxNet::HttpGet& get, int64_t have, const std::string& ifRange) {
    VxNet::HttpUrl url;
    if (!VxNet::HttpUrl::Parse(m_url, url)) return VxNet::IoResult::Failed;
    get.LimitHead(kHeadBytesLimit, g_stallTimeoutMs);
    std::set<std::string> seen{url.ToString()};
    for (int hop = 0;; ++hop) {
        VxNet::IoResult opened = get.Open(url, have, m_cancel.Get(), g_stallTimeoutMs, ifRange);
        if (opened == VxNet::IoResult::TimedOut) Trace(L"no whole answer within the stall time: " + m_url);
        if (!get.Head().reason.empty()) Trace(L"an answer that cannot be read one way (" + Widen(get.Head().reason) + L"): " + m_url);
        if (opened != VxNet::IoResult::Ok || !IsRedirect(get.Head().status)) return opened;
        get.Close();
        if (hop == kRedirectLimit) {
            Trace(L"more than 5 redirects: " + m_url);
            return VxNet::IoResult::Failed;
        }
        VxNet::HttpUrl next;
        if (get.Head().location.empty() || !VxNet::HttpUrl::Parse(url.ResolveLocation(get.Head().location), next)) {
            Trace(L"redirect to nowhere usable, or not to http: " + m_url);
            return VxNet::IoResult::Failed;
        }
        if (!seen.insert(next.ToString()).second) {
            Trace(L"redirect loop: " + m_url);
            return VxNet::IoResult::Failed;
        }
        url = next;
    }
}

// The first answer turns "starting" into "downloading", unless a stop came in between.
bool DownloadTask::Progress(int64_t received, int64_t total, bool head) {
    VxNet::Lock lock(m_lock);
    m_received = received;
    m_total = total;
    if (head && m_state == XL_STATE_STARTING) SetState(XL_STATE_DOWNLOADING);
    return !m_stopAsked;
}

void DownloadTask::AskToStop() {
    ::SetEvent(m_cancel.Get());
    m_stopAsked = true;
}

}  // namespace VxXl
