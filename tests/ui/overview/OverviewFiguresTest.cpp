// The overview's and the tray's figures as tables: greeting by hour, today's calls, the
// messages card, the reachability lines, the notices, the quick dial and the tray symbol.
#include "app/TrayIcon.h"
#include "app/TrayStateSymbol.h"
#include "support/qt/QStringPrinting.h"
#include "ui/overview/OverviewFigures.h"
#include "ui/overview/QuickDial.h"

#include <gtest/gtest.h>

namespace rz {
namespace overview_figures_test {

// A moment in March 2024 in the machine's local time, since a QDateTime made from a date and a
// time alone is local. The figures are worked out by local day and hour, so the expectations do
// not depend on the time zone the tests run in.
TimePoint at(int day, int hour, int minute, int second = 0)
{
    return TimePoint::fromDateTime(QDateTime(QDate(2024, 3, day), QTime(hour, minute, second)));
}

// Fields not set here keep the defaults of CallRecord. The number can be left out where a test
// only counts; where it has to show which record was picked, the test passes a label instead, such
// as "newest missed".
CallRecord call(CallDirection direction, TimePoint startedAt, const QString& number = QStringLiteral("030 1"))
{
    CallRecord record;
    record.direction = direction;
    record.startedAt = startedAt;
    record.number = number;
    return record;
}

// The cases stand in pairs around each change of greeting: the last minute before it and the full
// hour at which it happens. 4:59 is still "Hallo", 5:00 already "Guten Morgen". The night is one
// span across midnight, so 23:00 and 0:00 give the same text.
TEST(OverviewFigures, GreetingByHour)
{
    const struct {
        int hour;
        int minute;
        const char* greeting;
    } cases[] = {{0, 0, "Hallo"},         {4, 59, "Hallo"},          {5, 0, "Guten Morgen"}, {10, 59, "Guten Morgen"},
                 {11, 0, "Guten Tag"},    {16, 59, "Guten Tag"},     {17, 0, "Guten Abend"}, {22, 59, "Guten Abend"},
                 {23, 0, "Hallo"}};
    // greeting() gets the hour alone. It is taken from a TimePoint turned back into a QDateTime,
    // so 16:59 has to arrive as hour 16 and must not be rounded up to 17.
    for (const auto& c : cases)
        EXPECT_EQ(OverviewFigures::greeting(at(14, c.hour, c.minute).toDateTime().time().hour()), c.greeting)
            << c.hour << ":" << c.minute;
}

TEST(OverviewFigures, TheFullDateInTheLocale)
{
    // The locale is handed in, so the German names of day and month do not depend on the
    // process-wide default locale, which this test leaves alone.
    EXPECT_EQ(OverviewFigures::fullDate(QDate(2024, 3, 14), QLocale(QLocale::German, QLocale::Germany)),
              "Donnerstag, 14. März 2024");
}

// Only calls of the present local day count: yesterday 23:59 and tomorrow 00:00 do not; the
// newest missed call of the day is the one the card names.
TEST(OverviewFigures, TodaysCallsAreThoseOfTheLocalDay)
{
    // Listed from newest to oldest, with both edges of the day among them: 0:00 on the 14th
    // belongs to the day, 0:00 on the 15th no longer does.
    const QList<CallRecord> calls = {
        call(CallDirection::incoming, at(15, 0, 0), "tomorrow"),
        call(CallDirection::outgoing, at(14, 18, 30)),
        call(CallDirection::missed, at(14, 12, 5), "newest missed"),
        call(CallDirection::missed, at(14, 0, 0), "first of the day"),
        call(CallDirection::missed, at(13, 23, 59), "yesterday"),
    };
    // Three calls remain for the 14th: the outgoing one at 18:30 and the missed ones at 12:05 and
    // 0:00. Counting everything since midnight would give four, because the record of the 15th
    // lies after the given moment of 20:00.
    const OverviewFigures::Today today = OverviewFigures::today(calls, at(14, 20, 0));
    EXPECT_EQ(today.calls, 3);
    EXPECT_EQ(today.missed, 2);
    // An ASSERT, because the next line dereferences lastMissed and the test has to stop here if it
    // is empty.
    ASSERT_TRUE(today.lastMissed);
    EXPECT_EQ(today.lastMissed->number, "newest missed");

    // The same list seen from the next morning: only the incoming call at 0:00 counts now, and the
    // missed calls of the day before leave lastMissed empty instead of being carried over.
    const OverviewFigures::Today nextMorning = OverviewFigures::today(calls, at(15, 8, 0));
    EXPECT_EQ(nextMorning.calls, 1);
    EXPECT_EQ(nextMorning.missed, 0);
    EXPECT_FALSE(nextMorning.lastMissed);
}

TEST(OverviewFigures, FavouritesAreTheFirstOwnOnesInStoredOrder)
{
    // Each first name is the contact's index, so the names in the result show both which contacts
    // were picked and in what order.
    QList<Contact> own;
    for (int n = 0; n < 12; ++n) {
        Contact contact;
        contact.firstName = QString::number(n);
        contact.favorite = n != 3;  // 11 favourites, the fourth contact is none
        own.append(contact);
    }
    QStringList names;
    for (const Contact& contact : OverviewFigures::favorites(own, 8))
        names << contact.firstName;
    // The limit counts favourites, not contacts looked at: "3" is skipped, so the ninth contact
    // "8" still gets in, while 9, 10 and 11 fall off the end.
    EXPECT_EQ(names, QStringList({"0", "1", "2", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(OverviewFigures::favorites(own, 6).size(), 6);
    EXPECT_TRUE(OverviewFigures::favorites({}, 8).isEmpty());
}

TEST(OverviewFigures, MessagesCard)
{
    // New messages come first, heard ones after them: messages(2, 4) gives six, of which numbers 0
    // and 1 are new.
    const auto messages = [](int fresh, int heard) {
        QList<VoiceMessage> list;
        for (int n = 0; n < fresh + heard; ++n) {
            VoiceMessage message;
            message.number = QString::number(n);
            message.isNew = n < fresh;
            list.append(message);
        }
        return list;
    };
    // The badge adds own new messages and the router's, 5 + 2 = 7, while the rows hold own new
    // messages only and stop at three. Router messages alone give no row, but their line keeps the
    // card from being empty.
    const struct {
        int own;
        int router;
        int badge;
        qsizetype rows;
        const char* routerLine;
        bool empty;
    } cases[] = {
        {5, 2, 7, 3, "2 auf dem FRITZ!Box-Anrufbeantworter", false},
        {0, 2, 2, 0, "2 auf dem FRITZ!Box-Anrufbeantworter", false},
        {2, 0, 2, 2, "", false},
        {0, 0, 0, 0, "", true},
    };
    for (const auto& c : cases) {
        // Four heard messages are in the list in every case. They must not show up in badge or
        // rows, and the last case still has to come out empty although the list is not.
        const OverviewFigures::MessagesCard card = OverviewFigures::messagesCard(messages(c.own, 4), c.router);
        EXPECT_EQ(card.badge, c.badge) << c.own << "+" << c.router;
        EXPECT_EQ(card.rows.size(), c.rows) << c.own << "+" << c.router;
        EXPECT_EQ(card.routerLine, c.routerLine) << c.own << "+" << c.router;
        EXPECT_EQ(card.empty, c.empty) << c.own << "+" << c.router;
    }
    // Without a transcript the detail is the length, 75 s as 1:15. Once there is a transcript, it
    // takes the place of the length and is put in quotation marks.
    VoiceMessage spoken;
    spoken.duration = 75;
    EXPECT_EQ(OverviewFigures::messageDetail(spoken), "1:15");
    spoken.transcript = QStringLiteral("Bitte zurückrufen");
    EXPECT_EQ(OverviewFigures::messageDetail(spoken), "„Bitte zurückrufen“");
}

TEST(OverviewFigures, ReachabilityLines)
{
    using Line = OverviewFigures::StatusLine;
    // Each line is text, symbol and colour, the colour left empty where the line needs none. All
    // three are compared, so a changed symbol name fails the test as well as a changed text.
    const Line vacation{"Urlaubsmodus aktiv – Ansage läuft", "airplane", "orange"};
    const Line open{"Geöffnet (Mo–Fr 08:00–17:00)", "door.left.hand.open", "green"};
    const Line closed{"Außerhalb der Geschäftszeiten", "moon.fill", "orange"};
    const Line always{"Anrufe klingeln immer", "bell.fill", ""};
    const Line machine{"Anrufbeantworter nach 25 s", "recordingtape", ""};
    const Line immediate{"Sofort-Ansage aktiv", "bolt.fill", "orange"};
    const Line hd{"HD-Telefonie an", "waveform", ""};
    const Line routerFine{"FRITZ!Box-Daten verbunden", "network", ""};
    const Line routerProblem{"FRITZ!Box-Daten: Problem", "network", "orange"};

    // The summary and the 25 seconds are filled in for every case, even where hours and answering
    // machine are off. A line therefore has to depend on its switch and not on whether its data is
    // there.
    const auto in = [](auto change) {
        OverviewFigures::StatusInputs inputs;
        inputs.hoursSummary = QStringLiteral("Mo–Fr 08:00–17:00");
        inputs.noAnswerSeconds = 25;
        change(inputs);
        return inputs;
    };
    using In = OverviewFigures::StatusInputs;
    // The first line is one of four: vacation wins over the opening hours, then open or closed if
    // hours are enabled, otherwise "always". The other lines follow in a fixed order, each for its
    // own switch. A router error counts only while the router is enabled; it then replaces the
    // "verbunden" line.
    const struct {
        const char* name;
        OverviewFigures::StatusInputs inputs;
        QList<Line> lines;
    } cases[] = {
        {"nothing on", in([](In&) {}), {always}},
        {"vacation over closed hours", in([](In& i) { i.vacationActive = i.hoursEnabled = true; }), {vacation}},
        {"vacation over open hours", in([](In& i) { i.vacationActive = i.hoursEnabled = i.hoursOpen = true; }), {vacation}},
        {"open", in([](In& i) { i.hoursEnabled = i.hoursOpen = true; }), {open}},
        {"closed", in([](In& i) { i.hoursEnabled = true; }), {closed}},
        {"hours off with the immediate rule", in([](In& i) { i.immediateRule = true; }), {always, immediate}},
        {"every line", in([](In& i) { i.hoursEnabled = i.noAnswerRule = i.immediateRule = i.hdEnabled = i.routerEnabled = true; }),
         {closed, machine, immediate, hd, routerFine}},
        {"router error", in([](In& i) { i.routerEnabled = i.routerError = true; }), {always, routerProblem}},
        {"router error while its sync is off", in([](In& i) { i.routerError = true; }), {always}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverviewFigures::statusLines(c.inputs), c.lines) << c.name;
}

// Zero gives an empty text, one the singular, and more the plural, for both kinds of notice.
TEST(OverviewFigures, Notices)
{
    EXPECT_EQ(OverviewFigures::missedNotice(0), "");
    EXPECT_EQ(OverviewFigures::missedNotice(1), "1 verpasster Anruf");
    EXPECT_EQ(OverviewFigures::missedNotice(2), "2 verpasste Anrufe");
    EXPECT_EQ(OverviewFigures::messagesNotice(0), "");
    EXPECT_EQ(OverviewFigures::messagesNotice(1), "1 neue Nachricht");
    EXPECT_EQ(OverviewFigures::messagesNotice(3), "3 neue Nachrichten");
}

// What a quick-dial text leads to, by name (overview) and as a number only (tray).
TEST(QuickDial, Outcomes)
{
    const auto contact = [](const QString& first, const QString& last, const QString& phone) {
        Contact c;
        c.firstName = first;
        c.lastName = last;
        c.phone = phone;
        return c;
    };
    // The order decides between several hits: "MUSTER" fits both Mustermanns and leads to Erika's
    // 030 111 because she stands first. The contact without a name has letters in its number so
    // that a search text can find it.
    const QList<Contact> contacts = {contact("", "", "0800 nameless"), contact("Erika", "Mustermann", "030 111"),
                                     contact("Max", "Mustermann", "030 222"), contact("Maximilian", "Ärger", "030 333")};
    using K = QuickDial::Kind;
    // Spaces and tabs around the text are trimmed before it is judged. A running call is checked
    // before the search, so "max" gives busy and not Max's number. Outcomes other than dial carry
    // an empty number.
    const struct {
        const char* text;
        bool idle;
        bool byName;
        K kind;
        const char* number;
    } cases[] = {
        {"  030 123\t", true, true, K::dial, "030 123"},
        {"   \t ", true, true, K::nothing, ""},
        {"", true, true, K::nothing, ""},
        {"030 123", false, true, K::busy, ""},
        {"max", false, true, K::busy, ""},
        {"MUSTER", true, true, K::dial, "030 111"},      // the first of the list, mid-word
        {"ax mu", true, true, K::dial, "030 222"},       // across first and last name
        {"ärger", true, true, K::dial, "030 333"},       // case folding beyond ASCII
        {"nameless", true, true, K::dial, "0800 nameless"},  // a nameless contact by its number
        {"Max2", true, true, K::noMatch, ""},            // digits and a letter: a name
        {"Max2", true, false, K::dial, "Max2"},          // the tray dials what it is given
        {"\n030\n", true, true, K::dial, "\n030\n"},     // line breaks are dial()'s to trim
    };
    for (const auto& c : cases) {
        // The texts are read as UTF-8 because of "ärger", and the German locale is passed for
        // comparing upper and lower case.
        const QuickDial::Outcome outcome = QuickDial::resolve(QString::fromUtf8(c.text), c.idle, contacts, c.byName,
                                                              QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(outcome.kind, c.kind) << c.text;
        EXPECT_EQ(outcome.number, QString::fromUtf8(c.number)) << c.text;
    }
    // The message quotes the trimmed text, without the spaces that were typed around it.
    EXPECT_EQ(QuickDial::resolve(QStringLiteral(" Max2 "), true, contacts, true).error,
              "Kein Kontakt mit dem Namen „Max2“ gefunden.");
    // 5,000 letters are searched like any name and found in none.
    const QuickDial::Outcome longText = QuickDial::resolve(QString(5000, u'x'), true, contacts, true);
    EXPECT_EQ(longText.kind, K::noMatch);
    EXPECT_TRUE(longText.error.startsWith("Kein Kontakt mit dem Namen „xxx"));
}

TEST(TraySymbol, ByStateModeAndRegistration)
{
    using S = PhoneCallState::Kind;
    using R = RegistrationStatus::State;
    // A call decides the symbol by itself: calling and connected show the filled phone even with
    // registration off. When idle, only sip mode asks for the registration, and anything but
    // registered shows the phone as down; the other modes show the plain phone.
    const struct {
        S state;
        CallMode mode;
        R registration;
        const char* symbol;
    } cases[] = {
        {S::calling, CallMode::sip, R::off, "phone.fill"},
        {S::connected, CallMode::sip, R::registered, "phone.fill"},
        {S::ringing, CallMode::sip, R::failed, "phone.arrow.down.left"},  // registration matters only while idle
        {S::ringing, CallMode::demo, R::off, "phone.arrow.down.left"},
        {S::idle, CallMode::sip, R::registered, "phone"},
        {S::idle, CallMode::sip, R::off, "phone.down"},
        {S::idle, CallMode::sip, R::registering, "phone.down"},
        {S::idle, CallMode::sip, R::failed, "phone.down"},
        {S::idle, CallMode::iPhone, R::failed, "phone"},
        {S::idle, CallMode::demo, R::off, "phone"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrayStateSymbol::symbol(c.state, c.mode, c.registration), c.symbol)
            << int(c.state) << " " << int(c.mode) << " " << int(c.registration);
}

// Without events the tool tip is the bare name; one event takes the singular, more take the
// plural.
TEST(TraySymbol, TheToolTipCarriesTheCount)
{
    EXPECT_EQ(TrayIcon::toolTipFor(0), "ReziziRiza");
    EXPECT_EQ(TrayIcon::toolTipFor(1), "ReziziRiza – 1 neues Ereignis");
    EXPECT_EQ(TrayIcon::toolTipFor(3), "ReziziRiza – 3 neue Ereignisse");
}

} // namespace overview_figures_test
} // namespace rz
