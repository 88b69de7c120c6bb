#pragma once

#include "store/CallDirection.h"
#include "store/TimePoint.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// One row of the call history.
struct CallRecord {
    QUuid id = QUuid::createUuid();
    QString number;  // as signalled or dialled
    std::optional<QString> contactName;  // the name known when the row was written
    CallDirection direction = CallDirection::incoming;
    TimePoint startedAt;
    double duration = 0;  // seconds of conversation
    std::optional<QString> note;  // written by the system, German
    std::optional<QString> memo;  // the user's own
    std::optional<bool> callbackNeeded;
    std::optional<bool> callbackDone;

    // A callback is wanted and not yet made.
    bool needsCallback() const { return callbackNeeded.value_or(false) && !callbackDone.value_or(false); }

    // Strict, like Contact; an unknown direction fails the row.
    static std::optional<CallRecord> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    bool operator==(const CallRecord&) const = default;
};

} // namespace rz
