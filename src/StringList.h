// An ordered list of byte strings, compared byte by byte.
#pragma once

#include <windows.h>

#include <list>
#include <string>
#include <vector>

class StringList {
public:
    std::vector<std::string>& Items() { return m_items; }
    const std::vector<std::string>& Items() const { return m_items; }
    size_t Size() const { return m_items.size(); }
    void Add(const std::string& text) { m_items.push_back(text); }
    void Clear() { m_items.clear(); }

    std::string GetAt(size_t index) const;  // "" outside the list
    int Count(const std::string& text, BOOL caseSensitive) const;
    std::string Join(const std::string& separator) const;
    BOOL Remove(const std::string& text);
    // Each value stays once, where it occurred last.
    void RemoveDuplicates();
    // 0 ascending, 1 descending (stable); any other order leaves the list as it is.
    void Sort(int order);
    std::list<std::string> ToList() const;
    void AppendAll(const StringList& other);

private:
    std::vector<std::string> m_items;
};
