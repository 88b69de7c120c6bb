#pragma once

#include <optional>
#include <string_view>

namespace rz {

// The direction of an audio stream as the side that wrote the SDP sees it: a remote
// "sendonly" sends and will not receive. Shared by the SDP model, the hold logic and the
// RTP statistics, so it lives below both.
enum class MediaDirection { sendrecv, sendonly, recvonly, inactive };

constexpr bool sends(MediaDirection direction)
{
    return direction == MediaDirection::sendrecv || direction == MediaDirection::sendonly;
}

constexpr bool receives(MediaDirection direction)
{
    return direction == MediaDirection::sendrecv || direction == MediaDirection::recvonly;
}

// The direction of a stream that sends and receives as given.
constexpr MediaDirection mediaDirection(bool sending, bool receiving)
{
    if (sending && receiving)
        return MediaDirection::sendrecv;
    if (sending)
        return MediaDirection::sendonly;
    if (receiving)
        return MediaDirection::recvonly;
    return MediaDirection::inactive;
}

// The attribute text ("sendrecv", "sendonly", "recvonly", "inactive").
constexpr std::string_view rawValue(MediaDirection direction)
{
    switch (direction) {
    case MediaDirection::sendrecv: return "sendrecv";
    case MediaDirection::sendonly: return "sendonly";
    case MediaDirection::recvonly: return "recvonly";
    case MediaDirection::inactive: return "inactive";
    }
    return "sendrecv";
}

// Exactly one of the four lower-case attribute texts; anything else (also "SENDONLY") is none.
constexpr std::optional<MediaDirection> mediaDirection(std::string_view text)
{
    for (MediaDirection d : {MediaDirection::sendrecv, MediaDirection::sendonly, MediaDirection::recvonly, MediaDirection::inactive}) {
        if (rawValue(d) == text)
            return d;
    }
    return std::nullopt;
}

} // namespace rz
