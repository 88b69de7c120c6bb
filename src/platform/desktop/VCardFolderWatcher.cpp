#include "platform/desktop/VCardFolderWatcher.h"

#include "platform/desktop/VCardFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace rz {

namespace {

// Enough for a large address book; beyond it, edits in place of the remaining files go
// unseen while additions and removals are still seen through the folder.
constexpr qsizetype maxWatchedFiles = 4000;

} // namespace

VCardFolderWatcher::VCardFolderWatcher(QObject* parent)
    : QObject(parent)
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMilliseconds());
    connect(&settle_, &QTimer::timeout, this, &VCardFolderWatcher::changed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &VCardFolderWatcher::folderChanged);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &VCardFolderWatcher::fileChanged);
}

void VCardFolderWatcher::watch(const QString& path)
{
    if (path != path_) {
        if (!watcher_.files().isEmpty())
            watcher_.removePaths(watcher_.files());
        if (!watcher_.directories().isEmpty())
            watcher_.removePaths(watcher_.directories());
        path_ = path;
    }
    rescan();
}

// A card replaced by renaming a new file over it (an atomic save, ours or another
// program's) ends the watch of the old file: the path is watched again, now the new file.
// The folder's own report of the rename may come before or after this one, so neither may
// rely on the other.
void VCardFolderWatcher::fileChanged(const QString& path)
{
    if (!watcher_.files().contains(path) && QFileInfo(path).isFile())
        watcher_.addPath(path);
    settle_.start();
}

void VCardFolderWatcher::folderChanged()
{
    rescan();
    settle_.start();
}

// A folder's own watch does not see a file rewritten in place, so each card file is
// watched too; files replaced by renaming are seen as changes of the folder.
void VCardFolderWatcher::rescan()
{
    if (path_.isEmpty() || !QFileInfo(path_).isDir())
        return;
    if (!watcher_.directories().contains(path_))
        watcher_.addPath(path_);
    QStringList wanted;
    const QFileInfoList files = QDir(path_).entryInfoList(VCardFolder::nameFilters(), QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (wanted.size() >= maxWatchedFiles)
            break;
        wanted.append(file.absoluteFilePath());
    }
    const QStringList watchedList = watcher_.files();
    QSet<QString> watched(watchedList.begin(), watchedList.end());
    QSet<QString> wantedSet(wanted.begin(), wanted.end());
    QStringList gone;
    for (const QString& file : watchedList) {
        if (!wantedSet.contains(file))
            gone.append(file);
    }
    if (!gone.isEmpty())
        watcher_.removePaths(gone);
    QStringList added;
    for (const QString& file : wanted) {
        if (!watched.contains(file))
            added.append(file);
    }
    if (!added.isEmpty())
        watcher_.addPaths(added);
}

} // namespace rz
