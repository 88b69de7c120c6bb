#pragma once

#include "store/contacts/AppleContacts.h"
#include "store/contacts/Contact.h"
#include "store/contacts/ContactFilterModel.h"
#include "store/contacts/NumberIndex.h"
#include "store/models/RecordList.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace rz {

class BlockList;
class StoreContext;
class VCardFolderWatcher;

// The contact side of the store: the own contacts (kept in "contacts.json"), the mirror of
// the system contacts (a vCard folder, loaded in the background while shown) and the cache
// of the router's phone book ("fritzbox-telefonbuch.json"); the lookup of a number across
// the three, the merged list the contacts page shows, and the operations on own contacts.
//
// QML reaches it as Store.contacts: the list models `own`, `all`, `favorites`, `vips`,
// `box` and `apple`, the searchable, name-sorted `filtered`, the switches, and operations
// that take contacts by their id as text.
class ContactBook : public QObject {
    Q_OBJECT
    Q_PROPERTY(rz::RecordListModel* own READ ownModel CONSTANT)
    Q_PROPERTY(rz::RecordListModel* all READ allModel CONSTANT)
    Q_PROPERTY(rz::RecordListModel* favorites READ favoritesModel CONSTANT)
    Q_PROPERTY(rz::RecordListModel* vips READ vipsModel CONSTANT)
    Q_PROPERTY(rz::RecordListModel* box READ boxModel CONSTANT)
    Q_PROPERTY(rz::RecordListModel* apple READ appleModel CONSTANT)
    Q_PROPERTY(rz::ContactFilterModel* filtered READ filtered CONSTANT)
    Q_PROPERTY(bool showAppleContacts READ showAppleContacts WRITE setShowAppleContacts NOTIFY showAppleContactsChanged)
    Q_PROPERTY(bool saveToAppleContacts READ saveToAppleContacts WRITE setSaveToAppleContacts NOTIFY saveToAppleContactsChanged)
    Q_PROPERTY(QString contactsFolder READ contactsFolder WRITE setContactsFolder NOTIFY contactsFolderChanged)
    Q_PROPERTY(QString appleContactsStatus READ appleContactsStatus NOTIFY appleContactsStatusChanged)
    Q_PROPERTY(bool appleContactsLoading READ appleContactsLoading NOTIFY appleContactsLoadingChanged)
    Q_PROPERTY(QString appleSyncMessage READ appleSyncMessageText NOTIFY appleSyncMessageChanged)
    Q_PROPERTY(QString contactsError READ contactsErrorText NOTIFY contactsErrorChanged)

public:
    // The block list marks the rows of blocked numbers.
    ContactBook(StoreContext& context, const BlockList& blocking,
                std::function<std::shared_ptr<AppleContacts>(const QString&)> makeAppleContacts, QObject* parent);
    ~ContactBook() override;

    // Reads the two files and the switches (at start, before any view exists).
    void load();
    // Connects the system contacts: their folder, watcher and access state.
    void attachAppleContacts();

    // --- The three sources.
    const QList<Contact>& own() const { return own_->rows(); }
    void setOwn(const QList<Contact>& list);
    const QList<Contact>& box() const { return box_->rows(); }
    // Written only by the router sync.
    void setBox(const QList<Contact>& list);
    const QList<Contact>& apple() const { return apple_->rows(); }
    void setApple(const QList<Contact>& list);
    // Own contacts, then the system and router rows whose number no earlier row has.
    const QList<Contact>& all() const { return all_->rows(); }

    // --- Lookups.
    // The first contact whose number matches, own contacts first, then the system contacts
    // (when shown), then the router's phone book; nothing for fewer than three digits.
    std::optional<Contact> contact(const QString& number) const;
    // The display name of that contact, or nothing.
    std::optional<QString> nameFor(const QString& number) const;
    // Own VIPs sorted by display name (localized, case-insensitive, stable).
    QList<Contact> vipContacts() const;

    // --- Operations on the own contacts.
    // The own contact for a row: the one with the same number, unchanged, or a new copy.
    Contact importToApp(const Contact& row, bool favorite);
    void toggleFavorite(const Contact& row);
    void setVIP(const Contact& row, bool on);
    void deleteContact(const Contact& row);
    void upsert(const Contact& contact);

    // --- The system contacts (ContactBookApple.cpp).
    bool showAppleContacts() const { return showAppleContacts_; }
    // Switching off also empties the mirror; switching on reloads it.
    void setShowAppleContacts(bool on);
    bool saveToAppleContacts() const { return saveToAppleContacts_; }
    // Switching on asks for access when it was never asked.
    void setSaveToAppleContacts(bool on);
    // The access state as a German word: "noch nicht gefragt", "gesperrt", "VERWEIGERT",
    // "erlaubt", "eingeschränkt".
    const QString& appleContactsStatus() const { return appleContactsStatus_; }
    bool appleContactsLoading() const { return appleContactsLoading_; }
    // Pictures of the mirrored cards by card identifier.
    const QHash<QString, QByteArray>& appleThumbnails() const { return appleThumbnails_; }
    // The sentence about the last write-back, and the error text for the views to show.
    const std::optional<QString>& appleSyncMessage() const { return appleSyncMessage_; }
    const std::optional<QString>& contactsError() const { return contactsError_; }
    QString appleSyncMessageText() const { return appleSyncMessage_.value_or(QString()); }
    QString contactsErrorText() const { return contactsError_.value_or(QString()); }
    Q_INVOKABLE void clearContactsError();
    // Number of mirror loads started; only the newest one's result is applied.
    int loadGeneration() const { return loadGeneration_; }
    // The vCard folder: the preference "contactsFolder", else $XDG_DATA_HOME/contacts.
    const QString& contactsFolder() const { return contactsFolder_; }
    void setContactsFolder(const QString& folder);
    // Refreshes the status word and, while shown and allowed, reloads the mirror in the
    // background; asks for access when it was never asked.
    Q_INVOKABLE void reloadAppleContacts();
    // Refreshes the status word; asks for access when it was never asked.
    Q_INVOKABLE void requestContactsAccessIfNeeded();
    // The file the mirror read a system contact's card from (by its appleIdentifier); nothing
    // for other rows, a card the last load did not see, or while the mirror is off.
    std::optional<QString> cardFile(const Contact& row) const;
    // The picture for a contact: of its card, else of the first mirrored row with its number.
    std::optional<QByteArray> photo(const Contact& contact) const;
    // The same as a data URL for an Image, or "" (also the "photo" role of contact models).
    QString photoSource(const Contact& contact) const;
    // Writes an own contact to the system contacts in the background and publishes the
    // outcome in appleSyncMessage (and contactsError on failure). previousPhone is the number
    // the contact had when the editor opened (none for a new contact).
    void syncToApple(const Contact& contact, const std::optional<QString>& previousPhone);

    // --- For QML: the same operations with ids as text.
    // The own, system or router row with that id (own rows first).
    std::optional<Contact> findRow(const QString& contactId) const;
    // The contact found for a number as a map of its fields and derived values; empty when
    // there is none.
    Q_INVOKABLE QVariantMap lookup(const QString& number) const;
    Q_INVOKABLE void toggleFavorite(const QString& contactId);
    Q_INVOKABLE void setVIP(const QString& contactId, bool on);
    Q_INVOKABLE void deleteContact(const QString& contactId);
    Q_INVOKABLE QString importToApp(const QString& contactId, bool favorite);
    // Saves the contact editor's fields; "id" names the contact to replace (a new contact
    // when absent or unknown), then writes it to the system contacts while
    // saveToAppleContacts is on. Returns the contact's id.
    Q_INVOKABLE QString saveContact(const QVariantMap& fields);

    RecordListModel* ownModel() const { return own_; }
    RecordListModel* allModel() const { return all_; }
    RecordListModel* favoritesModel() const { return favorites_; }
    RecordListModel* vipsModel() const { return vips_; }
    RecordListModel* boxModel() const { return box_; }
    RecordListModel* appleModel() const { return apple_; }
    ContactFilterModel* filtered() const { return filtered_; }

    // The block list or the call filter changed: the "isBlocked" role of every row.
    void refreshBlocked();

signals:
    // The own contacts changed.
    void contactsChanged();
    // A source of names changed (own, system or router rows, or the switch): names found
    // by number may differ now.
    void namesChanged();
    void boxContactsChanged();
    void appleContactsChanged();
    void appleThumbnailsChanged();
    void showAppleContactsChanged();
    void saveToAppleContactsChanged();
    void contactsFolderChanged();
    void appleContactsStatusChanged();
    void appleContactsLoadingChanged();
    void appleSyncMessageChanged();
    void contactsErrorChanged();

private:
    void saveOwn();
    void ownChanged();
    void ownReplaced(qsizetype at, const Contact& before);
    void ownAppended();
    void ownRemoved(qsizetype at, const Contact& gone);
    void sourcesChanged();
    void refreshPictures();
    void refreshAppleContactsStatus();
    void setAppleContactsLoading(bool on);
    void setAppleSyncMessage(const std::optional<QString>& message);
    void setContactsError(const std::optional<QString>& error);
    void applySyncResult(const Contact& copy, const QString& sentence, const std::optional<QString>& identifier);

    StoreContext& context_;
    RecordList<Contact>* own_;
    RecordList<Contact>* box_;
    RecordList<Contact>* apple_;
    RecordList<Contact>* all_;
    RecordList<Contact>* favorites_;
    RecordList<Contact>* vips_;
    ContactFilterModel* filtered_;
    // The first row of each normalised number, per source.
    NumberIndex ownIndex_;
    NumberIndex appleIndex_;
    NumberIndex boxIndex_;

    bool showAppleContacts_ = false;
    bool saveToAppleContacts_ = false;
    QString appleContactsStatus_;
    bool appleContactsLoading_ = false;
    QHash<QString, QByteArray> appleThumbnails_;
    QHash<QString, QString> appleCardFiles_;
    std::optional<QString> appleSyncMessage_;
    std::optional<QString> contactsError_;
    int loadGeneration_ = 0;
    QString contactsFolder_;
    std::function<std::shared_ptr<AppleContacts>(const QString&)> makeAppleContacts_;
    std::shared_ptr<const AppleContacts> appleBridge_;
    VCardFolderWatcher* contactsObserver_ = nullptr;
};

} // namespace rz
