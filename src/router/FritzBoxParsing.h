#pragma once

#include "router/BoxCall.h"
#include "router/BoxMessage.h"
#include "store/contacts/Contact.h"
#include "store/records/TimePoint.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace rz {

// Turns the router's documents and URLs into records. Nothing here fails: a document that
// cannot be read (broken, with a document type declaration, over the tree builder's limits)
// gives an empty list, and an entry that lacks what it needs is left out. Elements are
// matched by local name, so a namespace prefix does not matter.
class FritzBoxParsing {
public:
    // One answering machine of the router's list.
    struct TamEntry {
        int index = 0;
        QString name;
        bool enabled = false;
        bool operator==(const TamEntry&) const = default;
    };

    // "dd.MM.yy HH:mm" in local time; a two-digit year lies at most 20 years after the
    // current year, else in the century before. distantPast() when the text does not parse.
    static TimePoint date(const QString& text);
    static TimePoint date(const QString& text, int currentYear);
    // Before every real date.
    static TimePoint distantPast();

    // "h:mm" as seconds; anything but exactly two numbers gives 0.
    static double hoursMinutes(const QString& text);

    static QList<BoxCall> callList(QByteArrayView document);
    static QList<TamEntry> tamList(const QString& xml);
    static QList<BoxMessage> messages(QByteArrayView document, int tam, const QString& tamName);
    static QList<Contact> phonebook(QByteArrayView document, const QString& bookName);

    // The decoded, non-empty "path" query item of a message's path or URL.
    static std::optional<QString> recordingFile(const QString& from);
    // The decoded "sid" query item of a URL, even when empty.
    static std::optional<QString> sid(const QString& url);

private:
    static std::optional<QString> label(const QString& type);
};

} // namespace rz
