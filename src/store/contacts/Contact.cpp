/*
 * Turns a contact's raw fields into the texts views show, and builds contacts from another
 * source's row or from a JSON value. Name and initials are computed on each call, so they follow
 * an edit at once. Reading goes through JsonFields, whose RecordReadError ends here as an empty
 * result.
 */
#include "store/contacts/Contact.h"

#include "store/records/Blanks.h"
#include "store/files/JsonFields.h"

#include <QTextBoundaryFinder>

namespace rz {

namespace {

QString firstGrapheme(const QString& text)
{
    QString trimmed = Blanks::trim(text);
    if (trimmed.isEmpty())
        return {};
    // Cuts at a grapheme boundary, so a letter followed by a combining accent, or an emoji of
    // several UTF-16 units, stays whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1);
}

} // namespace

QString Contact::displayName() const
{
    QString name = Blanks::trim(firstName + u' ' + lastName);
    return name.isEmpty() ? phone : name;
}

QString Contact::initials() const
{
    QString letters = firstGrapheme(firstName) + firstGrapheme(lastName);
    return letters.isEmpty() ? QStringLiteral("#") : letters.toUpper();
}

Contact Contact::copiedToApp(bool asFavorite) const
{
    // The default initialiser supplies the new id. appleIdentifier and boxIdentifier stay unset,
    // so isExternal() is false for the copy.
    Contact copy;
    copy.firstName = firstName;
    copy.lastName = lastName;
    copy.phone = phone;
    copy.email = email;
    copy.notes = notes;
    copy.vip = vip;
    copy.favorite = asFavorite;
    // Keeps the tie to the system card, through which photo() can still find its picture.
    copy.linkedAppleIdentifier = appleIdentifier;
    return copy;
}

std::optional<Contact> Contact::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        Contact c;
        c.id = f.uuid(QStringLiteral("id"));
        c.firstName = f.string(QStringLiteral("firstName"));
        c.lastName = f.string(QStringLiteral("lastName"));
        c.phone = f.string(QStringLiteral("phone"));
        c.email = f.string(QStringLiteral("email"));
        c.notes = f.string(QStringLiteral("notes"));
        c.favorite = f.boolean(QStringLiteral("favorite"));
        c.appleIdentifier = f.optionalString(QStringLiteral("appleIdentifier"));
        c.phoneLabel = f.optionalString(QStringLiteral("phoneLabel"));
        c.linkedAppleIdentifier = f.optionalString(QStringLiteral("linkedAppleIdentifier"));
        c.vip = f.optionalBool(QStringLiteral("vip"));
        c.boxIdentifier = f.optionalString(QStringLiteral("boxIdentifier"));
        return c;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

} // namespace rz
