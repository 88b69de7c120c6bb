/*
 * Keeps the codec table and answers lookups from it. Each row joins a codec's SDP name, rates and
 * frame size with two functions that build a new encoder or decoder, so every stream direction can
 * have its own state. find() searches the rows, and of() and displayNameOf() add their fallbacks
 * to it.
 */
#include "media/codec/AudioCodec.h"

#include "media/MediaTexts.h"
#include "media/codec/G711.h"
#include "media/codec/G722Decoder.h"
#include "media/codec/G722Encoder.h"

#include <array>

namespace rz {

namespace {

template <G711::Law law>
class G711Encoder final : public AudioEncoder {
public:
    std::vector<std::uint8_t> encode(std::span<const std::int16_t> samples) override { return G711::encode(samples, law); }
};

template <G711::Law law>
class G711Decoder final : public AudioDecoder {
public:
    std::vector<std::int16_t> decode(std::span<const std::uint8_t> payload) override { return G711::decode(payload, law); }
};

// Returns the interface type, so that each instantiation fits the table's plain function pointers.
template <typename Coder, typename Interface>
std::unique_ptr<Interface> make()
{
    return std::make_unique<Coder>();
}

// Row order is the preference order offer() passes on. The frame size must stay sampleRate / 50,
// e.g. 16000 / 50 = 320.
constexpr std::array<AudioCodec, 3> codecs{{
    {AudioCodec::g722, "G722", 8000, 16000, 320, MediaTexts::codecG722, make<G722Encoder, AudioEncoder>, make<G722Decoder, AudioDecoder>},
    {AudioCodec::pcma, "PCMA", 8000, 8000, 160, MediaTexts::codecPCMA, make<G711Encoder<G711::Law::aLaw>, AudioEncoder>,
     make<G711Decoder<G711::Law::aLaw>, AudioDecoder>},
    {AudioCodec::pcmu, "PCMU", 8000, 8000, 160, MediaTexts::codecPCMU, make<G711Encoder<G711::Law::uLaw>, AudioEncoder>,
     make<G711Decoder<G711::Law::uLaw>, AudioDecoder>},
}};

} // namespace

std::string AudioCodec::rtpmap() const
{
    return std::string(encodingName) + "/" + std::to_string(clockRate);
}

std::span<const AudioCodec> AudioCodec::all()
{
    return codecs;
}

// The pointer leads into the static table and stays valid; it is null for an unknown type.
const AudioCodec* AudioCodec::find(std::uint8_t payloadType)
{
    for (const AudioCodec& codec : codecs) {
        if (codec.payloadType == payloadType)
            return &codec;
    }
    return nullptr;
}

// The fallback is dereferenced unchecked, so the standard codec's row must stay in the table.
const AudioCodec& AudioCodec::of(std::uint8_t payloadType)
{
    const AudioCodec* codec = find(payloadType);
    return codec ? *codec : *find(standardPayloadType);
}

// Gives 9, 8, 0 with wideband allowed, else 8, 0.
std::vector<std::uint8_t> AudioCodec::offer(bool allowWideband)
{
    std::vector<std::uint8_t> types;
    for (const AudioCodec& codec : codecs) {
        if (allowWideband || !codec.wideband())
            types.push_back(codec.payloadType);
    }
    return types;
}

std::string AudioCodec::displayNameOf(std::uint8_t payloadType)
{
    const AudioCodec* codec = find(payloadType);
    return codec ? std::string(codec->displayName) : MediaTexts::unknownCodec(payloadType);
}

} // namespace rz
