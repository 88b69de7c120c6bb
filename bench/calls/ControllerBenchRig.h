/*
 * Builds a complete phone line inside one process and drives it from the benchmark's own thread.
 * registeredRig() creates a Rig, whose constructor wires a real controller, store, SIP client and
 * sound player to a scripted router, with fakes for the desktop services. registerLine() has to
 * succeed before invite() or endCall() is used, because it learns the client address both rely on.
 * Router messages are taken only when a condition polls for them, and runUntil() alternates such
 * conditions with Qt events, so controller and router advance in turn.
 */
#pragma once

// The phone controller as the application runs it (the Qt main thread, the real SIP client
// on its own queues with its audio engine, the ringtone warmed at start) against a router
// scripted on 127.0.0.1 and a private PulseAudio with a null sink and a null source, for the
// benchmarks of what the user feels as the phone's speed.
#include "SIPTestPeer.h"
#include "calls/PhoneController.h"
#include "media/audio/AudioIO.h"
#include "media/net/NetUtil.h"
#include "platform/audio/PulseAudioBackend.h"
#include "platform/engine/SerialQueue.h"
#include "platform/audio/PulseClipPlayer.h"
#include "platform/desktop/FakeCallNotifier.h"
#include "platform/desktop/FakeMicrophoneAccess.h"
#include "platform/desktop/FakeNetworkPathMonitor.h"
#include "platform/desktop/FakeWakeMonitor.h"
#include "platform/desktop/FakeHeadsetMuteMonitor.h"
#include "platform/desktop/FakeInputMute.h"
#include "platform/desktop/FakePhoneHandoff.h"
#include "platform/desktop/FakeWindowActivation.h"
#include "platform/desktop/MainThreadQueue.h"
#include "platform/desktop/Preferences.h"
#include "platform/speech/FakeSpeechRecognizer.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/SystemSound.h"
#include "sounds/Transcriber.h"
#include "store/PhoneStore.h"
#include "support/PulseAudioServer.h"
#include "support/TempDir.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <regex>

namespace rz::bench {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The benchmarks' PulseAudio clients stay away from the machine's own sound server.
inline const bool pulseIsolated = test::PulseAudioServer::isolateThisProcess();

// Runs the Qt event loop until `done` holds, at most `limit`.
inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
{
    const auto end = Clock::now() + limit;
    // The condition is tested before the deadline, so one that already holds returns true without
    // running any event, even with a limit of zero. It is called again on each pass and may
    // therefore do work of its own, such as draining the router. A condition that stays false
    // turns the call into a fixed wait with events still served.
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        // With a time limit, processEvents returns as soon as nothing is pending, so the loop
        // polls without sleeping and adds little delay to a measured time. A backlog is cut off
        // after about 1 ms to let the condition be tested again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// The constructor's callbacks capture this and the controller holds plain pointers to members, so
// a Rig must stay at one address for its whole life.
struct Rig {
    Rig()
        : preferences(QString::fromStdString((folder.path() / "preferences.json").string()))
    {
        PhoneController::Environment environment;
        environment.preferences = &preferences;
        environment.mainQueue = MainThreadQueue::instance();
        environment.makeSIPClient = [this](SIPClient::Handler handler, MainThreadHandoff handoff) {
            SIPClient::Environment sip;
            sip.mainThread = std::move(handoff);
            PulseAudioBackend::Options sound;
            sound.server = pulse.address();
            auto backend = std::make_shared<PulseAudioBackend>(sound);
            // The lambda shares ownership of the backend, so it lives as long as the client can
            // still ask for audio, and each engine made for that client uses the same one.
            sip.makeAudio = [backend] { return AudioIO::create({realQueues(), backend}); };
            return SIPClient::create(std::move(handler), std::move(sip));
        };
        // Reports success without storing anything, so no keyring is needed.
        environment.savePassword = [](const QString&) { return true; };
        PulseAudioBackend::Options devices;
        devices.server = pulse.address();
        environment.audioBackend = std::make_shared<PulseAudioBackend>(devices);
        environment.notifier = std::make_unique<FakeCallNotifier>();
        environment.wakeMonitor = std::make_unique<FakeWakeMonitor>();
        environment.networkMonitor = std::make_unique<FakeNetworkPathMonitor>();
        environment.microphone = std::make_unique<FakeMicrophoneAccess>(MicrophoneAccess::Status::authorized);
        environment.windows = std::make_unique<FakeWindowActivation>();
        environment.phoneHandoff = std::make_unique<FakePhoneHandoff>();
        environment.inputMute = std::make_unique<FakeInputMute>();
        environment.headsetMute = std::make_unique<FakeHeadsetMuteMonitor>();
        // Ringtone and knock share this player, and the callback ignores the clip id, so
        // firstBuffer holds the time of the latest first buffer from either. The value is in Clock
        // ticks and compares directly with Clock::now().
        clips = std::make_shared<PulseClipPlayer>(PulseClipPlayer::Options{
            .server = pulse.address(),
            .onFirstBuffer = [this](ClipPlayer::ClipId) { firstBuffer.store(Clock::now().time_since_epoch().count()); },
        });
        RingtonePlayer::Environment ring;
        ring.clips = clips;
        environment.ringer = std::make_unique<RingtonePlayer>(std::move(ring));
        environment.knock = std::make_unique<SystemSound>(QStringLiteral("Tink"), SystemSound::Environment{.clips = clips});
        environment.transcriber = std::make_unique<Transcriber>(Transcriber::Options{speech.factory(), MainThreadQueue::instance(), 90s});

        SIPAccount account;
        account.username = QStringLiteral("620");
        account.password = QStringLiteral("geheim");
        account.registrar = QString::fromStdString(NetUtil::ipString(router.address()));
        account.port = router.port();
        PhoneStore::Environment data;
        data.directory = QString::fromStdString((folder.path() / "data").string());
        data.preferences = &preferences;
        data.temporaryFolder = QString::fromStdString(folder.path().string());
        store = std::make_unique<PhoneStore>(std::move(data));
        // The account is set before the controller receives the store, so the controller finds it
        // there from the start.
        store->setAccount(account);
        phone = std::make_unique<PhoneController>(std::move(environment));
        phone->setStore(store.get());
    }

    // Registers at the scripted router; the client's address comes with the REGISTER.
    bool registerLine()
    {
        phone->connect();
        if (!runUntil([&] { return router.poll(); }))
            return false;
        auto request = router.take();
        static const std::regex contact("\nContact: <sip:[^@]*@127\\.0\\.0\\.1:([0-9]+)>");
        std::smatch match;
        if (!std::regex_search(request->text, match, contact))
            return false;
        // The IP comes from the packet's sender but the port from the Contact, which is where a
        // registrar must send later requests. The reply below goes back to the sending address
        // instead.
        client = IPv4Address{request->from.octets, std::uint16_t(std::stoi(match[1]))};
        router.respond(request->message, 200, "OK", {"Expires: 3600"}, request->from);
        return runUntil([&] { return phone->registration() == RegistrationStatus::registered(); });
    }

    std::string invite(int n) const
    {
        const std::string body = "v=0\r\no=router 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                                  "m=audio 40000 RTP/AVP 8 0 101\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:0 PCMU/8000\r\n"
                                  "a=rtpmap:101 telephone-event/8000\r\na=sendrecv\r\n";
        const std::string host = NetUtil::ipString(router.address()) + ":" + std::to_string(router.port());
        return "INVITE sip:620@" + NetUtil::ipString(client) + ":" + std::to_string(client.port) + " SIP/2.0\r\n"
               "Via: SIP/2.0/UDP " + host + ";branch=z9hG4bKbench" + std::to_string(n) + "\r\n"
               "From: \"Anna\" <sip:0301234567@fritz.box>;tag=bench" + std::to_string(n) + "\r\n"
               "To: <sip:620@fritz.box>\r\n"
               "Call-ID: bench" + std::to_string(n) + "@fritz.box\r\n"
               "CSeq: 1 INVITE\r\n"
               "Contact: <sip:0301234567@" + host + ">\r\n"
               "Max-Forwards: 70\r\n"
               "Content-Type: application/sdp\r\n"
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    // Ends the ringing call and acknowledges the client's 486, so the next call starts clean.
    void endCall()
    {
        phone->hangUp();
        runUntil([&] {
            // Drains whatever has queued up; other messages, such as provisional replies, are
            // dropped.
            while (router.poll()) {
                auto message = router.take();
                if (message && message->message.statusCode() == 486) {
                    // The ACK for a refusal belongs to the INVITE's transaction, so it repeats the
                    // 486's Via with its branch, and the To with the tag the client added. Without
                    // it, SIP over UDP has the client repeat the 486 into the next call.
                    router.send("ACK sip:620@fritz.box SIP/2.0\r\nVia: " + message->message.header("Via").value_or("") +
                                    "\r\nFrom: " + message->message.header("From").value_or("") + "\r\nTo: " +
                                    message->message.header("To").value_or("") + "\r\nCall-ID: " +
                                    message->message.header("Call-ID").value_or("") + "\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n",
                                client);
                    return true;
                }
            }
            return false;
        });
    }

    // Members are destroyed in reverse order: the controller goes first, then the store it points
    // to, and the sound server, preferences and folder outlast both.
    test::TempDir folder{"rz-bench-calls"};
    test::PulseAudioServer pulse{{"module-null-sink sink_name=speaker", "module-null-source source_name=microphone"}};
    Preferences preferences;
    FakeSpeechRecognizer speech;
    test::SIPTestPeer router;
    IPv4Address client;
    std::shared_ptr<PulseClipPlayer> clips;
    std::atomic<Clock::rep> firstBuffer{0};
    std::unique_ptr<PhoneStore> store;
    std::unique_ptr<PhoneController> phone;
};

// A rig with its line registered at the router, or none once `state` has been told why the
// benchmark cannot run here.
inline std::unique_ptr<Rig> registeredRig(benchmark::State& state)
{
    if (!pulseIsolated) {
        state.SkipWithError("PulseAudio could not be isolated");
        return nullptr;
    }
    auto rig = std::make_unique<Rig>();
    // The sound server is checked first, so a missing one fails at once instead of after
    // registration's waits of up to 5 s each.
    if (!rig->pulse.running() || !rig->registerLine()) {
        state.SkipWithError("no sound server or no registration");
        return nullptr;
    }
    return rig;
}

} // namespace rz::bench
