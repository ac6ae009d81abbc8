// Replacing a file whole: the new content goes into a temporary file beside it, which is
// flushed to the disk and then moved over the old file, so that however the process or the
// machine stops, the file holds either the old content or the new, never an empty or a
// half-written one. Without the flush a crash right after the move can leave the file empty.
//
// Every replacement has a temporary of its own ("<file>.<process>-<number>.tmp", made only if
// no such file exists): two writers of one file, in one process or in two, never write into
// each other's temporary. The temporary is deleted on every failure.
#pragma once

#include <functional>
#include <string>

namespace VxWholeFile {

// The step at which a replacement stopped.
enum class Step {
    Done,
    Refused,  // a folder or a read-only file is in the file's place: it must not change
    Create,   // the temporary could not be made
    Write,    // nor written or flushed whole
    Move,     // nor moved over the file
};

// The one rule of what may be replaced: a folder, or a file marked read-only, is refused
// before anything is made (a rename would get past the mark on some systems, and Wine run as
// root writes it all the same).
bool MayReplace(const std::wstring& path);

// One replacement on its way: Write (or Fill) makes the flushed temporary, Commit moves it
// over the file. The temporary never outlives the object unless it was moved.
class Pending {
public:
    explicit Pending(const std::wstring& path);
    ~Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    const std::wstring& Temporary() const { return m_temporary; }
    // Writes `bytes` into the temporary and flushes it.
    Step Write(const std::string& bytes);
    // Lets `make` write the temporary by its own means (it is not there yet), then flushes it.
    Step Fill(const std::function<bool(const std::wstring& temporary)>& make);
    // Moves the temporary over the file; with `previous`, the file as it was is first kept
    // under that name (a file of that name is replaced).
    Step Commit(const std::wstring& previous = std::wstring());

private:
    // Deletes the temporary; the failing step's error stays the last error.
    Step Abandon(Step step);

    std::wstring m_path;
    std::wstring m_temporary;
    bool m_made = false;  // the temporary exists and is ours
};

// Writes `bytes` into a temporary of its own and replaces `path` with it as above.
Step Replace(const std::wstring& path, const std::string& bytes);

}  // namespace VxWholeFile
