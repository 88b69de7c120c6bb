#pragma once

#include "store/contacts/Contact.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace rz {

// The quick-dial fields of the overview (a number or a name) and of the tray panel (a number
// only): what a typed text leads to. The text is trimmed of spaces and tabs only; line breaks
// stay for the controller's dial(), which trims them itself.
class QuickDial {
public:
    enum class Kind {
        nothing,   // blank: nothing happens, the field keeps its text
        busy,      // a call exists: nothing is dialled nor reported, the field keeps its text
        dial,      // dial `number`, then empty the field
        noMatch,   // no contact of that name: `error` goes to the controller's lastError
    };
    struct Outcome {
        Kind kind = Kind::nothing;
        QString number;
        QString error;
    };

    static QString trimmed(const QString& text);
    // With `byName`, a text with a letter searches the contacts in their order by
    // "first last" (or the number when nameless), case-insensitive, anywhere in the name.
    static Outcome resolve(const QString& text, bool idle, const QList<Contact>& contacts, bool byName,
                           const QLocale& locale = QLocale());
};

} // namespace rz
