#pragma once

#include "store/files/JsonFields.h"
#include "store/records/RawEnum.h"
#include "store/settings/SettingsContext.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace rz {

// The values settings objects take from QML, checked: each reading gives the value, or the
// German message that refuses it.
namespace SettingsValues {

// Why a value is refused, in German.
struct Refusal {
    QString message;
};

template <typename T>
using Checked = std::variant<T, Refusal>;

// A greeting chosen in a picker: "" for none, else the id of an existing greeting.
Checked<std::optional<QUuid>> greeting(const QString& text, const SettingsContext& context);
// A whole number within [low, high]; `problem` is the message otherwise.
Checked<int> inRange(int value, int low, int high, const QString& problem);
// Minutes after midnight of a time of day.
Checked<int> minuteOfDay(int value);
Checked<QDateTime> date(const QDateTime& value);
// A text that goes into SIP header lines: no line breaks or control characters, and no
// quotes unless allowed. `label` names the field.
Checked<QString> headerText(const QString& value, const QString& label, bool quotesAllowed);

// One of the raw values of E; `what` names the kind ("Aktion") in the message.
template <typename E>
Checked<E> raw(const QString& text, const QString& what)
{
    if (std::optional<E> value = fromRawValue<E>(text))
        return *value;
    return Refusal{QStringLiteral("Unbekannte %1 „%2“.").arg(what, text)};
}

// The first `count` characters a user sees (a letter with its combining accents is one).
QString firstCharacters(const QString& text, int count);

// The text form of an optional id: "" for none.
inline QString idText(const std::optional<QUuid>& id)
{
    return id ? JsonFields::uuidText(*id) : QString();
}

} // namespace SettingsValues

} // namespace rz
