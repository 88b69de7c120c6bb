#pragma once

#include "store/history/CallDirection.h"
#include "store/files/JsonObjectBuilder.h"
#include "store/records/TimePoint.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// One row of the call history.
struct CallRecord {
    QUuid id = QUuid::createUuid();
    QString number;  // as signalled or dialled
    std::optional<QString> contactName;  // the name known when the row was written
    CallDirection direction = CallDirection::incoming;
    TimePoint startedAt;
    double duration = 0;  // seconds of conversation
    std::optional<QString> note;  // written by the system, German
    std::optional<QString> memo;  // the user's own
    std::optional<bool> callbackNeeded;
    std::optional<bool> callbackDone;

    // A callback is wanted and not yet made.
    bool needsCallback() const { return callbackNeeded.value_or(false) && !callbackDone.value_or(false); }

    // Strict, like Contact; an unknown direction fails the row.
    static std::optional<CallRecord> fromJson(const QJsonValue& value);
    QJsonObject toJson() const { return JsonObjectBuilder::objectOf(*this); }
    // Every key once, for JsonWriter (files) and JsonObjectBuilder (toJson); absent
    // optional values are left out.
    template <typename Sink>
    void writeFields(Sink& sink) const
    {
        using namespace Qt::Literals::StringLiterals;
        sink.field("id"_L1, id);
        sink.field("number"_L1, number);
        sink.field("contactName"_L1, contactName);
        sink.field("direction"_L1, direction);
        sink.field("startedAt"_L1, startedAt);
        sink.field("duration"_L1, duration);
        sink.field("note"_L1, note);
        sink.field("memo"_L1, memo);
        sink.field("callbackNeeded"_L1, callbackNeeded);
        sink.field("callbackDone"_L1, callbackDone);
    }

    bool operator==(const CallRecord&) const = default;
};

} // namespace rz

// Its fields (strings, ids, numbers) may be moved by copying their bytes: long lists grow
// and shift without touching every record.
Q_DECLARE_TYPEINFO(rz::CallRecord, Q_RELOCATABLE_TYPE);
