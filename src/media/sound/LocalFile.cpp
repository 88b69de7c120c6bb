/*
 * Opens a file for reading, accepts it only if it is a regular one, and closes the descriptor when
 * the object is destroyed.
 */
#include "media/sound/LocalFile.h"

#include "media/MediaTexts.h"
#include "media/base/SIPError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rz::TelephoneAudio {

LocalFile::~LocalFile()
{
    if (fd >= 0)
        ::close(fd);
}

void LocalFile::open(const std::filesystem::path& path)
{
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    // A descriptor rejected here stays in fd, and the destructor closes it.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw SIPError(notOpened(path));
    size = static_cast<std::uint64_t>(info.st_size);
}

std::string notOpened(const std::filesystem::path& path)
{
    return MediaTexts::fileNotOpened(path.filename().string());
}

} // namespace rz::TelephoneAudio
