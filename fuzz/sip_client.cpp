// Whatever the router (or anyone else) sends is logged, answered or dropped, and never crashes
// the client: while it registers or unregisters, with no call, a call it placed, a call that
// rings or one that is connected. Challenges with any parameters, answers with any expiry or
// SDP, also to the very requests the client sent (see withPlaceholders), requests of any
// method for any dialog, and then a day of timers. The audio engine runs on an in-memory
// sound server, so calls start and stop it as they would.
#include "media/audio/AudioIO.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/engine/VirtualTime.h"
#include "sip/SIPClient.h"
#include "sip/SIPClientTestPeer.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The router's INVITE of the call that rings; seeds refer to its Call-ID "fuzzcall".
constexpr std::string_view ringingInvite = "INVITE sip:620@127.0.0.1 SIP/2.0\r\n"
                                           "Via: SIP/2.0/UDP 127.0.0.1:9;branch=z9hG4bKfuzz\r\n"
                                           "From: \"Anna\" <sip:0301234567@fritz.box>;tag=caller\r\n"
                                           "To: <sip:620@fritz.box>\r\n"
                                           "Call-ID: fuzzcall\r\n"
                                           "CSeq: 1 INVITE\r\n"
                                           "Contact: <sip:0301234567@127.0.0.1:9>\r\n"
                                           "Content-Type: application/sdp\r\n\r\n"
                                           "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                                           "m=audio 9 RTP/AVP 8 0 101\r\na=rtpmap:101 telephone-event/8000\r\n";

// A header of the newest request the client sent, as its log shows it.
std::string latestRequestHeader(const rz::SIPClient& client, std::string_view name)
{
    const auto entries = client.logEntries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->outgoing || entry->text.starts_with("SIP/2.0"))
            continue;
        if (auto request = rz::SIPMessage::parse(entry->text))
            return request->header(name).value_or("");
    }
    return {};
}

// Answers reach a transaction only by the branch the client drew: "$VIA$", "$CALLID$" and
// "$CSEQ$" in a datagram stand for those of the newest request it sent.
std::string withPlaceholders(const rz::SIPClient& client, std::string datagram)
{
    for (const auto& [placeholder, header] : {std::pair{"$VIA$", "via"}, {"$CALLID$", "call-id"}, {"$CSEQ$", "cseq"}}) {
        const std::string_view key = placeholder;
        for (std::size_t at = datagram.find(key); at != std::string::npos; at = datagram.find(key, at + 1))
            datagram.replace(at, key.size(), latestRequestHeader(client, header));
    }
    return datagram;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // First byte: bit 0 unregistering, bit 1 sent by a stranger, bits 2-3 the call (none,
    // dialled, ringing, answered), bit 4 call waiting, a busy announcement and hold music on,
    // bits 5-7 what the user does with the call (see below). The rest: datagrams separated by
    // NUL bytes; after every second one the user also accepts, swaps or resumes.
    const std::uint8_t mode = data[0];
    auto time = rz::VirtualTime::create();
    auto client = rz::SIPClient::create([](const rz::SIPEvent&) {},
                                        {.mainThread = [](std::function<void()> work) { work(); },
                                         .queues = time,
                                         .random = std::make_shared<rz::SeededRandom>(1),
                                         .makeAudio = [time] { return rz::AudioIO::create({time, rz::FakeAudioBackend::withDevices()}); }});
    rz::SIPClientTestPeer peer(*client);
    rz::SIPConfig config;
    config.username = "620";
    config.password = "secret";
    config.displayName = "Fuzz";
    config.domain = "127.0.0.1";
    // Nothing listens there; what the client sends goes nowhere.
    config.port = 9;
    if (mode & 16) {
        client->setCallWaitingSeconds(0);
        rz::AnnouncementPlan busy;
        busy.samples.assign(800, 1000);
        busy.maxRecordingSeconds = 2;
        client->setBusyPlan(busy);
        client->setHoldMusic(std::vector<std::int16_t>(400, 500));
    }
    client->registerAccount(config);
    time->runDue();
    const rz::IPv4Address registrar{{127, 0, 0, 1}, 9};
    const rz::IPv4Address from = (mode & 2) ? rz::IPv4Address{{127, 0, 0, 2}, 5060} : registrar;

    switch ((mode >> 2) & 3) {
    case 1:
        client->dial("0301234567");
        break;
    case 2:
    case 3:
        peer.receive({reinterpret_cast<const std::uint8_t*>(ringingInvite.data()), ringingInvite.size()}, registrar);
        if ((mode >> 2 & 3) == 3)
            client->answer();
        break;
    default:
        break;
    }
    rz::AnnouncementPlan plan;
    plan.samples.assign(1600, 2000);
    plan.maxRecordingSeconds = 1;
    switch (mode >> 5) {
    case 1: client->setHold(true); break;
    case 2: client->setLocalHold(true); break;
    case 3: client->answerWithAnnouncement(plan); break;
    case 4:
        plan.action = rz::AnnouncementAction::ringThrough;
        plan.resumeAfter = true;
        client->playAnnouncementInCall(plan);
        break;
    case 5: client->transferCall("0307654321"); break;
    case 6: client->forwardRinging("0307654321"); break;
    case 7: client->rejectWaiting(plan); break;
    default: break;
    }
    if (mode & 1)
        client->unregister();
    time->runDue();

    int datagrams = 0;
    const std::uint8_t* rest = data + 1;
    const std::uint8_t* const end = data + size;
    while (rest <= end) {
        const std::uint8_t* stop = rest;
        while (stop < end && *stop != 0)
            ++stop;
        if (stop > rest) {
            const std::string datagram = withPlaceholders(*client, std::string(reinterpret_cast<const char*>(rest), std::size_t(stop - rest)));
            peer.receive({reinterpret_cast<const std::uint8_t*>(datagram.data()), datagram.size()}, from);
        }
        time->advance(std::chrono::milliseconds(300));
        switch (++datagrams % 8) {
        case 2: client->acceptWaiting(); break;
        case 4: client->swapCalls(); break;
        case 6: client->setHold(false); break;
        default: break;
        }
        rest = stop + 1;
    }
    client->sendDTMF('5');
    client->hangUp();
    // A held call comes back when the current one ends; it goes too. Whatever is left (a
    // caller the busy announcement answered, whose offer never lets the greeting play) ends
    // with the registration, or its stream would tick through the whole day below.
    client->hangUp();
    client->unregister();
    // Let every timer the datagrams started run out.
    time->advance(std::chrono::hours(24));
    (void)client->logEntries();
    (void)client->diagnostics();
    return 0;
}
