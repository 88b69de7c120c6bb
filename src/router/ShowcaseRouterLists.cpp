// The presentation mode's router lists, beside the router's records.
#include "router/BoxCall.h"
#include "router/BoxMessage.h"
#include "store/showcase/Showcase.h"

namespace rz {

namespace {

// The sample contact n (counted from 1) of Showcase::contacts().
const Contact& person(const QList<Contact>& people, int n)
{
    // Returns a reference into the list, so the caller must keep that list alive; n must lie
    // between 1 and its size.
    return people.at(n - 1);
}

QString fullName(const Contact& c)
{
    return c.firstName + u' ' + c.lastName;
}

} // namespace

QList<BoxCall> Showcase::boxCalls(TimePoint now)
{
    struct Row {
        const char* id;
        double secondsAgo;
        int person;
        CallDirection direction;
        double duration;
        const char* device;
    };
    // Ordered from newest to oldest, and appended in that order. The missed call has duration 0,
    // since nobody talked.
    const Row rows[] = {
        {"v1", 13800, 7, CallDirection::incoming, 660, "ReziziRiza"},
        {"v2", 19200, 4, CallDirection::outgoing, 180, "FRITZ!Fon"},
        {"v3", 92100, 9, CallDirection::missed, 0, "FRITZ!Fon"},
        {"v4", 104400, 3, CallDirection::incoming, 420, "FRITZ!Fon"},
        {"v5", 176400, 2, CallDirection::outgoing, 240, "ReziziRiza"},
    };
    // Kept in a local for the whole loop, because person() hands out references into it.
    const QList<Contact> people = contacts();
    QList<BoxCall> list;
    for (const Row& row : rows) {
        const Contact& p = person(people, row.person);
        BoxCall call;
        call.id = QString::fromLatin1(row.id);
        call.direction = row.direction;
        call.rejected = false;
        call.number = p.phone;
        call.name = fullName(p);
        // Dates are counted back from now, so the samples keep their age whenever they are shown:
        // 13800 seconds puts the first call 3 hours 50 minutes ago.
        call.date = now - row.secondsAgo;
        call.duration = row.duration;
        call.device = QString::fromLatin1(row.device);
        call.ownNumber = routerOwnNumber();
        list.append(call);
    }
    return list;
}

QList<BoxMessage> Showcase::boxMessages(TimePoint now)
{
    const QList<Contact> people = contacts();
    // Builds one message on the same answering machine; n picks the contact, counted from 1, while
    // index is the message's own number, counted from 0.
    auto message = [&](int index, double secondsAgo, int n, const char* length, bool isNew) {
        const Contact& p = person(people, n);
        BoxMessage m;
        m.tam = 0;
        m.tamName = QStringLiteral("Anrufbeantworter 1");
        m.index = index;
        m.number = p.phone;
        m.name = fullName(p);
        m.date = now - secondsAgo;
        m.durationText = QString::fromLatin1(length);
        m.isNew = isNew;
        return m;
    };
    // The newer message comes first and has the higher index: 50 minutes old and still new, before
    // one from 24.5 hours ago that is not.
    return {message(1, 3000, 8, "0:18", true), message(0, 88200, 6, "0:11", false)};
}

} // namespace rz
