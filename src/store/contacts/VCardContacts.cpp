/*
 * Presents a folder of vCard files as the system's contacts. Loading turns each card into one row
 * per number, all carrying the card's identifier; saving takes that identifier back to find the
 * card to change. Both work only while the folder is readable and writable, and both read the
 * cards afresh, so nothing is cached between calls. Numbers are compared in normalised form
 * throughout, so a different spelling does not count as a different number.
 */
#include "store/contacts/VCardContacts.h"

#include "store/records/Blanks.h"
#include "store/files/JsonFields.h"
#include "store/contacts/NumberMatcher.h"

#include <QCollator>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace rz {

namespace {

// German mobile numbers (normalised 015…, 016…, 017…) are mobile, all others home.
VCard::PhoneKind kindFor(const QString& number)
{
    // Normalising first lets the international spelling match too: +49 171 5550 becomes 01715550
    // and counts as mobile.
    QString normalized = NumberMatcher::normalized(number);
    for (const char* prefix : {"015", "016", "017"}) {
        if (normalized.startsWith(QLatin1StringView(prefix)))
            return VCard::PhoneKind::mobile;
    }
    return VCard::PhoneKind::home;
}

// An empty normalised number matches no card. Without this check, a number without digits would
// match any card whose phone entry has no digits either.
bool hasNumber(const VCard& card, const QString& normalized)
{
    if (normalized.isEmpty())
        return false;
    const QList<VCard::Phone> phones = card.phones();
    return std::any_of(phones.begin(), phones.end(),
                       [&](const VCard::Phone& p) { return NumberMatcher::normalized(p.number) == normalized; });
}

} // namespace

VCardContacts::VCardContacts(QString folder)
    : folder_(std::move(folder))
{
}

AppleContacts::Status VCardContacts::status() const
{
    switch (folder_.access()) {
    case VCardFolder::Access::readWrite: return Status::authorized;
    case VCardFolder::Access::missing: return Status::notDetermined;
    case VCardFolder::Access::notPermitted: return Status::denied;
    }
    return Status::denied;
}

void VCardContacts::requestAccess(QObject* context, std::function<void(bool granted)> completion) const
{
    bool granted = folder_.create();
    // The folder is created at once, but the answer comes from the event loop, after this call has
    // returned. If the context is destroyed before then, the completion is not called.
    QTimer::singleShot(0, context, [completion = std::move(completion), granted] { completion(granted); });
}

AppleContacts::Loaded VCardContacts::loadAll() const
{
    Loaded loaded;
    if (status() != Status::authorized)
        return loaded;
    QList<VCardFolder::Card> cards = folder_.readAll();

    // Sorted as an address book lists them: by family name, a card without one by the name
    // it shows instead.
    auto sortName = [](const VCard& card) {
        if (!card.familyName().isEmpty())
            return card.familyName();
        if (!card.givenName().isEmpty())
            return card.givenName();
        return card.organization().isEmpty() ? card.formattedName() : card.organization();
    };
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(cards.begin(), cards.end(), [&](const VCardFolder::Card& a, const VCardFolder::Card& b) {
        // A card without a family name sorts among the family names by its substitute: a card with
        // only the given name Berta comes between Becker and Bauer's later neighbours such as
        // Braun. Full ties keep the order in which the cards were read.
        int first = collator.compare(sortName(a.card), sortName(b.card));
        return first != 0 ? first < 0 : collator.compare(a.card.givenName(), b.card.givenName()) < 0;
    });

    for (const VCardFolder::Card& entry : cards) {
        const VCard& card = entry.card;
        // Two cards with one UID: the first one read is the card the rows stand for.
        if (!loaded.files.contains(entry.identifier))
            loaded.files.insert(entry.identifier, folder_.path() + u'/' + entry.fileName);
        const QList<VCard::Phone> phones = card.phones();
        // The file is recorded for every card, but the picture is fetched only if the card has a
        // phone entry, since other cards produce no rows.
        if (!phones.isEmpty()) {
            if (std::optional<QByteArray> photo = card.photo())
                loaded.thumbnails.insert(entry.identifier, *photo);
        }
        QString firstName = card.givenName();
        QString lastName = card.familyName();
        // The substitute name goes into the first name and the last name stays empty, so a company
        // appears under its organisation.
        if (firstName.isEmpty() && lastName.isEmpty()) {
            firstName = card.organization();
            // A card may carry nothing but its formatted name.
            if (firstName.isEmpty())
                firstName = Blanks::trim(card.formattedName());
        }
        QStringList emails = card.emails();
        QString email = emails.isEmpty() ? QString() : emails.first();
        for (const VCard::Phone& phone : phones) {
            QString number = Blanks::trim(phone.number);
            if (number.isEmpty())
                continue;
            Contact row;
            row.firstName = firstName;
            row.lastName = lastName;
            row.phone = number;
            row.email = email;
            row.appleIdentifier = entry.identifier;
            if (phone.label && !phone.label->isEmpty())
                row.phoneLabel = phone.label;
            loaded.contacts.append(row);
        }
    }
    return loaded;
}

// Tries three ways in order: update the linked card, link to a card that already has the number,
// create a new card. A linked identifier that is no longer in the folder falls through to the
// second way.
AppleContacts::SaveResult VCardContacts::save(const Contact& contact, const std::optional<QString>& linkedIdentifier,
                                              const std::optional<QString>& previousPhone) const
{
    if (status() != Status::authorized)
        return {std::nullopt, notAuthorizedText()};
    QString number = Blanks::trim(contact.phone);
    QString email = Blanks::trim(contact.email);
    QString wanted = NumberMatcher::normalized(number);
    QList<VCardFolder::Card> cards = folder_.readAll();

    if (linkedIdentifier) {
        auto linked = std::find_if(cards.begin(), cards.end(), [&](const VCardFolder::Card& c) { return c.identifier == *linkedIdentifier; });
        if (linked != cards.end()) {
            // The changes go into a copy, because replacing needs the entry as it was read along
            // with the new card.
            VCard card = linked->card;
            bool namesOnCard = !card.givenName().isEmpty() || !card.familyName().isEmpty();
            if (namesOnCard || card.organization().isEmpty()) {
                card.setNames(contact.firstName, contact.lastName);
                card.refreshFormattedName();
            } else {
                // A card that carries only an organisation keeps that form.
                QString organization = Blanks::trim(contact.firstName + u' ' + contact.lastName);
                if (!organization.isEmpty()) {
                    card.setOrganization(organization);
                    card.refreshFormattedName();
                }
            }
            // A number the card already has in another spelling is left as written: 030 1234 adds
            // nothing to a card with +49 30 1234, as both normalise to 0301234.
            if (!number.isEmpty() && !hasNumber(card, wanted)) {
                // The previous number tells which entry was edited. If the card still has it, that
                // entry is overwritten and the card's other numbers stay; otherwise the new number
                // is added beside them.
                QString previous = NumberMatcher::normalized(previousPhone.value_or(QString()));
                // Held in a local because the iterator found below points into this list.
                const QList<VCard::Phone> phones = card.phones();
                auto old = previous.isEmpty() ? phones.end()
                                              : std::find_if(phones.begin(), phones.end(), [&](const VCard::Phone& p) {
                                                    return NumberMatcher::normalized(p.number) == previous;
                                                });
                if (old != phones.end())
                    card.setPhoneNumber(old->property, number);
                else
                    card.appendPhone(number, kindFor(number));
            }
            // An address is only ever added. Clearing or changing it in the contact leaves the
            // card's old addresses in place, and a difference in case alone adds nothing.
            if (!email.isEmpty()) {
                const QStringList emails = card.emails();
                if (std::none_of(emails.begin(), emails.end(), [&](const QString& e) { return e.compare(email, Qt::CaseInsensitive) == 0; }))
                    card.appendEmail(email);
            }
            if (std::optional<QString> failure = folder_.replace(*linked, card))
                return {std::nullopt, *failure};
            return {SaveOutcome{SaveOutcome::Kind::updated, linked->identifier}, {}};
        }
    }

    // The card found here is not written to; the caller only gets its identifier to link to. This
    // keeps a second card for the same number from being created.
    if (!number.isEmpty()) {
        auto existing = std::find_if(cards.begin(), cards.end(), [&](const VCardFolder::Card& c) { return hasNumber(c.card, wanted); });
        if (existing != cards.end())
            return {SaveOutcome{SaveOutcome::Kind::linkedExisting, existing->identifier}, {}};
    }

    // The same fresh identifier goes into the card, to the folder and back to the caller, who can
    // pass it as the linked identifier in a later save.
    QString uid = JsonFields::uuidText(QUuid::createUuid());
    VCard card = VCard::create(uid, contact.firstName, contact.lastName, number, kindFor(number), email);
    if (std::optional<QString> failure = folder_.add(uid, card))
        return {std::nullopt, *failure};
    return {SaveOutcome{SaveOutcome::Kind::created, uid}, {}};
}

} // namespace rz
