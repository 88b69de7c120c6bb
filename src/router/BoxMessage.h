#pragma once

#include "store/records/TimePoint.h"

#include <QHashFunctions>
#include <QString>

namespace rz {

// One message on one of the router's answering machines.
struct BoxMessage {
    int tam = 0;  // the answering machine's index on the router
    QString tamName;
    int index = 0;  // the message's index on that answering machine
    QString number;
    QString name;  // the caller as the router knows him
    TimePoint date;
    QString durationText;  // as the router writes it, "0:18"
    bool isNew = false;
    QString path;  // the router's path or URL of the recording

    // "tam-index" ("0-3"): unique on one router.
    QString id() const;
    // The name, else the number, else "Unbekannt".
    QString title() const;

    bool operator==(const BoxMessage&) const = default;
};

size_t qHash(const BoxMessage& message, size_t seed = 0) noexcept;

} // namespace rz
