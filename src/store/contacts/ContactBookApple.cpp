// The store's side of the system contacts: the mirror that lookups and lists consult, the
// access state, the pictures, and writing own contacts back. The blocking work runs in
// background tasks; every result is applied here on the main thread, and a load counter
// keeps only the newest load.
#include "store/contacts/ContactBook.h"

#include "store/StoreContext.h"

#include "platform/desktop/Preferences.h"
#include "platform/desktop/VCardFolder.h"
#include "platform/desktop/VCardFolderWatcher.h"
#include "store/contacts/AppleContacts.h"
#include "store/files/InBackground.h"
#include "store/contacts/NumberMatcher.h"
#include "store/contacts/VCardContacts.h"

#include <QPointer>

namespace rz {

namespace {

const QString folderKey = QStringLiteral("contactsFolder");

// Judges the type by the leading bytes. Whatever is neither PNG nor GIF is labelled JPEG,
// including empty data.
QString mimeTypeOf(const QByteArray& image)
{
    if (image.startsWith("\x89PNG"))
        return QStringLiteral("image/png");
    if (image.startsWith("GIF8"))
        return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

} // namespace

// Has to run after load(), which reads the switch tested at the end, and before the other
// operations on the system contacts, which use the bridge and the watcher without checking for
// them.
void ContactBook::attachAppleContacts()
{
    // A factory passed to the constructor is kept; the vCard folder is used when there was none.
    if (!makeAppleContacts_)
        makeAppleContacts_ = [](const QString& folder) { return std::make_shared<VCardContacts>(folder); };
    contactsFolder_ = context_.preferences().stringValue(folderKey).value_or(QString());
    // An empty preference counts the same as a missing one.
    if (contactsFolder_.isEmpty())
        contactsFolder_ = VCardFolder::defaultPath();
    // The bridge must exist before the status is refreshed, since the status is read from it.
    appleBridge_ = makeAppleContacts_(contactsFolder_);
    refreshAppleContactsStatus();
    contactsObserver_ = new VCardFolderWatcher(this);
    connect(contactsObserver_, &VCardFolderWatcher::changed, this, &ContactBook::reloadAppleContacts);
    contactsObserver_->watch(contactsFolder_);
    if (showAppleContacts_)
        reloadAppleContacts();
}

void ContactBook::setShowAppleContacts(bool on)
{
    bool changed = showAppleContacts_ != on;
    showAppleContacts_ = on;
    context_.preferences().setBool(QStringLiteral("showAppleContacts"), on);
    // The mirror and its index are emptied before the merged list is rebuilt below. The pictures
    // stay in memory, but photo() returns none while the switch is off.
    if (!on && !apple().isEmpty()) {
        apple_->assign({});
        appleIndex_.rebuild({});
        emit appleContactsChanged();
    }
    if (changed) {
        emit showAppleContactsChanged();
        // Also needed when the mirror was empty: names found by number depend on the switch, and
        // this sends namesChanged.
        sourcesChanged();
    }
    // Runs even if the switch was on already, so setting it again reads the folder anew.
    if (on)
        reloadAppleContacts();
}

void ContactBook::setSaveToAppleContacts(bool on)
{
    bool changed = saveToAppleContacts_ != on;
    saveToAppleContacts_ = on;
    context_.preferences().setBool(QStringLiteral("saveToAppleContacts"), on);
    if (changed)
        emit saveToAppleContactsChanged();
    if (on)
        requestContactsAccessIfNeeded();
}

// New pictures: every row may show another one.
void ContactBook::refreshPictures()
{
    // Own and router rows are included because photo() can give them the picture of a linked card
    // or of a mirrored row with their number.
    for (RecordList<Contact>* model : {own_, box_, apple_, all_, favorites_, vips_})
        model->refreshDerived();
}

void ContactBook::setContactsFolder(const QString& folder)
{
    // A blank folder removes the preference instead of storing the default path, so later starts
    // ask for the default again.
    QString path = folder.trimmed();
    if (path.isEmpty())
        context_.preferences().remove(folderKey);
    else
        context_.preferences().setString(folderKey, path);
    if (path.isEmpty())
        path = VCardFolder::defaultPath();
    // Compares the path in effect: clearing the preference while the default folder is already in
    // use reloads nothing.
    if (path == contactsFolder_)
        return;
    contactsFolder_ = path;
    // A load still running holds its own reference to the old bridge, so replacing it here does
    // not pull it away from that task.
    appleBridge_ = makeAppleContacts_(contactsFolder_);
    contactsObserver_->watch(contactsFolder_);
    emit contactsFolderChanged();
    reloadAppleContacts();
}

void ContactBook::refreshAppleContactsStatus()
{
    QString word = AppleContacts::statusWord(appleBridge_->status());
    if (word == appleContactsStatus_)
        return;
    appleContactsStatus_ = word;
    emit appleContactsStatusChanged();
}

void ContactBook::setAppleContactsLoading(bool on)
{
    if (on == appleContactsLoading_)
        return;
    appleContactsLoading_ = on;
    emit appleContactsLoadingChanged();
}

void ContactBook::setAppleSyncMessage(const std::optional<QString>& message)
{
    // Signals even if the text is the same, so two saves with the same outcome are both announced.
    appleSyncMessage_ = message;
    emit appleSyncMessageChanged();
}

void ContactBook::setContactsError(const std::optional<QString>& error)
{
    contactsError_ = error;
    emit contactsErrorChanged();
}

void ContactBook::clearContactsError()
{
    // Without an error there is nothing to clear, and no signal is sent.
    if (contactsError_)
        setContactsError(std::nullopt);
}

void ContactBook::reloadAppleContacts()
{
    refreshAppleContactsStatus();
    // A folder made since the last look is watched from now on.
    contactsObserver_->watch(contactsFolder_);
    // The status word and the watched folder are brought up to date even while the mirror is off;
    // reading the cards is not.
    if (!showAppleContacts_)
        return;
    AppleContacts::Status status = appleBridge_->status();
    if (status == AppleContacts::Status::authorized) {
        // Numbers this load. If load 4 is still running when a folder change starts load 5, the
        // result of 4 finds 5 in the counter and is dropped, whichever finishes first.
        int generation = ++loadGeneration_;
        setAppleContactsLoading(true);
        // The task shares ownership of the bridge and does not touch the book, which belongs to
        // the main thread.
        std::shared_ptr<const AppleContacts> bridge = appleBridge_;
        inBackground<AppleContacts::Loaded>(
            this, [bridge] { return bridge->loadAll(); },
            [generation](ContactBook* store, AppleContacts::Loaded loaded) {
                // A newer load is running and will clear the flag.
                if (generation != store->loadGeneration_)
                    return;
                // Compared before the move replaces the old pictures.
                bool picturesChanged = store->appleThumbnails_ != loaded.thumbnails;
                store->appleThumbnails_ = std::move(loaded.thumbnails);
                store->appleCardFiles_ = std::move(loaded.files);
                // Pictures and card files are in place before the rows, because setApple() sends
                // signals and listeners may ask for a photo at once.
                store->setApple(loaded.contacts);
                if (picturesChanged) {
                    store->refreshPictures();
                    emit store->appleThumbnailsChanged();
                }
                // Cleared last, when rows and pictures are both complete.
                store->setAppleContactsLoading(false);
            });
        return;
    }
    // Without access the mirror is emptied, so lookups do not go on using cards that can no longer
    // be read.
    setApple({});
    if (status == AppleContacts::Status::notDetermined)
        requestContactsAccessIfNeeded();
}

void ContactBook::requestContactsAccessIfNeeded()
{
    refreshAppleContactsStatus();
    // Asks only while the question is open. A refusal is not asked again from here.
    if (appleBridge_->status() != AppleContacts::Status::notDetermined)
        return;
    // The answer may arrive after the book is gone; the guarded pointer is then null and the
    // callback does nothing.
    QPointer<ContactBook> guard(this);
    appleBridge_->requestAccess(this, [guard](bool granted) {
        if (!guard)
            return;
        guard->refreshAppleContactsStatus();
        if (granted && guard->showAppleContacts_)
            guard->reloadAppleContacts();
    });
}

std::optional<QString> ContactBook::cardFile(const Contact& row) const
{
    // Needs the row's own card identifier; an own contact that is merely linked to a card gets no
    // file.
    if (!showAppleContacts_ || !row.appleIdentifier)
        return std::nullopt;
    auto it = appleCardFiles_.constFind(*row.appleIdentifier);
    if (it == appleCardFiles_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QByteArray> ContactBook::photo(const Contact& contact) const
{
    if (!showAppleContacts_ || appleThumbnails_.isEmpty())
        return std::nullopt;
    // A mirrored row names its own card, an own contact the card it is linked to.
    std::optional<QString> identifier = contact.appleIdentifier ? contact.appleIdentifier : contact.linkedAppleIdentifier;
    if (identifier) {
        auto it = appleThumbnails_.constFind(*identifier);
        // A card without a picture does not end the search; the number is tried next.
        if (it != appleThumbnails_.constEnd())
            return *it;
    }
    NumberMatcher wanted(contact.phone);
    if (!wanted.hasDigits(3))
        return std::nullopt;
    // The first row with the number decides. If it has no picture the result is empty, even if a
    // later row with the same number has one.
    for (const Contact& row : apple()) {
        if (!wanted.matches(row.phone))
            continue;
        auto it = row.appleIdentifier ? appleThumbnails_.constFind(*row.appleIdentifier) : appleThumbnails_.constEnd();
        if (it == appleThumbnails_.constEnd())
            return std::nullopt;
        return *it;
    }
    return std::nullopt;
}

QString ContactBook::photoSource(const Contact& contact) const
{
    std::optional<QByteArray> picture = photo(contact);
    if (!picture)
        return QString();
    // For a PNG the text begins "data:image/png;base64," and the encoded bytes follow.
    return QStringLiteral("data:") + mimeTypeOf(*picture) + QStringLiteral(";base64,") + QString::fromLatin1(picture->toBase64());
}

void ContactBook::syncToApple(const Contact& contact, const std::optional<QString>& previousPhone)
{
    AppleContacts::Status status = appleBridge_->status();
    if (status == AppleContacts::Status::authorized) {
        std::shared_ptr<const AppleContacts> bridge = appleBridge_;
        // The caller's reference may be gone by the time the task runs, so task and result handler
        // work with a copy.
        Contact copy = contact;
        std::optional<QString> linked = contact.linkedAppleIdentifier;
        inBackground<AppleContacts::SaveResult>(
            this, [bridge, copy, linked, previousPhone] { return bridge->save(copy, linked, previousPhone); },
            [copy](ContactBook* store, AppleContacts::SaveResult result) {
                // No outcome means that the save failed. The text goes to both the sync message
                // and the error, and the own contact keeps its link as it was.
                if (!result.outcome) {
                    QString message = copy.displayName() + QStringLiteral(" konnte nicht in „Systemkontakte“ gespeichert werden: ")
                        + result.failure;
                    store->setAppleSyncMessage(message);
                    store->setContactsError(message);
                    return;
                }
                QString sentence;
                switch (result.outcome->kind) {
                case AppleContacts::SaveOutcome::Kind::created: sentence = QStringLiteral("In „Systemkontakte“ neu angelegt."); break;
                case AppleContacts::SaveOutcome::Kind::updated: sentence = QStringLiteral("In „Systemkontakte“ aktualisiert."); break;
                case AppleContacts::SaveOutcome::Kind::linkedExisting:
                    sentence = QStringLiteral("Nummer gab es in „Systemkontakte“ schon – dort nichts verändert.");
                    break;
                }
                store->applySyncResult(copy, sentence, result.outcome->identifier);
            });
        return;
    }
    if (status == AppleContacts::Status::notDetermined) {
        QPointer<ContactBook> guard(this);
        // Contact and old number are captured by value until the answer comes. Once granted, the
        // whole call runs again and reads the status afresh.
        appleBridge_->requestAccess(this, [guard, contact, previousPhone](bool granted) {
            if (!guard)
                return;
            guard->refreshAppleContactsStatus();
            if (granted)
                guard->syncToApple(contact, previousPhone);
            else
                guard->setAppleSyncMessage(QStringLiteral("Nicht in „Systemkontakte“ gespeichert – Zugriff wurde nicht erlaubt."));
        });
        return;
    }
    // Reached when access is neither granted nor still open to ask.
    setAppleSyncMessage(AppleContacts::notAuthorizedText());
    setContactsError(AppleContacts::notAuthorizedText());
}

void ContactBook::applySyncResult(const Contact& copy, const QString& sentence, const std::optional<QString>& identifier)
{
    // The contact may have been edited or deleted while the save ran. It is looked up again by id
    // and the link goes into the current record, not into the copy, so newer edits survive.
    qsizetype at = own_->indexOf(copy.id);
    if (at >= 0 && identifier && own().at(at).linkedAppleIdentifier != identifier) {
        Contact before = own().at(at);
        Contact linked = before;
        linked.linkedAppleIdentifier = identifier;
        own_->replace(at, linked);
        saveOwn();
        // The number is unchanged, so this normally updates the merged row in place without
        // rebuilding the list.
        ownReplaced(at, before);
    }
    // Published even if the contact has since been deleted, as the system contacts were written
    // all the same; the name comes from the copy.
    setAppleSyncMessage(copy.displayName() + QStringLiteral(": ") + sentence);
}

} // namespace rz
