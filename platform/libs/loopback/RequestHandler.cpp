/*
 * Answers one HTTP request per connection and, where the path asks for it, answers it wrongly on
 * purpose, so that a download client can be tested against bad ranges, lengths, chunks, stalls and
 * redirects. Serve reads and parses the head, Route picks an answer from the path segments, and
 * the chosen method settles status and headers before SendHead and a body sender write them out.
 * ServeInstaller lends its variant to SendHead through m_answerFlaws and takes it back at once, so
 * other answers keep a regular head. Sends and waits watch the stop event, so a held transfer
 * cannot keep the server from ending.
 */
#include "RequestHandler.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "DemoContent.h"
#include "DemoInstaller.h"

namespace VxDemo {

namespace {

constexpr DWORD kIdleTimeoutMs = 30000;
constexpr size_t kHeadLimit = 16 * 1024;
constexpr size_t kFullSpeedChunk = 256 * 1024;
constexpr size_t kThrottledChunk = 16 * 1024;
constexpr DWORD kThrottlePauseMs = 20;
constexpr uint64_t kSizeLimit = 1ull << 30;
constexpr uint64_t kFileLimit = 64ull * 1024 * 1024;
// This and the next value are markers passed as SendHead's length, not sizes; they sit at the very
// top of the 64-bit range, where no real body length comes near them.
constexpr uint64_t kChunkedLength = ~0ull;
constexpr uint64_t kUnsizedLength = ~0ull - 1;
// Chunk sizes vary so that a client's decoder meets chunks smaller and larger than its reads.
constexpr size_t kChunkSizes[] = {7, 65536, 1000, 250000};
constexpr int kRedirectCodes[] = {301, 302, 303, 307, 308};
// Below a client's shortened stall bound, so that only a bound on the whole head ends it.
constexpr DWORD kTrickleGapMs = 200;
constexpr char kBoundary[] = "VXPART";
// The segment a "spaced" redirect sends its client through, raw in the Location.
constexpr char kSpacedHop[] = "spaced landing \xC3\xA9";

const struct {
    const char* name;
    RangeFlaw flaw;
} kRangeFlaws[] = {
    {"multipart", RangeFlaw::Multipart},     {"padded", RangeFlaw::Padded},
    {"shortrange", RangeFlaw::Short},        {"rangebackwards", RangeFlaw::Backwards},
    {"rangesigned", RangeFlaw::Signed},      {"rangespaced", RangeFlaw::Spaced},
    {"rangeoverflow", RangeFlaw::Overflow},  {"rangeequals", RangeFlaw::Equals},
    {"rangezerototal", RangeFlaw::ZeroTotal}, {"rangetwice", RangeFlaw::Twice},
    {"rangestartotal", RangeFlaw::StarTotal},
};

const struct {
    const char* name;
    LengthFlaw flaw;
} kLengthFlaws[] = {
    {"twolengths", LengthFlaw::Two},       {"lengthlist", LengthFlaw::List},
    {"samelengths", LengthFlaw::Same},     {"signedlength", LengthFlaw::Signed},
    {"overflowlength", LengthFlaw::Overflow},
};

// Locations with another scheme than http, after "scheme" in the hop's name; `rest` is the
// request's path after the hop, which some of them still reach when taken for a path.
std::string OtherSchemeLocation(const std::string& name, const std::string& authority, const std::string& rest) {
    if (name == "file") return "File:///etc/passwd";
    if (name == "https") return "HTTPS:" + authority + "download/" + rest;
    if (name == "ftp") return "ftp:" + authority + "download/" + rest;
    // Taken for a relative path, this still lands on a file: from
    // "/download/schemejavascript/a.exe" the two ".." undo "JavaScript:" and the hop, which leaves
    // "/download/a.exe". A client that misses the scheme therefore gets a download instead of an
    // error.
    if (name == "javascript") return "JavaScript:/../../" + rest;
    if (name == "tab") return "java\tscript:/../../" + rest;
    // Empty means an unknown scheme name; ServeRedirect then reports that the segment names no
    // redirect.
    return std::string();
}

const char* StatusText(int status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    // A status missing from the list goes out with the text of a 500, so a new code needs its case
    // here.
    default: return "Internal Server Error";
    }
}

// The first call measures and rejects invalid UTF-8, so the second can convert the same bytes
// without the flag. Invalid input and empty input both give an empty string, which Route takes as
// a name it cannot serve.
std::wstring Utf8ToWide(const std::string& text) {
    if (text.empty()) return std::wstring();
    int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

bool AllDigits(const std::string& text) {
    // Nine digits at most keep the value at 999999999 or below, which fits the int that Route gets
    // from atoi.
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

const char* ContentType(const std::wstring& path) {
    size_t dot = path.rfind(L'.');
    // The last dot of the whole path counts, even one in a folder name: "C:\a.b\readme" gives the
    // extension "b\readme", which matches nothing and ends at the general binary type.
    std::wstring extension = dot == std::wstring::npos ? L"" : path.substr(dot + 1);
    for (wchar_t& ch : extension) ch = static_cast<wchar_t>(towlower(ch));
    if (extension == L"html" || extension == L"htm") return "text/html; charset=utf-8";
    if (extension == L"png") return "image/png";
    if (extension == L"jpg" || extension == L"jpeg") return "image/jpeg";
    if (extension == L"txt" || extension == L"ini" || extension == L"xml") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

std::string Hex(uint64_t value, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    // The loop runs once even for 0, so that the size of an empty file still yields a digit in the
    // ETag. Digits go in at the front, lowest first: 250000 becomes "3d090".
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value);
    return text;
}

// Path segments back into a request target: everything but unreserved characters escaped.
std::string EncodePath(const std::vector<std::string>& segments, size_t skip) {
    std::string path;
    for (size_t i = 0; i < segments.size(); ++i) {
        // `skip` leaves out one segment, usually the redirect's own hop: {"download",
        // "redirect302", "a b"} with skip 1 gives "download/a%20b". With npos no index matches and
        // all segments stay.
        if (i == skip) continue;
        if (!path.empty()) path += '/';
        // Unsigned on purpose: isalnum is undefined for negative values, and the shift below would
        // carry a sign into the escape.
        for (unsigned char ch : segments[i]) {
            if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') path += static_cast<char>(ch);
            else path += "%" + Hex(ch >> 4, true) + Hex(ch & 15, true);
        }
    }
    return path;
}

// "redirect<code>" or "relredirect<code>": the code, else 0.
int RedirectCode(const std::string& segment, bool& relative) {
    std::string code;
    relative = segment.compare(0, 11, "relredirect") == 0;
    if (relative) code = segment.substr(11);
    else if (segment.compare(0, 8, "redirect") == 0) code = segment.substr(8);
    // Just the listed codes count, so "redirect302" gives 302 while "redirect304" gives 0.
    // `relative` is set by the prefix alone and means nothing when the result is 0.
    for (int known : kRedirectCodes) {
        if (code == std::to_string(known)) return known;
    }
    return 0;
}

// Strong for every version unless asked otherwise; both change with the version.
struct Validators {
    std::string etag;  // empty for none
    std::string lastModified;
    std::string date;  // the answer's Date, empty for none

    // The tag joins the hash of the version's key and the size, both in hex, so a new key or
    // another length gives a new tag. Last-Modified has two values, one for version 0 and one for
    // later versions.
    Validators(const std::wstring& key, uint64_t size, int version, const TransferVariant& variant)
        : etag(variant.noTag ? std::string()
                             : (variant.weakTag ? "W/\"" : "\"") + Hex(NameHash(key), false) + "-" + Hex(size, false) + "\""),
          lastModified(version == 0 ? "Thu, 01 Jan 2026 08:00:00 GMT" : "Fri, 02 Jan 2026 08:00:00 GMT"),
          date(variant.dated ? "Sat, 03 Jan 2026 08:00:00 GMT" : "") {}

    std::string Headers() const {
        return (etag.empty() ? std::string() : "ETag: " + etag + "\r\n") + "Last-Modified: " + lastModified + "\r\n" +
               (date.empty() ? std::string() : "Date: " + date + "\r\n");
    }

    // A weak tag never matches (a range needs the very same bytes); a date must be the same text.
    bool Match(const std::string& ifRange) const {
        if (ifRange.empty() || ifRange.compare(0, 2, "W/") == 0) return false;
        // A leading quote marks an entity tag, anything else is compared as a date. When our own
        // tag is weak it starts with "W", so it fails here even if the client sends the same text
        // without that prefix.
        if (ifRange[0] == '"') return !etag.empty() && etag[0] == '"' && ifRange == etag;
        return ifRange == lastModified;
    }
};

// Leaves `flaw` untouched when the name is not in the table. ParseVariant relies on this when it
// tries the range table first and the length table after it.
template <typename Table, typename Flaw>
bool FindFlaw(const Table& table, const std::string& name, Flaw& flaw) {
    for (const auto& entry : table) {
        if (name == entry.name) {
            flaw = entry.flaw;
            return true;
        }
    }
    return false;
}

}  // namespace

// Reads the segments from `first` up to but not including `end`; the callers leave out the leading
// folder and the file name. Names combine in any order and a repeated one changes nothing, except
// that the last flaw of a kind and the last size win. One unknown name fails the whole path, with
// earlier names already set in `variant`, so the caller must not use it after false.
bool ParseVariant(const std::vector<std::string>& segments, size_t first, size_t end, TransferVariant& variant) {
    for (size_t i = first; i < end; ++i) {
        const std::string& name = segments[i];
        if (name == "throttled") variant.throttled = true;
        else if (name == "held") variant.held = true;
        else if (name == "dropped") variant.dropped = true;
        else if (name == "missing") variant.missing = true;
        else if (name == "norange") variant.noRange = true;
        else if (name == "garbled") variant.garbled = true;
        else if (name == "changed") variant.changed = true;
        else if (name == "grown") variant.grown = true;
        else if (name == "noifrange") variant.noIfRange = true;
        else if (name == "weaktag") variant.weakTag = true;
        else if (name == "chunked") variant.chunked = true;
        else if (name == "badchunk") variant.chunked = variant.badChunk = true;
        else if (name == "stalled") variant.stalled = true;
        else if (name == "unsatisfiable") variant.unsatisfiable = true;
        else if (name == "unsized") variant.unsized = true;
        else if (name == "reset") variant.reset = true;
        else if (name == "offrange") variant.offRange = true;
        else if (name == "trailing") variant.trailing = true;
        else if (name == "novalidator") variant.noValidator = true;
        else if (name == "notag") variant.noTag = true;
        else if (name == "dated") variant.dated = true;
        else if (name == "tailonly") variant.tailOnly = true;
        else if (name == "tailchunked") variant.tailOnly = variant.tailChunked = true;
        else if (name == "interim") variant.interim = true;
        else if (name == "switching") variant.switching = true;
        else if (name == "empty") variant.empty = true;
        else if (name == "trickled") variant.trickled = true;
        else if (FindFlaw(kRangeFlaws, name, variant.rangeFlaw) || FindFlaw(kLengthFlaws, name, variant.lengthFlaw)) continue;
        else if (name == "sized" && i + 1 < end && AllDigits(segments[i + 1])) {
            // "sized" takes the next segment as its value, and the increment keeps the loop from
            // reading that number as a variant name: "sized/1000/held" is a held file of 1000
            // bytes.
            variant.size = std::strtoull(segments[++i].c_str(), nullptr, 10);
            // Zero is refused because ServeInstaller reads a size of 0 as "use the default"; an
            // empty file has its own variant.
            if (variant.size == 0 || variant.size > kSizeLimit) return false;
        } else {
            return false;
        }
    }
    return true;
}

void RequestHandler::Serve() {
    std::string head;
    bool anything = false;
    if (!ReadHead(head, anything)) {
        // `anything` tells a client that broke off within a head, which gets a 400, from one that
        // connected and sent nothing, which gets no answer. Neither this exit nor the next one
        // leaves an entry in the request journal.
        if (anything) SendText(400, "text/plain", "bad request\n");
        return;
    }
    if (!HttpRequest::Parse(head, m_request)) {
        SendText(400, "text/plain", "bad request\n");
        return;
    }
    m_record.method = m_request.method;
    m_record.target = m_request.target;
    m_record.rangeStart = m_request.rangeStart;
    m_record.ifRange = m_request.ifRange;
    m_record.head = head;
    // Set before any answer is chosen, because SendText, SendFlawedRange and ServeInstaller
    // consult it to leave out the body.
    m_headOnly = m_request.method == "HEAD";
    std::vector<std::string> segments;
    // Scripts come before the method and path checks, so a test can script a target or a method
    // that would otherwise be refused.
    if (ServeScripted()) {
        // answered as the test wrote it
    } else if (m_request.method != "GET" && !m_headOnly) {
        SendText(405, "text/plain", "only GET and HEAD\n", "Allow: GET, HEAD\r\n");
    } else if (!DecodeSafePath(m_request.target, segments)) {
        SendText(400, "text/plain", "bad path\n");
    } else {
        Route(segments);
    }
    // The record is stored after the answer has ended, because the status is filled in along the
    // way. A held or stalled request therefore shows up in the journal only once its wait is over.
    m_state.Record(m_record);
}

// A test's own answer for this very target, sent byte for byte as the test wrote it.
bool RequestHandler::ServeScripted() {
    std::string answer;
    if (!m_state.NextScripted(m_request.target, answer)) return false;
    // In "HTTP/1.1 200 OK" the code sits at offsets 9 to 11. An answer too short to hold one is
    // recorded with status 0 and still sent as it is.
    m_record.status = answer.size() > 12 ? std::atoi(answer.substr(9, 3).c_str()) : 0;
    SendRaw(answer);
    return true;
}

bool RequestHandler::ReadHead(std::string& head, bool& anything) {
    char buffer[2048];
    // The search covers the whole text each time, so a blank line split across two reads is found.
    // Bytes that arrive behind it stay in `head`.
    while (head.find("\r\n\r\n") == std::string::npos) {
        // Tested before reading, so the head can pass the limit by one buffer: at exactly 16384
        // bytes another 2048 may still come in.
        if (head.size() > kHeadLimit) return false;
        size_t got = 0;
        // The timeout applies to each receive and not to the whole head.
        VxNet::IoResult result = m_socket.Receive(buffer, sizeof(buffer), got, m_state.stopEvent.Get(), kIdleTimeoutMs);
        if (result != VxNet::IoResult::Ok) {
            // A peer that sent half a head and then closed its side still gets its answer.
            return false;
        }
        anything = true;
        head.append(buffer, got);
    }
    return true;
}

// A branch that recognises the shape of a path but cannot serve it does not return, so the request
// goes on to ServeFile. A download with an unknown variant is thus looked up in the content folder
// and normally ends as a 404.
void RequestHandler::Route(const std::vector<std::string>& segments) {
    if (segments.empty() || (segments.size() == 1 && segments[0] == "index.html")) {
        SendText(200, "text/html; charset=utf-8", HomePage());
        return;
    }
    const std::string& top = segments[0];
    const std::string& last = segments.back();
    if (top == "content" && segments.size() == 4 && segments[1] == "index" && segments[2] == "id") {
        // Cuts the five characters of ".html" from the last segment, so "content/index/id/42.html"
        // leads to DetailPage(42). The length is tested first because the subtraction would wrap
        // on a shorter name.
        std::string id = last.size() > 5 ? last.substr(0, last.size() - 5) : std::string();
        if (last.size() > 5 && last.compare(last.size() - 5, 5, ".html") == 0 && AllDigits(id)) {
            SendText(200, "text/html; charset=utf-8", DetailPage(std::atoi(id.c_str())));
            return;
        }
    } else if (top == "download" && segments.size() >= 3 && ServeRedirect(segments)) {
        // Redirects are tried before variants, since ParseVariant knows no redirect names. Three
        // segments are the least, so that a file name is left after the hop is taken out.
        return;
    } else if (top == "download" && segments.size() >= 2) {
        TransferVariant variant;
        std::wstring name = Utf8ToWide(last);
        // "garbled" spoils only the update manifest, so here it is refused like an unknown name.
        if (!name.empty() && ParseVariant(segments, 1, segments.size() - 1, variant) && !variant.garbled) {
            ServeInstaller(name, variant, InstallerSize(name));
            return;
        }
    } else if (top == "update" && segments.size() >= 2) {
        ServeUpdate(segments);
        return;
    } else if (top == "control" && segments.size() == 2 && (last == "release" || last == "hold")) {
        // These are the events behind ReleaseHeld and HoldAgain, so a client in another process
        // can steer the held bodies by request.
        if (last == "release") ::SetEvent(m_state.releaseEvent.Get());
        else ::ResetEvent(m_state.releaseEvent.Get());
        SendText(200, "text/plain", "ok\n");
        return;
    }
    ServeFile(segments);
}

// A redirect named by the segment after "download/"; false when that segment names none.
bool RequestHandler::ServeRedirect(const std::vector<std::string>& segments) {
    // Needs at least three segments, which Route has checked; the ranges that begin at the third
    // segment depend on it.
    const std::string& hop = segments[1];
    bool relative = false;
    int code = RedirectCode(hop, relative);
    std::string location;
    if (hop == "loop") {
        code = 302;
        // Points back at the very path that was asked for, so only the client's own limit on
        // redirects ends the chain.
        location = "/" + EncodePath(segments, std::string::npos);
    } else if (hop == "away") {
        code = 302;  // ".invalid" never names a host, so nothing could answer anyway
        location = "http://vexanor.invalid/" + EncodePath(segments, 1);
    } else if (hop.compare(0, 6, "scheme") == 0 && hop != "schemeless" && hop != "schemelessaway") {
        code = 302;
        // The hop without "scheme" is the scheme's name, and the root URL without its first five
        // characters, "http:", is the authority. "schemeless" and "schemelessaway" share the
        // prefix and are kept out by the condition above.
        location = OtherSchemeLocation(hop.substr(6), m_state.rootUrl.substr(5),
                                       EncodePath(std::vector<std::string>(segments.begin() + 2, segments.end()), std::string::npos));
        if (location.empty()) return false;
    } else if (hop == "fragment") {
        code = 302;
        // The fragment is for the client alone: it has to drop "#part-2" before it asks for the
        // next path.
        location = m_state.rootUrl + EncodePath(segments, 1) + "#part-2";
    } else if (hop == "spaced") {
        code = 302;  // raw: the client must encode the space and the bytes outside ASCII
        location = "/download/" + std::string(kSpacedHop) + "/" +
                   EncodePath(std::vector<std::string>(segments.begin() + 2, segments.end()), std::string::npos);
    } else if (hop == kSpacedHop) {
        // Second half of "spaced": a client that encoded the raw bytes properly arrives here, as
        // the decoded segment equals the constant again, and is sent on to the plain download.
        code = 302;
        location = m_state.rootUrl + EncodePath(segments, 1);
    } else if (hop == "schemeless" || hop == "schemelessaway") {
        code = 302;  // "//host:port/path": the scheme of the request that got it
        std::string authority = hop == "schemeless" ? m_state.rootUrl.substr(5) : "//vexanor.invalid/";
        location = authority + EncodePath(segments, 1);
    } else if (code == 0) {
        return false;
    } else if (relative) {
        // One "../" for each folder below "download" in the current path. From
        // "/download/relredirect302/held/a.exe" two of them lead back to "/download/", and the
        // location becomes "../../held/a.exe".
        for (size_t up = 2; up < segments.size(); ++up) location += "../";
        location += EncodePath(std::vector<std::string>(segments.begin() + 1, segments.end()), 0);
    } else {
        location = m_state.rootUrl + EncodePath(segments, 1);
    }
    SendText(code, "text/plain", "moved\n", "Location: " + location + "\r\n");
    return true;
}

// "update/[variants/]manifest.ini" and the package it names beside it; the variants act on
// the package's transfer ("garbled" spoils the manifest itself).
void RequestHandler::ServeUpdate(const std::vector<std::string>& segments) {
    TransferVariant variant;
    if (!ParseVariant(segments, 1, segments.size() - 1, variant)) {
        SendText(404, "text/plain", "not found\n");
        return;
    }
    // Fetched once, so the package name and the size used for this answer come from the same
    // offer.
    UpdateOffer offer = m_state.Offer();
    const std::string& last = segments.back();
    if (last == "manifest.ini") {
        SendText(200, "text/plain; charset=utf-8", variant.garbled ? "<html>maintenance</html>\r\n" : ManifestText(offer));
    } else if (last == offer.package) {
        // The offer's size is only the default; a "sized" variant in the path replaces it.
        ServeInstaller(Utf8ToWide(last), variant, offer.packageSize);
    } else {
        SendText(404, "text/plain", "not found\n");
    }
}

void RequestHandler::ServeFile(const std::vector<std::string>& segments) {
    if (m_state.contentFolder.empty()) {
        SendText(404, "text/plain", "not found\n");
        return;
    }
    std::wstring path = m_state.contentFolder;
    for (const std::string& segment : segments) path += L"\\" + Utf8ToWide(segment);
    // The segments are already clean; the full-path test guards the rule itself.
    wchar_t full[MAX_PATH * 2];
    DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    // The added backslash ends the comparison at a folder boundary: without it the root "C:\site"
    // would also accept "C:\site2\a.txt". The comparison ignores case, as Windows paths do.
    std::wstring root = m_state.contentFolder + L"\\";
    if (length == 0 || length >= MAX_PATH * 2 || _wcsnicmp(full, root.c_str(), root.size()) != 0) {
        SendText(400, "text/plain", "bad path\n");
        return;
    }
    // Opened without the flag that folders need, so a path to a folder fails here and becomes a
    // 404. A file that someone else holds open for writing fails the same way.
    VxNet::OwnedHandle file(::CreateFileW(full, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    // The limit also keeps the size within the DWORD that ReadFile takes below.
    if (!file || !::GetFileSizeEx(file.Get(), &size) || static_cast<uint64_t>(size.QuadPart) > kFileLimit) {
        SendText(404, "text/plain", "not found\n");
        return;
    }
    std::string body(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips the read. A short read counts as a failure, because the body would
    // otherwise go out padded with zero bytes.
    if (!body.empty() && (!::ReadFile(file.Get(), &body[0], static_cast<DWORD>(body.size()), &read, nullptr) || read != body.size())) {
        SendText(404, "text/plain", "not found\n");
        return;
    }
    // Files from the content folder go out whole with a 200, whatever range was asked for.
    SendText(200, ContentType(full), body);
}

// Settles version, key, size and validators first, since the range decision depends on them, then
// the status and headers, and builds the installer's bytes only when they are about to be sent.
void RequestHandler::ServeInstaller(const std::wstring& name, const TransferVariant& variant, uint64_t defaultSize) {
    if (variant.missing) {
        SendText(404, "text/plain", "not found\n");
        return;
    }
    // Only "changed" and "grown" ask for a version, counted by target; all other requests stay at
    // 0 and so describe the same file each time.
    const int version = variant.changed || variant.grown ? m_state.NextVersion(m_request.target) : 0;
    const std::wstring key = VersionKey(name, version);
    const uint64_t size = variant.empty ? 0 : VersionSize(variant.size ? variant.size : defaultSize, variant.grown, version);
    const Validators validators(key, size, version, variant);
    int64_t start = variant.noRange ? -1 : m_request.rangeStart;
    // A range of another version than ours would splice two files: send the whole one instead.
    if (start >= 0 && !m_request.ifRange.empty() && !variant.noIfRange && !validators.Match(m_request.ifRange))
        start = -1;
    // A start equal to the size is already out of range: for 1000 bytes the last valid start is
    // 999. The test for a negative start comes first because -1 would turn into a huge number in
    // the cast.
    if (variant.unsatisfiable || (start >= 0 && static_cast<uint64_t>(start) >= size)) {
        SendText(416, "text/plain", "", "Content-Range: bytes */" + std::to_string(size) + "\r\n" + validators.Headers());
        return;
    }
    uint64_t from = 0, to = size;
    std::string extra;
    int status = 200;
    if (start >= 0 && variant.tailOnly) {
        from = static_cast<uint64_t>(start);  // and yet a 200, as if it were the whole file
    } else if (start >= 0) {
        // "offrange" begins too early but says so: a request from 1000 gets bytes from 500 on,
        // with 500 in Content-Range, so only a client that compares the start notices.
        from = static_cast<uint64_t>(variant.offRange ? start / 2 : start);
        // The requested end is inclusive and `to` is exclusive. "bytes=100-199" of 1000 bytes
        // gives from 100 and to 200, the header "bytes 100-199/1000" and a length of 100. An end
        // past the file is cut to its size.
        if (m_request.rangeEnd >= 0) to = std::min<uint64_t>(size, static_cast<uint64_t>(m_request.rangeEnd) + 1);
        status = 206;
        extra = "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(to - 1) + "/" + std::to_string(size) + "\r\n";
    }
    extra += "Accept-Ranges: " + std::string(variant.noRange ? "none" : "bytes") + "\r\n";
    if (!variant.noValidator) extra += validators.Headers();
    m_record.status = status;
    if (status == 206 && variant.rangeFlaw != RangeFlaw::None) {
        // Built anew instead of reusing `extra`, which already holds the correct Content-Range
        // that the flawed one replaces.
        std::string kept = "Accept-Ranges: bytes\r\n" + (variant.noValidator ? std::string() : validators.Headers());
        SendFlawedRange(*m_state.Installer(key, size), from, size, kept, variant.rangeFlaw);
        return;
    }
    TransferVariant answer = variant;
    // With "tailchunked" only an answer that starts past the first byte is chunked; the first,
    // whole download still has a length.
    answer.chunked = variant.chunked || (variant.tailChunked && from > 0);
    const uint64_t length = answer.chunked ? kChunkedLength : variant.unsized ? kUnsizedLength : to - from;
    m_answerFlaws = answer;
    bool sent = SendHead(status, "application/octet-stream", length, extra);
    // Cleared as soon as the head is out, so the flaws cannot reach a later answer from this
    // handler.
    m_answerFlaws = TransferVariant{};
    if (!sent || m_headOnly) return;
    if (variant.empty) {
        // The head announced an empty body and the connection stays open, so a client must finish
        // by the length and not wait for the close.
        WaitForStop();  // nothing more to come, and yet no close to tell so
        return;
    }
    auto data = m_state.Installer(key, size);
    SendBody(*data, from, to, answer);
}

// Sends a 206 from `from` to the end of the file, whatever end was requested, with one thing wrong
// in it. Content-Length matches the body in each case, so the length alone gives nothing away. The
// caller has made sure that `from` lies below `size`.
void RequestHandler::SendFlawedRange(const std::vector<uint8_t>& data, uint64_t from, uint64_t size,
                                     const std::string& validators, RangeFlaw flaw) {
    const auto bytes = [&](uint64_t begin, uint64_t end) {
        return std::string(reinterpret_cast<const char*>(data.data() + begin), static_cast<size_t>(end - begin));
    };
    const std::string first = std::to_string(from), last = std::to_string(size - 1), total = std::to_string(size);
    const std::string asked = "bytes " + first + "-" + last + "/" + total;
    // By default the body has the right length but comes from the start of the file. A client that
    // accepts the bad header thus stores wrong bytes, which a check of the finished file reveals.
    // Cases that need the true bytes replace it.
    std::string type = "application/octet-stream", range = asked, body = bytes(0, size - from);
    switch (flaw) {
    case RangeFlaw::Multipart:
        type = "multipart/byteranges; boundary=" + std::string(kBoundary);
        body = "--" + std::string(kBoundary) + "\r\nContent-Type: application/octet-stream\r\nContent-Range: " + asked +
               "\r\n\r\n" + bytes(from, size) + "\r\n--" + kBoundary + "--\r\n";
        break;
    case RangeFlaw::Padded: body = "\r\n\r\n\r\n" + bytes(from, size); break;
    case RangeFlaw::Short:
        // Header and body agree with each other but stop one byte early: from 600 of 1000 the
        // range is "600-998/1000" with 399 bytes.
        range = "bytes " + first + "-" + std::to_string(size - 2) + "/" + total;
        body = bytes(from, size - 1);
        break;
    case RangeFlaw::Backwards: range = "bytes " + first + "-" + std::to_string(from - 1) + "/" + total; break;
    case RangeFlaw::Signed: range = "bytes +" + first + "-" + last + "/" + total; break;
    case RangeFlaw::Spaced: range = "bytes " + first + " - " + last + " / " + total; break;
    // Twenty zeros in front leave the value as it was, but make the number longer than a 64-bit
    // value can be.
    case RangeFlaw::Overflow: range = "bytes " + std::string(20, '0') + first + "-" + last + "/" + total; break;
    case RangeFlaw::Equals: range = "bytes=" + first + "-" + last + "/" + total; break;
    case RangeFlaw::ZeroTotal: range = "bytes " + first + "-" + last + "/0"; break;
    case RangeFlaw::Twice:
        // Two headers that contradict each other: from 600 of 1000 the first says 0-399, which
        // fits the bytes sent, and the second says 600-999, which fits the request.
        range = "bytes 0-" + std::to_string(size - from - 1) + "/" + total + "\r\nContent-Range: " + asked;
        break;
    case RangeFlaw::StarTotal:
        // "*" stands for an unknown total in HTTP, so header and body are both correct here and
        // only the total is withheld.
        range = "bytes " + first + "-" + last + "/*";
        body = bytes(from, size);
        break;
    case RangeFlaw::None: break;
    }
    if (SendHead(206, type.c_str(), body.size(), "Content-Range: " + range + "\r\n" + validators) && !m_headOnly)
        SendRaw(body);
}

// Dropped bodies stop half-way through what was promised, reset ones break the connection
// there, stalled ones stop there for good and bad chunks break the framing there; held ones
// pause at the middle of the file until a test releases them (a request that starts past the
// middle is not held).
void RequestHandler::SendBody(const std::vector<uint8_t>& data, uint64_t from, uint64_t to, const TransferVariant& variant) {
    // The middle of what this answer promises, so a range from 600 to 1000 breaks at 800.
    const uint64_t middle = from + (to - from) / 2;
    const uint64_t dropAt = variant.dropped || variant.reset ? middle : to;
    const uint64_t breakAt = variant.stalled || variant.badChunk ? middle : to;
    // Measured on the whole file, unlike the marks above: of 1000 bytes a request from 300 is held
    // at 500 and one from 500 is not. A mark equal to `to` means none, as the loop ends before it
    // gets there.
    uint64_t holdAt = variant.held && from < data.size() / 2 ? data.size() / 2 : to;
    HANDLE stop = m_state.stopEvent.Get();
    uint64_t position = from;
    size_t pieces = 0;
    while (position < dropAt) {
        if (position == holdAt) {
            if (!WaitForRelease()) return;
            // Without this the same position would match again and wait a second time.
            holdAt = to;
        }
        if (position == breakAt) {
            // "zz" is no hexadecimal number, so the client's chunk decoder has to fail at this
            // point.
            if (variant.badChunk) SendRaw("zz\r\nnot a chunk size\r\n");
            else WaitForStop();
            return;
        }
        // Throttling outranks the varied chunk sizes: 16 KiB followed by a pause of 20 ms gives at
        // most about 800 KiB per second.
        size_t piece = variant.throttled ? kThrottledChunk
                       : variant.chunked ? kChunkSizes[pieces % (sizeof(kChunkSizes) / sizeof(kChunkSizes[0]))]
                                         : kFullSpeedChunk;
        // Each piece is cut at the next mark, so `position` lands on it exactly and the equality
        // tests above cannot step over one. It also keeps pieces from being empty.
        uint64_t end = std::min<uint64_t>({position + piece, dropAt, holdAt, breakAt});
        if (end == to && variant.trailing && !variant.chunked) {
            // In one send with the last bytes, so that a client reads the stray bytes with them.
            std::string last(reinterpret_cast<const char*>(data.data() + position), static_cast<size_t>(end - position));
            SendRaw(last + "\r\n");
            return;
        }
        if (!SendPiece(data.data() + position, static_cast<size_t>(end - position), variant.chunked, pieces++)) return;
        position = end;
        // Waits on the stop event instead of sleeping, so that a throttled transfer ends at once
        // when the server stops.
        if (variant.throttled && ::WaitForSingleObject(stop, kThrottlePauseMs) == WAIT_OBJECT_0) return;
    }
    // A dropped body needs nothing here: the connection thread closes the sending side after
    // Serve. The final zero chunk is sent only when everything went out, so a dropped chunked body
    // stays visibly unfinished.
    if (variant.reset) m_socket.Abort();
    else if (variant.chunked && position == to) SendRaw("0\r\n\r\n");
}

// `n` counts the pieces and varies the size line: piece 0 with 7 bytes starts with "7;part=0",
// piece 1 with 65536 bytes with "10000". The size must not be 0, because a zero chunk ends the
// body.
bool RequestHandler::SendPiece(const uint8_t* data, size_t size, bool chunked, size_t n) {
    if (chunked) {
        // Upper- and lower-case sizes and an extension now and then, as servers send them.
        if (!SendRaw(Hex(size, n % 2 == 0) + (n % 3 == 0 ? ";part=" + std::to_string(n) : std::string()) + "\r\n"))
            return false;
    }
    if (m_socket.SendAll(data, size, m_state.stopEvent.Get(), kIdleTimeoutMs) != VxNet::IoResult::Ok) return false;
    return !chunked || SendRaw("\r\n");
}

bool RequestHandler::SendRaw(const std::string& text) {
    return m_socket.SendAll(text.data(), text.size(), m_state.stopEvent.Get(), kIdleTimeoutMs) == VxNet::IoResult::Ok;
}

void RequestHandler::WaitForStop() {
    // Stalled and empty answers count as held between these two calls just like "held" ones. The
    // wait has no time limit; it ends when the peer goes or the server stops.
    m_state.HoldBegins();
    HANDLE stop = m_state.stopEvent.Get();
    m_socket.WaitPeerOr(&stop, 1, INFINITE);
    m_state.HoldEnds();
}

bool RequestHandler::WaitForRelease() {
    m_state.HoldBegins();
    HANDLE signals[2] = {m_state.stopEvent.Get(), m_state.releaseEvent.Get()};
    int which = m_socket.WaitPeerOr(signals, 2, INFINITE);
    m_state.HoldEnds();
    // Index 1 is the release event. A stop or a lost peer gives another result, and SendBody then
    // gives up the transfer.
    return which == 1;
}

void RequestHandler::SendText(int status, const char* type, const std::string& body, const std::string& extraHeaders) {
    m_record.status = status;
    // The length is that of the full body even for HEAD, where the body itself is left out.
    if (SendHead(status, type, body.size(), extraHeaders) && !m_headOnly && !body.empty())
        m_socket.SendAll(body.data(), body.size(), m_state.stopEvent.Get(), kIdleTimeoutMs);
}

bool RequestHandler::SendHead(int status, const char* type, uint64_t length, const std::string& extraHeaders) {
    // An unsized answer carries neither a length nor chunked encoding, so only the close of the
    // connection marks its end.
    std::string framing = length == kChunkedLength   ? "Transfer-Encoding: chunked\r\n"
                          : length == kUnsizedLength ? std::string()
                                                     : LengthHeaders(length);
    // `extraHeaders` must consist of whole lines, each with its CRLF, because the next header
    // follows directly. "Connection: close" matches Serve, which answers one request and returns.
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
                       "\r\nServer: VexanorDemoServer\r\nContent-Type: " + type + "\r\n" + framing + extraHeaders +
                       "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    // Each in a send of its own, as a server that answers while it works sends them.
    if (m_answerFlaws.interim) {
        for (const char* interim : {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 102 Processing\r\n\r\n",
                                    "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n"}) {
            if (!SendRaw(interim)) return false;
        }
    }
    if (m_answerFlaws.switching && !SendRaw("HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nUpgrade: vexanor\r\n\r\n"))
        return false;
    // Only the final head is trickled; interim answers have already gone out at full speed.
    if (m_answerFlaws.trickled) return SendTrickled(head);
    return m_socket.SendAll(head.data(), head.size(), m_state.stopEvent.Get(), kIdleTimeoutMs) == VxNet::IoResult::Ok;
}

std::string RequestHandler::LengthHeaders(uint64_t length) const {
    // For 1000 bytes the conflicting cases announce 1000 and 500, while "samelengths" repeats 1000
    // three times in two headers, so its values never disagree.
    const std::string whole = std::to_string(length), half = std::to_string(length / 2);
    switch (m_answerFlaws.lengthFlaw) {
    case LengthFlaw::Two: return "Content-Length: " + whole + "\r\nContent-Length: " + half + "\r\n";
    case LengthFlaw::List: return "Content-Length: " + whole + ", " + half + "\r\n";
    case LengthFlaw::Same: return "Content-Length: " + whole + ", " + whole + "\r\nContent-Length: " + whole + "\r\n";
    case LengthFlaw::Signed: return "Content-Length: +" + whole + "\r\n";
    case LengthFlaw::Overflow: return "Content-Length: " + std::string(20, '0') + whole + "\r\n";
    case LengthFlaw::None: break;
    }
    return "Content-Length: " + whole + "\r\n";
}

// A byte, then a pause, until the head is out, the peer is gone or the server stops.
bool RequestHandler::SendTrickled(const std::string& text) {
    for (char ch : text) {
        // Each byte restarts a client's idle timer, while a head of 300 bytes takes about a minute
        // at 200 ms per byte.
        if (m_socket.SendAll(&ch, 1, m_state.stopEvent.Get(), kIdleTimeoutMs) != VxNet::IoResult::Ok) return false;
        if (::WaitForSingleObject(m_state.stopEvent.Get(), kTrickleGapMs) == WAIT_OBJECT_0) return false;
    }
    return true;
}

}  // namespace VxDemo
