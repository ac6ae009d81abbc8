/*
 * Turns what a server said about a file into a short text of "key=value" lines and judges later
 * answers against it. FromHead fills a record from an answer, and WriteTo and ReadFrom carry it
 * through a handle the caller has opened. IfRange then picks the validator to send, while
 * SameValidators and SameVersion compare a new answer with the kept one. Text with a line break is
 * kept out of the validators in both directions.
 */
#include "PartRecord.h"

#include <windows.h>

#include <cstdlib>

#include "OwnedHandle.h"
#include "XldlBounds.h"

namespace VxXl {

namespace {

// The first call only measures and the second fills the buffer. A failed conversion gives an empty
// string.
std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], length, nullptr, nullptr);
    return narrow;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// Header values never hold line breaks, so one "key=value" per line is enough.
bool Clean(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

}  // namespace

const char PartRecord::kHeader[] = "xldl-part-record=1\n";

// Leaves out the literal's closing zero. It is defined here because the header declares the array
// without a size.
size_t PartRecord::HeaderLength() { return sizeof(kHeader) - 1; }

PartRecord PartRecord::FromHead(const std::wstring& url, const VxNet::HttpHead& head, int64_t total) {
    PartRecord record;
    record.url = url;
    // A value with a line break is dropped, so its field stays empty as if the server had not sent
    // it.
    if (Clean(head.etag)) record.etag = head.etag;
    if (Clean(head.lastModified)) record.lastModified = head.lastModified;
    if (Clean(head.date)) record.date = head.date;
    record.total = total;
    return record;
}

bool PartRecord::ReadFrom(HANDLE file, PartRecord& record) {
    record = PartRecord{};
    std::string text(kPartRecordBytes, '\0');
    DWORD read = 0;
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !::ReadFile(file, &text[0], kPartRecordBytes, &read, nullptr))
        return false;
    text.resize(read);
    if (!IsOwnForm(text)) return false;  // another program's file, or one from before the header
    bool hasUrl = false;
    for (size_t start = HeaderLength(); start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) return false;  // cut short while written
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t equals = line.find('=');
        if (equals == std::string::npos) return false;
        std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "url") {
            record.url = FromUtf8(value);
            hasUrl = true;
        } else if (key == "etag") {
            if (Clean(value)) record.etag = value;  // a CR would reach the request's If-Range
        } else if (key == "last-modified") {
            if (Clean(value)) record.lastModified = value;
        } else if (key == "date") {
            if (Clean(value)) record.date = value;
        } else if (key == "total") {
            // WriteTo writes an unknown number as an empty value; strtoll would turn that into 0,
            // a real length.
            record.total = value.empty() ? -1 : std::strtoll(value.c_str(), nullptr, 10);
        } else if (key == "part") {
            record.part = value.empty() ? -1 : std::strtoll(value.c_str(), nullptr, 10);
        }
    }
    // Without a URL line the record is refused, though fields read before may be filled: the
    // result counts, not the record.
    return hasUrl;
}

bool PartRecord::WriteTo(HANDLE file) const {
    std::string text = kHeader + std::string("url=") + ToUtf8(url) + "\netag=" + etag +
                       "\nlast-modified=" + lastModified + "\ndate=" + date +
                       "\ntotal=" + (total >= 0 ? std::to_string(total) : std::string()) +
                       "\npart=" + (part >= 0 ? std::to_string(part) : std::string()) + "\n";
    DWORD written = 0;
    LARGE_INTEGER start{};
    // The cut comes last and removes the tail of a longer old text. When "part=1000" becomes
    // "part=", the bytes "000" and a line break would remain, a line without '=' that ReadFrom
    // refuses.
    return ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
           ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size() && ::SetEndOfFile(file);
}

bool PartRecord::HasStrongDate() const {
    int64_t modified = 0, sent = 0;
    return VxNet::HttpAnswer::ReadDate(lastModified, modified) && VxNet::HttpAnswer::ReadDate(date, sent) &&
           sent >= modified + 1;
}

std::string PartRecord::IfRange() const {
    // A weak tag such as W/"a" fails here and, not being empty, also rules out the date below.
    if (HasStrongTag()) return etag;
    return etag.empty() && HasStrongDate() ? lastModified : std::string();
}

bool PartRecord::SameValidators(const VxNet::HttpHead& head) const {
    if (!etag.empty()) return head.etag == etag;
    // Two answers without any validator do not match, since nothing then vouches for them.
    return head.etag.empty() && !lastModified.empty() && head.lastModified == lastModified;
}

bool PartRecord::SameVersion(const VxNet::HttpHead& head, int64_t answerTotal, bool lenient) const {
    // Sizes are compared only when both are known: 1000 against 1200 fails even with equal tags,
    // -1 against 1200 goes on.
    if (total >= 0 && answerTotal >= 0 && total != answerTotal) return false;
    if (lenient && head.etag.empty() && head.lastModified.empty()) return true;
    if (HasStrongTag()) return head.etag == etag;
    // A weak kept tag is passed over, and the date decides.
    if (!lastModified.empty()) return head.lastModified == lastModified;
    return true;
}

}  // namespace VxXl
