/*
 * Turns a section with its buttons into JSON and back, replacing each unreadable key by a default
 * of its own.
 */
#include "store/settings/QuickActionSection.h"

#include "store/files/JsonFields.h"

namespace rz {

std::optional<QuickActionSection> QuickActionSection::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonFields f(value);
    QuickActionSection s;
    s.id = JsonFields::tolerant([&] { return f.uuid(QStringLiteral("id")); }).value_or(QUuid::createUuid());
    s.name = JsonFields::tolerant([&] { return f.string(QStringLiteral("name")); }).value_or(QString());
    // A missing key gives an undefined value here and so ends as an empty list. A button that is
    // an object but has bad fields is kept, since QuickAction::fromJson has a fallback for each of
    // them.
    s.actions = JsonFields::readArray<QuickAction>(f.object().value(QStringLiteral("actions"))).value_or(QList<QuickAction>());
    s.collapsed = JsonFields::tolerant([&] { return f.boolean(QStringLiteral("collapsed")); }).value_or(false);
    return s;
}

QJsonObject QuickActionSection::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), JsonFields::uuidText(id));
    o.insert(QStringLiteral("name"), name);
    // Written in list order, which is the order the buttons are shown in.
    o.insert(QStringLiteral("actions"), JsonFields::writeArray(actions));
    o.insert(QStringLiteral("collapsed"), collapsed);
    return o;
}

} // namespace rz
