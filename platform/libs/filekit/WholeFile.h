// Replacing a file whole: the new content goes into a temporary file beside it, which is
// flushed to the disk and then moved over the old file, so that however the process or the
// machine stops, the file holds either the old content or the new, never an empty or a
// half-written one. Without the flush a crash right after the move can leave the file empty.
#pragma once

#include <string>

namespace VxWholeFile {

// The step at which a replacement stopped.
enum class Step {
    Done,
    Create,  // the temporary could not be made
    Write,   // nor written or flushed whole
    Move,    // nor moved over the file
};

// Flushes the finished `temporary` and moves it over `path`. On failure the temporary is
// deleted and the last error is the failing step's.
Step FlushAndReplace(const std::wstring& temporary, const std::wstring& path);

// Writes `bytes` into `path` + ".tmp" and replaces `path` with it as above. A temporary that
// cannot be made is left as it is.
Step Replace(const std::wstring& path, const std::string& bytes);

}  // namespace VxWholeFile
