/*
 * Finds the installed help page, checks the build's contact address and hands either to the
 * desktop. Both lookups answer an empty QUrl when nothing usable is found, which open() turns into
 * false, so a caller can pass a result straight on.
 */
#include "app/HelpPages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef RZ_CONTACT_URL
#define RZ_CONTACT_URL ""
#endif
#ifndef RZ_CONTACT_LABEL
#define RZ_CONTACT_LABEL "Kontakt zum ReziziRiza-Team aufnehmen …"
#endif

namespace rz {

QUrl HelpPages::helpPage()
{
    const QString relative = QStringLiteral("/reziziriza/hilfe/index.html");
    QStringList candidates;
    // applicationDirPath() needs an application object; without one only the system's data folders
    // are searched. A program in /usr/bin looks in /usr/share first, and the first folder that has
    // the file wins.
    if (QCoreApplication::instance())
        candidates.append(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share")));
    candidates.append(QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
    for (const QString& base : candidates) {
        if (QFileInfo(base + relative).isFile())
            return QUrl::fromLocalFile(base + relative);
    }
    return {};
}

QUrl HelpPages::contactPage()
{
    return contactPage(QString::fromUtf8(RZ_CONTACT_URL));
}

QUrl HelpPages::contactPage(const QString& address)
{
    // Only a whole web or mail address: a relative text, a local file or a program's scheme
    // from a build setting is no contact page.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative())
        return {};
    if ((scheme == u"https" || scheme == u"http") && !url.host().isEmpty())
        return url;
    // A mail address has no host; in "mailto:a@b" the part "a@b" is the path, so the check looks
    // there.
    if (scheme == u"mailto" && url.path().contains(u'@'))
        return url;
    return {};
}

QString HelpPages::contactLabel()
{
    return QString::fromUtf8(RZ_CONTACT_LABEL);
}

bool HelpPages::open(const QUrl& page)
{
    if (page.isEmpty())
        return false;
    return QDesktopServices::openUrl(page);
}

} // namespace rz
