#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace rz {

// Whole-file writes that never leave a half-written file behind, and the dated copy kept of
// a file that could not be read before it is replaced.
class AtomicFile {
public:
    // Writes through a temporary file in the same folder that then replaces the target.
    // Returns a German description of the failure, or nothing on success.
    static std::optional<QString> write(const QString& path, const QByteArray& bytes);

    // Creates the folder (and missing parents); a private folder made here gets mode 0700
    // for its last component. An existing folder is no error. Returns a German description of
    // the failure, or nothing on success.
    static std::optional<QString> makeFolder(const QString& path, bool privateFolder);

    // Copies the file beside itself as "<name>.sicherung-<unixSeconds>". Returns the full
    // path of the copy, or nothing when the copy could not be made.
    static std::optional<QString> copyAside(const QString& path, qint64 unixSeconds);
    // Moves it there instead (for what cannot or should not be copied: a FIFO, a device, a
    // huge file). Returns the full path of the new name, or nothing when the move failed.
    static std::optional<QString> moveAside(const QString& path, qint64 unixSeconds);
};

} // namespace rz
