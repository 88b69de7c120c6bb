#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace rz {

// One element of a router document. Names keep their prefix ("s:Body"); look-ups compare the
// local name (after the last ":") with the whole argument, exactly.
//
// A tree is held through its root, a shared pointer that keeps every node of the document
// alive; the nodes themselves live together in one store of the tree builder, so a large
// document is neither built nor freed node by node.
class FBXMLNode {
public:
    using Ptr = std::shared_ptr<const FBXMLNode>;
    // An element has few attributes; a list is cheaper than a hash table for each of them.
    using Attributes = std::vector<std::pair<QString, QString>>;

    FBXMLNode(QString name, Attributes attributes);

    const QString& name() const { return name_; }
    QStringView localName() const { return QStringView(name_).sliced(localStart_); }
    // The element's attributes as written, names with their prefix.
    const Attributes& attributes() const { return attributes_; }
    // The value of the attribute with this name; a null string when there is none.
    QString attribute(QStringView name) const;
    // Character data and CDATA directly inside the element, in document order, untrimmed:
    // the white space between child elements belongs to it.
    const QString& text() const { return text_; }
    std::span<const FBXMLNode* const> children() const { return {children_.data(), children_.size()}; }

    // The first direct child with this local name, or null.
    const FBXMLNode* child(QStringView localName) const;
    // Every direct child with this local name, in document order.
    QList<const FBXMLNode*> children(QStringView localName) const;
    // Everything below this node with this local name, depth first, a parent before the
    // matches inside it; never the node itself.
    QList<const FBXMLNode*> descendants(QStringView localName) const;
    // The first of descendants(), without listing the rest.
    const FBXMLNode* firstDescendant(QStringView localName) const;

    // The text of child(name) trimmed of white space and line breaks; empty when missing.
    QString childText(QStringView localName) const;

    // For the tree builder.
    void appendChild(FBXMLNode* node) { children_.push_back(node); }
    void appendText(QStringView text) { text_.append(text); }
    void setText(const QString& text) { text_ = text; }

private:
    void collect(QStringView localName, QList<const FBXMLNode*>& into) const;

    QString name_;
    qsizetype localStart_ = 0;
    Attributes attributes_;
    QString text_;
    std::vector<FBXMLNode*> children_;
};

} // namespace rz
