#pragma once

#include "store/files/JsonFields.h"
#include "store/records/RawEnum.h"
#include "store/records/TimePoint.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <type_traits>

namespace rz {

// Compact JSON written straight into bytes, in the form QJsonDocument reads back to the
// same values. The data files hold tens of thousands of rows and are rewritten whole on
// every change; building a QJsonObject per row first costs several times as much.
//
// A record describes its keys once, in a member template writeFields(sink), and is written
// either with this writer (files) or with JsonObjectBuilder (toJson).
class JsonWriter {
public:
    template <typename T>
    static QByteArray array(const QList<T>& items)
    {
        JsonWriter writer;
        writer.out_.reserve(items.size() * 256 + 2);
        writer.out_.append('[');
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                writer.out_.append(',');
            writer.out_.append('{');
            writer.first_ = true;
            items.at(i).writeFields(writer);
            writer.out_.append('}');
        }
        writer.out_.append(']');
        return writer.out_;
    }

    void field(QLatin1StringView key, const QString& value);
    void field(QLatin1StringView key, bool value);
    void field(QLatin1StringView key, double value);
    void field(QLatin1StringView key, int value) { field(key, double(value)); }
    void field(QLatin1StringView key, const QUuid& value) { field(key, JsonFields::uuidText(value)); }
    void field(QLatin1StringView key, TimePoint value) { field(key, value.sinceReference()); }
    template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>>
    void field(QLatin1StringView key, E value)
    {
        field(key, rawValue(value));
    }
    template <typename T>
    void field(QLatin1StringView key, const std::optional<T>& value)
    {
        if (value)
            field(key, *value);
    }

    static void appendString(QByteArray& out, const QString& text);
    // Integral values as integers, others in the shortest form that reads back exactly;
    // JSON has no NaN or infinity, so those are written as 0.
    static void appendNumber(QByteArray& out, double value);

private:
    void key(QLatin1StringView key);

    QByteArray out_;
    bool first_ = true;
};

} // namespace rz
