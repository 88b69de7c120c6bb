/*
 * Reads the remote's first audio stream out of an SDP body and picks the payload type to use with
 * it. Parsing walks the text once, line by line, while a section state tells whether a line speaks
 * for the whole session, for the audio stream or for a stream to ignore. Addresses and directions
 * are kept per level and settled after the last line, where the stream's own value beats the
 * session's. The codec choice later works on the collected types and names alone.
 */
#include "sip/SDPInfo.h"

#include "media/codec/AudioCodec.h"
#include "sip/SIPText.h"

#include <algorithm>

namespace rz {

using SIPText::split;

namespace {

enum class Section { session, audio, skipped };

// "49170/2" gives "49170"; without a slash find returns npos, and substr then keeps the whole
// text.
std::string_view beforeSlash(std::string_view text)
{
    return text.substr(0, text.find('/'));
}

// A codec of our table under its static payload type, unless the rtpmap gives that type
// another codec.
const AudioCodec* tableCodec(const SDPInfo& sdp, std::uint8_t type)
{
    const AudioCodec* codec = AudioCodec::find(type);
    if (!codec)
        return nullptr;
    // A type without an rtpmap keeps its static meaning. The comparison is exact; parse stores
    // names in upper case, so the peer's spelling does not matter.
    auto name = sdp.rtpmap.find(type);
    return name == sdp.rtpmap.end() || name->second == codec->encodingName ? codec : nullptr;
}

} // namespace

std::optional<SDPInfo> SDPInfo::parse(std::string_view text)
{
    SDPInfo info;
    Section section = Section::session;
    std::optional<std::uint16_t> port;
    std::optional<std::string> mediaAddress, sessionAddress;
    std::optional<MediaDirection> mediaLevelDirection, sessionLevelDirection;

    std::size_t position = 0;
    // With <= a last line without a line break is read too: end becomes the text's size, and
    // position then passes it and ends the loop.
    while (position <= text.size()) {
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = SIPText::trimChars(text.substr(position, end - position), " \t\r\n");
        position = end + 1;
        if (line.size() < 2)
            continue;

        if (line.starts_with("m=")) {
            // Once an audio line has set the port, every later m= line is skipped, so a second
            // stream's address or direction cannot replace the first one's.
            if (section == Section::audio || port) {
                section = Section::skipped;
                continue;
            }
            const auto fields = split(line.substr(2), ' ');
            if (fields.size() < 3 || fields[0] != "audio") {
                section = Section::skipped;
                continue;
            }
            port = SIPText::parseNumber<std::uint16_t>(beforeSlash(fields[1]));
            info.payloadTypes.clear();
            for (std::size_t i = 3; i < fields.size(); ++i) {
                // A format that is no number from 0 to 255 is left out, and the rest keep their
                // order, which is the peer's preference.
                if (auto type = SIPText::parseNumber<std::uint8_t>(fields[i]))
                    info.payloadTypes.push_back(*type);
            }
            section = Section::audio;
            continue;
        }
        if (section == Section::skipped)
            continue;

        if (line.starts_with("c=")) {
            const auto fields = split(line, ' ');
            if (fields.size() >= 3)
                (section == Section::audio ? mediaAddress : sessionAddress) = std::string(beforeSlash(fields[2]));
        } else if (line.starts_with("a=rtpmap:")) {
            std::string_view rest = line.substr(9);
            // On a rest of blanks only, find_first_not_of gives npos; min turns that into the full
            // length, so the view becomes empty instead of being cut past its end.
            rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
            const std::size_t gap = rest.find(' ');
            if (gap == std::string_view::npos)
                continue;
            std::string_view encoding = rest.substr(gap);
            encoding.remove_prefix(std::min(encoding.find_first_not_of(' '), encoding.size()));
            if (encoding.empty())
                continue;
            const auto type = SIPText::parseNumber<std::uint8_t>(rest.substr(0, gap));
            if (!type)
                continue;
            // "8 PCMA/8000" arrives here as type 8 and "PCMA/8000", and is stored as rtpmap[8] =
            // "PCMA".
            const auto parts = split(encoding, '/');
            const std::string name = parts.empty() ? std::string() : SIPText::upper(parts[0]);
            const auto rate = parts.size() >= 2 ? SIPText::parseInteger(parts[1]) : std::nullopt;
            info.rtpmap[*type] = name;
            // A missing or unreadable rate counts as 8000; an event type at another rate, such as
            // 48000, is not taken.
            if (name == "TELEPHONE-EVENT" && (!rate || *rate == 8000))
                info.telephoneEventPayload = *type;
        } else if (line.starts_with("a=")) {
            if (auto direction = mediaDirection(line.substr(2)))
                (section == Section::audio ? mediaLevelDirection : sessionLevelDirection) = direction;
        }
    }

    // Tests whether a port was read, not its value: port 0 passes and reaches the caller as 0.
    if (!port)
        return std::nullopt;
    info.port = *port;
    if (mediaAddress)
        info.address = *mediaAddress;
    else if (sessionAddress)
        info.address = *sessionAddress;
    else
        return std::nullopt;
    info.direction = mediaLevelDirection.value_or(sessionLevelDirection.value_or(MediaDirection::sendrecv));
    // The old hold form says nothing is to be sent to the remote, so only its own sending half
    // survives: sendrecv becomes sendonly, and isOnHold() is then true.
    if (info.address == "0.0.0.0")
        info.direction = sends(info.direction) ? MediaDirection::sendonly : MediaDirection::inactive;
    return info;
}

std::optional<std::uint8_t> SDPInfo::preferredPayload() const
{
    for (std::uint8_t type : payloadTypes) {
        const AudioCodec* codec = AudioCodec::find(type);
        if (!codec || codec->wideband())
            continue;
        // A type whose rtpmap names another codec is passed over, and the search goes on with the
        // next one.
        if (tableCodec(*this, type))
            return type;
    }
    return std::nullopt;
}

// The wideband search covers the whole list before any narrowband type is considered: for "8 9"
// with HD allowed the result is 9, although 8 comes first. Without HD, or when the rtpmap gives 9
// another name, it is 8.
std::optional<std::uint8_t> SDPInfo::preferredPayload(bool allowHD) const
{
    if (allowHD) {
        for (std::uint8_t type : payloadTypes) {
            const AudioCodec* codec = AudioCodec::find(type);
            if (!codec || !codec->wideband())
                continue;
            if (tableCodec(*this, type))
                return type;
            break; // the first wideband type decides
        }
    }
    return preferredPayload();
}

} // namespace rz
