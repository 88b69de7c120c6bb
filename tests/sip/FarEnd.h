#pragma once

#include "SIPClientHarness.h"
#include "media/rtp/RTPStream.h"
#include "media/rtp/WireTap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rz::test {

// The far end's voice in a call run in virtual time: it speaks a tone into one of the
// client's streams, one packet per 20 ms step of the client's clock, and decodes what the
// client sent it.
class FarEnd {
public:
    FarEnd(SIPClientHarness& h, WireTap& media, std::uint8_t payloadType = 8) : h_(h), media_(media), payloadType_(payloadType) {}

    // `frames` packets of the tone (or of silence at frequency 0) to `stream`, each taken in
    // by the stream before the clock moves on by 20 ms.
    void say(const std::shared_ptr<RTPStream>& stream, double frequency, int frames);
    // What the client sent since the last call, decoded (8 kHz, 16 kHz for G.722).
    std::vector<std::int16_t> heard();

private:
    SIPClientHarness& h_;
    WireTap& media_;
    std::uint8_t payloadType_;
    std::uint16_t sequence_ = 100;
    std::uint32_t timestamp_ = 0;
    double phase_ = 0;
};

} // namespace rz::test
