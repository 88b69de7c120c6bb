#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace rz {

// Reports changes of a vCard folder: cards added, removed, renamed or edited in place. A
// burst of changes (a synchroniser writing hundreds of files) is reported once, shortly
// after it ends. Lives on the main thread.
class VCardFolderWatcher : public QObject {
    Q_OBJECT
public:
    explicit VCardFolderWatcher(QObject* parent = nullptr);

    // Watches this folder from now on; also picks up a folder that was created since the
    // last call. Watching nothing when the path is empty or missing.
    void watch(const QString& path);
    const QString& path() const { return path_; }

    static int settleMilliseconds() { return 150; }

signals:
    void changed();

private:
    void folderChanged();
    void fileChanged(const QString& path);
    void rescan();

    QFileSystemWatcher watcher_;
    QTimer settle_;
    QString path_;
};

} // namespace rz
