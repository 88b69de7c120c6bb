#pragma once

#include "store/files/JsonFields.h"
#include "store/records/RawEnum.h"
#include "store/records/TimePoint.h"

#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QUuid>

#include <cmath>
#include <optional>
#include <type_traits>

namespace rz {

// The other sink of a record's writeFields: builds the record's JSON object (see
// JsonWriter), leaving out absent optional values.
class JsonObjectBuilder {
public:
    // The JSON object of a record that describes its keys in writeFields.
    template <typename Record>
    static QJsonObject objectOf(const Record& record)
    {
        JsonObjectBuilder builder;
        record.writeFields(builder);
        return builder.take();
    }

    void field(QLatin1StringView key, const QString& value) { object_.insert(key, value); }
    void field(QLatin1StringView key, bool value) { object_.insert(key, value); }
    void field(QLatin1StringView key, double value) { object_.insert(key, std::isfinite(value) ? value : 0.0); }
    void field(QLatin1StringView key, int value) { object_.insert(key, value); }
    void field(QLatin1StringView key, const QUuid& value) { object_.insert(key, JsonFields::uuidText(value)); }
    void field(QLatin1StringView key, TimePoint value) { field(key, value.sinceReference()); }
    template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>>
    void field(QLatin1StringView key, E value)
    {
        object_.insert(key, rawValue(value));
    }
    template <typename T>
    void field(QLatin1StringView key, const std::optional<T>& value)
    {
        if (value)
            field(key, *value);
    }

    QJsonObject take() { return std::move(object_); }

private:
    QJsonObject object_;
};

} // namespace rz
