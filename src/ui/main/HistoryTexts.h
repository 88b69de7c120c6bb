#pragma once

#include "router/BoxCall.h"
#include "store/history/CallRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace rz {

// The words and symbols of the history page's rows and of its export, in one place so that
// the page and the file say the same.
struct HistoryTexts {
    // A router row's symbol: a rejected call has its own.
    static QString routerRowSymbol(const BoxCall& call);
    // The name an own row shows: the contact found now, else the name stored with the row
    // (an empty one counts as none), else the number, even an empty one.
    static QString rowName(const CallRecord& row, const std::optional<QString>& contactName);
    // "Eingehend · 030 1234".
    static QString rowDetail(const CallRecord& row);
    // A router row's title: the contact found now, else the router's name, else the number,
    // else "Unbekannt".
    static QString routerRowTitle(const BoxCall& call, const std::optional<QString>& contactName);
    // "Abgewiesen" or the direction word, the number, "an <Gerät>", joined by " · ", empty
    // parts left out.
    static QString routerRowDetail(const BoxCall& call);
    // The duration a row shows: nothing for a call without conversation.
    static QString durationShown(double seconds);
    // A router call as a row of the export (never stored): a fresh id, its name when it has
    // one, the note "Abgewiesen" and "an <Gerät>" joined by ", ".
    static CallRecord exportRecord(const BoxCall& call);
};

} // namespace rz
