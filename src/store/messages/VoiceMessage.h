#pragma once

#include "store/files/JsonObjectBuilder.h"
#include "store/records/TimePoint.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// One message recorded by the answering machine; its audio is a file in the data folder's
// messages folder.
struct VoiceMessage {
    QUuid id = QUuid::createUuid();
    QString number;
    std::optional<QString> name;
    TimePoint date;
    double duration = 0;
    QString fileName;
    bool isNew = true;
    bool whileBusy = false;
    std::optional<QString> transcript;
    std::optional<bool> transcribing;

    // The caller as lists and notifications show it: the name when there is one (even
    // empty), else the number, else "Unbekannt".
    QString title() const;

    // Strict: all keys but "name", "transcript" and "transcribing" required.
    static std::optional<VoiceMessage> fromJson(const QJsonValue& value);
    QJsonObject toJson() const { return JsonObjectBuilder::objectOf(*this); }
    // Every key once, for JsonWriter (files) and JsonObjectBuilder (toJson); absent
    // optional values are left out.
    template <typename Sink>
    void writeFields(Sink& sink) const
    {
        using namespace Qt::Literals::StringLiterals;
        sink.field("id"_L1, id);
        sink.field("number"_L1, number);
        sink.field("name"_L1, name);
        sink.field("date"_L1, date);
        sink.field("duration"_L1, duration);
        sink.field("fileName"_L1, fileName);
        sink.field("isNew"_L1, isNew);
        sink.field("whileBusy"_L1, whileBusy);
        sink.field("transcript"_L1, transcript);
        sink.field("transcribing"_L1, transcribing);
    }

    bool operator==(const VoiceMessage&) const = default;
};

} // namespace rz

// Its fields (strings, ids, numbers) may be moved by copying their bytes: long lists grow
// and shift without touching every record.
Q_DECLARE_TYPEINFO(rz::VoiceMessage, Q_RELOCATABLE_TYPE);
