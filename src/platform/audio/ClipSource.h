#pragma once

#include <cstddef>
#include <cstdint>

namespace rz {

// The samples of a clip too long to hold whole (a recording of many minutes), handed out as
// it plays. It is read on the sound server's thread, which must never wait: a source gives
// only what it has ready and fills itself elsewhere.
class ClipSource {
public:
    virtual ~ClipSource() = default;

    // Copies up to `wanted` ready samples into `into`; how many it copied.
    virtual std::size_t read(std::int16_t* into, std::size_t wanted) = 0;
    // True once the source holds every sample it will ever give. Asked before a read: a read
    // that then gives fewer than wanted has reached the end; without it, the source has merely
    // fallen behind and the gap is played as silence.
    virtual bool complete() const = 0;
};

} // namespace rz
