#pragma once

#include "store/TimePoint.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// One entry of the block list; the number is kept as typed, not normalised.
struct BlockedNumber {
    QUuid id = QUuid::createUuid();
    QString number;
    QString label;  // may be empty
    TimePoint added;

    // Strict: all four keys required.
    static std::optional<BlockedNumber> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    bool operator==(const BlockedNumber&) const = default;
};

} // namespace rz
