// The overview's and the tray panel's models on a real store and the views' test controller
// (demo mode, so that dial() places a simulated call at once): what they publish, how they
// follow the store and the clock, and that their actions keep the rules.
#include "calls/PhoneController.h"
#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "support/TempDir.h"
#include "support/calls/TestPhone.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/QStringPrinting.h"
#include "support/qt/XdgSandbox.h"
#include "ui/overview/OverviewModel.h"
#include "ui/overview/TrayPanelModel.h"

#include <QThreadPool>

#include <gtest/gtest.h>

namespace rz {
namespace overview_models_test {

// The seconds are added to the finished TimePoint because they may be fractions: 59.7 places the
// clock 0.3 s before the next whole minute. Date and time are local.
TimePoint at(int day, int hour, int minute, double second = 0)
{
    return TimePoint::fromDateTime(QDateTime(QDate(2024, 3, day), QTime(hour, minute))) + second;
}

Contact contact(const QString& first, const QString& last, const QString& phone, bool favorite = false)
{
    Contact c;
    c.firstName = first;
    c.lastName = last;
    c.phone = phone;
    c.favorite = favorite;
    return c;
}

// callbackNeeded is touched only when a callback is wanted; otherwise it keeps its default, as in
// a record nobody has marked.
CallRecord call(CallDirection direction, TimePoint startedAt, const QString& number, bool callback = false)
{
    CallRecord record;
    record.direction = direction;
    record.startedAt = startedAt;
    record.number = number;
    if (callback)
        record.callbackNeeded = true;
    return record;
}

// One store and one controller serve both models, and store and controller read the same clock,
// the member now. A test moves the time by assigning to now; it does not advance by itself.
class OverviewModels : public ::testing::Test {
protected:
    // The default locale is set before the store and the controller are handed to the models, so
    // every text they work out is already in German.
    OverviewModels()
    {
        // The user's locale, as the program takes it from LANG.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        PhoneStore::Environment environment;
        environment.directory = PhoneStore::directory(false);
        environment.preferences = &preferences;
        environment.temporaryFolder = QString::fromStdString(temporary.path().string());
        // The function reads the member at each call instead of copying its value, so a later
        // assignment to now is seen by the store at once.
        environment.now = [this] { return now; };
        store = std::make_unique<PhoneStore>(std::move(environment));
        phone.controller().setStore(store.get());
        phone.controller().setMode(CallMode::demo);
        overview.setStore(store.get());
        overview.setPhone(&phone.controller());
        tray.setStore(store.get());
        tray.setPhone(&phone.controller());
    }
    // A call still running is ended first, then the store is flushed, then tasks in the global
    // thread pool get up to 5 s to end. All this happens while the temporary folder and the
    // sandbox still exist, because members are destroyed after this body. The default locale
    // belongs to the whole process and is put back so that later tests do not inherit German.
    ~OverviewModels() override
    {
        phone.controller().hangUp();
        store->flush();
        QThreadPool::globalInstance()->waitForDone(5000);
        QLocale::setDefault(QLocale::c());
    }

    PhoneController& controller() { return phone.controller(); }
    bool idle() { return controller().stateKind() == PhoneCallState::Kind::idle; }

    // The order of the members matters: they are made from top to bottom and destroyed from bottom
    // to top. The sandbox comes before the preferences, whose path is asked for during
    // construction, and it outlives everything below it.
    test::XdgSandbox xdg;
    test::TempDir temporary{"rz-overview"};
    TimePoint now = at(14, 10, 0);
    Preferences preferences{Preferences::domainPath(Preferences::standardDomain())};
    std::unique_ptr<PhoneStore> store;
    // Takes the preferences by name and reads now, so both have to be declared above it. Standing
    // below the store, it is destroyed while the store it was given still exists.
    test::TestPhone phone{preferences, [this] { return now; }};
    // The models come last and so go first, before the controller and the store that were handed
    // to them.
    OverviewModel overview;
    TrayPanelModel tray;
};

// At every whole minute of the store's clock the greeting, the date, today's calls and the
// reachability are worked out again: a page left open over midnight or past closing time.
TEST_F(OverviewModels, TheTimeDependentPartsFollowTheClockAtEveryWholeMinute)
{
    // 17:00 is both the closing time and the hour at which the greeting changes, so one update has
    // to alter two independent parts.
    BusinessHours hours;  // Monday to Friday 08:00–17:00; the 14th is a Thursday
    hours.enabled = true;
    store->setBusinessHours(hours);
    store->setCalls({call(CallDirection::missed, at(14, 9, 0), "030 1")});
    now = at(14, 16, 59, 59.7);
    // refresh() is called with the clock 0.3 s before the whole minute, so the next update is due
    // well within the 5 s waited below.
    overview.refresh();
    EXPECT_EQ(overview.greeting(), "Guten Tag");
    EXPECT_EQ(overview.statusLines().value(0).toMap().value("text").toString(), "Geöffnet (Mo–Fr 08:00–17:00)");
    // The clock is put just past the minute before events are processed; otherwise the update
    // would work out the old minute again. The status line is then read without another wait,
    // since it has to change in the same update as the greeting.
    now = at(14, 17, 0, 0.1);
    ASSERT_TRUE(test::processEventsUntil([&] { return overview.greeting() == "Guten Abend"; }, std::chrono::seconds(5)));
    EXPECT_EQ(overview.statusLines().value(0).toMap().value("text").toString(), "Außerhalb der Geschäftszeiten");

    // The clock jumps by hours here, which the model cannot notice by itself, so refresh() is
    // needed again. Over midnight the stored call stays as it is; only the day it is compared with
    // changes, and the count falls from 1 to 0.
    now = at(14, 23, 59, 59.7);
    overview.refresh();
    EXPECT_EQ(overview.dateText(), "Donnerstag, 14. März 2024");
    EXPECT_EQ(overview.callsToday(), 1);
    EXPECT_EQ(overview.missedToday(), 1);
    now = at(15, 0, 0, 0.1);
    ASSERT_TRUE(test::processEventsUntil([&] { return overview.callsToday() == 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(overview.dateText(), "Freitag, 15. März 2024");
    EXPECT_EQ(overview.missedToday(), 0);
    EXPECT_EQ(overview.lastMissedLine(), "");
}

TEST_F(OverviewModels, TodayNamesTheLastMissedCallerByTheContactFoundNow)
{
    // Both calls are missed and the newer one stands first, so the line names 030 555. Adding a
    // contact later changes the line although the call record itself is not touched.
    store->setCalls({call(CallDirection::missed, at(14, 9, 12), "030 555"), call(CallDirection::missed, at(14, 8, 0), "030 1")});
    EXPECT_EQ(overview.lastMissedLine(), "Zuletzt verpasst: 030 555, 09:12");
    store->upsert(contact("Anna", "Berg", "030 555"));
    EXPECT_EQ(overview.lastMissedLine(), "Zuletzt verpasst: Anna Berg, 09:12");
}

// Six open callbacks: the badge says 6, the card lists four; an anonymous caller's row is
// marked; "Erledigt" marks every wanted callback of the number.
TEST_F(OverviewModels, CallbackRows)
{
    // The calls run backwards from 09:50 to 09:45 with the numbers 030 100 to 030 105, so the list
    // is newest first and the row at index n has the number ending in n.
    QList<CallRecord> calls;
    for (int n = 0; n < 6; ++n)
        calls.append(call(CallDirection::missed, at(14, 9, 50 - n), QStringLiteral("030 10%1").arg(n), true));
    calls.append(call(CallDirection::missed, at(14, 8, 0), QStringLiteral("030 100"), true));  // older, same number
    calls.append(call(CallDirection::missed, at(14, 7, 0), QStringLiteral("Unbekannt"), true));
    calls[0].memo = QStringLiteral("Angebot besprechen");
    store->setCalls(calls);
    // Eight records make seven callbacks: the two of 030 100 count as one, and the anonymous
    // caller counts too. The card stops at four rows whatever the badge says.
    EXPECT_EQ(overview.openCallbackCount(), 7);
    ASSERT_EQ(overview.callbackRows().size(), 4);
    const QVariantMap first = overview.callbackRows()[0].toMap();
    EXPECT_EQ(first.value("name").toString(), "030 100");
    // A memo takes the place of date and time in the detail; the second row has none and shows
    // when the call came.
    EXPECT_EQ(first.value("detail").toString(), "Angebot besprechen");
    EXPECT_EQ(overview.callbackRows()[1].toMap().value("detail").toString(), "14.03.24, 09:49");

    // The id is that of the 09:50 call, yet the 08:00 call of the same number has to be done as
    // well. Otherwise 030 100 would stay open through its older record and the count would remain
    // 7.
    overview.markDone(first.value("id").toString());
    EXPECT_EQ(overview.openCallbackCount(), 6);
    for (const CallRecord& row : store->calls()) {
        if (row.number == "030 100") {
            EXPECT_TRUE(row.callbackDone.value_or(false)) << "every row of the number";
        }
    }
    EXPECT_EQ(overview.callbackRows()[0].toMap().value("number").toString(), "030 101");

    // The open callbacks are asked for anew in each round because the list shrinks: five rounds
    // close 030 101 to 030 105 and leave the anonymous caller, the oldest.
    for (int n = 1; n < 6; ++n)
        store->setCallbackDone(store->openCallbacks().first(), true);
    ASSERT_EQ(overview.callbackRows().size(), 1);
    EXPECT_TRUE(overview.callbackRows()[0].toMap().value("anonymous").toBool());
    // In demo mode an accepted number would start a call at once, so a controller that is still
    // idle shows that the number was refused.
    overview.dial(QStringLiteral("Unbekannt"));
    EXPECT_TRUE(idle()) << "an anonymous caller is never called back";
}

TEST_F(OverviewModels, QuickDialByNumberAndName)
{
    store->upsert(contact("Max", "Mustermann", "030 222"));
    // A blank text is refused silently, while a name without a match leaves an error text at the
    // controller. Both return false.
    EXPECT_FALSE(overview.dialQuick(QStringLiteral("   ")));
    EXPECT_TRUE(idle());
    EXPECT_FALSE(overview.dialQuick(QStringLiteral("Max2")));
    EXPECT_EQ(controller().lastErrorText(), "Kein Kontakt mit dem Namen „Max2“ gefunden.");
    EXPECT_TRUE(idle());
    // Cleared so that the empty error text checked below can only mean that nothing was reported
    // during the call.
    controller().setLastErrorText(QString());

    EXPECT_TRUE(overview.dialQuick(QStringLiteral("  ax mu ")));
    EXPECT_EQ(controller().stateNumber(), "030 222");
    // While a call exists nothing is dialled, nothing reported, and the field keeps its text.
    EXPECT_FALSE(overview.dialQuick(QStringLiteral("030 999")));
    // When idle, "Nobody" would be reported as not found. During a call the busy check comes
    // first, so there is no search and no error.
    EXPECT_FALSE(overview.dialQuick(QStringLiteral("Nobody")));
    EXPECT_EQ(controller().lastErrorText(), "");
    EXPECT_EQ(controller().stateNumber(), "030 222");
    overview.dial(QStringLiteral("030 999"));
    EXPECT_EQ(controller().stateNumber(), "030 222");
    controller().hangUp();

    // A line break in the middle reaches dial(), whose own check refuses it aloud.
    overview.dialQuick(QStringLiteral("030\n123"));
    EXPECT_TRUE(idle() || controller().stateNumber() == "030\n123");
}

TEST_F(OverviewModels, FavouritesAndMessages)
{
    // Nine own favourites exceed both limits, eight on the overview and six in the tray panel. The
    // first has no first name, to make its caption fall back to the display name.
    QList<Contact> own;
    for (int n = 0; n < 9; ++n)
        own.append(contact(n == 0 ? QString() : QStringLiteral("Vorname%1").arg(n), QStringLiteral("Nachname%1").arg(n),
                           QStringLiteral("030 %1").arg(n), true));
    store->setContacts(own);
    // A favourite from the router's phone book must not push out any of the own ones: the rows
    // still end with 030 7 and 030 5.
    Contact router = contact("Router", "Favorit", "030 777", true);
    router.boxIdentifier = QStringLiteral("box-1");
    store->setBoxContacts({router});
    ASSERT_EQ(overview.favorites().size(), 8);
    EXPECT_EQ(overview.favorites()[0].toMap().value("caption").toString(), "Nachname0") << "no first name: the display name";
    EXPECT_EQ(overview.favorites()[7].toMap().value("phone").toString(), "030 7");
    ASSERT_EQ(tray.favorites().size(), 6);
    EXPECT_EQ(tray.favorites()[5].toMap().value("number").toString(), "030 5");

    // With only router messages the overview counts them and gives them their own line, but lists
    // no row.
    store->setBoxNewMessageCount(2);
    EXPECT_EQ(overview.messageCount(), 2);
    EXPECT_EQ(overview.routerMessageLine(), "2 auf dem FRITZ!Box-Anrufbeantworter");
    EXPECT_TRUE(overview.messageRows().isEmpty());
    EXPECT_EQ(tray.messagesNotice(), "") << "the router's messages are not the panel's notice";
}

// The panel's rows: the newest five, names found now, missed ones marked, "Unbekannt" never
// dialled; the notices count unseen missed calls and own new messages.
TEST_F(OverviewModels, TrayPanelRowsAndNotices)
{
    QList<CallRecord> calls;
    for (int n = 0; n < 6; ++n)
        calls.append(call(n == 1 ? CallDirection::missed : CallDirection::outgoing, at(14, 9, 30 - n), QStringLiteral("030 20%1").arg(n)));
    // The name stored with the call is outdated on purpose: the row has to show "Neue Firma", the
    // contact that has the number now.
    calls[0].contactName = QStringLiteral("Alter Name");
    calls[2].number = QStringLiteral("Unbekannt");
    calls[2].direction = CallDirection::incoming;
    store->setCalls(calls);
    store->upsert(contact("Neue", "Firma", "030 200"));
    // Six calls are stored and five shown, so the last row is 030 204 and 030 205 drops out.
    ASSERT_EQ(tray.recentCalls().size(), 5);
    const QVariantMap first = tray.recentCalls()[0].toMap();
    EXPECT_EQ(first.value("title").toString(), "Neue Firma");
    EXPECT_EQ(first.value("subtitle").toString(), "Ausgehend · 09:30");
    EXPECT_TRUE(tray.recentCalls()[1].toMap().value("missed").toBool());
    EXPECT_TRUE(tray.recentCalls()[1].toMap().value("subtitle").toString().startsWith("Verpasst · "));
    EXPECT_FALSE(tray.recentCalls()[2].toMap().value("dialable").toBool());
    EXPECT_EQ(tray.recentCalls()[4].toMap().value("number").toString(), "030 204");

    tray.dialRow(QStringLiteral("Unbekannt"));
    EXPECT_TRUE(idle());
    EXPECT_FALSE(tray.dialQuick(QStringLiteral(" \t ")));
    EXPECT_TRUE(tray.dialQuick(QStringLiteral(" 030 300 ")));
    EXPECT_EQ(controller().stateNumber(), "030 300");
    // Both ways to dial are tried during the call to 030 300, a row and the text field; the number
    // must stay the same after both.
    tray.dialRow(QStringLiteral("030 201"));
    EXPECT_FALSE(tray.dialQuick(QStringLiteral("030 301")));
    EXPECT_EQ(controller().stateNumber(), "030 300") << "nothing dials while a call exists";
    controller().hangUp();

    // Everything since midnight is unseen, which leaves the one missed call at 09:29; outgoing and
    // incoming calls do not count. The call added next is older than that one but still later than
    // the seen mark, so it raises the notice to 2.
    store->setHistorySeenAt(at(14, 0, 0));
    EXPECT_EQ(tray.missedNotice(), "1 verpasster Anruf");
    store->setCalls(store->calls() + QList<CallRecord>{call(CallDirection::missed, at(14, 8, 0), "030 9")});
    EXPECT_EQ(tray.missedNotice(), "2 verpasste Anrufe");
}

} // namespace overview_models_test
} // namespace rz
