#pragma once

#include "store/contacts/Contact.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace rz {

// The system contacts as the store sees them: asking for access, reading every card into
// Contact rows (one per number) with their pictures, and writing an own contact back. The
// store only calls it: loadAll and save block and run in background tasks, so every
// implementation must be safe to call from several threads at once.
class AppleContacts {
public:
    enum class Status { notDetermined, restricted, denied, authorized };

    struct SaveOutcome {
        enum class Kind { created, updated, linkedExisting };
        Kind kind = Kind::created;
        QString identifier;  // the card concerned
    };
    // Either an outcome, or the German description of why the write failed.
    struct SaveResult {
        std::optional<SaveOutcome> outcome;
        QString failure;
    };
    struct Loaded {
        QList<Contact> contacts;
        QHash<QString, QByteArray> thumbnails;  // by card identifier
        // The file each card was read from, by card identifier: the only paths that may be
        // handed to the desktop to open a card (never one made from an identifier).
        QHash<QString, QString> files;
    };

    virtual ~AppleContacts() = default;

    virtual Status status() const = 0;
    // Returns at once; `completion` runs later on `context`'s (the main) thread with true
    // when access was granted.
    virtual void requestAccess(QObject* context, std::function<void(bool granted)> completion) const = 0;
    // Blocking. Nothing without access.
    virtual Loaded loadAll() const = 0;
    // Blocking. Updates the linked card, or links to a card that has the number already, or
    // creates a card.
    virtual SaveResult save(const Contact& contact, const std::optional<QString>& linkedIdentifier,
                            const std::optional<QString>& previousPhone) const = 0;

    // The German word for a status, as the settings show it.
    static QString statusWord(Status status);
    // "Kein Zugriff auf „Systemkontakte“. …"
    static QString notAuthorizedText();
};

} // namespace rz
