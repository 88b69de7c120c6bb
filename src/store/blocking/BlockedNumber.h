#pragma once

#include "store/files/JsonObjectBuilder.h"
#include "store/records/TimePoint.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// One entry of the block list; the number is kept as typed, not normalised.
struct BlockedNumber {
    QUuid id = QUuid::createUuid();
    QString number;
    QString label;  // may be empty
    TimePoint added;

    // Strict: all four keys required.
    static std::optional<BlockedNumber> fromJson(const QJsonValue& value);
    QJsonObject toJson() const { return JsonObjectBuilder::objectOf(*this); }
    // Every key once, for JsonWriter (files) and JsonObjectBuilder (toJson); absent
    // optional values are left out.
    template <typename Sink>
    void writeFields(Sink& sink) const
    {
        using namespace Qt::Literals::StringLiterals;
        sink.field("id"_L1, id);
        sink.field("number"_L1, number);
        sink.field("label"_L1, label);
        sink.field("added"_L1, added);
    }

    bool operator==(const BlockedNumber&) const = default;
};

} // namespace rz

// Its fields (strings, ids, numbers) may be moved by copying their bytes: long lists grow
// and shift without touching every record.
Q_DECLARE_TYPEINFO(rz::BlockedNumber, Q_RELOCATABLE_TYPE);
