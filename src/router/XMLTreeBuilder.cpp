#include "router/XMLTreeBuilder.h"

#include <algorithm>

namespace rz {

XMLTreeBuilder::XMLTreeBuilder()
    : XMLTreeBuilder(Limits())
{
}

XMLTreeBuilder::XMLTreeBuilder(Limits limits)
    : limits_(limits)
    , nodes_(std::make_shared<std::deque<FBXMLNode>>())
{
    reader_.setNamespaceProcessing(false);
}

FBXMLNode::Ptr XMLTreeBuilder::read(QByteArrayView document)
{
    return read(document, Limits());
}

FBXMLNode::Ptr XMLTreeBuilder::read(QByteArrayView document, Limits limits)
{
    XMLTreeBuilder builder(limits);
    builder.add(document);
    return builder.finish();
}

void XMLTreeBuilder::add(QByteArrayView piece)
{
    if (failure_ != Failure::none || complete_)
        return;
    // Checked before the reader copies anything, so an oversized document costs no memory.
    if (piece.size() > limits_.maxBytes - bytes_)
        return fail(Failure::tooLarge);
    bytes_ += piece.size();
    reader_.addData(piece.toByteArray());
    readAvailable();
}

FBXMLNode::Ptr XMLTreeBuilder::finish()
{
    // The reader reports the end of the document when the root element closes at the end of
    // what it has; anything else (empty, inside an element, inside trailing markup) is broken.
    if (failure_ == Failure::none && !complete_)
        fail(Failure::malformed);
    if (failure_ != Failure::none || !nodes_)
        return nullptr;  // broken, or handed out already
    auto nodes = std::move(nodes_);
    const FBXMLNode* root = &nodes->front();
    return FBXMLNode::Ptr(std::move(nodes), root);
}

void XMLTreeBuilder::fail(Failure why)
{
    failure_ = why;
    stack_.clear();
    nodes_.reset();
    reader_.clear();
}

QString XMLTreeBuilder::intern(QStringView name)
{
    for (const QString& known : names_) {
        if (known == name)
            return known;
    }
    QString text = name.toString();
    if (names_.size() < 256)
        names_.push_back(text);
    return text;
}

// The line breaks and indentation between elements make up most texts of a document; like
// the names, each such text is kept once and shared.
void XMLTreeBuilder::appendText(FBXMLNode& node)
{
    const QStringView piece = reader_.text();
    const QString& text = node.text();
    constexpr qsizetype shortText = 32;
    if (!reader_.isWhitespace() || text.size() + piece.size() > shortText
        || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
        return node.appendText(piece);
    QChar joined[shortText];
    std::copy(text.begin(), text.end(), joined);
    std::copy(piece.begin(), piece.end(), joined + text.size());
    const QStringView whole(joined, text.size() + piece.size());
    for (const QString& known : blanks_) {
        if (known == whole)
            return node.setText(known);
    }
    node.setText(whole.toString());
    if (blanks_.size() < 256)
        blanks_.push_back(node.text());
}

void XMLTreeBuilder::readAvailable()
{
    while (failure_ == Failure::none && !complete_) {
        switch (reader_.readNext()) {
        case QXmlStreamReader::Invalid:
            // Not an error yet when the reader only waits for the next piece.
            if (reader_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                fail(Failure::malformed);
            return;
        case QXmlStreamReader::DTD:
            fail(Failure::documentTypeDeclaration);
            return;
        case QXmlStreamReader::EntityReference:
            // Only a declared entity could get here, and declarations are refused above.
            fail(Failure::malformed);
            return;
        case QXmlStreamReader::StartElement: {
            if (static_cast<qsizetype>(stack_.size()) >= limits_.maxDepth)
                return fail(Failure::tooDeep);
            if (++elements_ > limits_.maxElements)
                return fail(Failure::tooManyElements);
            if (stack_.empty() && !nodes_->empty())
                return fail(Failure::malformed);  // a second root; the reader says so too
            FBXMLNode::Attributes attributes;
            const QXmlStreamAttributes read = reader_.attributes();
            attributes.reserve(read.size());
            for (const QXmlStreamAttribute& a : read)
                attributes.emplace_back(intern(a.qualifiedName()), a.value().toString());
            FBXMLNode* node = &nodes_->emplace_back(intern(reader_.qualifiedName()), std::move(attributes));
            if (!stack_.empty())
                stack_.back()->appendChild(node);
            stack_.push_back(node);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!stack_.empty())
                appendText(*stack_.back());
            break;
        case QXmlStreamReader::EndElement:
            if (!stack_.empty())
                stack_.pop_back();
            break;
        case QXmlStreamReader::EndDocument:
            complete_ = !nodes_->empty();
            if (!complete_)
                fail(Failure::malformed);
            return;
        default:
            break;  // the declaration, comments, processing instructions
        }
    }
}

} // namespace rz
