/*
 * Implements the look-ups on a parsed router document, which walk the child pointers and compare
 * local names. The results are bare pointers into the tree, valid only while its root is held.
 */
#include "router/FBXMLNode.h"

namespace rz {

// lastIndexOf() gives -1 without a colon, so localStart_ becomes 0 and the whole name is local;
// for "s:Body" it is 2. It reads name_, which must stay declared before it.
FBXMLNode::FBXMLNode(QString name, Attributes attributes)
    : name_(std::move(name))
    , localStart_(name_.lastIndexOf(u':') + 1)
    , attributes_(std::move(attributes))
{
}

QString FBXMLNode::attribute(QStringView name) const
{
    for (const auto& [key, value] : attributes_) {
        if (key == name)
            return value;
    }
    return {};
}

const FBXMLNode* FBXMLNode::child(QStringView localName) const
{
    for (const FBXMLNode* c : children_) {
        if (c->localName() == localName)
            return c;
    }
    return nullptr;
}

QList<const FBXMLNode*> FBXMLNode::children(QStringView localName) const
{
    QList<const FBXMLNode*> found;
    for (const FBXMLNode* c : children_) {
        if (c->localName() == localName)
            found.append(c);
    }
    return found;
}

QList<const FBXMLNode*> FBXMLNode::descendants(QStringView localName) const
{
    QList<const FBXMLNode*> found;
    collect(localName, found);
    return found;
}

// Recursion is bounded by the tree builder's depth limit.
void FBXMLNode::collect(QStringView localName, QList<const FBXMLNode*>& into) const
{
    for (const FBXMLNode* c : children_) {
        if (c->localName() == localName)
            into.append(c);
        // Descends into matches too, so nested elements of the same name are found.
        c->collect(localName, into);
    }
}

const FBXMLNode* FBXMLNode::firstDescendant(QStringView localName) const
{
    for (const FBXMLNode* c : children_) {
        if (c->localName() == localName)
            return c;
        // Searches each child's whole subtree before the next sibling, which keeps the order of
        // descendants().
        if (const FBXMLNode* below = c->firstDescendant(localName))
            return below;
    }
    return nullptr;
}

QString FBXMLNode::childText(QStringView localName) const
{
    const FBXMLNode* c = child(localName);
    return c ? c->text_.trimmed() : QString();
}

} // namespace rz
