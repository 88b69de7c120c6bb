#pragma once

#include "media/codec/AudioDecoder.h"
#include "media/codec/AudioEncoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

// The codecs calls speak, as one table: what the stream encodes and decodes with, what the
// SDP offers and accepts, and what the diagnostics show all come from here. Only static
// payload types (RFC 3551) are in it, so a codec is known by its payload type alone.
struct AudioCodec {
    std::uint8_t payloadType;
    // The encoding name of a=rtpmap, in upper case as the SDP reader keeps it.
    std::string_view encodingName;
    // The RTP clock. G.722 keeps 8000 although it samples at 16 kHz (RFC 3551).
    int clockRate;
    // The rate of the samples the encoder takes and the decoder gives.
    int sampleRate;
    // Samples in one 20 ms frame at sampleRate.
    std::size_t samplesPerFrame;
    // The diagnostics' name, e.g. "G.711 A-law (PCMA)".
    std::string_view displayName;
    std::unique_ptr<AudioEncoder> (*makeEncoder)();
    std::unique_ptr<AudioDecoder> (*makeDecoder)();

    static constexpr std::uint8_t pcmu = 0;
    static constexpr std::uint8_t pcma = 8;
    static constexpr std::uint8_t g722 = 9;
    // What a call uses until its SDP names a codec.
    static constexpr std::uint8_t standardPayloadType = pcma;

    bool wideband() const { return sampleRate > 8000; }
    // RTP timestamp units per 20 ms frame.
    std::uint32_t timestampsPerFrame() const { return std::uint32_t(clockRate / 50); }
    // The a=rtpmap value, e.g. "G722/8000".
    std::string rtpmap() const;

    // Every codec, in the order we prefer them: G.722, G.711 A-law, G.711 µ-law.
    static std::span<const AudioCodec> all();
    static const AudioCodec* find(std::uint8_t payloadType);
    // The table's entry, or the standard codec for a type outside the table.
    static const AudioCodec& of(std::uint8_t payloadType);
    // The payload types of an offer, in order of preference; wideband ones only when allowed.
    static std::vector<std::uint8_t> offer(bool allowWideband);
    // The table's name, else "Typ" and the number.
    static std::string displayNameOf(std::uint8_t payloadType);
};

} // namespace rz
