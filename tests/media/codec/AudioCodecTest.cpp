// The codec table: what each codec is, that its coders keep to its frame size and rate, and
// how the rest of the engine asks it.
#include "media/codec/AudioCodec.h"

#include "media/codec/G711.h"
#include "media/codec/G722Encoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rz {
namespace audio_codec_test {

std::vector<std::int16_t> tone(std::size_t count, int rate)
{
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = std::int16_t(8000 * std::sin(2 * 3.14159265358979 * 700 * double(i) / rate));
    return samples;
}

TEST(AudioCodec, EachCodecsCodersKeepToItsFrameAndRate)
{
    struct Case {
        std::uint8_t payloadType;
        const char* rtpmap;
        int sampleRate;
        std::size_t samplesPerFrame;
        bool wideband;
    };
    for (const Case c : {Case{9, "G722/8000", 16000, 320, true}, Case{8, "PCMA/8000", 8000, 160, false},
                         Case{0, "PCMU/8000", 8000, 160, false}}) {
        SCOPED_TRACE(int(c.payloadType));
        const AudioCodec* codec = AudioCodec::find(c.payloadType);
        ASSERT_TRUE(codec);
        EXPECT_EQ(codec->rtpmap(), c.rtpmap);
        EXPECT_EQ(codec->sampleRate, c.sampleRate);
        EXPECT_EQ(codec->samplesPerFrame, c.samplesPerFrame);
        EXPECT_EQ(codec->wideband(), c.wideband);
        EXPECT_EQ(codec->timestampsPerFrame(), 160u) << "every codec runs an 8000 Hz RTP clock";

        // One frame is 160 bytes on the wire and one frame again after decoding.
        const auto samples = tone(c.samplesPerFrame, c.sampleRate);
        const auto payload = codec->makeEncoder()->encode(samples);
        EXPECT_EQ(payload.size(), 160u);
        EXPECT_EQ(codec->makeDecoder()->decode(payload).size(), c.samplesPerFrame);
    }
    // The table's coders are the codecs themselves, bit for bit.
    const auto narrow = tone(160, 8000);
    EXPECT_EQ(AudioCodec::find(8)->makeEncoder()->encode(narrow), G711::encode(narrow, 8));
    EXPECT_EQ(AudioCodec::find(0)->makeEncoder()->encode(narrow), G711::encode(narrow, 0));
    const auto wide = tone(320, 16000);
    EXPECT_EQ(AudioCodec::find(9)->makeEncoder()->encode(wide), G722Encoder().encode(wide));
}

TEST(AudioCodec, OffersLookupsAndNames)
{
    EXPECT_EQ(AudioCodec::offer(true), (std::vector<std::uint8_t>{9, 8, 0}));
    EXPECT_EQ(AudioCodec::offer(false), (std::vector<std::uint8_t>{8, 0}));
    EXPECT_EQ(AudioCodec::find(18), nullptr);
    EXPECT_EQ(AudioCodec::of(18).payloadType, AudioCodec::standardPayloadType);
    EXPECT_EQ(AudioCodec::displayNameOf(9), "G.722 HD (16 kHz)");
    EXPECT_EQ(AudioCodec::displayNameOf(0), "G.711 \u00B5-law (PCMU)");
    EXPECT_EQ(AudioCodec::displayNameOf(18), "Typ 18");
}

} // namespace audio_codec_test
} // namespace rz
