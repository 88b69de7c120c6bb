#pragma once

#include "platform/desktop/PhoneHandoff.h"

#include <QStringList>

namespace rz {

// The hand-off on a freedesktop.org desktop: the handler of the link's scheme
// ("x-scheme-handler/tel") as the MIME-applications rules find it (the defaults of every
// mimeapps.list in order, then their added associations, then the installed desktop entries
// that name the type, removed associations left out), this program's own desktop entry
// skipped. The handler's program is started detached from its Exec line, with the link as
// one argument and never through a shell.
class XdgPhoneHandoff : public PhoneHandoff {
public:
    static QString ownDesktopId() { return QStringLiteral("de.local.ReziziRiza.desktop"); }

    explicit XdgPhoneHandoff(QString skippedDesktopId = ownDesktopId());

    Result open(const QString& link) override;

    // The desktop entry files of the handlers of `mimeType` that could start, best first,
    // the skipped one left out. Reads the XDG folders anew each time.
    QStringList handlers(const QString& mimeType) const;
    // The desktop id of the first of them ("" when none), as "xdg-mime query default" names
    // the default application.
    QString defaultHandler(const QString& mimeType) const;

private:
    struct Handler {
        QString desktopId;
        QString path;
    };
    QList<Handler> handlerEntries(const QString& mimeType) const;

    QString skipped_;
};

} // namespace rz
