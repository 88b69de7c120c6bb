/*
 * Decides whether a caller's number counts as anonymous and converts the filter settings to and
 * from JSON. The two parts are independent: isAnonymous() looks at the text alone and does not
 * consult blockAnonymous.
 */
#include "store/settings/CallFilterSettings.h"

#include "store/records/Blanks.h"
#include "store/files/JsonFields.h"

#include <algorithm>


namespace rz {

bool CallFilterSettings::isAnonymous(const QString& number)
{
    // Entries must be lower case, because the number is lowered before the comparison.
    static const QStringList words = {
        QString(),
        QStringLiteral("anonymous"),
        QStringLiteral("unknown"),
        QStringLiteral("unbekannt"),
        QStringLiteral("restricted"),
        QStringLiteral("private"),
        QStringLiteral("anonym"),
    };
    QString text = Blanks::trim(number).toLower();
    if (words.contains(text))
        return true;
    const QList<uint> codePoints = text.toUcs4();
    return std::none_of(codePoints.begin(), codePoints.end(), [](uint c) { return QChar::isNumber(char32_t(c)); });
}

std::optional<CallFilterSettings> CallFilterSettings::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        CallFilterSettings s;
        s.blockAnonymous = f.optionalBool(QStringLiteral("blockAnonymous")).value_or(false);
        // Without the key the action stays silentReject.
        if (f.has(QStringLiteral("action")))
            s.action = f.enumeration<BlockAction>(QStringLiteral("action"));
        s.greetingID = f.optionalUuid(QStringLiteral("greetingID"));
        return s;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

QJsonObject CallFilterSettings::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("blockAnonymous"), blockAnonymous);
    o.insert(QStringLiteral("action"), rawValue(action));
    if (greetingID)
        o.insert(QStringLiteral("greetingID"), JsonFields::uuidText(*greetingID));
    return o;
}

} // namespace rz
