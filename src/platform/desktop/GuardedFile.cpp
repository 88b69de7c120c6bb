#include "platform/desktop/GuardedFile.h"

#include "platform/desktop/AtomicFile.h"
#include "platform/desktop/Console.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace rz {

GuardedFile::GuardedFile(QString path, std::function<qint64()> unixSecondsNow, Wording wording)
    : path_(std::move(path))
    , unixSecondsNow_(std::move(unixSecondsNow))
    , wording_(std::move(wording))
{
    if (!unixSecondsNow_)
        unixSecondsNow_ = [] { return QDateTime::currentSecsSinceEpoch(); };
}

QString GuardedFile::name() const
{
    return QFileInfo(path_).fileName();
}

std::optional<QByteArray> GuardedFile::read()
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        // Missing is the normal first start. A file that is there but cannot be opened is
        // not replaced by an empty value at the next write.
        if (file.exists())
            unsafeToOverwrite_ = true;
        return std::nullopt;
    }
    return file.readAll();
}

bool GuardedFile::readMapped(const std::function<void(QByteArrayView)>& use)
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
            unsafeToOverwrite_ = true;
        return false;
    }
    qint64 size = file.size();
    if (size == 0) {
        use(QByteArrayView());
        return true;
    }
    if (uchar* pages = file.map(0, size)) {
        use(QByteArrayView(reinterpret_cast<const char*>(pages), size));
        file.unmap(pages);
        return true;
    }
    // Not every file system maps files.
    QByteArray bytes = file.readAll();
    use(bytes);
    return true;
}

QString GuardedFile::setAside()
{
    if (std::optional<QString> copy = AtomicFile::copyAside(path_, unixSecondsNow_())) {
        Console::printLine(QStringLiteral("Datei %1 nicht lesbar – Sicherung angelegt: %2").arg(name(), *copy));
        return QStringLiteral("Die Datei „%1“ war beschädigt und wurde beiseitegelegt als „%2“.").arg(name(), *copy);
    }
    unsafeToOverwrite_ = true;
    Console::printLine(QStringLiteral("Datei %1 nicht lesbar – Sicherung fehlgeschlagen").arg(name()) + wording_.keptUnchanged);
    return QStringLiteral("Die Datei „%1“ ist beschädigt und konnte nicht gesichert werden. Sie bleibt unverändert, "
                          "bis eine Sicherung gelingt.")
        .arg(path_);
}

bool GuardedFile::write(const QByteArray& bytes, const QString& folder, bool privateFolder)
{
    if (unsafeToOverwrite_) {
        if (QFile::exists(path_)) {
            std::optional<QString> copy = AtomicFile::copyAside(path_, unixSecondsNow_());
            if (!copy) {
                Console::printLine(QStringLiteral("Speichern fehlgeschlagen (%1): ").arg(name()) + wording_.notOverwritten);
                return false;
            }
            if (wording_.announceLateCopy)
                Console::printLine(QStringLiteral("Datei %1 nicht lesbar – Sicherung angelegt: %2").arg(name(), *copy));
        }
        unsafeToOverwrite_ = false;
    }
    std::optional<QString> failure = AtomicFile::makeFolder(folder, privateFolder);
    if (!failure)
        failure = AtomicFile::write(path_, bytes);
    if (failure)
        Console::printLine(QStringLiteral("Speichern fehlgeschlagen (%1): %2").arg(name(), *failure));
    return !failure;
}

} // namespace rz
