/*
 * Finds the desktop programs registered for a link's scheme and starts the best one with the link.
 * Each query rebuilds the picture from the environment and disk: the folders give the association
 * lists and the installed entries, which are merged into one ordered list of launchable handlers.
 * Opening a link takes the first of that list and does not go on to the next if it fails. Order is
 * meaning throughout: earlier folders, lists and ids win over later ones.
 */
#include "platform/desktop/XdgPhoneHandoff.h"

#include "platform/desktop/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>

namespace rz {

namespace {

QStringList folderList(const char* variable, const QString& fallback)
{
    QString value = qEnvironmentVariable(variable);
    // The fallback replaces only an unset or empty variable. If every listed folder is relative,
    // the result is empty.
    if (value.isEmpty())
        value = fallback;
    QStringList folders;
    for (const QString& folder : value.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder)) // the base directory rules ignore relative ones
            folders.append(QDir::cleanPath(folder));
    return folders;
}

QString homeFolder(const char* variable, const QString& belowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // A relative value is treated like an unset one.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + belowHome;
}

QStringList configFolders()
{
    // The user's own folder comes first, so its lists override the system's.
    return QStringList{homeFolder("XDG_CONFIG_HOME", QStringLiteral(".config"))}
           + folderList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
}

QStringList applicationFolders()
{
    QStringList folders{homeFolder("XDG_DATA_HOME", QStringLiteral(".local/share"))};
    folders += folderList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (QString& folder : folders)
        folder += QLatin1String("/applications");
    return folders;
}

// Every mimeapps.list in the order of precedence: per folder, the current desktops' own
// lists before the common one.
QStringList mimeappsLists()
{
    // With XDG_CURRENT_DESKTOP set to "X:Y", each folder is asked for x-mimeapps.list,
    // y-mimeapps.list and mimeapps.list, in that order.
    QStringList desktops;
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops.append(desktop.toLower());
    QStringList lists;
    for (const QString& folder : configFolders() + applicationFolders()) {
        for (const QString& desktop : desktops)
            lists.append(folder + u'/' + desktop + QLatin1String("-mimeapps.list"));
        lists.append(folder + QLatin1String("/mimeapps.list"));
    }
    return lists;
}

// The three association groups of one mimeapps.list, for one MIME type.
struct Associations {
    QStringList defaults;
    QStringList added;
    QStringList removed;
};

// A file that is missing or cannot be read gives empty groups, which lets the caller try every
// possible path without checking first.
Associations associationsIn(const QString& path, const QString& mimeType)
{
    Associations result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    // Points at the list that the current group fills. It is null before the first header and
    // inside any other group, whose lines are then skipped.
    QStringList* group = nullptr;
    // At most 1 << 20 = 1,048,576 bytes are read, which bounds the work on an oversized file.
    for (const QByteArray& raw : file.read(1 << 20).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            group = line == QLatin1String("[Default Applications]")   ? &result.defaults
                    : line == QLatin1String("[Added Associations]")   ? &result.added
                    : line == QLatin1String("[Removed Associations]") ? &result.removed
                                                                      : nullptr;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!group || equals <= 0 || line.left(equals).trimmed() != mimeType)
            continue;
        // "a.desktop;b.desktop;" gives two ids; the closing ';' adds no empty one. Further lines
        // for the same type add to the list.
        for (const QString& id : line.mid(equals + 1).split(u';', Qt::SkipEmptyParts))
            group->append(id.trimmed());
    }
    return result;
}

// Desktop ids of the installed entries (the path below an applications folder with "/"
// turned into "-") and their files; an id found in an earlier folder hides later ones.
std::map<QString, QString> installedEntries(const QStringList& folders, QStringList& order)
{
    std::map<QString, QString> entries;
    for (const QString& folder : folders) {
        QStringList here;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // "sub/app.desktop" below the folder becomes the id "sub-app.desktop".
            QString id = QDir(folder).relativeFilePath(path);
            id.replace(u'/', u'-');
            // emplace() leaves an existing id alone, so the file from the earlier folder stays and
            // the id enters the order only once.
            if (entries.emplace(id, path).second)
                here.append(id);
        }
        here.sort(); // the file system's order is arbitrary
        // Sorting is done per folder, before appending, so the precedence between folders is kept.
        order += here;
    }
    return entries;
}

} // namespace

XdgPhoneHandoff::XdgPhoneHandoff(QString skippedDesktopId) : skipped_(std::move(skippedDesktopId)) {}

QStringList XdgPhoneHandoff::handlers(const QString& mimeType) const
{
    QStringList paths;
    for (const Handler& handler : handlerEntries(mimeType))
        paths.append(handler.path);
    return paths;
}

QString XdgPhoneHandoff::defaultHandler(const QString& mimeType) const
{
    const QList<Handler> found = handlerEntries(mimeType);
    return found.isEmpty() ? QString() : found.constFirst().desktopId;
}

// Three passes offer ids to `consider`: defaults, added associations, then the entries' own
// claims. The order of the first successful offer is the order of the result.
QList<XdgPhoneHandoff::Handler> XdgPhoneHandoff::handlerEntries(const QString& mimeType) const
{
    QStringList installedOrder;
    const std::map<QString, QString> installed = installedEntries(applicationFolders(), installedOrder);

    QList<Handler> result;
    QSet<QString> considered;
    auto consider = [&](const QString& id) {
        if (id == skipped_ || considered.contains(id))
            return;
        // Noted before the checks, so an id that is not installed or not launchable is not looked
        // at again in a later pass.
        considered.insert(id);
        const auto it = installed.find(id);
        if (it == installed.end())
            return;
        const auto entry = DesktopEntry::read(it->second);
        if (entry && entry->isLaunchable())
            result.append({id, it->second});
    };

    // All lists are read before any id is considered, because a default in the last list still
    // comes before an addition in the first.
    QList<Associations> lists;
    for (const QString& path : mimeappsLists())
        lists.append(associationsIn(path, mimeType));
    // Removals are not applied to defaults.
    for (const Associations& list : lists)
        for (const QString& id : list.defaults)
            consider(id);
    // A removal hides the additions of the lists below it, and the entries' own claims.
    QSet<QString> removed;
    for (const Associations& list : lists) {
        // Additions are taken before the same list's removals are noted, so a removal acts only on
        // later lists. An id removed in the first list and added in the second is left out in this
        // pass.
        for (const QString& id : list.added)
            if (!removed.contains(id))
                consider(id);
        for (const QString& id : list.removed)
            removed.insert(id);
    }
    for (const QString& id : installedOrder) {
        // Ids already judged are skipped here, which also saves reading their files.
        if (removed.contains(id) || considered.contains(id))
            continue;
        // Every id in installedOrder is a key of `installed`, so at() finds it.
        const auto entry = DesktopEntry::read(installed.at(id));
        if (entry && entry->mimeTypes().contains(mimeType))
            consider(id);
    }
    return result;
}

PhoneHandoff::Result XdgPhoneHandoff::open(const QString& link)
{
    // The scheme starts with a letter and ends at the first colon; a link without one, such as
    // "030 123", has no handler.
    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = schemePattern.match(link);
    if (!match.hasMatch())
        return Result::noHandler;
    // Schemes are matched in lower case: "TEL:030" looks for "x-scheme-handler/tel".
    const QStringList candidates = handlers(QLatin1String("x-scheme-handler/") + match.captured(1).toLower());
    if (candidates.isEmpty())
        return Result::noHandler;
    // The entry is read again because handlers() returns only paths. The file may have changed
    // since, hence the check for an empty result.
    const auto entry = DesktopEntry::read(candidates.constFirst());
    const auto command = entry ? entry->commandFor(link) : std::nullopt;
    if (!command)
        return Result::noHandler;
    QProcess process;
    // The first element is the program and the rest its arguments, so a command must hold at least
    // one element.
    process.setProgram(command->constFirst());
    process.setArguments(command->mid(1));
    const QString folder = entry->value(QStringLiteral("Path"));
    // A folder that does not exist is ignored, and the program starts in this program's working
    // directory.
    if (!folder.isEmpty() && QDir(folder).exists())
        process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    // `started` says that the process was launched, not that it accepted the link.
    return process.startDetached() ? Result::started : Result::couldNotStart;
}

} // namespace rz
