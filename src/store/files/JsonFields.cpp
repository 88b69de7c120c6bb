/*
 * Reads typed values out of one stored JSON object and turns each misfit into a RecordReadError.
 * The required readers go through require(), which throws for a missing or null key, and then
 * check the type; the optional ones ask has() first and otherwise call their required twin, so a
 * wrong type throws there too. wholeNumber() and parseUuid() return nothing instead of throwing,
 * and integer() and uuid() turn that into the error.
 */
#include "store/files/JsonFields.h"

#include <cmath>
#include <limits>

namespace rz {

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

RecordReadError wrongType(const QString& key)
{
    return RecordReadError(QStringLiteral("wrong type for %1").arg(key));
}

} // namespace

JsonFields::JsonFields(const QJsonValue& value)
{
    if (!value.isObject())
        throw RecordReadError(QStringLiteral("not an object"));
    object_ = value.toObject();
}

bool JsonFields::has(const QString& key) const
{
    // value() gives undefined for a missing key, so an absent key and a stored null both count as
    // not there.
    QJsonValue value = object_.value(key);
    return !value.isUndefined() && !value.isNull();
}

QJsonValue JsonFields::require(const QString& key) const
{
    if (!has(key))
        throw RecordReadError(QStringLiteral("missing %1").arg(key));
    return object_.value(key);
}

QString JsonFields::string(const QString& key) const
{
    QJsonValue value = require(key);
    if (!value.isString())
        throw wrongType(key);
    return value.toString();
}

std::optional<QString> JsonFields::optionalString(const QString& key) const
{
    if (!has(key))
        return std::nullopt;
    return string(key);
}

bool JsonFields::boolean(const QString& key) const
{
    QJsonValue value = require(key);
    if (!value.isBool())
        throw wrongType(key);
    return value.toBool();
}

std::optional<bool> JsonFields::optionalBool(const QString& key) const
{
    if (!has(key))
        return std::nullopt;
    return boolean(key);
}

double JsonFields::number(const QString& key) const
{
    QJsonValue value = require(key);
    if (!value.isDouble())
        throw wrongType(key);
    return value.toDouble();
}

std::optional<int> JsonFields::wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    double d = value.toDouble();
    // The range is checked before the cast, which is undefined for a double no int can hold: 3.0
    // gives 3, while 2.5 and 3e9 give nothing.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

int JsonFields::integer(const QString& key) const
{
    std::optional<int> value = wholeNumber(require(key));
    if (!value)
        throw wrongType(key);
    return *value;
}

std::optional<int> JsonFields::optionalInteger(const QString& key) const
{
    if (!has(key))
        return std::nullopt;
    return integer(key);
}

QUuid JsonFields::uuid(const QString& key) const
{
    std::optional<QUuid> id = parseUuid(string(key));
    if (!id)
        throw wrongType(key);
    return *id;
}

std::optional<QUuid> JsonFields::optionalUuid(const QString& key) const
{
    if (!has(key))
        return std::nullopt;
    return uuid(key);
}

TimePoint JsonFields::time(const QString& key) const
{
    return TimePoint(number(key));
}

std::optional<QUuid> JsonFields::parseUuid(const QString& text)
{
    // The shape is checked by hand because QUuid::fromString() also takes braces and answers
    // unreadable text with a null id; a braced id has 38 characters and stops here.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text.at(i) != u'-' : !isHex(text.at(i)))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

QString JsonFields::uuidText(const QUuid& id)
{
    // toString() gives lower case; upper case is the stored form, and parseUuid() reads both.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace rz
