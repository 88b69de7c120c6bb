#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <mutex>

namespace rz {

// The changes made to a file since it was last written, kept beside it ("<file>.journal")
// so that a change is safe as soon as the operation that made it returns, while the file
// itself is rewritten later on a thread of its own. Each change is one line, appended with a
// single write(): when the process dies, the kernel still holds every line whose write
// returned. After a write of the file, the lines it holds are dropped (discard); at start
// the lines left are replayed onto what the file holds.
//
// Replaying must not care whether the file already holds a line's change (the process may
// die after the file was written and before the journal was emptied), so each kind of file
// writes its lines as changes that can be applied twice.
//
// Safe to use from any thread.
class Journal {
public:
    // The data folder is made (mode 0700 when private) at the first append.
    Journal(QString path, QString folder, bool privateFolder);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    const QString& path() const { return path_; }

    // What a journal holds at start.
    struct Contents {
        QList<QByteArray> lines;     // whole lines, without their line ends
        qint64 wholeLength = 0;      // the bytes those lines take
        bool cutTail = false;        // bytes after the last whole line (a write cut short)
        bool unreadable = false;     // there, but not a regular file or too large
    };
    // Reads the journal once, at start, before the first append. A journal larger than
    // `maxBytes` is not read.
    Contents read(qint64 maxBytes);
    // Keeps only the first `length` bytes: the whole lines before a damaged one. At start.
    void keepFirst(qint64 length);

    // Appends the lines (each ending in '\n') with one write(). False when they could not
    // be written whole; then none of them stays.
    bool append(const QByteArray& lines);
    // The bytes the journal holds now: taken before a write of the file starts, so that
    // afterwards discard() drops only lines the file holds.
    qint64 length() const;
    // Drops the first `upTo` bytes (lines appended since stay). After the file was written.
    void discard(qint64 upTo);

private:
    bool openLocked();

    QString path_;
    QString folder_;
    bool privateFolder_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    qint64 length_ = 0;
};

} // namespace rz
