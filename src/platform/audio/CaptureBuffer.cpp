#include "platform/audio/CaptureBuffer.h"

#include <cstring>

namespace rz {

CaptureBuffer CaptureBuffer::fromFloats(const float* samples, std::uint32_t frames, int channels, double rate)
{
    CaptureBuffer buffer;
    const std::size_t bytes = std::size_t(frames) * std::size_t(channels > 0 ? channels : 0) * sizeof(float);
    buffer.data.resize(bytes);
    if (bytes)
        std::memcpy(buffer.data.data(), samples, bytes);
    buffer.sampleRate = rate;
    buffer.frames = frames;
    buffer.channelsPerFrame = channels;
    buffer.bitsPerChannel = 32;
    buffer.bytesPerFrame = int(sizeof(float)) * channels;
    buffer.isFloat = true;
    return buffer;
}

} // namespace rz
