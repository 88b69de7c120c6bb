// The values records derive for the views: names, initials, callbacks, durations, quick
// action captions and checks, and the anonymous-caller test.
#include "store/settings/CallFilterSettings.h"
#include "store/history/CallRecord.h"
#include "store/contacts/Contact.h"
#include "store/records/FormatDuration.h"
#include "store/settings/QuickAction.h"

#include "RecordBuilders.h"
#include "RecordJson.h"

namespace rz {
namespace derived_values_test {

using test::person;

// Display name and initials come from the same two name parts but fall back differently: without a
// usable name the first shows the phone number, the second "#".
TEST(ContactNames, DisplayNameAndInitials)
{
    struct Row {
        Contact contact;
        QString displayName;
        QString initials;
    };
    // Spaces and tabs around a lone name are trimmed, but the line break after "Berg" stays.
    // Initials take one character per name field, not per word, so a first name of "Anna  Lena"
    // gives just A.
    const Row rows[] = {
        {person(QStringLiteral("\t Ida  "), QString(), QStringLiteral("030")), QStringLiteral("Ida"), QStringLiteral("I")},
        {person(QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("030 1")), QStringLiteral("030 1"), QStringLiteral("#")},
        {person(QString(), QString()), QString(), QStringLiteral("#")},
        {person(QStringLiteral("émile"), QStringLiteral("zola")), QStringLiteral("émile zola"), QStringLiteral("ÉZ")},
        {person(QString(), QStringLiteral("östlund")), QStringLiteral("östlund"), QStringLiteral("Ö")},
        // A letter with a combining accent is one character; ß upper-cases to SS.
        {person(QStringLiteral("e\u0301va"), QStringLiteral("ßmann")), QStringLiteral("e\u0301va ßmann"),
         QStringLiteral("E\u0301SS")},
        {person(QStringLiteral("Ida"), QStringLiteral("Berg\n")), QStringLiteral("Ida Berg\n"), QStringLiteral("IB")},
        {person(QStringLiteral("Anna  Lena"), QString()), QStringLiteral("Anna  Lena"), QStringLiteral("A")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.contact.displayName(), row.displayName);
        EXPECT_EQ(row.contact.initials(), row.initials);
    }
}

// A copy is a new own contact, so it needs its own id and must not carry the identifier that marks
// its source.
TEST(ContactCopies, TakeOverTheNamesButNotTheSourceMarks)
{
    Contact box = person(QStringLiteral("Ida"), QStringLiteral("Berg"), QStringLiteral("030"));
    box.boxIdentifier = QStringLiteral("12");
    box.vip = true;
    // The argument sets the favourite mark of the copy, while the VIP mark is carried over from
    // the source. No link is set, since a router row has no system contact to point to.
    Contact own = box.copiedToApp(true);
    EXPECT_NE(own.id, box.id);
    EXPECT_TRUE(own.favorite);
    EXPECT_TRUE(own.isVip());
    EXPECT_FALSE(own.boxIdentifier.has_value());
    EXPECT_FALSE(own.linkedAppleIdentifier.has_value());

    Contact apple = person(QStringLiteral("Ida"), QString());
    apple.appleIdentifier = QStringLiteral("ABC");
    apple.phoneLabel = QStringLiteral("Mobil");
    // The system identifier moves into the link field: the copy remembers where it came from
    // without counting as a system contact itself. The phone label is not taken along.
    Contact linked = apple.copiedToApp(false);
    EXPECT_EQ(linked.linkedAppleIdentifier, QStringLiteral("ABC"));
    EXPECT_FALSE(linked.appleIdentifier.has_value());
    EXPECT_FALSE(linked.phoneLabel.has_value());
}

// Both flags may be absent. A missing callbackNeeded means no callback is due, and a missing
// callbackDone means the same as false.
TEST(CallRecordCallback, NeededAndNotDone)
{
    CallRecord r;
    EXPECT_FALSE(r.needsCallback());
    r.callbackNeeded = true;
    EXPECT_TRUE(r.needsCallback());
    r.callbackDone = false;
    EXPECT_TRUE(r.needsCallback());
    r.callbackDone = true;
    EXPECT_FALSE(r.needsCallback());
}

TEST(FormatDuration, RoundsHalvesAwayFromZeroAndSwitchesToHours)
{
    // Rounding comes before the choice of format: 3599.4 becomes 3599 and stays "59:59", while
    // 3599.5 becomes 3600 and gains an hours field. Hours do not wrap at a day, so 90000 gives 25,
    // and negative values show as zero.
    const std::pair<double, const char*> rows[] = {
        {-5, "0:00"},     {0, "0:00"},        {59.4, "0:59"},     {59.5, "1:00"},       {75, "1:15"},
        {3599.4, "59:59"}, {3599.5, "1:00:00"}, {3600, "1:00:00"}, {86399, "23:59:59"}, {90000, "25:00:00"},
        {-0.5, "0:00"},
    };
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(formatDuration(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(CallFilter, AnonymousNumbers)
{
    // The deciding point is whether the text holds a digit, not which word it is: "Hotline" counts
    // as anonymous, but "Zentrale 1" does not. "*31#0" is a number because of its digits, while
    // "*#" has none.
    const std::pair<const char*, bool> rows[] = {
        {"", true},
        {" \t ", true},
        {"anonymous", true},
        {"  Unbekannt ", true},
        {"RESTRICTED", true},
        {"Private", true},
        {"anonym", true},
        {"unknown", true},
        {"*#", true},
        {"Hotline", true},
        {"+49 30 123", false},
        {"0", false},
        {"*31#0", false},
        {"Zentrale 1", false},
        {"\u0661", false},  // an Arabic-Indic digit counts as numeric
        {"\nanonymous", true},  // a line break is not trimmed, but there is still no digit
    };
    for (const auto& [number, anonymous] : rows)
        EXPECT_EQ(CallFilterSettings::isAnonymous(QString::fromUtf8(number)), anonymous) << number;
}

TEST(QuickActionButtons, CleanNumberTitlesAndMissingParts)
{
    // Keeps the plus, digits, star and hash, and drops separators and letters, so text without any
    // of those ends up empty.
    EXPECT_EQ(QuickAction::cleanNumber(QStringLiteral("+4 9/1-2 *#")), "+4912*#");
    EXPECT_EQ(QuickAction::cleanNumber(QStringLiteral("abc")), "");
    // Compared with each other rather than with a fixed text: while a call is waiting, both kinds
    // must show the same caption, whatever its wording.
    EXPECT_EQ(QuickAction::shortTitle(QuickActionKind::ringThrough, QuickActionContext::waiting),
              QuickAction::shortTitle(QuickActionKind::record, QuickActionContext::waiting));
    EXPECT_EQ(QuickAction::shortTitle(QuickActionKind::ringThrough, QuickActionContext::inCall),
              QStringLiteral("Ansage, dann weiter sprechen"));
    EXPECT_EQ(QuickAction::shortTitle(QuickActionKind::reject, QuickActionContext::inCall), "Auflegen");
    EXPECT_EQ(QuickAction::shortTitle(QuickActionKind::forward, QuickActionContext::inCall),
              QStringLiteral("Gespräch übergeben"));

    Greeting greeting;
    QuickAction forward;
    forward.kind = QuickActionKind::forward;
    // A name made of blanks counts as missing. The test has not set a number yet either, so this
    // also shows that the name is reported first.
    forward.alias = QStringLiteral("  ");
    EXPECT_EQ(forward.missing({}), QStringLiteral("Bitte einen Namen für den Knopf eingeben."));
    forward.alias = QStringLiteral("Weiter");
    // Punctuation does not count towards the length: this leaves 030, which is accepted, while
    // "1-2" below leaves 12, which is too short.
    forward.forwardNumber = QStringLiteral("(0) 30");
    EXPECT_FALSE(forward.missing({}).has_value());
    forward.forwardNumber = QStringLiteral("1-2");
    EXPECT_EQ(forward.missing({}), QStringLiteral("Bitte die Nummer eingeben, an die weitergeleitet wird."));

    // The kind is left at its default, which needs a greeting.
    QuickAction record;
    record.alias = QStringLiteral("AB");
    record.greetingID = greeting.id;
    // Having an id is not enough, as it must belong to a greeting in the list passed in. The same
    // action is complete with that list and incomplete with an empty one.
    EXPECT_FALSE(record.missing({greeting}).has_value());
    EXPECT_EQ(record.missing({}), QStringLiteral("Bitte eine Ansage wählen."));

    QuickAction reject;
    reject.kind = QuickActionKind::reject;
    reject.alias = QStringLiteral("Nein");
    // A random id that matches no greeting. Rejecting works without an announcement, so the
    // unknown id is not reported as a missing part.
    reject.greetingID = QUuid::createUuid();
    EXPECT_FALSE(reject.missing({}).has_value());
}

} // namespace derived_values_test
} // namespace rz
