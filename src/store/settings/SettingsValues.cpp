/*
 * Checks single values from QML before they enter a settings record. Each check returns the
 * accepted value or a Refusal with its message, and changes nothing itself; firstCharacters cuts
 * text and refuses nothing.
 */
#include "store/settings/SettingsValues.h"

#include "store/records/TimePoint.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace rz::SettingsValues {

Checked<std::optional<QUuid>> greeting(const QString& text, const SettingsContext& context)
{
    // Empty text is a valid choice of no greeting, so it returns an empty optional and not a
    // Refusal.
    if (text.isEmpty())
        return std::optional<QUuid>();
    std::optional<QUuid> id = JsonFields::parseUuid(text);
    if (!id)
        return Refusal{QStringLiteral("„%1“ bezeichnet keine Ansage.").arg(text)};
    if (!context.hasGreeting(id))
        return Refusal{QStringLiteral("Diese Ansage gibt es nicht mehr.")};
    return id;
}

Checked<int> inRange(int value, int low, int high, const QString& problem)
{
    if (value < low || value > high)
        return Refusal{problem};
    return value;
}

Checked<int> minuteOfDay(int value)
{
    // Both ends are allowed: 1439 is 23:59, and 1440 is refused.
    return inRange(value, 0, 24 * 60 - 1, QStringLiteral("Die Uhrzeit muss zwischen 00:00 und 23:59 liegen."));
}

Checked<QDateTime> date(const QDateTime& value)
{
    if (!value.isValid())
        return Refusal{QStringLiteral("Bitte ein gültiges Datum wählen.")};
    return value;
}

Checked<QString> headerText(const QString& value, const QString& label, bool quotesAllowed)
{
    // A line break would end the SIP header line early. The tab is below 0x20 and is refused as
    // well.
    bool control = std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    bool quote = value.contains(u'"');
    if (control || (quote && !quotesAllowed)) {
        return Refusal{quotesAllowed
                           ? QStringLiteral("„%1“ darf keine Zeilenumbrüche oder Steuerzeichen enthalten.").arg(label)
                           : QStringLiteral("„%1“ darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten.")
                                 .arg(label)};
    }
    return value;
}

QString firstCharacters(const QString& text, int count)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        qsizetype next = graphemes.toNextBoundary();
        // The text has fewer than count characters, so all of it fits. Otherwise end counts UTF-16
        // units: an "e" with a separate accent is one character but moves end by 2.
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace rz::SettingsValues
