/*
 * Judges a picked file by its cheapest facts first: one stat call settles type and size, and only
 * then is the file opened to look for a playlist. The order matters, because opening a named pipe
 * for the playlist test could block. An empty result means no objection, which includes a path
 * that stat cannot reach.
 */
#include "store/greetings/GreetingImportCheck.h"

#include "media/base/QuotedName.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace rz::GreetingImportCheck {

namespace {

QString quoted(const QString& path)
{
    // The sentence shows the last part of the path, without its folders.
    return QString::fromStdString(quotedName(QFileInfo(path).fileName().toStdString()));
}

// A playlist by its usual extensions or by the first line its formats begin with.
bool isPlaylist(const QString& path)
{
    static const QStringList extensions{QStringLiteral("m3u"), QStringLiteral("m3u8"), QStringLiteral("pls"),
                                        QStringLiteral("xspf"), QStringLiteral("asx"), QStringLiteral("wpl"),
                                        QStringLiteral("cue")};
    // Lower-casing lets "LIST.M3U8" match, and a hit decides without opening the file.
    if (extensions.contains(QFileInfo(path).suffix().toLower()))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(64).trimmed().toLower();
    return start.startsWith("#extm3u") || start.startsWith("[playlist]") || start.startsWith("<?wpl")
        || (start.startsWith("<?xml") && file.read(512).toLower().contains("<playlist"));
}

} // namespace

std::optional<QString> refusal(const QString& path)
{
    struct stat info {};
    // A file that is not there is left to the reader, whose sentence names it.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("%1 ist keine gewöhnliche Datei – bitte eine Audiodatei wählen.").arg(quoted(path));
    // Exactly 200,000,000 bytes still pass. The cast makes the signed file size comparable with
    // the unsigned limit.
    if (std::uint64_t(info.st_size) > maximumBytes)
        return QStringLiteral("Die Datei %1 ist größer als 200 MB – für eine Ansage bitte eine kürzere Datei wählen.")
            .arg(quoted(path));
    if (isPlaylist(path))
        return QStringLiteral("%1 ist eine Wiedergabeliste, keine Audiodatei.").arg(quoted(path));
    return std::nullopt;
}

} // namespace rz::GreetingImportCheck
