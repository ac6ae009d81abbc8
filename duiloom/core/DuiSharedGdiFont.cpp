#include "DuiSharedGdiFont.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SharedFontEntry {
    LOGFONTW logFont;
    std::weak_ptr<CFont> pFont;
};

// Two descriptions are the same font when every field and the face name up to its end agree.
bool SameFont(const LOGFONTW& a, const LOGFONTW& b)
{
    return std::memcmp(&a, &b, offsetof(LOGFONTW, lfFaceName)) == 0 &&
           std::wcsncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

}  // namespace

std::shared_ptr<CFont> DuiShareGdiFont(const LOGFONTW& logFont)
{
    static std::mutex s_lock;
    static auto* s_pEntries = new std::vector<SharedFontEntry>;  // never destroyed: holders may outlive statics
    const std::lock_guard<std::mutex> hold(s_lock);
    std::vector<SharedFontEntry>& entries = *s_pEntries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const SharedFontEntry& entry) { return entry.pFont.expired(); }),
                  entries.end());
    for (const SharedFontEntry& entry : entries) {
        if (SameFont(entry.logFont, logFont)) {
            if (std::shared_ptr<CFont> pFont = entry.pFont.lock()) return pFont;
        }
    }
    auto pFont = std::make_shared<CFont>();
    if (!pFont->CreateFontIndirect(&logFont)) return nullptr;
    entries.push_back({logFont, pFont});
    return pFont;
}
