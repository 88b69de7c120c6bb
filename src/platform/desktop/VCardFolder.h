#pragma once

#include "platform/desktop/VCard.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace rz {

// The system contacts: a folder of vCard files (".vcf" or ".vcard", usually one card each),
// as address-book synchronisers and mail programs keep them. Only a value (its path); every
// call reads the folder afresh and may run on any thread. Writes go through a temporary file
// that replaces the old one, so a reader never sees half a card.
class VCardFolder {
public:
    // The folder's state as a permission: there and usable, not there yet (making it is the
    // way to grant access), or there but not readable and writable for us.
    enum class Access { readWrite, missing, notPermitted };

    struct Card {
        QString identifier;  // the card's UID, else its file name ("#2" … for later cards)
        QString fileName;
        VCard card;
    };

    explicit VCardFolder(QString path);
    // $XDG_DATA_HOME/contacts
    static QString defaultPath();
    // The names of card files: "*.vcf" and "*.vcard".
    static QStringList nameFilters();
    const QString& path() const { return path_; }

    Access access() const;
    // Creates the folder (mode 0700) when it is missing; true when it is usable afterwards.
    bool create() const;

    // Every readable card, files in name order. Damaged cards and files that are too large
    // or unreadable are skipped with a line on standard output.
    QList<Card> readAll() const;
    static qint64 maxFileBytes() { return 16 * 1024 * 1024; }

    // Replaces the card in its file by `updated`, leaving the file's other cards as they
    // are. Fails (German text) when the card has meanwhile changed or gone.
    std::optional<QString> replace(const Card& card, const VCard& updated) const;
    // Writes a new file "<uid>.vcf" for a new card; the uid must be one of ours (a UUID),
    // never text from a contact. Returns the German failure text, or nothing.
    std::optional<QString> add(const QString& uid, const VCard& card) const;

private:
    QString path_;
};

} // namespace rz
