#pragma once

#include "store/files/JsonObjectBuilder.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// One phone-book entry: an own contact, or a row mirrored from the system contacts
// (appleIdentifier set) or from the router's phone book (boxIdentifier set).
struct Contact {
    QUuid id = QUuid::createUuid();
    QString firstName;
    QString lastName;
    QString phone;  // as entered or imported, not normalised
    QString email;
    QString notes;
    bool favorite = false;
    std::optional<QString> appleIdentifier;
    std::optional<QString> phoneLabel;
    std::optional<QString> linkedAppleIdentifier;
    std::optional<bool> vip;  // only true marks a VIP
    std::optional<QString> boxIdentifier;

    // First and last name, trimmed of blanks; the number when that leaves nothing.
    QString displayName() const;
    // Up to two upper-cased characters for an avatar, or "#".
    QString initials() const;
    bool isVip() const { return vip.value_or(false); }
    bool isExternal() const { return appleIdentifier.has_value() || boxIdentifier.has_value(); }
    // An own contact made from a row of another source, with a fresh id.
    Contact copiedToApp(bool asFavorite) const;

    // Strict: a missing required key or a value of another type fails the whole record.
    static std::optional<Contact> fromJson(const QJsonValue& value);
    QJsonObject toJson() const { return JsonObjectBuilder::objectOf(*this); }
    // Every key once, for JsonWriter (files) and JsonObjectBuilder (toJson); absent
    // optional values are left out.
    template <typename Sink>
    void writeFields(Sink& sink) const
    {
        using namespace Qt::Literals::StringLiterals;
        sink.field("id"_L1, id);
        sink.field("firstName"_L1, firstName);
        sink.field("lastName"_L1, lastName);
        sink.field("phone"_L1, phone);
        sink.field("email"_L1, email);
        sink.field("notes"_L1, notes);
        sink.field("favorite"_L1, favorite);
        sink.field("appleIdentifier"_L1, appleIdentifier);
        sink.field("phoneLabel"_L1, phoneLabel);
        sink.field("linkedAppleIdentifier"_L1, linkedAppleIdentifier);
        sink.field("vip"_L1, vip);
        sink.field("boxIdentifier"_L1, boxIdentifier);
    }

    bool operator==(const Contact&) const = default;
};

} // namespace rz

// Its fields (strings, ids, numbers) may be moved by copying their bytes: long lists grow
// and shift without touching every record.
Q_DECLARE_TYPEINFO(rz::Contact, Q_RELOCATABLE_TYPE);
