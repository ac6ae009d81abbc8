/*
 * Judges the length and range values of an HTTP answer's head. ReadLength and ReadRange turn raw
 * header values into numbers through the strict parser Number, and RangeIsTheRest and
 * WholeFitsRecord compare such numbers with what the caller asked for or recorded. Nothing is kept
 * between calls. Throughout, -1 stands for a value that was not given, so a negative number is
 * tested for before it is compared.
 */
#include "AnswerCheck.h"

#include <cctype>
#include <cstdlib>

#include "HttpGet.h"

namespace VxNet {

namespace AnswerCheck {

namespace {

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Plain decimal digits only: no sign, no space, no hex, no more digits than a sum can take.
bool Number(const std::string& text, int64_t& value) {
    // The digit limit is checked before strtoll runs, so the conversion cannot overflow. On
    // refusal `value` is left untouched.
    if (text.empty() || text.size() > kHeadNumberDigits || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// The range unit is case-insensitive; it is followed by exactly one space.
bool TakeUnit(const std::string& value, std::string& rest) {
    static const char unit[] = "bytes ";
    if (value.size() < sizeof(unit) - 1) return false;
    // The unit is already lower case, so only the header's side is lowered. The bound leaves out
    // the array's terminator, giving six characters with the space.
    for (size_t i = 0; i + 1 < sizeof(unit); ++i) {
        if (std::tolower(static_cast<unsigned char>(value[i])) != unit[i]) return false;
    }
    rest = value.substr(sizeof(unit) - 1);
    return true;
}

bool ParseOneRange(const std::string& value, ByteRange& range) {
    std::string rest;
    if (!TakeUnit(Trim(value), rest)) return false;
    size_t slash = rest.find('/');
    if (slash == std::string::npos) return false;
    std::string span = rest.substr(0, slash), total = rest.substr(slash + 1);
    if (span == "*") return Number(total, range.total);  // a 416's "bytes */total"
    // Splitting at the first dash refuses signs too: "-5-9/20" has an empty first number.
    size_t dash = span.find('-');
    if (dash == std::string::npos || !Number(span.substr(0, dash), range.first) ||
        !Number(span.substr(dash + 1), range.last) || range.last < range.first)
        return false;
    if (total == "*") {
        range.total = -1;
        return true;
    }
    // Positions count from 0, so the last must stay below the total: "0-99/100" passes and
    // "0-100/100" fails.
    return Number(total, range.total) && range.last < range.total;
}

}  // namespace

bool IsInterim(int status) { return status >= 100 && status <= 199 && status != 101; }

bool ReadLength(const std::vector<std::string>& values, int64_t& length) {
    length = -1;
    for (const std::string& value : values) {
        size_t start = 0;
        for (;;) {
            // Each comma-separated item must be a number, so "5, 5" gives 5, while "5, 6" and "5,"
            // both fail, the latter for its empty last item.
            size_t comma = value.find(',', start);
            int64_t item = 0;
            if (!Number(Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)), item))
                return false;
            if (length >= 0 && item != length) return false;
            length = item;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return true;
}

bool ReadRange(const std::vector<std::string>& values, ByteRange& range) {
    range = ByteRange{};
    if (values.size() != 1) return false;
    if (ParseOneRange(values[0], range)) return true;
    // Parsing may have filled some fields before it failed; the reset keeps half a range from the
    // caller.
    range = ByteRange{};
    return false;
}

bool RangeIsTheRest(const HttpHead& head, int64_t asked, int64_t knownTotal, int64_t& total) {
    if (head.status != 206 || head.multipart || head.rangeStart < 0 || head.rangeStart != asked) return false;
    if (head.rangeTotal >= 0 && knownTotal >= 0 && head.rangeTotal != knownTotal) return false;
    // The caller's total wins over the range's. With neither known the answer is refused, as
    // nothing shows that the range reaches the file's end.
    total = knownTotal >= 0 ? knownTotal : head.rangeTotal;
    if (total < 0 || head.rangeEnd != total - 1) return false;
    // Both ends are inclusive, hence the + 1: asked from 100 of 300, the range 100-299 needs a
    // length of 200.
    return head.chunked || head.contentLength < 0 || head.contentLength == head.rangeEnd - head.rangeStart + 1;
}

bool WholeFitsRecord(int64_t length, int64_t recordedTotal) {
    return length < 0 || recordedTotal < 0 || length == recordedTotal;
}

}  // namespace AnswerCheck

}  // namespace VxNet
