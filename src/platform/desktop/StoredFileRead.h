#pragma once

#include <QByteArray>
#include <QString>

namespace rz {

// Opens a file the program stored itself for reading, the one way every such read goes:
// only a regular file is read (a FIFO, a device or a link to one is refused without waiting
// on it), and only up to a size that file can sensibly have, so that a file put in its place
// can neither stop the start nor fill the memory.
class StoredFileRead {
public:
    enum class Status {
        missing,    // no file: the normal first start
        ok,         // opened (and read, for readAll)
        refused,    // there, but no regular file (a FIFO, a device, a link to one) or too large
        unreadable, // there, but the system refused to open it
    };

    // Whether a file of this kind and size would be read; false also when it is missing.
    static bool readable(const QString& path, qint64 maxBytes);

    // A file descriptor open for reading (close it), or -1 with the status why not; `size`
    // is the file's size then.
    static int open(const QString& path, qint64 maxBytes, Status& status, qint64& size);

    struct Bytes {
        Status status = Status::missing;
        QByteArray bytes;
    };
    static Bytes readAll(const QString& path, qint64 maxBytes);
};

} // namespace rz
