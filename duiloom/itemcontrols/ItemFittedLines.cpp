#include "ItemFittedLines.h"

#include <functional>
#include <string_view>

size_t ItemFittedLines::KeyHash::operator()(const Key& key) const noexcept
{
    const size_t h = std::hash<std::wstring_view>()(std::wstring_view(key.strText.GetString(), key.strText.GetLength()));
    return h ^ ((static_cast<size_t>(key.uFontSerial) * 0x9E3779B1u) + static_cast<size_t>(key.nWidth) + (h << 6) +
                (h >> 2));
}

const CString& ItemFittedLines::Fit(const Gdiplus::Font& font, UINT uFontSerial, const CString& strText, int nWidth)
{
    Key key{strText, uFontSerial, nWidth};
    auto it = m_mapLines.find(key);
    if (it != m_mapLines.end()) return it->second;
    if (m_mapLines.size() >= kMaxEntries) m_mapLines.clear();
    if (m_pMeasure == nullptr) m_pMeasure = std::make_unique<CLineMeasure>();
    return m_mapLines.emplace(std::move(key), EllipsizeLine(*m_pMeasure, font, strText, nWidth)).first->second;
}
