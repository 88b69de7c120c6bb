#pragma once

#include "store/history/CallDirection.h"
#include "store/records/TimePoint.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace rz {

// The party of the waiting or the held call: what the current-call fields hold of a call
// while it is not the current one, so that it can become current again or leave its own
// history row. QML reads it as a value (controller.waitingCaller.number).
struct CallParty {
    Q_GADGET
    Q_PROPERTY(QString number MEMBER number CONSTANT)
    // Empty when there is none.
    Q_PROPERTY(QString name READ nameText CONSTANT)
    Q_PROPERTY(rz::CallDirectionEnum::Value direction MEMBER direction CONSTANT)
    // Invalid while the call has not begun.
    Q_PROPERTY(QDateTime startedAt READ startedAtDateTime CONSTANT)
    Q_PROPERTY(QString memo MEMBER memo CONSTANT)
    Q_PROPERTY(bool callback MEMBER callback CONSTANT)
    Q_PROPERTY(bool isVIP MEMBER isVIP CONSTANT)

public:
    QString number;
    std::optional<QString> name;
    CallDirection direction = CallDirection::incoming;
    std::optional<TimePoint> startedAt;
    QString memo;
    bool callback = false;
    bool isVIP = false;

    QString nameText() const { return name.value_or(QString()); }
    QDateTime startedAtDateTime() const { return startedAt ? startedAt->toDateTime() : QDateTime(); }

    bool operator==(const CallParty&) const = default;
};

} // namespace rz
