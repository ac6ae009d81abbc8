/*
 * Parses skin XML into a pugixml tree and hands out handles into it. The three loaders share one
 * path: they reset the notice flag, replace null input with empty input and clear one parse
 * option. Each document is listed from construction to destruction, under a lock, so that
 * TakeFirstNotice can get from a bare node back to its document.
 */
#include "DuiXmlDocument.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Every live document, so that a node can tell which one holds it. Few live at once: the
// window being built and the files it includes.
std::mutex& LiveDocumentsLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<DuiXmlDocument*>& LiveDocuments()
{
    static std::vector<DuiXmlDocument*> documents;
    return documents;
}

// Skin attributes such as multi-line texts rely on tabs and line breaks surviving the parse.
unsigned int KeepAttributeWhitespace(unsigned int options)
{
    // parse_default carries this flag, which turns such characters into spaces; parse_minimal does
    // not, so it passes unchanged.
    return options & ~pugi::parse_wconv_attribute;
}

}  // namespace

DuiXmlDocument::DuiXmlDocument()
{
    std::lock_guard<std::mutex> lock(LiveDocumentsLock());
    LiveDocuments().push_back(this);
}

DuiXmlDocument::~DuiXmlDocument()
{
    // This body runs before the members are destroyed, so the document leaves the list while its
    // tree still exists.
    std::lock_guard<std::mutex> lock(LiveDocumentsLock());
    std::vector<DuiXmlDocument*>& documents = LiveDocuments();
    documents.erase(std::remove(documents.begin(), documents.end(), this), documents.end());
}

BOOL DuiXmlDocument::TakeFirstNotice(const DuiXmlNode& node, CString& strSource)
{
    const pugi::xml_node root = node.GetTreeRoot();
    std::lock_guard<std::mutex> lock(LiveDocumentsLock());
    for (DuiXmlDocument* pDocument : LiveDocuments()) {
        // Handles are equal when they point to the same node, so an equal root identifies the
        // holding document. A null node matches none.
        if (!root || pDocument->m_document != root) continue;
        // Tested and set under the one lock, so of two threads asking at once only one gets TRUE.
        if (pDocument->m_bNoticeTaken) return FALSE;
        pDocument->m_bNoticeTaken = TRUE;
        strSource = pDocument->m_strSource;
        return TRUE;
    }
    return FALSE;
}

pugi::xml_parse_result DuiXmlDocument::LoadText(LPCWSTR text, unsigned int options)
{
    m_bNoticeTaken = FALSE;
    if (!text)
        text = L"";
    // The size is in bytes, not characters: 10 characters are 20 bytes with Windows' 2-byte
    // wchar_t.
    return m_document.load_buffer(text, wcslen(text) * sizeof(wchar_t), KeepAttributeWhitespace(options),
                                  pugi::encoding_wchar);
}

pugi::xml_parse_result DuiXmlDocument::LoadFile(LPCWSTR path, unsigned int options, int encoding)
{
    m_bNoticeTaken = FALSE;
    if (!path)
        path = L"";
    return m_document.load_file(path, KeepAttributeWhitespace(options), static_cast<pugi::xml_encoding>(encoding));
}

pugi::xml_parse_result DuiXmlDocument::LoadBuffer(const void* data, size_t size, unsigned int options, int encoding)
{
    m_bNoticeTaken = FALSE;
    // Otherwise a null pointer with a size would have the parser read beyond the empty literal
    // passed below.
    if (!data)
        size = 0;
    return m_document.load_buffer(data ? data : "", size, KeepAttributeWhitespace(options),
                                  static_cast<pugi::xml_encoding>(encoding));
}

DuiXmlNode DuiXmlDocument::GetChild(LPCWSTR name) const
{
    DuiXmlNode node;
    node.Attach(m_document.child(name));
    return node;
}

int DuiXmlDocument::GetDocumentElementCount() const
{
    int nCount = 0;
    for (pugi::xml_node child = m_document.first_child(); child; child = child.next_sibling()) {
        // Other kinds of node, such as comments, can stand at the top level if the options keep
        // them.
        if (child.type() == pugi::node_element) ++nCount;
    }
    return nCount;
}

DuiXmlNode DuiXmlDocument::GetDocumentElement() const
{
    DuiXmlNode node;
    node.Attach(m_document.document_element());
    return node;
}
