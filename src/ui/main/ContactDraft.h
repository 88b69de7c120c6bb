#pragma once

#include "store/PhoneStore.h"
#include "store/contacts/Contact.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

namespace rz {


// What the contact editor edits: a new contact (startNew, with a number or none) or a copy of
// an own contact (startEditing), field by field, and its saving. Every field takes any text
// and is stored exactly as typed; only the number decides whether saving is allowed (not
// blank after trimming blanks and tabs). The VIP switch stores true, or nothing when off, never
// false. Fields the editor does not show (the links to the system contacts and the router's
// phone book, the number's label) are carried through unchanged.
//
// Saving replaces the own contact with the same id in its place, or appends a new one; while
// contacts are also saved to the system contacts, the contact goes there too, with the number
// it had when the editor opened, so its card is found even when the number changed.
class ContactDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isNew READ isNew NOTIFY startedChanged)
    Q_PROPERTY(QString title READ title NOTIFY startedChanged)
    Q_PROPERTY(QString contactId READ contactId NOTIFY startedChanged)
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY firstNameChanged)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY lastNameChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(bool favorite READ favorite WRITE setFavorite NOTIFY favoriteChanged)
    Q_PROPERTY(bool vip READ vip WRITE setVip NOTIFY vipChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY phoneChanged)
    // The line under the switches while contacts are also saved to the system contacts; ""
    // while they are not.
    Q_PROPERTY(QString systemContactsHint READ systemContactsHint NOTIFY systemContactsHintChanged)

public:
    // Saves into the shared store (SharedObjects), unless a test hands another.
    explicit ContactDraft(QObject* parent = nullptr);

    PhoneStore* store() const { return store_; }
    void setStore(PhoneStore* store);

    // A new contact with a fresh id and the number exactly as given (it may be empty).
    Q_INVOKABLE void startNew(const QString& phone);
    // A copy of the own contact with that id; false (and a new empty draft) when there is none.
    Q_INVOKABLE bool startEditing(const QString& contactId);
    // Stores the contact when the number allows it; false when it does not or no store is set.
    Q_INVOKABLE bool save();

    bool isNew() const { return isNew_; }
    QString title() const;
    QString contactId() const;
    const Contact& contact() const { return draft_; }
    const std::optional<QString>& originalPhone() const { return originalPhone_; }

    const QString& firstName() const { return draft_.firstName; }
    void setFirstName(const QString& text);
    const QString& lastName() const { return draft_.lastName; }
    void setLastName(const QString& text);
    const QString& phone() const { return draft_.phone; }
    void setPhone(const QString& text);
    const QString& email() const { return draft_.email; }
    void setEmail(const QString& text);
    const QString& notes() const { return draft_.notes; }
    void setNotes(const QString& text);
    bool favorite() const { return draft_.favorite; }
    void setFavorite(bool on);
    bool vip() const { return draft_.isVip(); }
    void setVip(bool on);
    bool canSave() const;
    QString systemContactsHint() const;

signals:
    void startedChanged();
    void firstNameChanged();
    void lastNameChanged();
    void phoneChanged();
    void emailChanged();
    void notesChanged();
    void favoriteChanged();
    void vipChanged();
    void systemContactsHintChanged();

private:
    void start(const Contact& contact, bool isNew, const std::optional<QString>& originalPhone);
    void setText(QString Contact::*field, const QString& text, void (ContactDraft::*changed)());

    QPointer<PhoneStore> store_;
    QMetaObject::Connection hintConnection_;
    Contact draft_;
    bool isNew_ = true;
    std::optional<QString> originalPhone_;
};

} // namespace rz
