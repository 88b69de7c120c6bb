#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace rz {

// A path of Qt's as the engine's file functions take it, in the file system's encoding.
inline std::filesystem::path localPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace rz
