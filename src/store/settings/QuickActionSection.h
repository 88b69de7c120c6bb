#pragma once

#include "store/settings/QuickAction.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// A named group of quick-action buttons: one tab or column of the panel.
struct QuickActionSection {
    QUuid id = QUuid::createUuid();
    QString name;
    QList<QuickAction> actions;
    bool collapsed = false;

    // Field by field with a fallback per key; "actions" falls back to no buttons as a whole
    // when it is no array or holds an element that is no JSON object.
    static std::optional<QuickActionSection> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    bool operator==(const QuickActionSection&) const = default;
};

} // namespace rz
