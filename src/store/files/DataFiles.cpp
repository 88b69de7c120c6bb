#include "store/files/DataFiles.h"

#include <QFile>

namespace rz {

DataFiles::DataFiles(QString folder, std::function<qint64()> unixSecondsNow, std::function<void(const QString&)> damaged)
    : folder_(std::move(folder))
    , unixSecondsNow_(std::move(unixSecondsNow))
    , damaged_(std::move(damaged))
{
}

GuardedFile& DataFiles::file(const QString& name)
{
    auto found = files_.find(name);
    if (found != files_.end())
        return found->second;
    QString filePath = path(name);
    GuardedFile::Wording wording{
        QStringLiteral(": %1 bleibt unverändert, bis eine Sicherung gelingt.").arg(filePath),
        QStringLiteral("Die unlesbare Datei konnte nicht gesichert werden und wird deshalb nicht überschrieben."), true};
    return files_.try_emplace(name, filePath, unixSecondsNow_, std::move(wording)).first->second;
}

void DataFiles::setAside(GuardedFile& guarded)
{
    QString notice = guarded.setAside();
    if (damaged_)
        damaged_(notice);
}

void DataFiles::write(const QString& name, const QByteArray& bytes)
{
    file(name).write(bytes, folder_, true);
}

void DataFiles::removeAfterWrites(const QString& path)
{
    QFile::remove(path);
}

} // namespace rz
