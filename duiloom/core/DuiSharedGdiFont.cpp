#include "DuiSharedGdiFont.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Objects of one kind held weakly by their value: one is made for a value no holder keeps.
template <typename Value, typename Object>
class SharedGdiObjects {
public:
    template <typename Same, typename Make>
    std::shared_ptr<Object> Share(const Value& value, Same same, Make make)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [](const Entry& entry) { return entry.pObject.expired(); }),
                        m_entries.end());
        for (const Entry& entry : m_entries) {
            if (same(entry.value, value)) {
                if (std::shared_ptr<Object> pObject = entry.pObject.lock()) return pObject;
            }
        }
        auto pObject = std::make_shared<Object>();
        if (!make(*pObject, value)) return nullptr;
        m_entries.push_back({value, pObject});
        return pObject;
    }

private:
    struct Entry {
        Value value;
        std::weak_ptr<Object> pObject;
    };
    std::mutex m_lock;
    std::vector<Entry> m_entries;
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
    // Never destroyed: holders may outlive statics.
    static auto* s_pFonts = new SharedGdiObjects<LOGFONTW, CFont>;
    return s_pFonts->Share(logFont, SameFont,
                           [](CFont& font, const LOGFONTW& value) { return font.CreateFontIndirect(&value) != FALSE; });
}

std::shared_ptr<CBrush> DuiShareSolidBrush(COLORREF crColor)
{
    static auto* s_pBrushes = new SharedGdiObjects<COLORREF, CBrush>;
    return s_pBrushes->Share(
        crColor, [](COLORREF a, COLORREF b) { return a == b; },
        [](CBrush& brush, COLORREF value) { return brush.CreateSolidBrush(value) != FALSE; });
}
