#pragma once

#include "store/greetings/Greeting.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// What a settings object needs beyond its own record: a way to refuse a value with a German
// message (the store's error, which the main window shows), and the greetings that rules
// and buttons point to.
class SettingsContext {
public:
    virtual ~SettingsContext() = default;
    virtual void refuse(const QString& message) = 0;
    virtual const QList<Greeting>& greetings() const = 0;

    bool hasGreeting(const std::optional<QUuid>& id) const;
    // The name of the greeting, or "".
    QString greetingName(const std::optional<QUuid>& id) const;
};

} // namespace rz
