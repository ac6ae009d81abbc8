/*
 * Holds what is installed, which updates are pending or ignored, and the download history, and
 * turns all of it to and from XML. A state starts from the catalogue or from FromXml, is changed
 * through the Mark and Note methods, and is written out by ToXml. Nothing here takes a lock or
 * touches the disk, so callers handle both.
 */
#include "LibraryState.h"

#include "Catalogue.h"
#include "FunLog.h"
#include "TextUtil.h"

#include <windows.h>

#include <algorithm>

#include <pugixml.hpp>

using namespace VexanorFunText;

void LibraryState::ResetToCatalogue(const Catalogue& catalogue) {
    m_installed = catalogue.InitiallyInstalled();
    m_pendingUpdates.clear();
    for (const UpdateOffer& offer : catalogue.Updates()) m_pendingUpdates.insert(offer.id);
    m_ignored.clear();
    m_history.clear();
}

// Checks only that the XML parses and its root carries version 1; ids are not compared with a
// catalogue. A missing root or attribute reads as 0 and so fails.
bool LibraryState::ReadsWhole(const std::string& bytes) {
    pugi::xml_document document;
    return document.load_buffer(bytes.data(), bytes.size()) &&
           document.child(L"vexanorfunstate").attribute(L"version").as_int() == 1;
}

LibraryState::LoadResult LibraryState::FromXml(const std::string& bytes, const Catalogue& catalogue,
                                               std::wstring& error, uint64_t& sequence) {
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
    if (!parsed) {
        error = FromUtf8(parsed.description()) + L" at byte " + std::to_wstring(parsed.offset);
        return LoadResult::Damaged;
    }
    pugi::xml_node root = document.child(L"vexanorfunstate");
    if (!root || root.attribute(L"version").as_int() != 1) {
        error = L"not a state file of version 1";
        return LoadResult::Damaged;
    }
    // Everything is read into a separate object and assigned at the end, so a Damaged result
    // leaves both this state and the caller's sequence as they were.
    LibraryState loaded;
    for (pugi::xml_node node : root.child(L"installed").children(L"soft")) {
        int id = node.attribute(L"id").as_int();
        // Ids the catalogue no longer knows are dropped silently, and a repeated id is added once.
        if (catalogue.Knows(id)) loaded.MarkInstalled(id);
    }
    // Has to come after the installed list: MarkInstalled erases the id's pending update, so
    // reading in the other order would lose pending entries of installed software.
    for (pugi::xml_node node : root.child(L"updates").children(L"pending")) {
        int id = node.attribute(L"id").as_int();
        if (catalogue.FindUpdate(id)) loaded.m_pendingUpdates.insert(id);
    }
    for (pugi::xml_node node : root.child(L"ignored").children(L"soft")) {
        int id = node.attribute(L"id").as_int();
        if (catalogue.FindUpdate(id)) loaded.m_ignored.insert(id);
    }
    for (pugi::xml_node node : root.child(L"history").children(L"download")) {
        int id = node.attribute(L"id").as_int();
        // A missing or unreadable id reads as 0 and is skipped. If an id occurs twice, the first
        // keeps its place in the list and the last path wins.
        if (id != 0) loaded.NoteDownloadFile(id, node.attribute(L"path").as_string());
    }
    *this = loaded;
    // A file without a sequence attribute counts as sequence 0.
    sequence = root.attribute(L"sequence").as_ullong(0);
    return LoadResult::Loaded;
}

namespace {

struct StringWriter : pugi::xml_writer {
    std::string bytes;
    // pugixml may hand over the document in several pieces, so each is appended rather than
    // replacing the last.
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

}  // namespace

// Element and attribute names must match those FromXml reads. The sequence comes from the caller,
// as the state does not store one.
std::string LibraryState::ToXml(uint64_t sequence) const {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(L"vexanorfunstate");
    root.append_attribute(L"version") = 1;
    root.append_attribute(L"sequence") = static_cast<unsigned long long>(sequence);
    pugi::xml_node installed = root.append_child(L"installed");
    for (int id : m_installed) installed.append_child(L"soft").append_attribute(L"id") = id;
    pugi::xml_node updates = root.append_child(L"updates");
    for (int id : m_pendingUpdates) updates.append_child(L"pending").append_attribute(L"id") = id;
    pugi::xml_node ignored = root.append_child(L"ignored");
    for (int id : m_ignored) ignored.append_child(L"soft").append_attribute(L"id") = id;
    pugi::xml_node history = root.append_child(L"history");
    for (const HistoryEntry& entry : m_history) {
        pugi::xml_node download = history.append_child(L"download");
        download.append_attribute(L"id") = entry.id;
        download.append_attribute(L"path") = entry.path.c_str();
    }
    StringWriter writer;
    document.save(writer, L"  ", pugi::format_default, pugi::encoding_utf8);
    return writer.bytes;
}

bool LibraryState::IsInstalled(int id) const {
    return std::find(m_installed.begin(), m_installed.end(), id) != m_installed.end();
}

void LibraryState::MarkInstalled(int id) {
    if (!IsInstalled(id)) m_installed.push_back(id);
    // An installer from the catalogue is always its newest version.
    m_pendingUpdates.erase(id);
}

// An id that is not installed changes nothing in the list. The ignored mark and the download
// history are kept.
void LibraryState::MarkUninstalled(int id) {
    m_installed.erase(std::remove(m_installed.begin(), m_installed.end(), id), m_installed.end());
    m_pendingUpdates.erase(id);
}

// Returns a pointer into m_history so that callers edit the entry in place, or null when the id
// has none.
HistoryEntry* LibraryState::FindHistory(int id) {
    for (HistoryEntry& entry : m_history)
        if (entry.id == id) return &entry;
    return nullptr;
}

// An id has at most one entry, and an empty path means no file is noted yet. Starting 7, 9 and
// then 7 again leaves the order 7, 9 and clears the path of 7.
void LibraryState::NoteDownloadStart(int id) {
    if (HistoryEntry* entry = FindHistory(id)) {
        entry->path.clear();
        return;
    }
    m_history.push_back(HistoryEntry{id, std::wstring()});
}

// Also works without an earlier NoteDownloadStart, which is how FromXml rebuilds the history.
void LibraryState::NoteDownloadFile(int id, const std::wstring& path) {
    if (HistoryEntry* entry = FindHistory(id)) {
        entry->path = path;
        return;
    }
    m_history.push_back(HistoryEntry{id, path});
}
