#pragma once

#include "store/history/CallDirection.h"
#include "store/records/TimePoint.h"

#include <QHashFunctions>
#include <QString>

namespace rz {

// One entry of the router's call list.
struct BoxCall {
    QString id;  // the router's call id, or a fresh UUID when it gives none
    CallDirection direction = CallDirection::incoming;
    bool rejected = false;  // the router turned the call away
    QString number;         // the other party
    QString name;           // the router's name for the other party
    TimePoint date;
    double duration = 0;  // seconds, in whole minutes
    QString device;       // the router's telephone that took or placed the call
    QString ownNumber;

    // The name, else the number, else "Unbekannt".
    QString title() const;

    bool operator==(const BoxCall&) const = default;
};

size_t qHash(const BoxCall& call, size_t seed = 0) noexcept;

} // namespace rz
