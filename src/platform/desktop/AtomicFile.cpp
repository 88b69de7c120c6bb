/*
 * Saves whole files through QSaveFile, creates folders and puts an existing file aside under a
 * dated name. The functions share no state, and failures come back as values: German text from
 * write and makeFolder, an empty optional from the two aside functions. A caller that wants to
 * keep the old content has to put it aside before write, since a successful commit replaces it.
 */
#include "platform/desktop/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace rz {

namespace {

// Sorts Qt's error codes by the step that failed (creating, writing, replacing) and puts Qt's own
// text in the brackets.
QString describe(QFileDevice::FileError error, const QString& detail)
{
    switch (error) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return QStringLiteral("Die Datei kann dort nicht angelegt werden (%1).").arg(detail);
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        return QStringLiteral("Die Daten konnten nicht geschrieben werden (%1).").arg(detail);
    case QFileDevice::RenameError:
        return QStringLiteral("Die neue Datei konnte die alte nicht ersetzen (%1).").arg(detail);
    default:
        return QStringLiteral("Die Datei konnte nicht gespeichert werden (%1).").arg(detail);
    }
}

} // namespace

std::optional<QString> AtomicFile::write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return describe(file.error(), file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting, which sets an error of its own and would hide the real
        // cause.
        QString failure = describe(file.error(), file.errorString());
        file.cancelWriting();
        return failure;
    }
    if (!file.commit())
        return describe(file.error(), file.errorString());
    return std::nullopt;
}

std::optional<QString> AtomicFile::makeFolder(const QString& path, bool privateFolder)
{
    QFileInfo info(path);
    if (info.isDir())
        return std::nullopt;
    if (info.exists())
        return QStringLiteral("„%1“ ist eine Datei, kein Ordner.").arg(path);
    QDir parent = info.absoluteDir();
    if (!parent.exists() && !QDir().mkpath(parent.absolutePath()))
        return QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden.").arg(parent.absolutePath());
    bool made = privateFolder ? parent.mkdir(info.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                              : parent.mkdir(info.fileName());
    // mkdir also fails when another process made the folder after the check above, so a folder
    // that is there now counts as success; its mode is left as it is.
    if (!made && !QFileInfo(path).isDir())
        return QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden.").arg(path);
    return std::nullopt;
}

namespace {

QString asideName(const QString& path, qint64 unixSeconds)
{
    return path + QStringLiteral(".sicherung-") + QString::number(unixSeconds);
}

} // namespace

std::optional<QString> AtomicFile::moveAside(const QString& path, qint64 unixSeconds)
{
    QString aside = asideName(path, unixSeconds);
    // Only the name changes and the file is not opened, so a FIFO cannot block here.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return std::nullopt;
    return aside;
}

std::optional<QString> AtomicFile::copyAside(const QString& path, qint64 unixSeconds)
{
    QString copy = asideName(path, unixSeconds);
    // QFile::copy refuses an existing target, so a second copy within the same second returns
    // nothing and leaves the first one as it was.
    if (!QFile::copy(path, copy))
        return std::nullopt;
    return copy;
}

} // namespace rz
