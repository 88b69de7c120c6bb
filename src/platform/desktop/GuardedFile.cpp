/*
 * Reads a file whole and replaces it whole, with unsafeToOverwrite_ tying the two together: a
 * failed open or a failed backup sets it, and write() must then put the old file aside before
 * replacing it. A caller reads first, calls setAside() if the content was refused or did not
 * parse, and writes after that. refused_ speaks of the latest read only, while unsafeToOverwrite_
 * lasts until a write clears it.
 */
#include "platform/desktop/GuardedFile.h"

#include "platform/desktop/AtomicFile.h"
#include "platform/desktop/Console.h"
#include "platform/desktop/StoredFileRead.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rz {

GuardedFile::GuardedFile(QString path, std::function<qint64()> unixSecondsNow, Wording wording, qint64 maxBytes)
    : path_(std::move(path))
    , unixSecondsNow_(std::move(unixSecondsNow))
    , wording_(std::move(wording))
    , maxBytes_(maxBytes)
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
    std::optional<QByteArray> bytes;
    // The view ends with the mapping, so the bytes are copied out. A refused file never reaches
    // the lambda and leaves the result empty.
    readMapped([&](QByteArrayView view) { bytes = view.toByteArray(); });
    return bytes;
}

bool GuardedFile::readMapped(const std::function<void(QByteArrayView)>& use)
{
    refused_ = false;
    StoredFileRead::Status status = StoredFileRead::Status::missing;
    qint64 size = 0;
    int fd = StoredFileRead::open(path_, maxBytes_, status, size);
    if (status == StoredFileRead::Status::missing)
        return false;
    if (status == StoredFileRead::Status::refused) {
        // Set aside by the caller, like a file that did not parse.
        refused_ = true;
        return true;
    }
    if (fd < 0) {
        // A file that is there but cannot be opened is not replaced by an empty value at
        // the next write.
        unsafeToOverwrite_ = true;
        return false;
    }
    // mmap rejects a length of 0, so an empty file takes its own way; `use` still runs, which
    // tells it apart from a missing one.
    if (size == 0) {
        ::close(fd);
        use(QByteArrayView());
        return true;
    }
    void* pages = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives its descriptor, which can be closed at once. The view is valid only
    // until `use` returns.
    if (pages != MAP_FAILED) {
        ::close(fd);
        use(QByteArrayView(static_cast<const char*>(pages), size));
        ::munmap(pages, std::size_t(size));
        return true;
    }
    // Not every file system maps files.
    QFile file;
    // Once open, the QFile owns the descriptor and closes it at the end of the scope; after a
    // failure it is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        unsafeToOverwrite_ = true;
        return false;
    }
    QByteArray bytes = file.read(size);
    use(bytes);
    return true;
}

QString GuardedFile::setAside()
{
    // A file that would not be read is moved rather than copied: copying could wait for ever
    // or fill the disk.
    std::optional<QString> aside = StoredFileRead::readable(path_, maxBytes_) ? AtomicFile::copyAside(path_, unixSecondsNow_())
                                                                             : AtomicFile::moveAside(path_, unixSecondsNow_());
    if (aside)
        return keptAside(*aside);
    unsafeToOverwrite_ = true;
    Console::printLine(QStringLiteral("Datei %1 nicht lesbar – Sicherung fehlgeschlagen").arg(name()) + wording_.keptUnchanged);
    return QStringLiteral("Die Datei „%1“ ist beschädigt und konnte nicht gesichert werden. Sie bleibt unverändert, "
                          "bis eine Sicherung gelingt.")
        .arg(path_);
}

QString GuardedFile::keptAside(const QString& copy)
{
    Console::printLine(QStringLiteral("Datei %1 nicht lesbar – Sicherung angelegt: %2").arg(name(), copy));
    return QStringLiteral("Die Datei „%1“ war beschädigt und wurde beiseitegelegt als „%2“.").arg(name(), copy);
}

bool GuardedFile::write(const QByteArray& bytes, const QString& folder, bool privateFolder)
{
    if (unsafeToOverwrite_) {
        // exists() follows links and is false for a dangling one, so the link itself is asked for
        // too.
        if (QFileInfo::exists(path_) || QFileInfo(path_).isSymLink()) {
            // A file that would not be read is moved aside rather than copied.
            std::optional<QString> copy = StoredFileRead::readable(path_, maxBytes_)
                ? AtomicFile::copyAside(path_, unixSecondsNow_())
                : AtomicFile::moveAside(path_, unixSecondsNow_());
            if (!copy) {
                Console::printLine(QStringLiteral("Speichern fehlgeschlagen (%1): ").arg(name()) + wording_.notOverwritten);
                return false;
            }
            if (wording_.announceLateCopy)
                Console::printLine(QStringLiteral("Datei %1 nicht lesbar – Sicherung angelegt: %2").arg(name(), *copy));
        }
        // The old content is set aside or gone by now. Clearing this before the write means that a
        // retry after a failed write makes no second copy.
        unsafeToOverwrite_ = false;
    }
    // A value here is the text of a failure, so the file is written only once the folder stands.
    std::optional<QString> failure = AtomicFile::makeFolder(folder, privateFolder);
    if (!failure)
        failure = AtomicFile::write(path_, bytes);
    if (failure)
        Console::printLine(QStringLiteral("Speichern fehlgeschlagen (%1): %2").arg(name(), *failure));
    return !failure;
}

} // namespace rz
