// Reading vCards as other programs write them, and writing cards that other programs (and
// we) read back.
#include "platform/desktop/VCard.h"
#include "support/qt/FilesAndOutput.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace rz {
namespace v_card_test {

// Feeds VCard with card files from the test data folder and with cards built in place, then checks
// what it reads and writes. Reading goes through parse(), which also watches what the parser
// prints, and phonesOf() flattens phone entries into rows that compare and print easily. Written
// bytes are checked twice: expectValidCard() tests their form without using the parser, and
// parsing them again shows whether the values survived.
QByteArray fixture(const char* name)
{
    return test::readFile(QStringLiteral(RZ_TEST_DATA_DIR "/") + QString::fromLatin1(name));
}

// Without printed the input has to parse silently, so any message fails the test. A caller that
// expects messages passes printed and checks them itself.
QList<VCard> parse(const QByteArray& data, std::string* printed = nullptr)
{
    QList<VCard> cards;
    std::string output = test::printedDuring([&] { cards = VCard::parseAll(data, QStringLiteral("test.vcf")); });
    if (printed)
        *printed = output;
    else
        EXPECT_EQ(output, "");
    return cards;
}

// A plain copy of number and label, so that whole lists compare in one line and a failure prints
// both. A missing label and an empty one look the same here.
struct PhoneRow {
    QString number;
    QString label;  // "" for none
};

std::vector<PhoneRow> phonesOf(const VCard& card)
{
    std::vector<PhoneRow> rows;
    for (const VCard::Phone& p : card.phones())
        rows.push_back({p.number, p.label.value_or(QString())});
    return rows;
}

bool operator==(const PhoneRow& a, const PhoneRow& b)
{
    return a.number == b.number && a.label == b.label;
}

void PrintTo(const PhoneRow& row, std::ostream* os)
{
    *os << row.number.toStdString() << " [" << row.label.toStdString() << "]";
}

// The grammar of a content line after unfolding: [group.]name *(;param) : value, with no
// control characters in the value but tab.
const QRegularExpression contentLine(QStringLiteral(
    R"(^([A-Za-z0-9-]+\.)?[A-Za-z0-9-]+(;[A-Za-z0-9-]+=("[^"]*"|[^";:,]*)(,("[^"]*"|[^";:,]*))*)*:[^\x00-\x08\x0A-\x1F\x7F]*$)"));

// Checks what a strict reader checks: CRLF line ends only, lines of at most 75 octets, every
// unfolded line a content line, BEGIN first, VERSION next, END last, FN and N present.
void expectValidCard(const QByteArray& bytes)
{
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // Without the final CRLF the split leaves no empty last piece: "A\r\nB\r\n" becomes "A\r" and
    // "B".
    QList<QByteArray> physical = bytes.chopped(2).split('\n');
    QStringList logical;
    for (qsizetype i = 0; i < physical.size(); ++i) {
        QByteArray line = physical[i];
        // Every piece but the last must therefore still end in CR; one that does not was ended by
        // a lone LF.
        ASSERT_TRUE(line.endsWith('\r') || i + 1 == physical.size()) << "bare LF";
        if (line.endsWith('\r'))
            line.chop(1);
        EXPECT_FALSE(line.contains('\r')) << "bare CR in " << line.toStdString();
        // size() counts bytes, as the limit does, so an ä takes two. The space that opens a
        // continuation line counts as well.
        EXPECT_LE(line.size(), 75) << line.toStdString();
        // Undoes the folding: exactly one space goes, and the rest joins the line before. Each
        // piece is decoded by itself, so a fold inside a multi-byte character would spoil the
        // text.
        if (line.startsWith(' ') && !logical.isEmpty())
            logical.last() += QString::fromUtf8(line.mid(1));
        else
            logical.append(QString::fromUtf8(line));
    }
    // Guards the access to logical[1] below.
    ASSERT_GE(logical.size(), 4);
    EXPECT_EQ(logical.first(), "BEGIN:VCARD");
    EXPECT_TRUE(logical[1].startsWith("VERSION:"));
    EXPECT_EQ(logical.last(), "END:VCARD");
    for (const QString& line : logical)
        EXPECT_TRUE(contentLine.match(line).hasMatch()) << line.toStdString();
    // The ; or : after the name keeps N from matching NOTE. Exactly one of each is required, so a
    // doubled name fails too.
    EXPECT_EQ(logical.filter(QRegularExpression("^FN[;:]")).size(), 1);
    EXPECT_EQ(logical.filter(QRegularExpression("^N[;:]")).size(), 1);
}

TEST(VCard, ReadsVersion3And4WithFoldingEscapesLabelsAndPictures)
{
    QList<VCard> cards = parse(fixture("contacts-mixed.vcf"));
    ASSERT_EQ(cards.size(), 2);

    const VCard& apple = cards[0];
    EXPECT_EQ(apple.version(), "3.0");
    EXPECT_EQ(apple.uid(), "3B7F0C2E-1111-4A4A-9C9C-ABCDEF012345");
    EXPECT_EQ(apple.givenName(), "Hans-Jürgen");
    EXPECT_EQ(apple.familyName(), "Schröder-Weißenbach");
    EXPECT_EQ(apple.formattedName(), "Dr. Hans-Jürgen Schröder-Weißenbach mit einem Namen, der über die Zeile hinausgeht");
    EXPECT_EQ(apple.organization(), "Praxis am See");
    EXPECT_EQ(apple.note(), "Erste Zeile\nzweite Zeile; mit Semikolon");
    EXPECT_EQ(apple.emails(), QStringList({"hans@example.org", "privat@example.org"}));
    // Compared in order, so the numbers must come out in the sequence expected here, each with its
    // own label.
    EXPECT_EQ(phonesOf(apple), (std::vector<PhoneRow>{{"+49 151 2345 6789", "Mobil"},
                                                      {"030 1234567", "Arbeit"},
                                                      {"030 7654321", "Fax privat"},
                                                      {"0800 111222", "Zentrale Ost"}}));
    ASSERT_TRUE(apple.photo());
    // The first bytes of a JPEG: the picture has to arrive decoded, not as the text that stood in
    // the card. The PNG of the second card is checked likewise.
    EXPECT_TRUE(apple.photo()->startsWith("\xFF\xD8\xFF"));
    // The card's original text must be the very bytes at the start of the file, so the same length
    // is cut from there.
    EXPECT_EQ(apple.original(), fixture("contacts-mixed.vcf").left(apple.original().size()));

    const VCard& modern = cards[1];
    EXPECT_EQ(modern.version(), "4.0");
    EXPECT_EQ(modern.givenName(), "Zoë");
    EXPECT_EQ(modern.familyName(), "Ångström");
    EXPECT_EQ(phonesOf(modern), (std::vector<PhoneRow>{{"+49-171-9876543", "Mobil"}, {"+49-30-5550100", "Privat"}}));
    ASSERT_TRUE(modern.photo());
    EXPECT_TRUE(modern.photo()->startsWith("\x89PNG"));
}

TEST(VCard, ReadsQuotedPrintableNamesInUtf8AndLatin1AndBareTypes)
{
    QList<VCard> cards = parse(fixture("contacts-legacy.vcf"));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].familyName(), "Übel");
    EXPECT_EQ(cards[0].givenName(), "Änne Marie-Luise");
    EXPECT_EQ(phonesOf(cards[0]), (std::vector<PhoneRow>{{"0176 5550001", "Mobil"}, {"089 5550002", "Privat"}}));
    EXPECT_EQ(cards[1].familyName(), "Müller");
    EXPECT_EQ(cards[1].givenName(), "Jörg");
    // The empty string stands for a number without a label.
    EXPECT_EQ(phonesOf(cards[1]), (std::vector<PhoneRow>{{"0221 5550003", ""}}));
}

TEST(VCard, ReadsAFileThatStartsWithAByteOrderMark)
{
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ohnesorg;Ida;;;\r\nFN:Ida Ohnesorg\r\nTEL;TYPE=CELL:0171 1\r\nEND:VCARD\r\n";
    // The three bytes are the UTF-8 byte order mark. Left in place, they would stand in front of
    // BEGIN and the first line would not be recognised.
    QList<VCard> cards = parse("\xEF\xBB\xBF" + card);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].formattedName(), "Ida Ohnesorg");
    EXPECT_EQ(phonesOf(cards[0]), (std::vector<PhoneRow>{{"0171 1", "Mobil"}}));
    // A write-back replaces the card and keeps the mark in front of it.
    EXPECT_EQ(cards[0].original(), card);
}

TEST(VCard, SkipsDamagedCardsWithALineAndKeepsTheOthers)
{
    // Passing printed lifts parse()'s demand for silence, since skipped cards are meant to be
    // reported.
    std::string printed;
    QList<VCard> cards = parse(fixture("contacts-damaged.vcf"), &printed);
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].formattedName(), "Gut Eins");
    EXPECT_EQ(cards[1].formattedName(), "Gut Zwei");
    EXPECT_NE(printed.find("Kontaktkarte übersprungen (test.vcf, Karte 2)"), std::string::npos) << printed;
    // The number counts skipped cards too: only two cards are good, yet this one is the fourth.
    EXPECT_NE(printed.find("Kontaktkarte übersprungen (test.vcf, Karte 4): END:VCARD fehlt"), std::string::npos) << printed;
}

TEST(VCard, NeverFailsOnCutOffOrScrambledInput)
{
    QByteArray all = fixture("contacts-mixed.vcf") + fixture("contacts-legacy.vcf") + fixture("contacts-damaged.vcf");
    // Takes up the many messages about broken cards, which are of no interest here.
    testing::internal::CaptureStdout();
    // Cuts the input at every seventh byte, starting with empty input, so breaks fall inside
    // names, values and line ends alike.
    for (qsizetype length = 0; length <= all.size(); length += 7)
        VCard::parseAll(all.left(length), QStringLiteral("cut.vcf"));
    QByteArray scrambled = all;
    // Overwrites every 13th byte with one of ten characters that matter to the format: position 0
    // gets =, 13 a backslash, 26 a line feed. As 13 and 10 share no factor, all ten take their
    // turn. The last, 0xC3, opens a UTF-8 sequence that mostly stays unfinished.
    for (qsizetype i = 0; i < scrambled.size(); i += 13)
        scrambled[i] = "=:;\\\"\r\n \t\xC3"[i % 10];
    for (const VCard& card : VCard::parseAll(scrambled, QStringLiteral("scrambled.vcf"))) {
        // The results do not matter; each call only has to return on a card read from broken text.
        card.phones();
        card.photo();
        card.givenName();
        card.serialized();
    }
    testing::internal::GetCapturedStdout();
}

TEST(VCard, WrittenCardsAreValidAndReadBackWithoutExtraProperties)
{
    struct Case {
        QString given, family, number, email;
    };
    // Separators, backslashes and line breaks in the values must stay part of the value. In the
    // third row an unescaped line break would start a new TEL, EMAIL or NOTE line or even a second
    // card. The fourth needs folding between multi-byte characters, and the last has no name at
    // all.
    const Case cases[] = {
        {"Erika", "Mustermann", "030 12345678", "erika@example.org"},
        {"Ünal; Ça", "Öztürk, Şahin\\", "+49 151 000", ""},
        {"Eve\r\nTEL:0900 666", "X\nEND:VCARD\nBEGIN:VCARD", "0171\r\nEMAIL:x@y", "a@b.c\rNOTE:böse"},
        {QStringLiteral("Ein sehr langer Vorname mit Umlauten äöü und Zeichen 😀😀😀😀😀😀 am Ende"), "", "", ""},
        {"", "", "0221 555", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        VCard card = VCard::create("0F8E1A2B-3C4D-4E5F-8A9B-0C1D2E3F4A5B", c.given, c.family, c.number,
                                   VCard::PhoneKind::mobile, c.email);
        QByteArray bytes = card.serialized();
        expectValidCard(bytes);

        QList<VCard> back = parse(bytes);
        // One card must come back, even where the family name contains END:VCARD and BEGIN:VCARD.
        ASSERT_EQ(back.size(), 1);
        // A vCard knows one kind of line break.
        auto lf = [](QString text) { return text.replace("\r\n", "\n").replace('\r', '\n'); };
        // lf() turns CRLF into LF before it handles single CRs, or one break would become two:
        // "0171\r\nEMAIL:x@y" is expected back as "0171\nEMAIL:x@y".
        EXPECT_EQ(back[0].givenName(), lf(c.given));
        EXPECT_EQ(back[0].familyName(), lf(c.family));
        EXPECT_EQ(back[0].uid(), "0F8E1A2B-3C4D-4E5F-8A9B-0C1D2E3F4A5B");
        std::vector<PhoneRow> expectedPhones;
        // An empty number or address must not leave an empty entry in the card.
        if (!c.number.isEmpty())
            expectedPhones.push_back({lf(c.number), "Mobil"});
        EXPECT_EQ(phonesOf(back[0]), expectedPhones);
        EXPECT_EQ(back[0].emails(), c.email.isEmpty() ? QStringList() : QStringList{lf(c.email)});
        // Holds for the row without a name as well, because FN has to be present and filled.
        EXPECT_FALSE(back[0].formattedName().isEmpty());
        // NOTE:böse was part of an address and must not have turned into a note.
        EXPECT_TRUE(back[0].note().isEmpty());
    }
}

TEST(VCard, ChangesRewriteOnlyWhatChangedInTheCardsOwnVersion)
{
    QList<VCard> cards = parse(fixture("contacts-mixed.vcf"));
    ASSERT_EQ(cards.size(), 2);

    // Works on a copy, so cards[0] keeps the state that was read.
    VCard apple = cards[0];
    apple.setNames("Hans", "Schröder");
    apple.refreshFormattedName();
    // The entry is addressed by its property, not by its place in the list. This is the second
    // number, the one labelled Arbeit.
    apple.setPhoneNumber(apple.phones()[1].property, "030 999");
    apple.appendPhone("0221 555", VCard::PhoneKind::home);
    apple.appendEmail("neu@example.org");
    QByteArray bytes = apple.serialized();
    expectValidCard(bytes);
    // Properties nobody changed keep their bytes.
    for (const char* kept : {"X-CUSTOM;X-PARAM=\"a:b;c\":eigener Wert\r\n", "BDAY:1970-01-02\r\n",
                             "item1.X-ABLabel:_$!<HomeFAX>!$_\r\n", "ORG:Praxis am See;Empfang\r\n"})
        EXPECT_TRUE(bytes.contains(kept)) << kept;
    // The fields are family name, given name, further names, prefix and suffix. setNames()
    // replaces the first two and must leave the Dr. in the fourth.
    EXPECT_TRUE(bytes.contains("N:Schröder;Hans;;Dr.;\r\n"));
    // Only the value changed; the type parameters stand as before, which is why the label is still
    // Arbeit below.
    EXPECT_TRUE(bytes.contains("TEL;TYPE=WORK,VOICE:030 999\r\n"));
    // The new number must not be inserted ahead of the grouped item1.TEL; the list below expects
    // it after all the old ones.
    EXPECT_TRUE(bytes.contains("TEL;TYPE=HOME:0221 555\r\nitem1.TEL") == false);

    QList<VCard> back = parse(bytes);
    ASSERT_EQ(back.size(), 1);
    // Built from the new names alone, so the long old text and its Dr. are gone although N keeps
    // the prefix.
    EXPECT_EQ(back[0].formattedName(), "Hans Schröder");
    EXPECT_EQ(phonesOf(back[0]), (std::vector<PhoneRow>{{"+49 151 2345 6789", "Mobil"},
                                                        {"030 999", "Arbeit"},
                                                        {"030 7654321", "Fax privat"},
                                                        {"0800 111222", "Zentrale Ost"},
                                                        {"0221 555", "Privat"}}));
    EXPECT_EQ(back[0].emails().last(), "neu@example.org");
    EXPECT_TRUE(back[0].photo());

    // A tel: URI becomes plain text when its number changes; new entries use 4.0's types.
    VCard modern = cards[1];
    // The property came from a tel: URI, and "0171 12 34" is plain text. The written line must
    // therefore carry no mark of a URI, only its types.
    modern.setPhoneNumber(modern.phones()[0].property, "0171 12 34");
    modern.appendPhone("030 1", VCard::PhoneKind::home);
    modern.appendEmail("zoe@example.org");
    QByteArray modernBytes = modern.serialized();
    EXPECT_TRUE(modernBytes.contains("TEL;TYPE=voice,cell:0171 12 34\r\n")) << modernBytes.toStdString();
    // Types are in lower case here, while the 3.0 card above got TYPE=HOME for the same kind of
    // number.
    EXPECT_TRUE(modernBytes.contains("TEL;TYPE=home:030 1\r\n"));
    EXPECT_TRUE(modernBytes.contains("EMAIL;TYPE=home:zoe@example.org\r\n"));
}

} // namespace v_card_test
} // namespace rz
