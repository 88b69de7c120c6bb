// The sidebar's rows and their badges over a real store.
#include "ui/main/SidebarSections.h"

#include "store/PhoneStore.h"
#include "support/TempDir.h"
#include "support/qt/XdgSandbox.h"
#include "platform/desktop/Preferences.h"
#include "support/qt/QStringPrinting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace rz {
namespace sidebar_sections_test {

// Builds a real store over temporary folders with a settable clock, and makes the calls and voice
// messages that the tests put into it. The tests attach a SidebarSections model to that store,
// change the store and read the badges back through the model's roles. The store keeps a pointer
// to the preferences and a lambda that reads the clock, so it must not outlive the fixture; each
// test holds it in a local variable, which is destroyed first.
class SidebarSectionsTest : public ::testing::Test {
protected:
    static TimePoint at(int hour, int minute)
    {
        return TimePoint::fromDateTime(QDateTime(QDate(2024, 3, 14), QTime(hour, minute)));
    }

    std::unique_ptr<PhoneStore> makeStore()
    {
        PhoneStore::Environment environment;
        environment.directory = PhoneStore::directory(false);
        environment.preferences = &preferences;
        // Reads the member at every call instead of copying the time, so a test that moves the
        // clock also moves a store already made.
        environment.now = [this] { return clock; };
        environment.temporaryFolder = QString::fromStdString(temporary.path().string());
        return std::make_unique<PhoneStore>(std::move(environment));
    }

    static CallRecord call(CallDirection direction, TimePoint when)
    {
        CallRecord row;
        row.number = QStringLiteral("030 1234");
        row.direction = direction;
        row.startedAt = when;
        return row;
    }
    // The date stays at its default, as the badge cases differ only in the new flag.
    static VoiceMessage message(bool isNew)
    {
        VoiceMessage m;
        m.number = QStringLiteral("030 1234");
        m.isNew = isNew;
        return m;
    }

    // Members are built in the order written, so the sandbox must stay above the preferences,
    // whose path is worked out when they are constructed.
    test::XdgSandbox xdg;
    test::TempDir temporary{"rz-sidebar"};
    Preferences preferences{Preferences::domainPath(Preferences::standardDomain())};
    TimePoint clock = at(12, 0);
};

TEST_F(SidebarSectionsTest, SevenRowsInTwoGroupsWithTheirTitlesAndSymbols)
{
    // No store is attached here: rows, titles and symbols have to be there without one.
    SidebarSections rows;
    // Stops the test on a wrong count, because the loop below indexes both the model and the table
    // with the fixed number 7.
    ASSERT_EQ(rows.rowCount(), 7);
    const struct {
        const char* section;
        const char* title;
        const char* symbol;
        const char* group;
    } expected[] = {
        {"overview", "Übersicht", "house.fill", "Telefon"},
        {"favorites", "Favoriten", "star.fill", "Telefon"},
        {"contacts", "Kontakte", "person.2.fill", "Telefon"},
        {"history", "Anrufliste", "clock.arrow.circlepath", "Telefon"},
        {"messages", "Nachrichten", "recordingtape", "Telefon"},
        {"dial", "Wählen", "circle.grid.3x3.fill", "Telefon"},
        {"settings", "Einstellungen", "gearshape.fill", "App"},
    };
    for (int row = 0; row < 7; ++row) {
        const QModelIndex index = rows.index(row);
        EXPECT_EQ(rows.data(index, SidebarSections::SectionRole).toString(), expected[row].section);
        // Titles such as "Übersicht" hold non-ASCII characters and need UTF-8; the section keys
        // are plain ASCII, so Latin-1 is enough for them below.
        EXPECT_EQ(rows.data(index, SidebarSections::TitleRole).toString(), QString::fromUtf8(expected[row].title));
        EXPECT_EQ(rows.data(index, SidebarSections::SymbolRole).toString(), expected[row].symbol);
        EXPECT_EQ(rows.data(index, SidebarSections::GroupRole).toString(), expected[row].group);
        EXPECT_EQ(rows.rowOf(QString::fromLatin1(expected[row].section)), row);
    }
    // The lookup is case-sensitive: "settings" is row 6, "Settings" is unknown and gives -1, as
    // does an empty name.
    EXPECT_EQ(rows.rowOf(QStringLiteral("Settings")), -1);
    EXPECT_EQ(rows.rowOf(QString()), -1);
    EXPECT_EQ(rows.titleOf(QStringLiteral("nirgends")), QString());
}

TEST_F(SidebarSectionsTest, BadgesCountUnseenMissedCallsAndNewMessagesOfBothMailboxes)
{
    auto store = makeStore();
    // The line between seen and unseen: missed calls at 10:00 and 11:00 count, the one at 8:00
    // does not.
    store->setHistorySeenAt(at(9, 0));
    const struct {
        const char* name;
        QList<CallRecord> calls;
        QList<VoiceMessage> messages;
        // The router's number of new messages, added to the store's own new ones: one own new
        // message plus 3 here gives a badge of 4, while the own message already heard adds
        // nothing.
        int boxNew;
        int history;
        int messagesBadge;
    } cases[] = {
        {"nothing new", {}, {}, 0, 0, 0},
        {"two unseen missed calls",
         {call(CallDirection::missed, at(10, 0)), call(CallDirection::missed, at(11, 0))}, {}, 0, 2, 0},
        {"missed calls seen before, and calls that were no missed ones",
         {call(CallDirection::missed, at(8, 0)), call(CallDirection::incoming, at(10, 0)),
          call(CallDirection::outgoing, at(10, 5))},
         {}, 0, 0, 0},
        {"one new own message and three on the router", {}, {message(true), message(false)}, 3, 0, 4},
        {"only router messages", {}, {}, 2, 0, 2},
    };
    // Declared after the store, so the model goes away before the store it points to.
    SidebarSections rows;
    rows.setStore(store.get());
    for (const auto& c : cases) {
        // All cases share one store and model, so each sets all three inputs, even to empty or 0;
        // otherwise values from the case before would leak in.
        store->setCalls(c.calls);
        store->setVoiceMessages(c.messages);
        store->setBoxNewMessageCount(c.boxNew);
        EXPECT_EQ(rows.data(rows.index(3), SidebarSections::BadgeRole).toInt(), c.history) << c.name;
        EXPECT_EQ(rows.data(rows.index(4), SidebarSections::BadgeRole).toInt(), c.messagesBadge) << c.name;
        // An invalid QVariant also converts to 0, so this accepts rows without a badge value as
        // well as rows that report 0.
        for (int row : {0, 1, 2, 5, 6})
            EXPECT_EQ(rows.data(rows.index(row), SidebarSections::BadgeRole).toInt(), 0) << c.name << " row " << row;
    }
}

TEST_F(SidebarSectionsTest, ABadgeChangeIsAnnouncedToTheView)
{
    auto store = makeStore();
    store->setHistorySeenAt(at(9, 0));
    SidebarSections rows;
    rows.setStore(store.get());
    // Created after setStore, so signals from attaching the store cannot satisfy the checks.
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    store->setBoxNewMessageCount(5);
    ASSERT_FALSE(changed.isEmpty());
    // The third argument of dataChanged is the list of changed roles. Qt lets an empty list mean
    // all roles, but this check demands that the badge role is named.
    EXPECT_TRUE(changed.last().at(2).value<QList<int>>().contains(SidebarSections::BadgeRole));
    // Without this the signals from the message count would let the check after insertCall pass.
    changed.clear();
    store->insertCall(call(CallDirection::missed, at(11, 30)));
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(rows.data(rows.index(3), SidebarSections::BadgeRole).toInt(), 1);
}

} // namespace sidebar_sections_test
} // namespace rz
