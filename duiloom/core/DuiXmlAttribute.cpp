/*
 * Steps to the attribute that follows, giving a null handle after the last.
 */
#include "DuiXmlAttribute.h"

DuiXmlAttribute DuiXmlAttribute::GetNextAttribute() const
{
    DuiXmlAttribute next;
    next.Attach(m_attribute.next_attribute());
    return next;
}
