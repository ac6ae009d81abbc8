// A non-owning handle of one attribute of a parsed skin XML tree.
#pragma once

#include <windows.h>

#include <pugixml.hpp>

// Valid only while the DuiXmlDocument that parsed the tree lives; copying copies the handle.
class DuiXmlAttribute {
public:
    DuiXmlAttribute() = default;
    ~DuiXmlAttribute() = default;

    void Attach(pugi::xml_attribute attribute) { m_attribute = attribute; }
    BOOL IsValid() const { return m_attribute ? TRUE : FALSE; }

    // Both answer "" for a null handle, never null.
    LPCWSTR GetName() const { return m_attribute.name(); }
    LPCWSTR GetValue() const { return m_attribute.value(); }

    DuiXmlAttribute GetNextAttribute() const;

private:
    pugi::xml_attribute m_attribute;  // not owned: lives in the document's tree
};
