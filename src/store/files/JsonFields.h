#pragma once

#include "store/records/RawEnum.h"
#include "store/files/RecordReadError.h"
#include "store/records/TimePoint.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>

#include <optional>

namespace rz {

// Typed access to the keys of one stored JSON object. Required readers throw
// RecordReadError when the key is missing, null or of another JSON type; optional readers
// give nothing for a missing or null key and throw for another type. Records build their
// strict, per-key-default and per-key-fallback readings from these.
class JsonFields {
public:
    // Throws when the value is not a JSON object.
    explicit JsonFields(const QJsonValue& value);

    const QJsonObject& object() const { return object_; }
    // Present and not null.
    bool has(const QString& key) const;

    QString string(const QString& key) const;
    std::optional<QString> optionalString(const QString& key) const;
    bool boolean(const QString& key) const;
    std::optional<bool> optionalBool(const QString& key) const;
    double number(const QString& key) const;
    // A whole JSON number that fits a 32-bit signed integer.
    int integer(const QString& key) const;
    std::optional<int> optionalInteger(const QString& key) const;
    QUuid uuid(const QString& key) const;
    std::optional<QUuid> optionalUuid(const QString& key) const;
    TimePoint time(const QString& key) const;

    template <typename E>
    E enumeration(const QString& key) const
    {
        QString text = string(key);
        std::optional<E> value = fromRawValue<E>(text);
        if (!value)
            throw RecordReadError(QStringLiteral("unknown value \"%1\" for %2").arg(text, key));
        return *value;
    }

    // A nested record read with its own fromJson.
    template <typename T>
    T record(const QString& key) const
    {
        std::optional<T> value = T::fromJson(require(key));
        if (!value)
            throw RecordReadError(QStringLiteral("unreadable %1").arg(key));
        return *value;
    }

    template <typename T>
    QList<T> records(const QString& key) const
    {
        std::optional<QList<T>> list = readArray<T>(require(key));
        if (!list)
            throw RecordReadError(QStringLiteral("unreadable list %1").arg(key));
        return *list;
    }

    // One key of a tolerant record: a missing, null or mistyped value gives nothing.
    template <typename Read>
    static auto tolerant(Read read) -> std::optional<decltype(read())>
    {
        try {
            return read();
        } catch (const RecordReadError&) {
            return std::nullopt;
        }
    }

    // Canonical form: 36 characters, hyphens at 8, 13, 18, 23; either case when read,
    // upper case when written.
    static std::optional<QUuid> parseUuid(const QString& text);
    static QString uuidText(const QUuid& id);

    // Optional integer fields: a whole number in range, or nothing for anything else.
    static std::optional<int> wholeNumber(const QJsonValue& value);

    // An array of records fails as a whole when any element fails.
    template <typename T>
    static std::optional<QList<T>> readArray(const QJsonValue& value)
    {
        if (!value.isArray())
            return std::nullopt;
        QJsonArray array = value.toArray();
        QList<T> list;
        list.reserve(array.size());
        for (const QJsonValue& element : array) {
            std::optional<T> item = T::fromJson(element);
            if (!item)
                return std::nullopt;
            list.append(std::move(*item));
        }
        return list;
    }

    template <typename T>
    static QJsonArray writeArray(const QList<T>& list)
    {
        QJsonArray array;
        for (const T& item : list)
            array.append(item.toJson());
        return array;
    }

private:
    QJsonValue require(const QString& key) const;
    QJsonObject object_;
};

} // namespace rz
