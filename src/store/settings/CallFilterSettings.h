#pragma once

#include "store/settings/BlockAction.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// The filter for anonymous callers and what happens to every blocked call.
struct CallFilterSettings {
    bool blockAnonymous = false;
    BlockAction action = BlockAction::silentReject;
    std::optional<QUuid> greetingID;  // played by the announcement action

    // A number that is no real number: blank, one of the anonymous-caller words in any
    // case, or a text without any numeric character. Never fails.
    static bool isAnonymous(const QString& number);

    // Missing keys take the defaults; a present key of another type or an unknown action
    // fails the whole value.
    static std::optional<CallFilterSettings> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    bool operator==(const CallFilterSettings&) const = default;
};

} // namespace rz
