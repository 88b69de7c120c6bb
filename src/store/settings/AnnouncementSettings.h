#pragma once

#include "store/settings/AnnouncementRule.h"

#include <QJsonObject>
#include <QUuid>

#include <optional>

namespace rz {

// The user's announcement, recording and hold-music settings; one value for the system.
struct AnnouncementSettings {
    AnnouncementRule immediate{false, std::nullopt, AnnouncementAction::ringThrough};
    AnnouncementRule noAnswer{false, std::nullopt, AnnouncementAction::record};
    int noAnswerSeconds = 20;
    AnnouncementRule busy{false, std::nullopt, AnnouncementAction::record};
    int maxRecordingSeconds = 120;
    bool beepBeforeRecording = true;
    bool holdMusicEnabled = false;
    std::optional<QUuid> holdGreetingID;  // absent: the built-in melody
    int holdPauseSeconds = 7;

    // Every key optional: a missing key or null gives the reading default (note
    // holdPauseSeconds 0 there, unlike the 7 of fresh settings); a present key that does not
    // read fails the whole value. No range is enforced.
    static std::optional<AnnouncementSettings> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    bool operator==(const AnnouncementSettings&) const = default;
};

} // namespace rz
