#include "store/files/LegacyMigration.h"

#include "platform/desktop/Console.h"
#include "platform/desktop/Preferences.h"
#include "platform/desktop/StoredFileRead.h"
#include "store/PhoneStore.h"
#include "store/showcase/Showcase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

#include <unistd.h>

namespace rz {

namespace {

const QString formerName = QStringLiteral("Ravelquinte");
const QString formerDomain = QStringLiteral("de.local.Ravelquinte");
// The copy is made under this prefix beside the current folder and only renamed into place
// once complete; a copy cut short by a crash is swept away at the next attempt.
const QString copyPrefix = QStringLiteral(".ReziziRiza-uebernahme-");

// The former domain as it is on disk; nothing when it is missing or not a JSON object.
// The file is only read, never repaired or moved aside: it belongs to the former name.
std::optional<QJsonObject> readFormerDomain(const QString& path)
{
    StoredFileRead::Bytes file = StoredFileRead::readAll(path, Preferences::maxFileBytes);
    if (file.status != StoredFileRead::Status::ok)
        return std::nullopt;
    QJsonDocument document = QJsonDocument::fromJson(file.bytes);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// Copies the folder's contents into `target` (which exists). Symbolic links are copied as
// links, not followed; sockets, pipes and devices are left out. Returns a German description
// of the first failure.
std::optional<QString> copyContents(const QString& source, const QString& target)
{
    QDir sourceDir(source);
    const QFileInfoList entries =
        sourceDir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        QString to = target + u'/' + entry.fileName();
        if (entry.isSymLink()) {
            QByteArray link = QFile::encodeName(entry.absoluteFilePath());
            char buffer[4096];
            ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
            if (length < 0 || length == ssize_t(sizeof buffer)
                || ::symlink(QByteArray(buffer, int(length)).constData(), QFile::encodeName(to).constData()) != 0)
                return QStringLiteral("Die Verknüpfung „%1“ konnte nicht übernommen werden.").arg(entry.absoluteFilePath());
        } else if (entry.isDir()) {
            if (!QDir().mkdir(to) || !QFile::setPermissions(to, entry.permissions()))
                return QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden.").arg(to);
            if (std::optional<QString> failure = copyContents(entry.absoluteFilePath(), to))
                return failure;
        } else if (entry.isFile()) {
            QFile file(entry.absoluteFilePath());
            if (!file.copy(to))
                return QStringLiteral("Die Datei „%1“ konnte nicht kopiert werden (%2).").arg(entry.absoluteFilePath(), file.errorString());
        }
    }
    return std::nullopt;
}

void sweepUnfinishedCopies(const QString& parent)
{
    QDir dir(parent);
    const QStringList leftovers = dir.entryList({copyPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : leftovers)
        QDir(dir.filePath(name)).removeRecursively();
}

// Copies the former folder to a temporary folder beside the current one and renames it
// into place when complete, so the current folder either does not exist or holds the whole
// copy. Returns a German description of the failure.
std::optional<QString> copyFolder(const QString& former, const QString& current)
{
    QString parent = QFileInfo(current).absolutePath();
    if (!QDir().mkpath(parent))
        return QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden.").arg(parent);
    sweepUnfinishedCopies(parent);
    QTemporaryDir temporary(parent + u'/' + copyPrefix + QStringLiteral("XXXXXX"));
    if (!temporary.isValid())
        return QStringLiteral("Im Ordner „%1“ kann nichts angelegt werden (%2).").arg(parent, temporary.errorString());
    if (std::optional<QString> failure = copyContents(former, temporary.path()))
        return failure;
    // The data folder is private, whatever the former one was.
    QFile::setPermissions(temporary.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (QFileInfo::exists(current) || !QDir().rename(temporary.path(), current))
        return QStringLiteral("Der kopierte Ordner konnte nicht als „%1“ abgelegt werden.").arg(current);
    temporary.setAutoRemove(false);
    return std::nullopt;
}

} // namespace

QString LegacyMigration::markerKey()
{
    return QStringLiteral("migratedFromPreviousName");
}

LegacyMigration::Places LegacyMigration::places(Preferences& preferences)
{
    Places places;
    places.preferences = &preferences;
    places.formerPreferencesFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + formerName
        + u'/' + formerDomain + QStringLiteral(".json");
    places.formerFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + formerName;
    places.currentFolder = PhoneStore::directory(false);
    return places;
}

void LegacyMigration::run()
{
    // The presentation mode has its own preferences and folder and never takes anything over.
    if (Showcase::isOn())
        return;
    run(places(Showcase::standardDefaults()));
}

void LegacyMigration::run(const Places& places)
{
    Preferences& preferences = *places.preferences;
    if (preferences.boolValue(markerKey()).value_or(false))
        return;

    if (std::optional<QJsonObject> former = readFormerDomain(places.formerPreferencesFile)) {
        for (auto it = former->begin(); it != former->end(); ++it) {
            if (!preferences.contains(it.key()))
                preferences.setValue(it.key(), it.value());
        }
    }

    if (!places.formerFolder.isEmpty() && QFileInfo(places.formerFolder).isDir() && !QFileInfo::exists(places.currentFolder)) {
        if (std::optional<QString> failure = copyFolder(places.formerFolder, places.currentFolder)) {
            // No marker: the next start tries again, from scratch.
            Console::printLine(QStringLiteral("Übernahme der Daten aus „%1“ fehlgeschlagen: %2 Beim nächsten Start wird es erneut "
                                              "versucht.")
                                   .arg(places.formerFolder, *failure));
            return;
        }
    }

    preferences.setBool(markerKey(), true);
}

} // namespace rz
