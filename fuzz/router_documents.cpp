// Any bytes, read as each of the router's documents and URLs, never crash, never hang and
// never grow without bound; a document read whole or in two pieces gives the same tree.
#include "router/FritzBoxParsing.h"
#include "router/XMLTreeBuilder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool sameTree(const rz::FBXMLNode& a, const rz::FBXMLNode& b)
{
    if (a.name() != b.name() || a.attributes() != b.attributes() || a.text() != b.text()
        || a.children().size() != b.children().size())
        return false;
    for (std::size_t i = 0; i < a.children().size(); ++i) {
        if (!sameTree(*a.children()[i], *b.children()[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const auto whole = rz::XMLTreeBuilder::read(bytes);
    if (whole) {
        (void)whole->descendants(u"Call");
        (void)whole->firstDescendant(u"UPnPError");
        // In pieces the reader may stop at the root's end, so it accepts at least as much.
        rz::XMLTreeBuilder pieces;
        const qsizetype cut = size ? static_cast<qsizetype>(data[0]) % bytes.size() : 0;
        pieces.add(bytes.first(cut));
        pieces.add(bytes.sliced(cut));
        const auto split = pieces.finish();
        if (!split || !sameTree(*whole, *split))
            std::abort();
    }

    for (const rz::BoxCall& call : rz::FritzBoxParsing::callList(bytes))
        (void)call.title();
    const QString text = QString::fromUtf8(bytes);
    (void)rz::FritzBoxParsing::tamList(text);
    for (const rz::BoxMessage& message : rz::FritzBoxParsing::messages(bytes, 0, QStringLiteral("AB"))) {
        (void)message.id();
        (void)rz::FritzBoxParsing::recordingFile(message.path);
    }
    for (const rz::Contact& contact : rz::FritzBoxParsing::phonebook(bytes, QStringLiteral("0")))
        (void)contact.displayName();
    (void)rz::FritzBoxParsing::date(text);
    (void)rz::FritzBoxParsing::hoursMinutes(text);
    (void)rz::FritzBoxParsing::recordingFile(text);
    (void)rz::FritzBoxParsing::sid(text);
    return 0;
}
