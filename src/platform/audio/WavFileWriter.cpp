/*
 * Streams PCM samples to a file descriptor behind a 44-byte header. open() writes that header,
 * append() adds data and counts its bytes, and finish() overwrites the header from the count and
 * closes the descriptor. A failed append() sets a flag that blocks further appends and the header
 * update.
 */
#include "platform/audio/WavFileWriter.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace rz {

namespace {

constexpr std::size_t headerSize = 44;
// The RIFF size field is 32 bits: data beyond this would make both size fields wrong.
constexpr std::uint64_t maxDataBytes = 0xFFFFFFFFull - 36;

void put16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = std::uint8_t(value);
    at[1] = std::uint8_t(value >> 8);
}

// Lowest byte first, as RIFF wants, whatever the machine's own order: 36 becomes 24 00 00 00 in
// hex.
void put32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t(value >> (8 * i));
}

std::array<std::uint8_t, headerSize> header(int rate, int channels, std::uint32_t dataBytes)
{
    std::array<std::uint8_t, headerSize> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // The size leaves out the file's first 8 bytes: 44 - 8 = 36 header bytes plus the data.
    put32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1); // PCM
    put16(h.data() + 22, std::uint16_t(channels));
    put32(h.data() + 24, std::uint32_t(rate));
    // Bytes per second, and below it bytes per frame: 48000 Hz in stereo gives 192000 and 4.
    put32(h.data() + 28, std::uint32_t(rate) * std::uint32_t(channels) * 2);
    put16(h.data() + 32, std::uint16_t(channels * 2));
    put16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, dataBytes);
    return h;
}

} // namespace

WavFileWriter::~WavFileWriter()
{
    finish();
}

bool WavFileWriter::open(const std::filesystem::path& file, int sampleRate, int channels, Creation creation)
{
    // A file still open from an earlier call is completed first; its descriptor would be lost
    // below otherwise.
    finish();
    if (sampleRate <= 0 || channels <= 0 || channels > 16) {
        errno = EINVAL;
        return false;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    flags |= creation == Creation::exclusive ? O_EXCL : O_TRUNC;
    int fd = ::open(file.c_str(), flags, 0600);
    if (fd < 0)
        return false;
    fd_ = fd;
    rate_ = sampleRate;
    channels_ = channels;
    bytes_ = 0;
    failed_ = false;
    auto h = header(rate_, channels_, 0);
    if (!writeAll(h.data(), h.size())) {
        // close() may change errno, so the header write's error is kept and put back for the
        // caller.
        int error = errno;
        ::close(fd_);
        fd_ = -1;
        errno = error;
        return false;
    }
    return true;
}

bool WavFileWriter::append(std::span<const std::int16_t> samples)
{
    if (fd_ < 0 || failed_)
        return false;
    const std::size_t size = samples.size_bytes();
    // Checked before writing, so a block that would pass the limit is left out whole and the count
    // fits the header's 32-bit fields.
    if (bytes_ + size > maxDataBytes) {
        failed_ = true;
        errno = EFBIG;
        return false;
    }
    // WAV samples are little-endian, as is every machine this runs on.
    static_assert(std::endian::native == std::endian::little);
    if (!writeAll(samples.data(), size)) {
        failed_ = true;
        return false;
    }
    bytes_ += size;
    return true;
}

bool WavFileWriter::finish()
{
    if (fd_ < 0)
        return false;
    bool ok = !failed_;
    if (ok) {
        auto h = header(rate_, channels_, std::uint32_t(bytes_));
        ok = ::pwrite(fd_, h.data(), h.size(), 0) == ssize_t(h.size());
    }
    // close() can report a write error held back until then, so its result counts. fd_ is reset
    // either way, which leaves a second finish() nothing to do.
    if (::close(fd_) != 0)
        ok = false;
    fd_ = -1;
    return ok;
}

bool WavFileWriter::writeAll(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // write() may take only part of the data, so the loop goes on from where it stopped and
    // repeats an interrupted call.
    while (size > 0) {
        ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Without progress or an error the loop would never end; EIO gives the caller an errno to
        // read.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

} // namespace rz
