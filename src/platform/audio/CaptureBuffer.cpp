/*
 * Packs interleaved float samples into a block that describes itself; the pointer version copies
 * them and leaves the description to the byte version.
 */
#include "platform/audio/CaptureBuffer.h"

#include <cstring>

namespace rz {

CaptureBuffer CaptureBuffer::fromFloats(const float* samples, std::uint32_t frames, int channels, double rate)
{
    const std::size_t bytes = std::size_t(frames) * std::size_t(channels > 0 ? channels : 0) * sizeof(float);
    std::vector<std::uint8_t> data(bytes);
    // An empty block may come with a null pointer, which memcpy must not get.
    if (bytes)
        std::memcpy(data.data(), samples, bytes);
    return fromFloatBytes(std::move(data), channels, rate);
}

CaptureBuffer CaptureBuffer::fromFloatBytes(std::vector<std::uint8_t> data, int channels, double rate)
{
    CaptureBuffer buffer;
    const std::size_t frameBytes = sizeof(float) * std::size_t(channels > 0 ? channels : 0);
    // Counted before the move below empties data. A partial last frame is not counted: 20 stereo
    // bytes give 20 / 8 = 2.
    buffer.frames = frameBytes ? std::uint32_t(data.size() / frameBytes) : 0;
    buffer.data = std::move(data);
    buffer.sampleRate = rate;
    buffer.channelsPerFrame = channels;
    buffer.bitsPerChannel = 32;
    buffer.bytesPerFrame = int(sizeof(float)) * channels;
    buffer.isFloat = true;
    return buffer;
}

} // namespace rz
