// Fetching what a page needs: loopback HTTP (the only network the stand-in touches) and local
// files, decoded to wide text by byte-order mark.
#pragma once

#include <string>

namespace PageFetch {

enum class Kind { Blank, Http, File, Refused };

// Where a URL or path points: "" and about:blank are blank; http to 127.0.0.1 or localhost
// is fetched; file: URLs and plain paths are read; anything else is refused unread.
Kind Classify(const std::wstring& url);

// The bytes at a URL or path; false on any failure (refused host, no answer within the
// time-out, a status other than 200, a missing file).
bool Fetch(const std::wstring& url, std::string& bytes);

// A reference of a page (href, src) made absolute against the page's URL.
std::wstring Resolve(const std::wstring& base, const std::wstring& reference);

// UTF-8 or UTF-16 by byte-order mark; UTF-8 without one when it is valid, else the ANSI code page.
std::wstring DecodeText(const std::string& bytes);

}  // namespace PageFetch
