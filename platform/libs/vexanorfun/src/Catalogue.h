// The demo catalogue of the function library, read once from its XML data file: categories,
// software, the programs installed at first start and the update offers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CatalogueCategory {
    int id = 0;
    std::wstring name;
    bool all = false;  // lists every program of the catalogue
};

struct CatalogueSoft {
    int id = 0;
    int recordWord = 0;
    int categoryId = 0;
    int scoreTimes10 = 0;
    int flags = 0;
    int64_t size = 0;
    int64_t releaseTime = 0;
    int64_t downloads = 0;
    std::wstring url;  // relative to the content server's root
    std::wstring icon;
    std::wstring name;
    std::wstring description;
    std::wstring installedText;  // shown by the installed list
};

// A program on the machine that the catalogue does not know.
struct LocalProgram {
    int id = 0;
    int flags = 0;
    std::wstring name;
    std::wstring text;
    std::wstring icon;
};

struct UpdateOffer {
    int id = 0;
    bool official = false;
    std::wstring version;
    std::wstring whatsNew;
};

// Behaviour switches the data file carries, so the demo feels like the real library.
struct CatalogueSettings {
    int readyListMs = 0;
    int readyHomeMs = 0;
    bool asyncCallbacks = false;
    int callbackDelayMs = 0;
    int installedCategoryId = 100;
    std::wstring installedCategoryName = L"全部软件";
};

class Catalogue {
public:
    // Reads the file; on failure the catalogue is empty and error says why.
    bool Load(const std::wstring& path, std::wstring& error);

    const CatalogueSettings& Settings() const { return m_settings; }
    const std::vector<CatalogueCategory>& Categories() const { return m_categories; }
    const std::vector<CatalogueSoft>& Software() const { return m_software; }
    const std::vector<int>& InitiallyInstalled() const { return m_initiallyInstalled; }
    const std::vector<UpdateOffer>& Updates() const { return m_updates; }

    const CatalogueCategory* FindCategory(int id) const;
    const CatalogueSoft* FindSoft(int id) const;
    const CatalogueSoft* FindSoftByWord(int recordWord) const;
    const CatalogueSoft* FindSoftByFileName(const std::wstring& fileName) const;
    const LocalProgram* FindLocal(int id) const;
    const UpdateOffer* FindUpdate(int id) const;
    bool Knows(int id) const { return FindSoft(id) || FindLocal(id); }

private:
    void Clear();

    CatalogueSettings m_settings;
    std::vector<CatalogueCategory> m_categories;
    std::vector<CatalogueSoft> m_software;
    std::vector<LocalProgram> m_locals;
    std::vector<int> m_initiallyInstalled;
    std::vector<UpdateOffer> m_updates;
    std::map<int, size_t> m_softById;
    std::map<int, size_t> m_softByWord;
};
