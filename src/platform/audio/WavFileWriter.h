#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace rz {

// Writes 16-bit PCM samples into a WAV file as they come. The header goes out first with
// empty sizes and gets its real sizes when the file is finished, so a file that was never
// finished still reads as a (short) WAV. Not thread-safe: its owner guards it.
class WavFileWriter {
public:
    enum class Creation {
        exclusive, // a new file; fails when anything exists at the path (also a link)
        replace,   // a new file, or the existing one emptied
    };

    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates the file (mode 0600) and writes the header. False with errno set when that fails;
    // nothing is left open then.
    bool open(const std::filesystem::path& file, int sampleRate, int channels, Creation creation);
    // Appends interleaved samples. False once any write failed: the writer then writes nothing
    // more, and finish() only closes the file.
    bool append(std::span<const std::int16_t> samples);
    // Writes the header's sizes and closes the file. False when that or an earlier write failed.
    bool finish();

    bool isOpen() const { return fd_ >= 0; }
    bool failed() const { return failed_; }
    // Sample frames written so far.
    std::uint64_t frames() const { return bytes_ / (2u * std::uint64_t(channels_)); }
    int sampleRate() const { return rate_; }

private:
    bool writeAll(const void* data, std::size_t size);

    int fd_ = -1;
    int rate_ = 0;
    int channels_ = 1;
    std::uint64_t bytes_ = 0;
    bool failed_ = false;
};

} // namespace rz
