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

    // The clock gives the seconds of the backup's name; the system clock when empty.
    GuardedFile(QString path, std::function<qint64()> unixSecondsNow, Wording wording);

    const QString& path() const { return path_; }

    // The whole file; nothing when it is missing or cannot be opened.
    std::optional<QByteArray> read();
    // The same, handed to `use` as the file's pages mapped into memory rather than as a copy
    // (a large file then costs no memory of its own). False when it is missing or cannot be
    // opened.
    bool readMapped(const std::function<void(QByteArrayView)>& use);
    // For a file that was read but not understood: copies it beside itself as
    // "<name>.sicherung-<seconds>" and says so; when the copy fails, it is not overwritten.
    // Returns the German sentence for the user, which names the copy (or says there is none).
    QString setAside();
    // Creates the folder (mode 0700 when private), then replaces the file with the bytes.
    // Whether the bytes are in the file now.
    bool write(const QByteArray& bytes, const QString& folder, bool privateFolder);

private:
    QString name() const;

    QString path_;
    std::function<qint64()> unixSecondsNow_;
    Wording wording_;
    bool unsafeToOverwrite_ = false;
};

} // namespace rz
