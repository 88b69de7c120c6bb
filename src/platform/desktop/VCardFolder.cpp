/*
 * Reads and changes vCard files in one folder, without keeping any state besides the path. Reading
 * yields each card together with its file name and its original bytes, and replacing a card looks
 * for those bytes in the file as it is now, so an edit made in between is detected instead of
 * overwritten. After a successful replacement the caller's copy is out of date, and the folder
 * must be read again before the same card is changed once more.
 */
#include "platform/desktop/VCardFolder.h"

#include "platform/desktop/AtomicFile.h"
#include "platform/desktop/Console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace rz {

namespace {

// The rights of the running process as the kernel applies them (effective ids and
// capabilities), unlike access(2), which asks with the real ids.
bool permitted(const QString& path, int mode)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

} // namespace

VCardFolder::VCardFolder(QString path)
    : path_(std::move(path))
{
}

QString VCardFolder::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/contacts");
}

QStringList VCardFolder::nameFilters()
{
    return {QStringLiteral("*.vcf"), QStringLiteral("*.vcard")};
}

VCardFolder::Access VCardFolder::access() const
{
    QFileInfo info(path_);
    // exists() follows links, so a link to a missing target needs the second test; it counts as
    // not permitted, and create() leaves it alone.
    if (!info.exists() && !info.isSymLink())
        return Access::missing;
    // Without the execute right on the folder its files could be listed but not opened.
    if (!info.isDir() || !permitted(path_, R_OK | W_OK | X_OK))
        return Access::notPermitted;
    return Access::readWrite;
}

bool VCardFolder::create() const
{
    // A result from makeFolder() means failure. The state is then read afresh, as a folder that
    // was there already may still be unusable.
    if (access() == Access::missing && AtomicFile::makeFolder(path_, true))
        return false;
    return access() == Access::readWrite;
}

QList<VCardFolder::Card> VCardFolder::readAll() const
{
    QList<Card> cards;
    QDir dir(path_);
    const QFileInfoList files = dir.entryInfoList(nameFilters(), QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : files) {
        if (info.size() > maxFileBytes()) {
            Console::printLine(QStringLiteral("Kontaktdatei übersprungen (%1): größer als %2 MB")
                                   .arg(info.fileName())
                                   .arg(maxFileBytes() / (1024 * 1024)));
            continue;
        }
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            Console::printLine(QStringLiteral("Kontaktdatei nicht lesbar (%1): %2").arg(info.fileName(), file.errorString()));
            continue;
        }
        // The read is bounded too, since the file may have grown after it was listed.
        QList<VCard> parsed = VCard::parseAll(file.read(maxFileBytes()), info.fileName());
        for (qsizetype i = 0; i < parsed.size(); ++i) {
            QString uid = parsed[i].uid();
            // Without a UID the third card of a.vcf becomes "a.vcf#3". Skipped cards are not
            // counted, so such an identifier can change when the file does.
            QString identifier = !uid.isEmpty() ? uid : i == 0 ? info.fileName() : info.fileName() + u'#' + QString::number(i + 1);
            cards.append({identifier, info.fileName(), std::move(parsed[i])});
        }
    }
    return cards;
}

std::optional<QString> VCardFolder::replace(const Card& card, const VCard& updated) const
{
    QString path = path_ + u'/' + card.fileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Die Kontaktdatei „%1“ ist nicht mehr lesbar.").arg(card.fileName);
    QByteArray content = file.read(maxFileBytes() + 1);
    file.close();
    // An empty search text would match at position 0 and put the card in front of the file, so a
    // card without original bytes is refused.
    qsizetype at = card.card.original().isEmpty() ? -1 : content.indexOf(card.card.original());
    if (at < 0)
        return QStringLiteral("Die Kontaktkarte in „%1“ wurde inzwischen von einem anderen Programm geändert.").arg(card.fileName);
    content.replace(at, card.card.original().size(), updated.serialized());
    return AtomicFile::write(path, content);
}

std::optional<QString> VCardFolder::add(const QString& uid, const VCard& card) const
{
    // Only our own identifiers become file names.
    if (QUuid::fromString(uid).isNull())
        return QStringLiteral("Ungültige Kennung für eine neue Kontaktkarte.");
    QString path = path_ + u'/' + uid + QStringLiteral(".vcf");
    // Checked first because the write replaces a file of that name.
    if (QFileInfo::exists(path))
        return QStringLiteral("Die Kontaktdatei „%1“ gibt es schon.").arg(QFileInfo(path).fileName());
    return AtomicFile::write(path, card.serialized());
}

} // namespace rz
