#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace rz {

// A file of the user's data that is read once and then rewritten whole, and that is never
// replaced while it holds something that could not be read: a file that is there but cannot
// be opened, or that did not parse and could not be copied aside, stays as it is until a
// copy of it succeeds. Writes are atomic (AtomicFile); every failure is a line on standard
// output that starts with the file's name.
class GuardedFile {
public:
    // How the lines of one kind of file end where the kinds differ.
    struct Wording {
        // Follows "Datei <name> nicht lesbar – Sicherung fehlgeschlagen".
        QString keptUnchanged;
        // Follows "Speichern fehlgeschlagen (<name>): " when a write is refused.
        QString notOverwritten;
        // Whether a copy made only on the way to a write is announced.
        bool announceLateCopy = false;
    };

    // The largest file read when nothing else is said.
    static constexpr qint64 defaultMaxBytes = qint64(256) << 20;

    // The clock gives the seconds of the backup's name; the system clock when empty. A file
    // larger than `maxBytes` is not read.
    GuardedFile(QString path, std::function<qint64()> unixSecondsNow, Wording wording, qint64 maxBytes = defaultMaxBytes);

    const QString& path() const { return path_; }

    // The whole file; nothing when it is missing, cannot be opened or is refused.
    std::optional<QByteArray> read();
    // The same, handed to `use` as the file's pages mapped into memory rather than as a copy
    // (a large file then costs no memory of its own). False when it is missing or cannot be
    // opened; true when it was refused, without calling `use`.
    bool readMapped(const std::function<void(QByteArrayView)>& use);
    // Whether the last read found something in the file's place that it would not read: no
    // regular file (a FIFO, a device, a link to one) or one larger than allowed. Such a file
    // is to be set aside like one that did not parse.
    bool refused() const { return refused_; }
    // For a file that was read but not understood: copies it beside itself as
    // "<name>.sicherung-<seconds>" and says so; when the copy fails, it is not overwritten.
    // A refused file is moved there instead, since copying it could wait for ever or fill the
    // disk. Returns the German sentence for the user, which names the copy (or says there is
    // none).
    QString setAside();
    // Creates the folder (mode 0700 when private), then replaces the file with the bytes.
    // Whether the bytes are in the file now.
    bool write(const QByteArray& bytes, const QString& folder, bool privateFolder);

private:
    QString name() const;
    QString keptAside(const QString& copy);

    QString path_;
    std::function<qint64()> unixSecondsNow_;
    Wording wording_;
    qint64 maxBytes_;
    bool unsafeToOverwrite_ = false;
    bool refused_ = false;
};

} // namespace rz
