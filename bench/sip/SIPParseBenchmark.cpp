// Parsing speed of the messages a call brings most: an INVITE with SDP from the router and
// a 200 OK with SDP. Items per second are messages per second.
#include "sip/SDPInfo.h"
#include "sip/SIPMessage.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string fixture(const char* name)
{
    std::ifstream in(std::string(RZ_SIP_FIXTURES) + "/" + name, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("missing fixture ") + name);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void parseMessage(benchmark::State& state, const char* name)
{
    const std::string datagram = fixture(name);
    for (auto _ : state) {
        auto message = rz::SIPMessage::parse(datagram);
        benchmark::DoNotOptimize(message);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(datagram.size()));
    state.counters["bytes"] = static_cast<double>(datagram.size());
}

// What the client does with an incoming INVITE: parse it, read the dialog headers and the SDP.
void parseAndReadInvite(benchmark::State& state)
{
    const std::string datagram = fixture("invite-with-sdp.sip");
    for (auto _ : state) {
        auto message = rz::SIPMessage::parse(datagram);
        auto from = message->header("from");
        auto tag = rz::SIPMessage::parameter("tag", *from);
        auto callID = message->header("call-id");
        auto sdp = rz::SDPInfo::parse(message->body());
        benchmark::DoNotOptimize(tag);
        benchmark::DoNotOptimize(callID);
        benchmark::DoNotOptimize(sdp);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(parseMessage, invite_with_sdp, "invite-with-sdp.sip");
BENCHMARK_CAPTURE(parseMessage, ok_with_sdp, "ok-with-sdp.sip");
BENCHMARK(parseAndReadInvite);

BENCHMARK_MAIN();
