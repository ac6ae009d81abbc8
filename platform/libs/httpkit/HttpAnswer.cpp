#include "HttpAnswer.h"

#include "HttpText.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace VxNet {

namespace HttpAnswer {

namespace {

// A field's lines as they came: the name in lower case, the value without the whitespace around it.
using Fields = std::vector<std::pair<std::string, std::string>>;

std::string Lower(const std::string& text) { return LowerAscii(text); }
std::string Trim(const std::string& text) { return TrimWhitespace(text); }

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool IsToken(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char ch : text) {
        if (!IsTokenChar(ch)) return false;
    }
    return true;
}

bool Refuse(HttpHead& head, const std::string& reason) {
    head.reason = reason;
    return false;
}

// Plain decimal digits only: no sign, no space, no hex, no more digits than a sum can take.
bool Number(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > kHeadNumberDigits || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// The items of a list field; empty items are no items (a recipient must accept them).
std::vector<std::string> Items(const std::string& list) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        std::string item = Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty()) items.push_back(item);
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

// "HTTP/1.x", one space, exactly three digits, one space, then a reason of visible
// characters, spaces and tabs, which a client does not read.
bool ReadStatusLine(const std::string& line, HttpHead& head) {
    if (line.size() < 13 || line.compare(0, 7, "HTTP/1.") != 0 || !IsDigit(line[7]) || line[8] != ' ' ||
        !IsDigit(line[9]) || !IsDigit(line[10]) || !IsDigit(line[11]) || line[12] != ' ')
        return Refuse(head, "no HTTP/1.x status line of three digits and a space");
    for (size_t i = 13; i < line.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(line[i]);
        if ((ch < 0x20 && ch != '\t') || ch == 0x7F) return Refuse(head, "a control character in the status line");
    }
    head.minorVersion = line[7] - '0';
    head.status = std::atoi(line.substr(9, 3).c_str());
    if (head.status < 100 || head.status > 599) return Refuse(head, "a status outside 100 to 599");
    return true;
}

// One field line, or the continuation of the one before (an obsolete fold, joined with a space).
bool ReadFieldLine(const std::string& line, Fields& fields, HttpHead& head) {
    if (line.empty()) return Refuse(head, "an empty line inside the head");
    if (line[0] == ' ' || line[0] == '\t') {
        if (fields.empty()) return Refuse(head, "a line led by whitespace before the first field");
        std::string& value = fields.back().second;
        value = Trim(value + " " + Trim(line));
        return true;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos) return Refuse(head, "a field line without a colon");
    std::string name = line.substr(0, colon);
    if (!IsToken(name)) return Refuse(head, "a field name that is no token (whitespace before its colon?)");
    std::string value = line.substr(colon + 1);
    if (value.find('\0') != std::string::npos) return Refuse(head, "a NUL in a field value");
    fields.emplace_back(Lower(name), Trim(value));
    return true;
}

// Every line of the field, in order, as one comma-separated list.
std::string Joined(const Fields& fields, const char* name, bool& present) {
    std::string list;
    present = false;
    for (const auto& field : fields) {
        if (field.first != name) continue;
        list += present ? ", " + field.second : field.second;
        present = true;
    }
    return list;
}

// A field that holds one value: given twice with different values, it says nothing for sure.
std::string Single(const Fields& fields, const char* name, int* count = nullptr) {
    std::string value;
    int seen = 0;
    for (const auto& field : fields) {
        if (field.first != name) continue;
        if (seen++ > 0 && field.second != value) value.clear();
        else value = field.second;
    }
    if (count) *count = seen;
    return value;
}

bool BodyFollows(int status) { return !(status >= 100 && status <= 199) && status != 204 && status != 304; }

// How long the body is, by the ordered rules a client follows (RFC 9112 section 6.3), one rule
// after another; the first that applies decides.
bool DecideBodyLength(const Fields& fields, HttpHead& head) {
    // 1. An interim answer, a 204 and a 304 end with their head (and this client sends no HEAD).
    if (!BodyFollows(head.status)) return true;
    // 2. A 2xx to CONNECT: this client sends none.
    bool coded = false, sized = false;
    const std::string codings = Joined(fields, "transfer-encoding", coded);
    const std::string lengths = Joined(fields, "content-length", sized);
    // 3. A transfer coding overrides a length; both at once is how answers are split or
    //    smuggled, and HTTP/1.0 has no transfer codings: either way the framing is faulty.
    if (coded) {
        if (head.minorVersion == 0) return Refuse(head, "Transfer-Encoding in an HTTP/1.0 answer");
        if (sized) return Refuse(head, "both Transfer-Encoding and Content-Length");
        // 4. Only chunked, once, is read: a body under any other coding is not the file's bytes,
        //    and one whose final coding is not chunked would be read until the close.
        const std::vector<std::string> items = Items(codings);
        if (items.empty()) return Refuse(head, "an empty Transfer-Encoding");
        for (const std::string& item : items) {
            if (Lower(item) != "chunked") return Refuse(head, "Transfer-Encoding " + item + ": only chunked is read");
        }
        if (items.size() > 1) return Refuse(head, "chunked applied more than once");
        head.chunked = true;
        return true;
    }
    // 5. A length that is no number, or several that differ, leaves the body's end unknown.
    // 6. One valid length is the body's.
    if (sized) {
        if (!ReadLength(lengths, head.contentLength)) return Refuse(head, "Content-Length not one plain number: " + lengths);
        return true;
    }
    // 7. (Requests only.) 8. Otherwise the close ends the body.
    return true;
}

// A content coding turns the file into other bytes (gzip, br...): only identity is the file.
bool ContentIsTheFile(const Fields& fields, HttpHead& head) {
    if (!BodyFollows(head.status)) return true;
    bool present = false;
    for (const std::string& item : Items(Joined(fields, "content-encoding", present))) {
        if (Lower(item) != "identity") return Refuse(head, "Content-Encoding " + item + ": not the file's bytes");
    }
    return true;
}

// The range unit is case-insensitive; it is followed by exactly one space.
bool TakeUnit(const std::string& value, std::string& rest) {
    static const char unit[] = "bytes ";
    if (value.size() < sizeof(unit) - 1) return false;
    for (size_t i = 0; i + 1 < sizeof(unit); ++i) {
        if (std::tolower(static_cast<unsigned char>(value[i])) != unit[i]) return false;
    }
    rest = value.substr(sizeof(unit) - 1);
    return true;
}

void ReadRepresentation(const Fields& fields, HttpHead& head) {
    int ranges = 0;
    const std::string range = Single(fields, "content-range", &ranges);
    ByteRange parsed;
    if (ranges == 1 && ReadRange(range, parsed)) {
        head.rangeStart = parsed.first;
        head.rangeEnd = parsed.last;
        head.rangeTotal = parsed.total;
    }
    for (const auto& field : fields) {
        if (field.first == "content-type") head.multipart = head.multipart || Lower(field.second).compare(0, 10, "multipart/") == 0;
    }
    head.etag = Single(fields, "etag");
    head.lastModified = Single(fields, "last-modified");
    head.date = Single(fields, "date");
    head.location = Single(fields, "location");
}

int MonthOf(const std::string& name) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        if (name == months[i]) return i + 1;
    }
    return 0;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

bool ReadHead(const std::string& text, HttpHead& head) {
    head = HttpHead{};
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) return Refuse(head, "a head line without CRLF");
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (lines.empty()) return Refuse(head, "no status line");
    for (const std::string& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos) return Refuse(head, "a bare CR or LF in the head");
    }
    if (!ReadStatusLine(lines[0], head)) return false;
    Fields fields;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!ReadFieldLine(lines[i], fields, head)) return false;
    }
    if (!DecideBodyLength(fields, head) || !ContentIsTheFile(fields, head)) return false;
    ReadRepresentation(fields, head);
    return true;
}

bool IsTokenChar(unsigned char ch) {
    return std::isalnum(ch) || (ch != 0 && std::strchr("!#$%&'*+-.^_`|~", ch) != nullptr);
}

bool IsInterim(int status) { return status >= 100 && status <= 199 && status != 101; }

bool ReadLength(const std::string& list, int64_t& length) {
    length = -1;
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        int64_t item = 0;
        if (!Number(Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)), item))
            return false;
        if (length >= 0 && item != length) return false;
        length = item;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

bool ReadRange(const std::string& value, ByteRange& range) {
    range = ByteRange{};
    std::string rest;
    if (!TakeUnit(Trim(value), rest)) return false;
    size_t slash = rest.find('/');
    if (slash == std::string::npos) return false;
    std::string span = rest.substr(0, slash), total = rest.substr(slash + 1);
    ByteRange read;
    bool ok = false;
    if (span == "*") {
        ok = Number(total, read.total);  // a 416's "bytes */total"
    } else {
        size_t dash = span.find('-');
        ok = dash != std::string::npos && Number(span.substr(0, dash), read.first) &&
             Number(span.substr(dash + 1), read.last) && read.last >= read.first &&
             (total == "*" || (Number(total, read.total) && read.last < read.total));
    }
    if (ok) range = read;
    return ok;
}

bool RangeIsTheRest(const HttpHead& head, int64_t asked, int64_t knownTotal, int64_t& total) {
    if (head.status != 206 || head.multipart || head.rangeStart < 0 || head.rangeStart != asked) return false;
    if (head.rangeTotal >= 0 && knownTotal >= 0 && head.rangeTotal != knownTotal) return false;
    total = knownTotal >= 0 ? knownTotal : head.rangeTotal;
    if (total < 0 || head.rangeEnd != total - 1) return false;
    return head.chunked || head.contentLength < 0 || head.contentLength == head.rangeEnd - head.rangeStart + 1;
}

bool WholeFitsRecord(int64_t length, int64_t recordedTotal) {
    return length < 0 || recordedTotal < 0 || length == recordedTotal;
}

bool ReadDate(const std::string& text, int64_t& seconds) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters in fixed places.
    static const char shape[] = "Www, 00 Mmm 0000 00:00:00 GMT";
    if (text.size() != sizeof(shape) - 1) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char want = shape[i];
        if (want == '0' ? !IsDigit(text[i]) : (want != 'W' && want != 'w' && want != 'M' && want != 'm' && text[i] != want))
            return false;
    }
    const auto at = [&](size_t pos, size_t count) { return std::atoi(text.substr(pos, count).c_str()); };
    const int month = MonthOf(text.substr(8, 3));
    const int day = at(5, 2), hour = at(17, 2), minute = at(20, 2), second = at(23, 2);
    if (month == 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
    seconds = DaysFromCivil(at(12, 4), month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

}  // namespace HttpAnswer

}  // namespace VxNet
