// A non-owning handle of one node (element or text) of a parsed skin XML tree.
#pragma once

#include "DuiXmlAttribute.h"

// Valid only while the DuiXmlDocument that parsed the tree lives. Every accessor of a
// null handle answers a null handle or "", so callers may chain them without tests.
class DuiXmlNode {
public:
    DuiXmlNode() = default;
    ~DuiXmlNode() = default;

    void Attach(pugi::xml_node node) { m_node = node; }
    BOOL IsValid() const { return m_node ? TRUE : FALSE; }

    // The element name; "" for a text node.
    LPCWSTR GetName() const { return m_node.name(); }
    // The text of a text node; "" for an element.
    LPCWSTR GetValue() const { return m_node.value(); }

    DuiXmlNode GetFirstChild() const { return Wrap(m_node.first_child()); }
    DuiXmlNode GetLastChild() const { return Wrap(m_node.last_child()); }
    DuiXmlNode GetNextSibling() const { return Wrap(m_node.next_sibling()); }
    // Names compare exactly and case-sensitively.
    DuiXmlNode GetChild(LPCWSTR name) const { return Wrap(m_node.child(name)); }
    DuiXmlNode GetNextSiblingNamed(LPCWSTR name) const { return Wrap(m_node.next_sibling(name)); }

    // The document node of the tree that holds this node; null for a null handle.
    pugi::xml_node GetTreeRoot() const { return m_node.root(); }

    DuiXmlAttribute GetFirstAttribute() const;
    DuiXmlAttribute GetAttribute(LPCWSTR name) const;

private:
    static DuiXmlNode Wrap(pugi::xml_node node);

    pugi::xml_node m_node;  // not owned: lives in the document's tree
};
