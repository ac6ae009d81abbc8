/*
 * Turns the XML data file into in-memory tables and answers lookups on them. Load fills the
 * software list together with two indexes, one by id and one by record word, that hold positions
 * in that list. The software is read before the installed programs and the update offers, because
 * both are checked against it. The Find methods answer pointers into the tables, or null when
 * nothing matches, and such a pointer dies with the next Load, which empties everything first.
 */
#include "Catalogue.h"

#include "TextUtil.h"

#include <pugixml.hpp>

using namespace VexanorFunText;

// Assigning a fresh object also puts the settings back to their defaults and empties both indexes,
// so no position can outlive the list it points into.
void Catalogue::Clear() {
    *this = Catalogue();
}

bool Catalogue::Load(const std::wstring& path, std::wstring& error) {
    Clear();
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_file(path.c_str());
    if (!parsed) {
        error = L"cannot read " + path + L": " + FromUtf8(parsed.description());
        return false;
    }
    pugi::xml_node root = document.child(L"vexanorfun");
    if (!root) {
        error = path + L" has no element vexanorfun";
        return false;
    }
    // Attributes missing from the file fall back to the values given here: no delays, synchronous
    // callbacks, and category 100 for the installed list.
    m_settings.readyListMs = root.attribute(L"readyListMs").as_int(0);
    m_settings.readyHomeMs = root.attribute(L"readyHomeMs").as_int(0);
    m_settings.asyncCallbacks = root.attribute(L"asyncCallbacks").as_int(0) != 0;
    m_settings.callbackDelayMs = root.attribute(L"callbackDelayMs").as_int(0);
    m_settings.installedCategoryId = root.attribute(L"installedCategoryId").as_int(100);
    m_settings.installedCategoryName = root.attribute(L"installedCategoryName").as_string(L"全部软件");

    for (pugi::xml_node node : root.child(L"categories").children(L"category")) {
        CatalogueCategory category;
        category.id = node.attribute(L"id").as_int();
        category.name = node.attribute(L"name").as_string();
        category.all = node.attribute(L"all").as_int(0) != 0;
        m_categories.push_back(category);
    }
    for (pugi::xml_node node : root.child(L"software").children(L"soft")) {
        CatalogueSoft soft;
        // A missing id reads as 0, which the check below refuses.
        soft.id = node.attribute(L"id").as_int();
        soft.recordWord = node.attribute(L"word").as_int();
        soft.categoryId = node.attribute(L"category").as_int();
        soft.scoreTimes10 = node.attribute(L"score").as_int();
        soft.flags = node.attribute(L"flags").as_int();
        soft.size = node.attribute(L"size").as_llong();
        soft.releaseTime = node.attribute(L"time").as_llong();
        soft.downloads = node.attribute(L"downloads").as_llong();
        soft.url = node.attribute(L"url").as_string();
        soft.icon = node.attribute(L"icon").as_string();
        soft.name = node.attribute(L"name").as_string();
        soft.description = node.attribute(L"description").as_string();
        // Ids and record words share one key space at uninstall time, so neither may repeat
        // and no word may equal an id.
        if (soft.id == 0 || m_softById.count(soft.id) || m_softByWord.count(soft.recordWord) ||
            m_softById.count(soft.recordWord) || m_softByWord.count(soft.id)) {
            // One clash fails the whole load. With software 5 using word 1005, a later software
            // 1005 is refused, since an uninstall given 1005 could mean either of them.
            error = L"software " + std::to_wstring(soft.id) + L" repeats an id or record word";
            Clear();
            return false;
        }
        // The size before push_back is the position this record is about to take.
        m_softById[soft.id] = m_software.size();
        m_softByWord[soft.recordWord] = m_software.size();
        m_software.push_back(soft);
    }
    for (pugi::xml_node node : root.child(L"installed").children()) {
        int id = node.attribute(L"id").as_int();
        if (std::wstring(node.name()) == L"program") {
            // An installed program of the catalogue adds no record, it just lends its text to the
            // software already read. An unknown id is skipped and does not count as installed.
            auto found = m_softById.find(id);
            if (found == m_softById.end()) continue;
            m_software[found->second].installedText = node.attribute(L"text").as_string();
        } else if (std::wstring(node.name()) == L"local") {
            LocalProgram local;
            local.id = id;
            local.flags = node.attribute(L"flags").as_int(0x8001);
            local.name = node.attribute(L"name").as_string();
            local.text = node.attribute(L"text").as_string();
            local.icon = node.attribute(L"icon").as_string();
            // Tested before anything is stored: an id already used by software or by an earlier
            // local program is dropped, so FindSoft and FindLocal cannot both answer for one id.
            if (id == 0 || Knows(id)) continue;
            m_locals.push_back(local);
        } else {
            continue;
        }
        // Reached by accepted entries of both kinds, in the order of the file.
        m_initiallyInstalled.push_back(id);
    }
    for (pugi::xml_node node : root.child(L"updates").children(L"update")) {
        UpdateOffer offer;
        offer.id = node.attribute(L"id").as_int();
        offer.official = node.attribute(L"official").as_int(0) != 0;
        offer.version = node.attribute(L"version").as_string();
        offer.whatsNew = node.attribute(L"whatsnew").as_string();
        // Local programs cannot have an offer, since the id must belong to catalogue software.
        if (FindSoft(offer.id)) m_updates.push_back(offer);
    }
    return true;
}

const CatalogueCategory* Catalogue::FindCategory(int id) const {
    for (const CatalogueCategory& category : m_categories)
        if (category.id == id) return &category;
    return nullptr;
}

const CatalogueSoft* Catalogue::FindSoft(int id) const {
    auto found = m_softById.find(id);
    return found == m_softById.end() ? nullptr : &m_software[found->second];
}

const CatalogueSoft* Catalogue::FindSoftByWord(int recordWord) const {
    auto found = m_softByWord.find(recordWord);
    return found == m_softByWord.end() ? nullptr : &m_software[found->second];
}

const CatalogueSoft* Catalogue::FindSoftByFileName(const std::wstring& fileName) const {
    // A record without a url may have an empty file name, and an empty argument must not match it.
    if (fileName.empty()) return nullptr;
    for (const CatalogueSoft& soft : m_software)
        if (EqualsNoCase(FileNameOf(soft.url), fileName)) return &soft;
    return nullptr;
}

const LocalProgram* Catalogue::FindLocal(int id) const {
    for (const LocalProgram& local : m_locals)
        if (local.id == id) return &local;
    return nullptr;
}

const UpdateOffer* Catalogue::FindUpdate(int id) const {
    for (const UpdateOffer& offer : m_updates)
        if (offer.id == id) return &offer;
    return nullptr;
}
