// The tree every router document is read into: names with prefixes, text as it stands, the
// look-ups, and the documents the reader refuses.
#include "router/FritzBoxParsing.h"
#include "router/XMLTreeBuilder.h"
#include "support/qt/FilesAndOutput.h"

#include <gtest/gtest.h>

namespace rz {
namespace xml_tree_test {

QByteArray testDocument(const char* name)
{
    return test::readFile(QStringLiteral(RZ_TEST_DATA_DIR "/") + QString::fromLatin1(name));
}

TEST(XMLTree, KeepsPrefixesInNamesAndLooksUpByLocalName)
{
    const auto root = XMLTreeBuilder::read(testDocument("soap-reply.xml"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), u"s:Envelope");
    EXPECT_EQ(root->localName(), u"Envelope");
    EXPECT_EQ(root->attribute(u"xmlns:s"), u"http://schemas.xmlsoap.org/soap/envelope/");
    EXPECT_EQ(root->attribute(u"s:encodingStyle"),
              u"http://schemas.xmlsoap.org/soap/encoding/");

    const FBXMLNode* body = root->child(u"Body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->name(), u"s:Body");
    // The argument is compared whole: a prefix in it matches nothing.
    EXPECT_EQ(root->child(u"s:Body"), nullptr);
    EXPECT_EQ(root->child(u"body"), nullptr);

    const FBXMLNode* response = body->child(u"GetCallListResponse");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->childText(u"NewCallListURL"),
              u"http://192.168.178.1:49000/calllist.lua?sid=8ab1b4b1c1d1e1f1&days=7");
}

TEST(XMLTree, JoinsCharacterDataCdataAndWhiteSpaceUntrimmed)
{
    const QByteArray document = "<?xml version=\"1.0\"?>\n<r>\n  a &amp; b<![CDATA[ <c> & ]]>d&#x20AC;<x>in x</x> tail\n</r>\n";
    const auto whole = XMLTreeBuilder::read(document);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->text(), u"\n  a & b <c> & d€ tail\n");
    ASSERT_EQ(whole->children().size(), 1u);
    EXPECT_EQ(whole->children()[0]->text(), u"in x");

    // The same document arriving one byte at a time: the reader reports its character data
    // in many pieces, and the text still comes out whole.
    XMLTreeBuilder builder;
    for (char byte : document)
        builder.add(QByteArrayView(&byte, 1));
    const auto pieces = builder.finish();
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->text(), whole->text());
    EXPECT_EQ(pieces->children()[0]->text(), u"in x");
}

TEST(XMLTree, ListsDescendantsDepthFirstWithoutTheNodeItself)
{
    const auto root = XMLTreeBuilder::read(
        "<a id=\"root\"><a id=\"1\"><b/><a id=\"2\"><a id=\"3\"/></a></a><c><a id=\"4\"/></c><p:a id=\"5\"/></a>");
    ASSERT_TRUE(root);
    auto ids = [](const QList<const FBXMLNode*>& nodes) {
        QStringList list;
        for (const FBXMLNode* n : nodes)
            list.append(n->attribute(u"id"));
        return list;
    };
    EXPECT_EQ(ids(root->descendants(u"a")), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ids(root->children(u"a")), QStringList({"1", "5"}));
    const FBXMLNode* first = root->child(u"a");
    ASSERT_TRUE(first);
    EXPECT_EQ(ids(first->descendants(u"a")), QStringList({"2", "3"}));
    EXPECT_EQ(ids({root->firstDescendant(u"a")}), QStringList({"1"}));
    EXPECT_TRUE(root->descendants(u"none").isEmpty());
}

TEST(XMLTree, GivesNoTreeForBrokenDocuments)
{
    const QByteArray broken[] = {
        "",
        "   \n",
        "<a>",
        "<a></b>",
        "just text",
        "<a/><b/>",
        "<a/><b",
        "<a/><!-- open",
        "<a>&undeclared;</a>",
        "<a>\xff\xfe</a>",
        "<?xml version=\"1.0\"?>",
    };
    for (const QByteArray& document : broken)
        EXPECT_EQ(XMLTreeBuilder::read(document), nullptr) << document.toStdString();
}

// No entity is ever expanded: any document type declaration refuses the whole document,
// before the first entity reference is looked at.
TEST(XMLTree, RefusesEveryDocumentTypeDeclaration)
{
    for (const char* name : {"billion-laughs.xml", "external-entity.xml"}) {
        XMLTreeBuilder builder;
        builder.add(testDocument(name));
        EXPECT_EQ(builder.finish(), nullptr) << name;
        EXPECT_EQ(builder.failure(), XMLTreeBuilder::Failure::documentTypeDeclaration) << name;
    }
    EXPECT_EQ(XMLTreeBuilder::read("<!DOCTYPE r><r/>"), nullptr);

    // The parsers hand such a document back as nothing at all.
    const QByteArray laughs = testDocument("billion-laughs.xml");
    EXPECT_TRUE(FritzBoxParsing::callList(laughs).isEmpty());
    EXPECT_TRUE(FritzBoxParsing::messages(laughs, 0, QStringLiteral("AB")).isEmpty());
    EXPECT_TRUE(FritzBoxParsing::tamList(QString::fromUtf8(laughs)).isEmpty());
    EXPECT_TRUE(FritzBoxParsing::phonebook(laughs, QStringLiteral("0")).isEmpty());
}

TEST(XMLTree, RefusesADocumentOverTwentyMegabytesBeforeReadingIt)
{
    // 30 MB of a perfectly good call list.
    const QByteArray entry = "<Call><Id>1</Id><Type>1</Type><Caller>030 5550101</Caller></Call>\n";
    QByteArray document = "<root>\n";
    while (document.size() < 30 * 1024 * 1024)
        document += entry;
    document += "</root>";

    XMLTreeBuilder builder;
    builder.add(document);
    EXPECT_EQ(builder.finish(), nullptr);
    EXPECT_EQ(builder.failure(), XMLTreeBuilder::Failure::tooLarge);
    EXPECT_TRUE(FritzBoxParsing::callList(document).isEmpty());

    // Arriving in pieces, a document of few elements (one long text) is given up at the piece
    // that crosses the limit.
    XMLTreeBuilder pieces;
    pieces.add("<root><Call><Name>");
    const QByteArray piece(1024 * 1024, 'x');
    for (int i = 0; i < 30; ++i)
        pieces.add(piece);
    pieces.add("</Name></Call></root>");
    EXPECT_EQ(pieces.finish(), nullptr);
    EXPECT_EQ(pieces.failure(), XMLTreeBuilder::Failure::tooLarge);
}

TEST(XMLTree, RefusesNestingAndElementCountsOverTheLimits)
{
    QByteArray deep;
    for (int i = 0; i < 100'000; ++i)
        deep += "<a>";
    XMLTreeBuilder builder;
    builder.add(deep);
    EXPECT_EQ(builder.finish(), nullptr);
    EXPECT_EQ(builder.failure(), XMLTreeBuilder::Failure::tooDeep);

    XMLTreeBuilder::Limits limits;
    limits.maxDepth = 3;
    EXPECT_TRUE(XMLTreeBuilder::read("<a><b><c/></b></a>", limits));
    EXPECT_FALSE(XMLTreeBuilder::read("<a><b><c><d/></c></b></a>", limits));

    limits = {};
    limits.maxElements = 3;
    EXPECT_TRUE(XMLTreeBuilder::read("<a><b/><c/></a>", limits));
    XMLTreeBuilder many(limits);
    many.add("<a><b/><c/><d/></a>");
    EXPECT_EQ(many.finish(), nullptr);
    EXPECT_EQ(many.failure(), XMLTreeBuilder::Failure::tooManyElements);
}

} // namespace xml_tree_test
} // namespace rz
