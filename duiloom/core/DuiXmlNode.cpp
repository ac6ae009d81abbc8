/*
 * Wraps the nodes and attributes pugixml finds in new handles; an attribute that is not there
 * gives one whose IsValid answers FALSE.
 */
#include "DuiXmlNode.h"

DuiXmlNode DuiXmlNode::Wrap(pugi::xml_node node)
{
    DuiXmlNode wrapped;
    wrapped.Attach(node);
    return wrapped;
}

DuiXmlAttribute DuiXmlNode::GetFirstAttribute() const
{
    DuiXmlAttribute attribute;
    attribute.Attach(m_node.first_attribute());
    return attribute;
}

DuiXmlAttribute DuiXmlNode::GetAttribute(LPCWSTR name) const
{
    DuiXmlAttribute attribute;
    attribute.Attach(m_node.attribute(name));
    return attribute;
}
