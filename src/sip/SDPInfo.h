#pragma once

#include "media/rtp/MediaDirection.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

// What a call needs to know of the remote audio stream in an SDP body: where to send RTP,
// the offered payload types and their names, the telephone-event type, and the direction
// with the old "0.0.0.0" hold form folded in. Only the first audio stream is read.
struct SDPInfo {
    std::string address; // without any "/ttl" suffix
    std::uint16_t port = 0;
    std::vector<std::uint8_t> payloadTypes; // in the order of the m= line
    std::map<std::uint8_t, std::string> rtpmap; // encoding name in upper case
    std::optional<std::uint8_t> telephoneEventPayload;
    MediaDirection direction = MediaDirection::sendrecv;

    // Nothing without a usable audio m= line or without a connection address.
    static std::optional<SDPInfo> parse(std::string_view text);

    // The remote will not take our audio.
    bool isOnHold() const { return direction == MediaDirection::sendonly || direction == MediaDirection::inactive; }
    // The remote's first narrowband type of AudioCodec's table (G.711) whose rtpmap, if any,
    // really names that codec.
    std::optional<std::uint8_t> preferredPayload() const;
    // A wideband type of the table (G.722) when HD is allowed and offered, wherever the remote
    // lists it; else as above.
    std::optional<std::uint8_t> preferredPayload(bool allowHD) const;

    friend bool operator==(const SDPInfo&, const SDPInfo&) = default;
};

} // namespace rz
