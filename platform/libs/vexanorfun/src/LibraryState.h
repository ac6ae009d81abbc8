// What the function library remembers across restarts: installed programs, pending and
// ignored updates and the download history. Kept in a small XML file of its own.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Catalogue;

struct HistoryEntry {
    int id = 0;
    std::wstring path;  // empty until the download's notice names the file
};

class LibraryState {
public:
    // The machine as the catalogue describes it at first start.
    void ResetToCatalogue(const Catalogue& catalogue);

    enum class LoadResult { Loaded, Missing, Damaged };
    // Reads the bytes of a state file; ids the catalogue does not know are dropped. Bytes that
    // cannot be parsed or are not a state file answer Damaged and leave the state untouched.
    // `sequence` is the number of the change the file was written for (0 in a file of older
    // builds).
    LoadResult FromXml(const std::string& bytes, const Catalogue& catalogue, std::wstring& error, uint64_t& sequence);
    // Whether the bytes are a whole state file, whatever catalogue reads them.
    static bool ReadsWhole(const std::string& bytes);
    // The bytes of the state file (UTF-8 XML) for the change numbered `sequence`.
    std::string ToXml(uint64_t sequence) const;

    const std::vector<int>& Installed() const { return m_installed; }
    bool IsInstalled(int id) const;
    void MarkInstalled(int id);
    void MarkUninstalled(int id);

    bool HasPendingUpdate(int id) const { return m_pendingUpdates.count(id) != 0; }
    bool IsIgnored(int id) const { return m_ignored.count(id) != 0; }
    void Ignore(int id) { m_ignored.insert(id); }
    // An installed program whose update is neither applied nor ignored.
    bool OffersUpdate(int id) const { return IsInstalled(id) && HasPendingUpdate(id) && !IsIgnored(id); }

    const std::vector<HistoryEntry>& History() const { return m_history; }
    void NoteDownloadStart(int id);
    void NoteDownloadFile(int id, const std::wstring& path);
    void ClearHistory() { m_history.clear(); }

private:
    HistoryEntry* FindHistory(int id);

    std::vector<int> m_installed;  // in the order they were installed
    std::set<int> m_pendingUpdates;
    std::set<int> m_ignored;
    std::vector<HistoryEntry> m_history;
};
