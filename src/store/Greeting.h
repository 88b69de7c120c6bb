#pragma once

#include "store/TimePoint.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// One stored greeting; its audio is a file in the data folder's greetings folder.
struct Greeting {
    Q_GADGET
public:
    // How it was made.
    enum class Source { recorded, imported, speech };
    Q_ENUM(Source)

    QUuid id = QUuid::createUuid();
    QString name;
    QString fileName;
    Source source = Source::recorded;
    TimePoint created;
    std::optional<QString> text;  // what a spoken greeting was spoken from
    double duration = 0;

    // Strict: all keys but "text" required.
    static std::optional<Greeting> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    bool operator==(const Greeting&) const = default;
};

} // namespace rz
