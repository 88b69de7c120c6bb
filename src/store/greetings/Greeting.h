#pragma once

#include "store/files/JsonObjectBuilder.h"
#include "store/records/TimePoint.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// One stored greeting; its audio is a file in the data folder's greetings folder.
struct Greeting {
    Q_GADGET
public:
    // How it was made.
    enum class Source { recorded, imported, speech };
    Q_ENUM(Source)

    QUuid id = QUuid::createUuid();
    QString name;
    QString fileName;
    Source source = Source::recorded;
    TimePoint created;
    std::optional<QString> text;  // what a spoken greeting was spoken from
    double duration = 0;

    // Strict: all keys but "text" required.
    static std::optional<Greeting> fromJson(const QJsonValue& value);
    QJsonObject toJson() const { return JsonObjectBuilder::objectOf(*this); }
    // Every key once, for JsonWriter (files) and JsonObjectBuilder (toJson); absent
    // optional values are left out.
    template <typename Sink>
    void writeFields(Sink& sink) const
    {
        using namespace Qt::Literals::StringLiterals;
        sink.field("id"_L1, id);
        sink.field("name"_L1, name);
        sink.field("fileName"_L1, fileName);
        sink.field("source"_L1, source);
        sink.field("created"_L1, created);
        sink.field("text"_L1, text);
        sink.field("duration"_L1, duration);
    }

    bool operator==(const Greeting&) const = default;
};

} // namespace rz

// Its fields (strings, ids, numbers) may be moved by copying their bytes: long lists grow
// and shift without touching every record.
Q_DECLARE_TYPEINFO(rz::Greeting, Q_RELOCATABLE_TYPE);
