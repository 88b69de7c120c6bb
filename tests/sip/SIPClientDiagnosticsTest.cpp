// The diagnostics snapshot of the current call's media.

#include "SIPClientHarness.h"

#include "media/net/NetUtil.h"

#include <gtest/gtest.h>

namespace rz {
namespace sip_client_diagnostics_test {

using test::SIPClientHarness;

// Builds a twelve-byte RTP header by hand: version 2 with no padding, extension or contributing
// sources, then the payload type with a clear marker bit, the sequence number high byte first,
// timestamp 160 and a fixed source identifier. Sequence 1 becomes the bytes 0 and 1.
std::vector<std::uint8_t> rtpPacket(std::uint8_t payloadType, std::uint16_t sequence)
{
    std::vector<std::uint8_t> packet = {0x80, payloadType, std::uint8_t(sequence >> 8), std::uint8_t(sequence), 0, 0, 0, 160, 1, 2, 3, 4};
    // The payload is 160 bytes, which is 20 ms of G.711 at 8 kHz, so the whole packet has 172
    // bytes.
    packet.resize(packet.size() + 160, 0xD5);
    return packet;
}

TEST(SIPClientDiagnostics, NothingWithoutACurrentCall)
{
    SIPClientHarness h;
    EXPECT_FALSE(h.client->diagnostics());
    auto stream = RTPStream::create(h.time, std::make_shared<SeededRandom>(3));
    auto& in = h.internals().diagnostics();
    // The stream is put in through the test peer, so no call has to be set up. Whether a snapshot
    // exists depends on the stream alone: clearing it below takes the snapshot away although an
    // address is still passed.
    in.setStream(stream, "127.0.0.1");
    EXPECT_TRUE(h.client->diagnostics());
    in.setStream(nullptr, "127.0.0.1");
    EXPECT_FALSE(h.client->diagnostics());
}

TEST(SIPClientDiagnostics, SnapshotShowsTheStreamsCountersAddressesAndStates)
{
    MicrophoneAuthorization microphone = MicrophoneAuthorization::notDetermined;
    // The provider captures the variable by reference, so assigning to it later in the test
    // changes what the next snapshot reads.
    SIPClientHarness h(1, {.microphoneAuthorization = [&] { return microphone; }});
    auto& in = h.internals().diagnostics();
    auto stream = RTPStream::create(h.time, std::make_shared<SeededRandom>(3));
    const IPv4Address peer = *NetUtil::parseIPv4Literal("127.0.0.1", 40000);
    stream->configure(peer, 0);
    stream->setDirection(true, false);
    // Three bytes cannot hold an RTP header, so this datagram counts as malformed and not as
    // ignored.
    stream->handle(std::vector<std::uint8_t>{1, 2, 3}, peer);
    // Type 18 is not the configured type 0, so the packet is ignored and not received. Its port
    // 40002 shows up as the last source, while the remote address stays at the configured 40000.
    stream->handle(rtpPacket(18, 1), *NetUtil::parseIPv4Literal("127.0.0.1", 40002));
    in.setStream(stream, "192.168.178.20");

    auto snapshot = h.client->diagnostics();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->codec, "G.711 \u00B5-law (PCMU)");
    EXPECT_EQ(snapshot->localRTP, "192.168.178.20:" + std::to_string(stream->localPort()));
    EXPECT_EQ(snapshot->remoteRTP, "127.0.0.1:40000");
    EXPECT_EQ(snapshot->lastSource, "127.0.0.1:40002");
    EXPECT_EQ(snapshot->packetsMalformed, 1);
    EXPECT_EQ(snapshot->packetsIgnored, 1);
    EXPECT_EQ(snapshot->ignoredType, 18);
    EXPECT_EQ(snapshot->packetsReceived, 0);
    EXPECT_EQ(snapshot->direction, MediaDirection::sendonly);
    EXPECT_EQ(snapshot->microphonePermission, "noch nicht gefragt");
    EXPECT_EQ(snapshot->automaticSwitching, "AUS");

    in.beginRoutingArbitration();
    h.run();
    microphone = MicrophoneAuthorization::denied;
    snapshot = h.client->diagnostics();
    EXPECT_EQ(snapshot->automaticSwitching, "nicht verfügbar");
    EXPECT_EQ(snapshot->microphonePermission, "VERWEIGERT");
}

TEST(SIPClientDiagnostics, CodecAndPermissionTexts)
{
    EXPECT_EQ(CallDiagnostics::codecName(9), "G.722 HD (16 kHz)");
    EXPECT_EQ(CallDiagnostics::codecName(8), "G.711 A-law (PCMA)");
    EXPECT_EQ(CallDiagnostics::codecName(0), "G.711 \u00B5-law (PCMU)");
    EXPECT_EQ(CallDiagnostics::codecName(18), "Typ 18");
    EXPECT_EQ(CallDiagnostics::microphonePermissionText(MicrophoneAuthorization::restricted), "gesperrt");
    EXPECT_EQ(CallDiagnostics::microphonePermissionText(MicrophoneAuthorization::authorized), "erlaubt");
    // The cast makes a value that has no text of its own, which must give the fallback text.
    EXPECT_EQ(CallDiagnostics::microphonePermissionText(static_cast<MicrophoneAuthorization>(7)), "unbekannt");

    // Without a provider the permission counts as given: this system does not ask.
    SIPClientHarness h;
    SIPClientTestPeer(*h.client).diagnostics().setStream(RTPStream::create(h.time, std::make_shared<SeededRandom>(3)), "127.0.0.1");
    EXPECT_EQ(h.client->diagnostics()->microphonePermission, "erlaubt");
}

} // namespace sip_client_diagnostics_test
} // namespace rz
