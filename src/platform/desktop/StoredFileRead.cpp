#include "platform/desktop/StoredFileRead.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rz {

int StoredFileRead::open(const QString& path, qint64 maxBytes, Status& status, qint64& size)
{
    size = 0;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        status = errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::unreadable;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes) {
        ::close(fd);
        status = Status::refused;
        return -1;
    }
    // Reads of a regular file never wait; back to blocking, as reads expect.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    status = Status::ok;
    size = info.st_size;
    return fd;
}

bool StoredFileRead::readable(const QString& path, qint64 maxBytes)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes;
}

StoredFileRead::Bytes StoredFileRead::readAll(const QString& path, qint64 maxBytes)
{
    Bytes result;
    qint64 size = 0;
    int fd = open(path, maxBytes, result.status, size);
    if (fd < 0)
        return result;
    // The size seen at the open, and no more: a file that grows meanwhile is read as it was.
    result.bytes.resize(size);
    qint64 done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, result.bytes.data() + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    if (done < size)
        result.bytes.truncate(done);
    return result;
}

} // namespace rz
