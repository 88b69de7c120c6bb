#pragma once

#include "store/contacts/Contact.h"
#include "store/history/CallRecord.h"
#include "store/messages/VoiceMessage.h"
#include "store/records/TimePoint.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace rz {

// What the overview page and the tray panel show, worked out from the store's records at one
// moment of the shared clock: pure functions, so that tables test them without a window.
class OverviewFigures {
public:
    // "Guten Morgen" 5–10 h, "Guten Tag" 11–16 h, "Guten Abend" 17–22 h, else "Hallo".
    static QString greeting(int hour);
    // The complete date without time in the locale: "Donnerstag, 14. März 2024".
    static QString fullDate(const QDate& date, const QLocale& locale);

    struct Today {
        int calls = 0;   // every direction, missed ones too
        int missed = 0;
        // The newest missed call of today (the history holds the newest first).
        std::optional<CallRecord> lastMissed;
    };
    // The own history's calls that began on the local calendar day of `now`.
    static Today today(const QList<CallRecord>& calls, TimePoint now);

    // The first open callbacks, as the store's list has them (the newest row of each number
    // that still wants a callback), found from the newest row on without going further than
    // needed: the overview shows only a few of them.
    static QList<CallRecord> firstOpenCallbacks(const QList<CallRecord>& calls, int limit);

    // The own contacts marked favourite, in stored order, at most `limit`.
    static QList<Contact> favorites(const QList<Contact>& own, int limit);

    struct MessagesCard {
        int badge = 0;                 // own new messages plus the router's new ones
        QList<VoiceMessage> rows;      // the first three own new messages
        QString routerLine;            // "2 auf dem FRITZ!Box-Anrufbeantworter", or ""
        bool empty = true;             // "Keine neuen Nachrichten."
    };
    static MessagesCard messagesCard(const QList<VoiceMessage>& messages, int routerNewCount);
    // A message row's second line: the transcript in „ “, else its length.
    static QString messageDetail(const VoiceMessage& message);

    // One line of the reachability card: its text, symbol and colour ("orange", "green", "" for
    // the default colour).
    struct StatusLine {
        QString text;
        QString symbol;
        QString tint;
        bool operator==(const StatusLine&) const = default;
    };
    struct StatusInputs {
        bool vacationActive = false;
        bool hoursEnabled = false;
        bool hoursOpen = false;
        QString hoursSummary;
        bool noAnswerRule = false;
        int noAnswerSeconds = 20;
        bool immediateRule = false;
        bool hdEnabled = false;
        bool routerEnabled = false;
        bool routerError = false;
    };
    static QList<StatusLine> statusLines(const StatusInputs& in);

    // "1 verpasster Anruf", "3 verpasste Anrufe"; "" for none.
    static QString missedNotice(int count);
    // "1 neue Nachricht", "2 neue Nachrichten"; "" for none.
    static QString messagesNotice(int count);
};

} // namespace rz
