// The router's documents as records: call list, answering machines, messages, phone books,
// dates, durations and the query items of its URLs. The documents are written from the
// router's element names; the tests run in central European time.
#include "router/FritzBoxParsing.h"
#include "support/qt/FilesAndOutput.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace rz {
namespace fritz_box_parsing_test {

// Without a zone argument QDateTime takes the system's local time, so the expected values move
// with the zone of the test run. Seconds are zero, as in the router's dates.
TimePoint localTime(int year, int month, int day, int hour, int minute)
{
    return TimePoint::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

// The bytes go to the parser undecoded, so reading the character encoding is part of what these
// tests cover.
QByteArray testDocument(const char* name)
{
    return test::readFile(QStringLiteral(RZ_TEST_DATA_DIR "/") + QString::fromLatin1(name));
}

// A null type leaves the Type element out, while an empty one gives an element without text. All
// four number fields are filled with different values, so a mix-up of caller and called shows in
// the result.
QByteArray callWithType(const QString& type)
{
    return QStringLiteral("<root><Call><Id>7</Id>%1<Caller>0301</Caller><Called>0892</Called>"
                          "<CallerNumber>own-out</CallerNumber><CalledNumber>own-in</CalledNumber></Call></root>")
        .arg(type.isNull() ? QString() : QStringLiteral("<Type>%1</Type>").arg(type))
        .toUtf8();
}

// The type decides three things at once: direction, whether the call was rejected, and which of
// the two number pairs belongs to the other side.
TEST(CallList, ListsOnlyTheSixKindsOfCallWithTheirNumbers)
{
    struct Case {
        QString type;
        CallDirection direction;
        bool rejected;
        bool outgoing;
    };
    // 1 and 9 are incoming, 2 and 10 missed, 3 and 11 outgoing, with 10 alone marked as rejected.
    // The last two rows show that blanks around the number and a plus sign do not matter.
    const Case listed[] = {
        {"1", CallDirection::incoming, false, false},   {"2", CallDirection::missed, false, false},
        {"3", CallDirection::outgoing, false, true},    {"9", CallDirection::incoming, false, false},
        {"10", CallDirection::missed, true, false},     {"11", CallDirection::outgoing, false, true},
        {"\n 2 \n", CallDirection::missed, false, false}, {"+3", CallDirection::outgoing, false, true},
    };
    for (const Case& c : listed) {
        const QList<BoxCall> calls = FritzBoxParsing::callList(callWithType(c.type));
        // ASSERT rather than EXPECT, because the lines below index the list and must not run on an
        // empty one.
        ASSERT_EQ(calls.size(), 1) << c.type.toStdString();
        EXPECT_EQ(calls[0].direction, c.direction) << c.type.toStdString();
        EXPECT_EQ(calls[0].rejected, c.rejected) << c.type.toStdString();
        // For an outgoing call the other side is in Called and the own number in CallerNumber. For
        // the rest it is Caller and CalledNumber.
        EXPECT_EQ(calls[0].number, c.outgoing ? u"0892" : u"0301") << c.type.toStdString();
        EXPECT_EQ(calls[0].ownNumber, c.outgoing ? u"own-out" : u"own-in") << c.type.toStdString();
    }
    // Unlisted numbers and text that is no whole number both drop the call. The twenty-digit value
    // is too large for 64 bits and must not wrap round to a listed type.
    for (const char* type : {"0", "4", "5", "6", "7", "8", "12", "99", "-1", "", "x", "1.0", "1 1", "0x1",
                                "99999999999999999999"})
        EXPECT_TRUE(FritzBoxParsing::callList(callWithType(QString::fromUtf8(type))).isEmpty()) << type;
    // A null string here means no Type element at all, which is a different document from the
    // empty type above.
    EXPECT_TRUE(FritzBoxParsing::callList(callWithType(QString())).isEmpty());
}

TEST(CallList, ReadsEveryFieldOfTheRoutersDocument)
{
    const QList<BoxCall> calls = FritzBoxParsing::callList(testDocument("calllist.xml"));
    ASSERT_EQ(calls.size(), 3);  // the fourth entry is of type 5

    EXPECT_EQ(calls[0].id, u"1204");
    EXPECT_EQ(calls[0].direction, CallDirection::incoming);
    EXPECT_EQ(calls[0].number, u"0171 5550101");
    EXPECT_EQ(calls[0].ownNumber, u"030 23125400");
    EXPECT_EQ(calls[0].name, u"Anna Fischer");
    EXPECT_EQ(calls[0].device, u"FRITZ!Fon C6");
    EXPECT_EQ(calls[0].date, localTime(2025, 3, 5, 14, 7));
    // Durations are in seconds although the document gives hours and minutes: 12 minutes are 720.
    EXPECT_EQ(calls[0].duration, 12 * 60);
    EXPECT_EQ(calls[0].title(), u"Anna Fischer");

    EXPECT_EQ(calls[1].direction, CallDirection::outgoing);
    EXPECT_EQ(calls[1].number, u"089 5550102");
    EXPECT_EQ(calls[1].ownNumber, u"030 23125400");
    // One hour and five minutes, 3900 seconds, which shows that the hour part counts as well.
    EXPECT_EQ(calls[1].duration, 3600 + 5 * 60);
    // This entry has no name to show, so the title falls back to the other side's number.
    EXPECT_EQ(calls[1].title(), u"089 5550102");

    EXPECT_EQ(calls[2].direction, CallDirection::missed);
    EXPECT_TRUE(calls[2].rejected);
    EXPECT_EQ(calls[2].name, u"");
    EXPECT_EQ(calls[2].device, u"");
}

// A made-up id holds for one reading, so nothing may use it to recognise the same call in a later
// list.
TEST(CallList, GivesAnEntryWithoutIdANewIdOnEveryReading)
{
    // The first Id is a single blank and the second is missing; both count as no id. Neither call
    // has a number, name or date, which brings out the fallbacks checked below.
    const QByteArray document = "<root><Call><Type>1</Type><Id> </Id></Call><Call><Type>2</Type></Call></root>";
    const QList<BoxCall> first = FritzBoxParsing::callList(document);
    const QList<BoxCall> second = FritzBoxParsing::callList(document);
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(second.size(), 2);
    EXPECT_FALSE(first[0].id.isEmpty());
    EXPECT_NE(first[0].id, first[1].id);
    // The same bytes read twice: the new id is not derived from the entry's content or position.
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_EQ(first[0].title(), u"Unbekannt");
    EXPECT_EQ(first[0].date, FritzBoxParsing::distantPast());
}

// A prefix bound to a namespace must not hide the elements; "a:Call" is read like "Call".
TEST(CallList, MatchesElementsByLocalName)
{
    const QList<BoxCall> calls = FritzBoxParsing::callList(
        "<a:root xmlns:a=\"x\"><a:Call><a:Type>3</a:Type><a:Called>0892</a:Called></a:Call></a:root>");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].number, u"0892");
}

// The text is split at the colons, parts that are no number are dropped, and exactly two must
// remain. Otherwise the duration is 0.
TEST(Durations, AreHoursAndMinutes)
{
    // "1:x:5" loses the x and gives 3600 + 300 = 3900, while "1:30:00" keeps three numbers and
    // gives 0. A blank spoils its part, so "1: 2" has one number left. Signs are accepted: "+1:-2"
    // is 3600 - 120 = 3480.
    const std::pair<const char*, double> cases[] = {
        {"0:01", 60},     {"12:30", 45000}, {"1:30:00", 0}, {"1:x:5", 3900}, {"15", 0},    {"", 0},
        {"::1::2", 3720}, {"0:00", 0},      {"1: 2", 0},    {"+1:-2", 3480}, {" 1:2", 0}, {"a:b", 0},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(FritzBoxParsing::hoursMinutes(QString::fromUtf8(text)), seconds) << text;
}

TEST(Dates, AreReadInLocalTimeWithTheTwoDigitYearWindow)
{
    // The second argument stands for the current year, which keeps the century rule independent of
    // the day the tests run.
    EXPECT_EQ(FritzBoxParsing::date(QStringLiteral("05.03.25 14:07"), 2025), localTime(2025, 3, 5, 14, 7));
    EXPECT_EQ(FritzBoxParsing::date(QStringLiteral(" \t05.03.25 14:07 "), 2025), localTime(2025, 3, 5, 14, 7));
    // Summer time: the offset of that day, not of today.
    EXPECT_EQ(FritzBoxParsing::date(QStringLiteral("01.07.25 12:00"), 2025),
              TimePoint::fromDateTime(QDateTime(QDate(2025, 7, 1), QTime(10, 0), QTimeZone::utc())));

    // Up to twenty years ahead of now, else the century before.
    const std::tuple<int, const char*, int> window[] = {
        {2025, "45", 2045}, {2025, "46", 1946}, {2025, "99", 1999}, {2025, "00", 2000},
        {2090, "05", 2105}, {2090, "10", 2110}, {2090, "11", 2011}, {2099, "19", 2119}, {2099, "20", 2020},
    };
    // With 2025 the limit is 2045, so "45" stays 2045 and "46" becomes 1946. The limit may cross a
    // century: from 2090 it is 2110, so "10" is 2110 but "11" is 2011.
    for (const auto& [now, yy, year] : window)
        EXPECT_EQ(FritzBoxParsing::date(QStringLiteral("05.03.%1 14:07").arg(yy), now), localTime(year, 3, 5, 14, 7))
            << now << " " << yy;

    // The current year itself, whatever it is.
    EXPECT_EQ(FritzBoxParsing::date(QStringLiteral("05.03.%1 14:07").arg(QDate::currentDate().year() % 100, 2, 10, QChar(u'0'))),
              localTime(QDate::currentDate().year(), 3, 5, 14, 7));
}

// A date that cannot be read still gives a value, one that sorts before real calls and messages,
// so callers need no separate check for a missing date.
TEST(Dates, ThatDoNotParseAreTheDistantPast)
{
    const TimePoint past = FritzBoxParsing::distantPast();
    // Two calls must give the same value, or comparing with it to detect an unread date would
    // fail.
    EXPECT_EQ(past, FritzBoxParsing::distantPast());
    EXPECT_LT(past, localTime(1900, 1, 1, 0, 0));
    // The format is exact: two digits per part, these separators, no seconds. Days that do not
    // exist, month 13 and hour 24 are refused and not carried over into the next month, year or
    // day.
    for (const char* text : {"", "05.03.25", "31.02.25 10:00", "05.13.25 10:00", "05.03.25 24:00", "05.03.25 14:7",
                             "05.03.25 14:07:30", "05.03.251 14:07", "05-03-25 14:07", "05.03.25T14:07", "gestern"})
        EXPECT_EQ(FritzBoxParsing::date(QString::fromUtf8(text), 2025), past) << text;
}

TEST(TamList, NamesHidesAndEnablesAnsweringMachines)
{
    // The list is parsed from text, not from bytes, so the document is decoded first.
    const QList<FritzBoxParsing::TamEntry> list =
        FritzBoxParsing::tamList(QString::fromUtf8(testDocument("tamlist.xml")));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], (FritzBoxParsing::TamEntry{0, QStringLiteral("Anrufbeantworter 1"), true}));
    // The index is the router's own number, here 2 for the second entry, and must not be replaced
    // by the position in the list.
    EXPECT_EQ(list[1], (FritzBoxParsing::TamEntry{2, QStringLiteral("Büro"), false}));

    // Items with an unreadable or missing Index are dropped, and a Display of 0 hides the machine
    // even with blanks around it. That leaves index 5, which has no name and gets one counted from
    // one: 5 + 1 = 6.
    const QList<FritzBoxParsing::TamEntry> odd = FritzBoxParsing::tamList(QStringLiteral(
        "<List><Item><Index>x</Index></Item><Item><Index>4</Index><Display> 0 </Display></Item>"
        "<Item><Index>5</Index><Display>2</Display><Enable>1 </Enable></Item><Item><Name>ohne</Name></Item></List>"));
    ASSERT_EQ(odd.size(), 1);
    EXPECT_EQ(odd[0], (FritzBoxParsing::TamEntry{5, QStringLiteral("Anrufbeantworter 6"), true}));
    // Text that is not XML gives an empty list and no error, so the caller cannot tell it from a
    // router without machines.
    EXPECT_TRUE(FritzBoxParsing::tamList(QStringLiteral("kein XML")).isEmpty());
}

TEST(Messages, ReadTheMessageListOfOneAnsweringMachine)
{
    // Machine number and name come from the caller and are put into each message.
    const QList<BoxMessage> list =
        FritzBoxParsing::messages(testDocument("messages.xml"), 1, QStringLiteral("Büro"));
    ASSERT_EQ(list.size(), 2);
    const BoxMessage& first = list[0];
    EXPECT_EQ(first.tam, 1);
    EXPECT_EQ(first.tamName, u"Büro");
    EXPECT_EQ(first.index, 3);
    // The id joins machine and message index, since message indexes are unique within one machine
    // at most.
    EXPECT_EQ(first.id(), u"1-3");
    EXPECT_EQ(first.number, u"0171 5550101");
    EXPECT_EQ(first.name, u"Anna Fischer");
    EXPECT_EQ(first.date, localTime(2025, 3, 5, 14, 7));
    EXPECT_EQ(first.durationText, u"0:01");
    EXPECT_TRUE(first.isNew);  // "1" between line breaks
    EXPECT_EQ(first.path, u"/download.lua?path=/data/tam/rec/rec.0.003");

    EXPECT_FALSE(list[1].isNew);  // no "New" at all
    EXPECT_EQ(list[1].title(), u"Unbekannt");

    // An empty Index drops the message. New must be exactly 1, so the 2 here counts as heard.
    const QList<BoxMessage> odd = FritzBoxParsing::messages(
        "<Root><Message><Index></Index></Message><Message><Index>2</Index><New>2</New><Number>089</Number></Message>"
        "</Root>",
        0, QString());
    ASSERT_EQ(odd.size(), 1);
    EXPECT_FALSE(odd[0].isNew);
    EXPECT_EQ(odd[0].title(), u"089");
    EXPECT_EQ(odd[0].id(), u"0-2");
}

// One phone book entry with several numbers becomes several contacts that share the name and
// differ in number, label and identifier.
TEST(Phonebook, GivesOneContactPerNumber)
{
    const QList<Contact> contacts = FritzBoxParsing::phonebook(testDocument("phonebook.xml"), QStringLiteral("0"));
    ASSERT_EQ(contacts.size(), 4);

    // The router has one field for the whole name; it is not split, so the last name stays empty.
    EXPECT_EQ(contacts[0].firstName, u"Anna Fischer");
    EXPECT_EQ(contacts[0].lastName, u"");
    EXPECT_EQ(contacts[0].phone, u"030 5550101");
    EXPECT_EQ(contacts[0].phoneLabel, u"Privat");
    // Phone book, unique id of the entry, position of the number: "0-17-0". The position keeps the
    // three numbers of entry 17 apart.
    EXPECT_EQ(contacts[0].boxIdentifier, u"0-17-0");
    EXPECT_EQ(contacts[1].phoneLabel, u"Mobil");
    EXPECT_EQ(contacts[1].boxIdentifier, u"0-17-1");
    EXPECT_EQ(contacts[2].phoneLabel, u"Fax");
    EXPECT_EQ(contacts[2].boxIdentifier, u"0-17-2");
    EXPECT_NE(contacts[0].id, contacts[1].id);
    for (const Contact& c : contacts) {
        EXPECT_FALSE(c.favorite);
        EXPECT_EQ(c.email, u"");
        EXPECT_EQ(c.notes, u"");
        // These fields have no source in the router's document and must keep their defaults.
        EXPECT_FALSE(c.appleIdentifier || c.linkedAppleIdentifier || c.vip);
    }

    // No name: the number is the first name. An empty first number still counts, and the
    // entry without a unique id is named by its position among the contacts.
    EXPECT_EQ(contacts[3].firstName, u"**610");
    EXPECT_EQ(contacts[3].phoneLabel, u"intern");
    // Both positions count from zero: the second contact is 1, and its second number is 1 because
    // the empty one took 0.
    EXPECT_EQ(contacts[3].boxIdentifier, u"0-1-1");
}

TEST(Phonebook, LabelsNumberTypesAndCountsEveryContact)
{
    // Known types are matched without regard to case, and "fax_work" is a fax although it also
    // contains "work". An unknown type is shown as it was written. An empty or missing one gives
    // no label at all, not an empty text.
    const std::pair<const char*, std::optional<QString>> labels[] = {
        {" type=\"home\"", QStringLiteral("Privat")},     {" type=\"Mobile\"", QStringLiteral("Mobil")},
        {" type=\"MOBILE\"", QStringLiteral("Mobil")},    {" type=\"work\"", QStringLiteral("Arbeit")},
        {" type=\"business\"", QStringLiteral("Arbeit")}, {" type=\"fax_work\"", QStringLiteral("Fax")},
        {" type=\"FAX\"", QStringLiteral("Fax")},         {" type=\"Intern\"", QStringLiteral("Intern")},
        {" type=\"\"", std::nullopt},                     {"", std::nullopt},
    };
    for (const auto& [attribute, label] : labels) {
        const QList<Contact> contacts = FritzBoxParsing::phonebook(
            QStringLiteral("<phonebook><contact><telephony><number%1>030 1</number></telephony></contact></phonebook>")
                .arg(QString::fromUtf8(attribute))
                .toUtf8(),
            QStringLiteral("B"));
        ASSERT_EQ(contacts.size(), 1) << attribute;
        EXPECT_EQ(contacts[0].phoneLabel, label) << attribute;
        EXPECT_EQ(contacts[0].boxIdentifier, u"B-0-0") << attribute;
    }

    // A contact without numbers still takes its place in the count.
    const QList<Contact> counted = FritzBoxParsing::phonebook(
        "<phonebook><contact><person><realName>Leer</realName></person></contact>"
        "<contact><person><realName> \t Max Muster \t</realName></person><telephony><number>  </number>"
        "<number>089 2</number></telephony></contact></phonebook>",
        QStringLiteral("B"));
    // The contact without numbers took position 0 and the blank number took position 0 in the
    // second contact, hence "B-1-1". If skipped entries were not counted, identifiers would shift
    // when they are filled in later.
    ASSERT_EQ(counted.size(), 1);
    EXPECT_EQ(counted[0].firstName, u"Max Muster");
    EXPECT_EQ(counted[0].boxIdentifier, u"B-1-1");
}

TEST(RouterURLs, GiveTheirSessionIdAndRecordingPath)
{
    using F = FritzBoxParsing;
    EXPECT_EQ(F::sid(QStringLiteral("http://fritz.box:49000/phonebook.lua?sid=8ab1&pbid=0")), u"8ab1");
    // A present but empty session id is an empty text, while a missing one below is no value;
    // callers can tell the two apart.
    EXPECT_EQ(F::sid(QStringLiteral("http://fritz.box:49000/calllist.lua?sid=")), u"");
    // The query is split before it is decoded. The other way round, "%26" would turn into a
    // separator and cut the value to "a b".
    EXPECT_EQ(F::sid(QStringLiteral("http://fritz.box/x?a=1&sid=a%20b%26c")), u"a b&c");
    EXPECT_EQ(F::sid(QStringLiteral("http://fritz.box:49000/calllist.lua?days=7")), std::nullopt);
    // A name without an equals sign counts as missing.
    EXPECT_EQ(F::sid(QStringLiteral("http://fritz.box:49000/calllist.lua?sid")), std::nullopt);
    EXPECT_EQ(F::sid(QStringLiteral("http://fritz.box:49000/calllist.lua")), std::nullopt);
    // The blank in the host makes the whole address invalid, so its query is not looked at.
    EXPECT_EQ(F::sid(QStringLiteral("http://fritz box/?sid=1")), std::nullopt);

    // Message lists give addresses without scheme and host, and these must be readable as they
    // are.
    EXPECT_EQ(F::recordingFile(QStringLiteral("/download.lua?path=/data/tam/rec/rec.0.003")),
              u"/data/tam/rec/rec.0.003");
    EXPECT_EQ(F::recordingFile(QStringLiteral("http://fritz.box:49000/download.lua?path=%2Fdata%2Frec%20x&sid=1")),
              u"/data/rec x");
    EXPECT_EQ(F::recordingFile(QStringLiteral("/download.lua?file=/data/tam/rec/rec.0.003")), std::nullopt);
    // Unlike the session id, an empty path counts as none, because no file could be fetched with
    // it.
    EXPECT_EQ(F::recordingFile(QStringLiteral("/download.lua?path=")), std::nullopt);
    EXPECT_EQ(F::recordingFile(QStringLiteral("/download.lua")), std::nullopt);
}

} // namespace fritz_box_parsing_test
} // namespace rz
