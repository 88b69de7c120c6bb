#pragma once

#include <QJsonObject>

#include <optional>

namespace rz {

// The business hours of one weekday, in minutes after local midnight. A closing time below
// the opening time runs past midnight; an equal one means the day is never open.
struct DaySchedule {
    bool open = false;
    int from = 480;
    int to = 1020;

    // Strict: "open", "from" and "to" required.
    static std::optional<DaySchedule> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    bool operator==(const DaySchedule&) const = default;
};

} // namespace rz
