// The presentation mode's router lists: fixed rows at times relative to the read, every
// number but the router's own belonging to a sample contact.
#include "router/BoxCall.h"
#include "router/BoxMessage.h"
#include "store/contacts/NumberMatcher.h"
#include "store/showcase/Showcase.h"

#include <gtest/gtest.h>

namespace rz {
namespace showcase_router_test {

// Returns the first sample contact whose number matches, or nothing. Comparison goes through
// NumberMatcher and not by plain text, the rule being that of the application's own contact
// lookup.
std::optional<Contact> sampleContactFor(const QString& number)
{
    const NumberMatcher matcher(number);
    for (const Contact& c : Showcase::contacts()) {
        if (matcher.matches(c.phone))
            return c;
    }
    return std::nullopt;
}

TEST(ShowcaseRouterLists, HoldTheFiveCallsAndTwoMessages)
{
    // A fixed time makes each expected date an exact subtraction, independent of when the test
    // runs.
    const TimePoint now(800'000'000);
    const QList<BoxCall> calls = Showcase::boxCalls(now);
    ASSERT_EQ(calls.size(), 5);
    // The second column is the age in seconds and the fourth the duration: v1 began 13800 seconds,
    // or 3 hours 50 minutes, before the read and lasted 11 minutes. The ages grow from row to row,
    // so the newest call comes first, and the missed call has duration 0.
    const std::tuple<const char*, double, CallDirection, double, const char*> rows[] = {
        {"v1", 13800, CallDirection::incoming, 660, "ReziziRiza"},
        {"v2", 19200, CallDirection::outgoing, 180, "FRITZ!Fon"},
        {"v3", 92100, CallDirection::missed, 0, "FRITZ!Fon"},
        {"v4", 104400, CallDirection::incoming, 420, "FRITZ!Fon"},
        {"v5", 176400, CallDirection::outgoing, 240, "ReziziRiza"},
    };
    for (int i = 0; i < 5; ++i) {
        const auto& [id, ago, direction, duration, device] = rows[i];
        EXPECT_EQ(calls[i].id, QString::fromLatin1(id));
        EXPECT_EQ(calls[i].date, now - ago);
        EXPECT_EQ(calls[i].direction, direction);
        EXPECT_EQ(calls[i].duration, duration);
        EXPECT_EQ(calls[i].device, QString::fromLatin1(device));
        EXPECT_FALSE(calls[i].rejected);
        EXPECT_EQ(calls[i].ownNumber, Showcase::routerOwnNumber());
    }

    // Newest first as well: 3000 seconds are 50 minutes, 88200 are 24 hours and 30 minutes. Only
    // the newer message is unheard, and neither has a path to a recording.
    const QList<BoxMessage> messages = Showcase::boxMessages(now);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].id(), u"0-1");
    EXPECT_EQ(messages[0].date, now - 3000);
    EXPECT_EQ(messages[0].durationText, u"0:18");
    EXPECT_TRUE(messages[0].isNew);
    EXPECT_EQ(messages[1].id(), u"0-0");
    EXPECT_EQ(messages[1].date, now - 88200);
    EXPECT_EQ(messages[1].durationText, u"0:11");
    EXPECT_FALSE(messages[1].isNew);
    for (const BoxMessage& m : messages) {
        EXPECT_EQ(m.tamName, u"Anrufbeantworter 1");
        EXPECT_EQ(m.path, u"");
    }

    // Read a minute later, the same rows a minute later.
    EXPECT_EQ(Showcase::boxCalls(now + 60)[2].date, calls[2].date + 60);
}

TEST(ShowcaseRouterLists, EveryNumberButTheRoutersOwnFindsItsSampleContact)
{
    const TimePoint now = TimePoint::systemNow();
    // Positions in the sample contacts counted from 1, one per call in row order: the first call's
    // 7 means people[6]. Reordering the contacts or the calls means changing this table.
    const int calledContact[] = {7, 4, 9, 3, 2};
    const QList<Contact> people = Showcase::contacts();
    const QList<BoxCall> calls = Showcase::boxCalls(now);
    for (int i = 0; i < calls.size(); ++i) {
        const auto contact = sampleContactFor(calls[i].number);
        ASSERT_TRUE(contact) << calls[i].number.toStdString();
        // Checks the person and not just that someone matched; the name written in the row must
        // also be the one the contact itself displays.
        EXPECT_EQ(contact->phone, people[calledContact[i] - 1].phone);
        EXPECT_EQ(calls[i].name, contact->displayName());
        // The router's own number must match no sample contact, or that person would appear to be
        // the owner of the line.
        EXPECT_FALSE(sampleContactFor(calls[i].ownNumber));
    }
    // Counted from 1 like the calls above, so the first message belongs to people[7] and the
    // second to people[5].
    const int messageContact[] = {8, 6};
    const QList<BoxMessage> messages = Showcase::boxMessages(now);
    for (int i = 0; i < messages.size(); ++i) {
        const auto contact = sampleContactFor(messages[i].number);
        ASSERT_TRUE(contact) << messages[i].number.toStdString();
        EXPECT_EQ(contact->phone, people[messageContact[i] - 1].phone);
        EXPECT_EQ(messages[i].title(), contact->displayName());
    }
}

} // namespace showcase_router_test
} // namespace rz
