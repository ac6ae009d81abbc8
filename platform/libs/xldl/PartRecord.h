// What the engine keeps beside a partial file ("<name>.xltd.cfg"): the URL it came from and
// the first answer's validators and total size, and the part's length when its transfer ended.
// A resume, in this task or in a task made after a restart, asks the server for the rest of
// exactly that version, and a part whose record is missing, names another URL or another
// length is never resumed. Its first line names the form and
// its version, so that a clean-up can tell the engine's own leftovers from other programs' files.
#pragma once
#include <cstdint>
#include <string>

#include "HttpGet.h"

namespace VxXl {

struct PartRecord {
    std::wstring url;
    std::string etag;          // as the server sent it
    std::string lastModified;
    std::string date;          // the answer's own Date: whether lastModified is a strong validator
    int64_t total = -1;        // -1: the server did not say
    int64_t part = -1;         // the part's length when its transfer ended; -1 while one runs

    static const char kHeader[];  // "xldl-part-record=1\n"
    static bool IsOwnForm(const std::string& text) { return text.compare(0, HeaderLength(), kHeader) == 0; }
    static size_t HeaderLength();

    static PartRecord FromHead(const std::wstring& url, const VxNet::HttpHead& head, int64_t total);
    // Through the handle of the record the task holds, from its first byte.
    static bool ReadFrom(HANDLE file, PartRecord& record);
    bool WriteTo(HANDLE file) const;

    bool HasStrongTag() const { return etag.size() >= 2 && etag[0] == '"'; }
    // A modification date is a strong validator when the answer that gave it was sent at least
    // a second after it: a change within that second would keep the date.
    bool HasStrongDate() const;
    // "If-Range", only with what it may carry: the strong ETag; without any ETag, a strong date.
    // Empty otherwise (a weak tag, or a date that cannot vouch for every byte): the part cannot
    // be resumed and the download starts over without a range.
    std::string IfRange() const;
    // Whether an answer carries this record's validators, whichever kind: its tag (strong or
    // weak) equals the kept one, or, when neither has a tag, its date does.
    bool SameValidators(const VxNet::HttpHead& head) const;
    // Whether an answer describes the version this record kept: the validator If-Range used
    // and the total size must agree. `lenient`: an answer without validators agrees (a 416,
    // which a server sends only after If-Range matched).
    bool SameVersion(const VxNet::HttpHead& head, int64_t total, bool lenient) const;
};

}  // namespace VxXl
