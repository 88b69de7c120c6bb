#pragma once

#include "store/TimePoint.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// One message recorded by the answering machine; its audio is a file in the data folder's
// messages folder.
struct VoiceMessage {
    QUuid id = QUuid::createUuid();
    QString number;
    std::optional<QString> name;
    TimePoint date;
    double duration = 0;
    QString fileName;
    bool isNew = true;
    bool whileBusy = false;
    std::optional<QString> transcript;
    std::optional<bool> transcribing;

    // The caller as lists and notifications show it: the name when there is one (even
    // empty), else the number, else "Unbekannt".
    QString title() const;

    // Strict: all keys but "name", "transcript" and "transcribing" required.
    static std::optional<VoiceMessage> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    bool operator==(const VoiceMessage&) const = default;
};

} // namespace rz
