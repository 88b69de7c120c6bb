/*
 * Supplies the starter configuration and converts the whole quick-action settings to and from
 * JSON. Reading starts from a default object, so whatever cannot be read keeps a usable value, and
 * the limit per section ends within its bounds whatever was stored.
 */
#include "store/settings/QuickActionSettings.h"

#include "store/files/JsonFields.h"

#include <algorithm>
#include <cmath>

namespace rz {

// All three buttons start incomplete on purpose of their data: the first two have no greeting and
// the third has no number, so QuickAction::missing gives a message for each until the user fills
// them in.
QList<QuickActionSection> QuickActionSettings::starterSections()
{
    // Id and visibility come from the defaults of QuickAction: a fresh id, and shown in all three
    // situations.
    auto button = [](const QString& alias, QuickActionKind kind) {
        QuickAction a;
        a.alias = alias;
        a.kind = kind;
        return a;
    };
    QuickActionSection first;
    first.name = QStringLiteral("Abschnitt 1");
    first.actions = {
        button(QStringLiteral("Rückruf – bitte Nachricht"), QuickActionKind::record),
        button(QStringLiteral("Im Gespräch – später anrufen"), QuickActionKind::hangUp),
        button(QStringLiteral("Nicht erreichbar – weiterleiten"), QuickActionKind::forward),
    };
    QuickActionSection second;
    second.name = QStringLiteral("Abschnitt 2");
    return {first, second};
}

std::optional<QuickActionSettings> QuickActionSettings::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonFields f(value);
    // The member initialiser has already put the starter sections into s.
    QuickActionSettings s;
    s.enabled = JsonFields::tolerant([&] { return f.boolean(QStringLiteral("enabled")); }).value_or(false);
    s.startVisible = JsonFields::tolerant([&] { return f.boolean(QStringLiteral("startVisible")); }).value_or(true);
    s.side = JsonFields::tolerant([&] { return f.enumeration<QuickPanelSide>(QStringLiteral("side")); })
                 .value_or(QuickPanelSide::right);
    s.showOnWaiting = JsonFields::tolerant([&] { return f.boolean(QStringLiteral("showOnWaiting")); }).value_or(true);
    s.showInCall = JsonFields::tolerant([&] { return f.boolean(QStringLiteral("showInCall")); }).value_or(true);
    // A whole number of any size is clamped; anything else takes the fallback.
    int perSection = 20;
    QJsonValue stored = f.object().value(QStringLiteral("maxPerSection"));
    // Text, fractions and a missing key fail this test: "30" as a string or 20.5 leaves the
    // fallback of 20.
    if (stored.isDouble() && std::isfinite(stored.toDouble()) && stored.toDouble() == std::trunc(stored.toDouble()))
        perSection = static_cast<int>(std::clamp(stored.toDouble(), -1.0, 1000.0));
    // Brings the value into 1 to 60: a stored 1e12 became 1000 above and ends as 60, a stored -5
    // became -1 and ends as 1.
    s.maxPerSection = std::clamp(perSection, minPerSection, maxPerSectionLimit);
    // When the list cannot be read, the starter sections stay; otherwise they are replaced as a
    // whole.
    if (std::optional<QList<QuickActionSection>> sections
        = JsonFields::readArray<QuickActionSection>(f.object().value(QStringLiteral("sections"))))
        s.sections = *sections;
    return s;
}

QJsonObject QuickActionSettings::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("enabled"), enabled);
    o.insert(QStringLiteral("startVisible"), startVisible);
    o.insert(QStringLiteral("side"), rawValue(side));
    o.insert(QStringLiteral("showOnWaiting"), showOnWaiting);
    o.insert(QStringLiteral("showInCall"), showInCall);
    o.insert(QStringLiteral("maxPerSection"), maxPerSection);
    o.insert(QStringLiteral("sections"), JsonFields::writeArray(sections));
    return o;
}

} // namespace rz
