#pragma once

#include "platform/desktop/VCardProperty.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace rz {

// One card of a vCard address book (versions 2.1, 3.0 and 4.0 are read; new cards are
// written as 3.0). The properties are kept in their order with their bytes, so changing a
// card rewrites only what changed and keeps everything this program does not know.
class VCard {
public:
    struct Phone {
        QString number;                // as written on the card, without a "tel:" prefix
        std::optional<QString> label;  // German label text, when the card names one
        qsizetype property = -1;       // index into properties()
    };
    enum class PhoneKind { mobile, home };

    // Every card in `data`, in file order. A card that is cut off or holds a line that is no
    // content line is skipped, with a line on standard output naming `sourceName`.
    static QList<VCard> parseAll(const QByteArray& data, const QString& sourceName);
    // A new card: version 3.0, the given UID, names and, when not empty, one number and one
    // e-mail address.
    static VCard create(const QString& uid, const QString& givenName, const QString& familyName, const QString& number,
                        PhoneKind kind, const QString& email);

    const QList<VCardProperty>& properties() const { return properties_; }
    // The card's bytes as read, from BEGIN to END with its line ends (empty for new cards).
    const QByteArray& original() const { return original_; }
    // The whole card, CRLF line ends, lines folded at 75 octets.
    QByteArray serialized() const;

    QByteArray version() const;
    QString uid() const;
    QString formattedName() const;
    QString givenName() const;
    QString familyName() const;
    QString organization() const;
    QString note() const;
    QList<Phone> phones() const;
    QStringList emails() const;
    // The picture when the card carries one inline as JPEG, PNG or GIF of at most
    // maxPhotoBytes(); pictures behind a link are not fetched.
    std::optional<QByteArray> photo() const;
    static qsizetype maxPhotoBytes() { return 2 * 1024 * 1024; }

    // --- Changes; each writes the property anew and keeps the others as they were.
    void setNames(const QString& givenName, const QString& familyName);
    void setOrganization(const QString& organization);
    void setPhoneNumber(qsizetype property, const QString& number);
    void appendPhone(const QString& number, PhoneKind kind);
    void appendEmail(const QString& address);
    // FN after a change of names: given and family name, else the organisation, else what
    // it was.
    void refreshFormattedName();

private:
    qsizetype indexOf(const char* upperName) const;
    qsizetype lastIndexOf(const char* upperName) const;
    bool isVersion4() const;
    void insertAt(qsizetype index, const VCardProperty& property);

    QList<VCardProperty> properties_;  // without BEGIN and END
    QByteArray original_;
};

} // namespace rz
