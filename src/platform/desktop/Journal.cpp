#include "platform/desktop/Journal.h"

#include "platform/desktop/AtomicFile.h"
#include "platform/desktop/Console.h"
#include "platform/desktop/StoredFileRead.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rz {

namespace {

bool writeWhole(int fd, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

Journal::Journal(QString path, QString folder, bool privateFolder)
    : path_(std::move(path))
    , folder_(std::move(folder))
    , privateFolder_(privateFolder)
{
}

Journal::~Journal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Journal::Contents Journal::read(qint64 maxBytes)
{
    Contents contents;
    StoredFileRead::Bytes file = StoredFileRead::readAll(path_, maxBytes);
    contents.unreadable = file.status == StoredFileRead::Status::refused;
    {
        std::lock_guard lock(mutex_);
        length_ = file.bytes.size();
    }
    qint64 start = 0;
    for (qint64 end = file.bytes.indexOf('\n'); end >= 0; end = file.bytes.indexOf('\n', start)) {
        contents.lines.append(file.bytes.mid(start, end - start));
        start = end + 1;
    }
    contents.wholeLength = start;
    contents.cutTail = start < file.bytes.size();
    return contents;
}

void Journal::keepFirst(qint64 length)
{
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    length_ = 0;
    QByteArray path = QFile::encodeName(path_);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return;
    if (!S_ISREG(info.st_mode) || length == 0) {
        // Whatever stands there (a copy was made if it could be read) makes room for a
        // journal that can be written.
        ::unlink(path.constData());
        return;
    }
    if (::truncate(path.constData(), length) == 0)
        length_ = length;
    else
        Console::printLine(QStringLiteral("Journal %1 konnte nicht gekürzt werden").arg(QFileInfo(path_).fileName()));
}

bool Journal::openLocked()
{
    if (fd_ >= 0)
        return true;
    // A folder or journal that cannot be written goes unsaid here: the file's own write
    // fails the same way and says so.
    if (AtomicFile::makeFolder(folder_, privateFolder_))
        return false;
    // Non-blocking and regular only: a FIFO put in its place must not stop the writer.
    fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW,
                 0600);
    struct stat info {};
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0)
        return false;
    length_ = info.st_size;
    return true;
}

bool Journal::append(const QByteArray& lines)
{
    std::lock_guard lock(mutex_);
    if (!openLocked())
        return false;
    if (writeWhole(fd_, lines.constData(), lines.size())) {
        length_ += lines.size();
        return true;
    }
    // A full disk: nothing of these lines may stay, or the next ones would follow a torn line.
    if (::ftruncate(fd_, length_) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
    return false;
}

qint64 Journal::length() const
{
    std::lock_guard lock(mutex_);
    return std::max<qint64>(length_, 0);
}

void Journal::discard(qint64 upTo)
{
    std::lock_guard lock(mutex_);
    if (upTo <= 0 || !openLocked())
        return;
    if (upTo >= length_) {
        // Gone rather than empty: a folder after a clean end holds only the files themselves.
        // The next change makes it anew.
        ::close(fd_);
        fd_ = -1;
        ::unlink(QFile::encodeName(path_).constData());
        length_ = 0;
        return;
    }
    // Lines came after the file's write began: they stay, in a journal of their own that
    // replaces this one whole.
    QByteArray rest(length_ - upTo, Qt::Uninitialized);
    if (::pread(fd_, rest.data(), std::size_t(rest.size()), upTo) != rest.size())
        return;
    QByteArray temporary = QFile::encodeName(path_) + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC | O_APPEND);
    if (fd < 0)
        return;
    if (!writeWhole(fd, rest.constData(), rest.size())
        || ::rename(temporary.constData(), QFile::encodeName(path_).constData()) != 0) {
        ::close(fd);
        ::unlink(temporary.constData());
        return;
    }
    ::close(fd_);
    fd_ = fd;
    length_ = rest.size();
}

} // namespace rz
