#include "DuiXmlDocument.h"

namespace {

// Skin attributes such as multi-line texts rely on tabs and line breaks surviving the parse.
unsigned int KeepAttributeWhitespace(unsigned int options)
{
    return options & ~pugi::parse_wconv_attribute;
}

}  // namespace

pugi::xml_parse_result DuiXmlDocument::LoadText(LPCWSTR text, unsigned int options)
{
    if (!text)
        text = L"";
    return m_document.load_buffer(text, wcslen(text) * sizeof(wchar_t), KeepAttributeWhitespace(options),
                                  pugi::encoding_wchar);
}

pugi::xml_parse_result DuiXmlDocument::LoadFile(LPCWSTR path, unsigned int options, int encoding)
{
    if (!path)
        path = L"";
    return m_document.load_file(path, KeepAttributeWhitespace(options), static_cast<pugi::xml_encoding>(encoding));
}

pugi::xml_parse_result DuiXmlDocument::LoadBuffer(const void* data, size_t size, unsigned int options, int encoding)
{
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
