/*
 * Searches, joins, sorts and thins out a list of strings held in one vector; lookups that find
 * nothing answer with an empty string, zero or FALSE.
 */
#include "StringList.h"

#include <algorithm>

#include "StringUtil.h"

std::string StringList::GetAt(size_t index) const { return index < m_items.size() ? m_items[index] : std::string(); }

int StringList::Count(const std::string& text, BOOL caseSensitive) const
{
    // Lowered once here, while each item is lowered as it is compared; the stored items keep their
    // case.
    const std::string wanted = caseSensitive ? text : StringUtil::ToLower(text);
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [&](const std::string& item) {
        return (caseSensitive ? item : StringUtil::ToLower(item)) == wanted;
    }));
}

std::string StringList::Join(const std::string& separator) const
{
    std::string out;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0) out += separator;
        out += m_items[i];
    }
    return out;
}

// Only the first match goes; later equal items stay.
BOOL StringList::Remove(const std::string& text)
{
    auto found = std::find(m_items.begin(), m_items.end(), text);
    if (found == m_items.end()) return FALSE;
    m_items.erase(found);
    return TRUE;
}

void StringList::RemoveDuplicates()
{
    std::vector<std::string> kept;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // An item is kept only if no equal one follows: of a, b, a the first a is dropped, leaving
        // b, a. The search makes the cost quadratic in the list's size.
        if (std::find(m_items.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_items.end(), m_items[i]) == m_items.end())
            kept.push_back(m_items[i]);
    }
    m_items.swap(kept);
}

void StringList::Sort(int order)
{
    if (order == 0) std::stable_sort(m_items.begin(), m_items.end());
    if (order == 1) std::stable_sort(m_items.begin(), m_items.end(), std::greater<std::string>());
}

std::list<std::string> StringList::ToList() const { return std::list<std::string>(m_items.begin(), m_items.end()); }

void StringList::AppendAll(const StringList& other) { m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end()); }
