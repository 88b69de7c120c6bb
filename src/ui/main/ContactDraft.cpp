/*
 * Keeps the contact being edited in draft_, apart from the store until save() is called. Both
 * startNew() and startEditing() go through start(), which replaces the whole draft and announces
 * the differences; after that each setter changes one field and signals only a real change. save()
 * writes the draft to the store first and then, if that setting is on, passes it on to the system
 * contacts.
 */
#include "ContactDraft.h"

#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

namespace {

// The number with blanks and tabs taken from both ends, as the save rule reads it.
bool blankOrTabsOnly(const QString& text)
{
    // all_of is true for an empty text, so a missing number counts as blank and canSave() refuses
    // it.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

} // namespace

ContactDraft::ContactDraft(QObject* parent)
    : QObject(parent)
{
    setStore(SharedObjects::get().store);
}

void ContactDraft::setStore(PhoneStore* store)
{
    if (store == store_)
        return;
    // Without this the previous store's contact book would go on triggering the hint's signal.
    disconnect(hintConnection_);
    store_ = store;
    if (store)
        hintConnection_ = connect(store->contactBook(), &ContactBook::saveToAppleContactsChanged, this,
                                  &ContactDraft::systemContactsHintChanged);
    emit systemContactsHintChanged();
}

void ContactDraft::startNew(const QString& phone)
{
    Contact contact;
    contact.phone = phone;
    start(contact, true, std::nullopt);
}

bool ContactDraft::startEditing(const QString& contactId)
{
    const std::optional<QUuid> id = JsonFields::parseUuid(contactId);
    if (store_ && id) {
        for (const Contact& contact : store_->contacts()) {
            if (contact.id == *id) {
                // The number is handed over a second time because draft_.phone changes while the
                // user types, and save() needs the one from before.
                start(contact, false, contact.phone);
                return true;
            }
        }
    }
    // The draft is reset even on failure, so the editor never goes on with the contact edited
    // before.
    startNew(QString());
    return false;
}

void ContactDraft::start(const Contact& contact, bool isNew, const std::optional<QString>& originalPhone)
{
    // The old draft is kept for the comparisons below. All members are set before the first
    // signal, so a handler that reads any property sees the new contact throughout.
    const Contact before = draft_;
    draft_ = contact;
    isNew_ = isNew;
    originalPhone_ = originalPhone;
    // Sent without a comparison: it covers the id, the title and isNew, while the signals below go
    // out only for fields that differ.
    emit startedChanged();
    if (before.firstName != draft_.firstName)
        emit firstNameChanged();
    if (before.lastName != draft_.lastName)
        emit lastNameChanged();
    if (before.phone != draft_.phone)
        emit phoneChanged();
    if (before.email != draft_.email)
        emit emailChanged();
    if (before.notes != draft_.notes)
        emit notesChanged();
    if (before.favorite != draft_.favorite)
        emit favoriteChanged();
    if (before.isVip() != draft_.isVip())
        emit vipChanged();
    // The hint's wording depends on whether the contact is linked, so another draft can change it
    // though the setting did not.
    if (before.linkedAppleIdentifier != draft_.linkedAppleIdentifier)
        emit systemContactsHintChanged();
}

bool ContactDraft::save()
{
    if (!store_ || !canSave())
        return false;
    // The own contact is stored whether or not the system contacts are kept in step.
    store_->upsert(draft_);
    if (store_->saveToAppleContacts())
        store_->syncToApple(draft_, originalPhone_);
    return true;
}

QString ContactDraft::title() const
{
    return isNew_ ? QStringLiteral("Neuer Kontakt") : QStringLiteral("Kontakt bearbeiten");
}

QString ContactDraft::contactId() const
{
    return JsonFields::uuidText(draft_.id);
}

// The shared path of the text setters: field selects the member of the contact and changed the
// signal that belongs to it. Equal text returns early, which also stops a two-way QML binding from
// going round in circles.
void ContactDraft::setText(QString Contact::*field, const QString& text, void (ContactDraft::*changed)())
{
    if (draft_.*field == text)
        return;
    draft_.*field = text;
    emit(this->*changed)();
}

void ContactDraft::setFirstName(const QString& text)
{
    setText(&Contact::firstName, text, &ContactDraft::firstNameChanged);
}

void ContactDraft::setLastName(const QString& text)
{
    setText(&Contact::lastName, text, &ContactDraft::lastNameChanged);
}

void ContactDraft::setPhone(const QString& text)
{
    setText(&Contact::phone, text, &ContactDraft::phoneChanged);
}

void ContactDraft::setEmail(const QString& text)
{
    setText(&Contact::email, text, &ContactDraft::emailChanged);
}

void ContactDraft::setNotes(const QString& text)
{
    setText(&Contact::notes, text, &ContactDraft::notesChanged);
}

void ContactDraft::setFavorite(bool on)
{
    if (draft_.favorite == on)
        return;
    draft_.favorite = on;
    emit favoriteChanged();
}

void ContactDraft::setVip(bool on)
{
    if (draft_.isVip() == on)
        return;
    draft_.vip = on ? std::optional<bool>(true) : std::nullopt;
    emit vipChanged();
}

bool ContactDraft::canSave() const
{
    return !blankOrTabsOnly(draft_.phone);
}

QString ContactDraft::systemContactsHint() const
{
    // The setting is read from the store at each call; its change signal, connected in setStore(),
    // makes QML ask again.
    if (!store_ || !store_->saveToAppleContacts())
        return {};
    return draft_.linkedAppleIdentifier ? QStringLiteral("Mit den Systemkontakten verknüpft – Änderungen werden übernommen")
                                        : QStringLiteral("Wird auch in den Systemkontakten gespeichert");
}

} // namespace rz
