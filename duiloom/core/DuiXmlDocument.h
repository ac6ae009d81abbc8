// Owns one parsed skin XML tree (pugixml, wide-character build).
#pragma once

#include <afxstr.h>

#include "DuiXmlNode.h"

// Parse options the framework's loaders pass (pugixml flags).
constexpr unsigned int DUIXML_PARSE_FILE = pugi::parse_default;  // disk files and XML given as text
constexpr unsigned int DUIXML_PARSE_PACKAGE = pugi::parse_minimal;  // entries of the skin package

class DuiXmlDocument {
public:
    DuiXmlDocument();
    ~DuiXmlDocument();
    DuiXmlDocument(const DuiXmlDocument&) = delete;
    DuiXmlDocument& operator=(const DuiXmlDocument&) = delete;

    // Loading again frees the previous tree and every handle taken from it.
    // Both loads keep tabs and line breaks inside attribute values whatever the options.
    pugi::xml_parse_result LoadText(LPCWSTR text, unsigned int options);
    // encoding 0 detects it from the byte-order mark or the first characters.
    pugi::xml_parse_result LoadFile(LPCWSTR path, unsigned int options, int encoding);
    // Bytes held in memory (not copied, not kept), read exactly like a file of those bytes:
    // encoding 0 detects it the same way, so an XML file reads alike on disk and in a package.
    pugi::xml_parse_result LoadBuffer(const void* data, size_t size, unsigned int options, int encoding);

    // A top-level element by name; null when absent.
    DuiXmlNode GetChild(LPCWSTR name) const;
    // The first top-level element, whatever its name; null when there is none.
    DuiXmlNode GetDocumentElement() const;
    // How many top-level elements there are: well-formed XML has one.
    int GetDocumentElementCount() const;

    // What the tree was read from (a file name, or what XML text was for), for log lines
    // about its elements; "(XML text)" until a loader names it.
    void SetSourceName(LPCWSTR name) { m_strSource = name ? name : L""; }
    const CString& GetSourceName() const { return m_strSource; }
    // TRUE, with the source name, the first time it is asked for the document that holds
    // the node (each load starts afresh): one log line per document however often its
    // elements reach a bound. FALSE afterwards, and for a node of no live document.
    static BOOL TakeFirstNotice(const DuiXmlNode& node, CString& strSource);

private:
    pugi::xml_document m_document;  // owned: the tree and all its strings
    CString m_strSource = L"(XML text)";
    BOOL m_bNoticeTaken = FALSE;
};
