#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace rz::TelephoneAudio {

// A user's audio file opened for reading through our own descriptor, which closes when the
// object goes. Shared by the WAV reader and the FFmpeg decoder; not part of TelephoneAudio's
// interface.
struct LocalFile {
    int fd = -1;
    // The size when it was opened.
    std::uint64_t size = 0;
    // The errno of a failed read, for readers that cannot throw (FFmpeg's callbacks).
    int readError = 0;

    LocalFile() = default;
    ~LocalFile();
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    // Opens a regular file, non-blocking so that a named pipe cannot hang the open. Throws
    // SIPError ("Die Audiodatei „…“ konnte nicht geöffnet werden.") for anything else.
    void open(const std::filesystem::path& path);
};

// The message when a file cannot be opened, also for a file that is no regular one.
std::string notOpened(const std::filesystem::path& path);

} // namespace rz::TelephoneAudio
