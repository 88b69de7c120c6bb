#pragma once

#include "store/settings/AnnouncementAction.h"

#include <QJsonObject>
#include <QUuid>

#include <optional>

namespace rz {

// One rule that answers a call with a greeting.
struct AnnouncementRule {
    bool enabled = false;
    std::optional<QUuid> greetingID;
    AnnouncementAction action = AnnouncementAction::record;

    // Strict: "enabled" and "action" required; "greetingID", when present, a UUID.
    static std::optional<AnnouncementRule> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    bool operator==(const AnnouncementRule&) const = default;
};

} // namespace rz
