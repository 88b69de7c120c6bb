#pragma once

#include "router/FBXMLNode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QXmlStreamReader>

#include <deque>
#include <memory>
#include <vector>

namespace rz {

// Reads one router document into a tree of FBXMLNode: namespace processing off (prefixes
// stay part of the names), character data and CDATA appended untrimmed to the innermost
// open element.
//
// Router documents are outside input, so the reader refuses what a telephone never needs:
// any document type declaration (no entity is ever expanded, so a "billion laughs" costs
// nothing), and documents beyond the limits below. A refused or broken document gives no
// tree at all, never a partial one.
class XMLTreeBuilder {
public:
    struct Limits {
        qsizetype maxBytes = 20 * 1024 * 1024;
        int maxDepth = 128;
        // About 100 MB of tree at most; a phone book of 5,000 numbers holds some 60,000.
        qsizetype maxElements = 500'000;
    };

    enum class Failure { none, malformed, documentTypeDeclaration, tooLarge, tooDeep, tooManyElements };

    XMLTreeBuilder();
    explicit XMLTreeBuilder(Limits limits);

    // The whole document at once; null when it cannot be read or breaks a limit.
    static FBXMLNode::Ptr read(QByteArrayView document);
    static FBXMLNode::Ptr read(QByteArrayView document, Limits limits);

    // The document in pieces, as they arrive; then finish() gives the tree or null. The
    // document ends where its root element closes; pieces after that are not read.
    void add(QByteArrayView piece);
    FBXMLNode::Ptr finish();
    Failure failure() const { return failure_; }

private:
    void readAvailable();
    void fail(Failure why);
    QString intern(QStringView name);
    void appendText(FBXMLNode& node);

    Limits limits_;
    QXmlStreamReader reader_;
    qsizetype bytes_ = 0;
    qsizetype elements_ = 0;
    // Every node of the document, the root first; handed out whole with the root.
    std::shared_ptr<std::deque<FBXMLNode>> nodes_;
    std::vector<FBXMLNode*> stack_;
    // A document repeats a few names thousands of times: each is kept once.
    std::vector<QString> names_;
    std::vector<QString> blanks_;
    bool complete_ = false;
    Failure failure_ = Failure::none;
};

} // namespace rz
