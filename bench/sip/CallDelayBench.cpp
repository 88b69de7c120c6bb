// Measures the mouth-to-ear delay of a click through a whole call on 127.0.0.1, our stack to
// our stack: two SIP clients on real queues, each with its audio engine on an in-memory sound
// server that this program drives in real time (10 ms of microphone in, 10 ms of speaker out,
// as a sound card would). A small router registers both, passes the signalling between them
// and points both RTP streams at a relay, which forwards the packets and notes when the click
// passes. The delay is printed with its parts:
//   capture      click into A's microphone → A's engine hands over the 20 ms frame with it
//   send clock   that frame → its RTP packet on the wire (microphone queue, 20 ms send tick)
//   jitter       packet through the relay → B's engine hands the frame to the device
//                (loopback, jitter buffer, 20 ms playout tick, the engine's frame queue)
//   device       handed to the device → heard (the device's own buffer)
// Run: build/bench/sip/bench_sip_call_delay [clicks] [pcma|g722]
#include "media/audio/PlainCapture.h"
#include "RealTimeClient.h"
#include "loopback/LoopbackRouter.h"
#include "loopback/RtpRelay.h"
#include "media/audio/AudioIO.h"
#include "media/codec/G711.h"
#include "media/codec/G722Decoder.h"
#include "media/net/NetUtil.h"
#include "media/rtp/RTPPacket.h"
#include "platform/audio/FakeAudioBackend.h"
#include "sip/SIPClient.h"
#include "sip/SIPMessage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr float clickLevel = 0.8f;
constexpr float detectLevel = 0.25f;

float peak(std::span<const float> samples)
{
    float most = 0;
    for (float s : samples)
        most = std::max(most, std::abs(s));
    return most;
}

float peak(std::span<const std::int16_t> samples)
{
    int most = 0;
    for (std::int16_t s : samples)
        most = std::max(most, std::abs(int(s)));
    return float(most) / 32768.0f;
}

// B's sound server as it is, except that it notes when the click is handed to the device.
class TimingBackend : public rz::AudioBackend {
public:
    explicit TimingBackend(std::shared_ptr<rz::FakeAudioBackend> inner) : inner_(std::move(inner)) {}

    std::optional<Clock::time_point> takeClick()
    {
        std::lock_guard guard(mutex_);
        return std::exchange(click_, std::nullopt);
    }

    std::shared_ptr<rz::SoundServer> soundServer() override { return inner_->soundServer(); }
    std::unique_ptr<rz::CaptureStream> openCapture(const std::string& source, StreamFormat format, BufferHandler onBuffer,
                                                   ChangeHandler onChange, std::string& error) override
    {
        return inner_->openCapture(source, format, std::move(onBuffer), std::move(onChange), error);
    }
    std::unique_ptr<rz::OutputStream> openOutput(const std::string& sink, double rate, ChangeHandler onChange,
                                                 rz::OutputStream::RenderTap onRender, std::string& error) override
    {
        auto stream = inner_->openOutput(sink, rate, std::move(onChange), std::move(onRender), error);
        if (!stream)
            return nullptr;
        return std::make_unique<Output>(std::move(stream), *this);
    }
    std::optional<std::string> playDetached(const std::string& sink, double rate, std::vector<float> samples,
                                            std::chrono::milliseconds keepFor) override
    {
        return inner_->playDetached(sink, rate, std::move(samples), keepFor);
    }
    std::unique_ptr<rz::VoiceProcessor> makeVoiceProcessor(int rate) override { return inner_->makeVoiceProcessor(rate); }

private:
    class Output : public rz::OutputStream {
    public:
        Output(std::unique_ptr<rz::OutputStream> inner, TimingBackend& owner) : inner_(std::move(inner)), owner_(owner) {}
        void schedule(std::vector<float> samples, Completion completion) override
        {
            if (peak(samples) > detectLevel) {
                std::lock_guard guard(owner_.mutex_);
                if (!owner_.click_)
                    owner_.click_ = Clock::now();
            }
            inner_->schedule(std::move(samples), std::move(completion));
        }
        void stop() override { inner_->stop(); }

    private:
        std::unique_ptr<rz::OutputStream> inner_;
        TimingBackend& owner_;
    };

    std::shared_ptr<rz::FakeAudioBackend> inner_;
    std::mutex mutex_;
    std::optional<Clock::time_point> click_;
};

struct Parts {
    std::vector<double> capture, sendClock, jitter, device, total;
};

void print(const char* name, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("  %-12s  (keine Werte)\n", name);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("  %-12s  median %6.1f ms   min %6.1f   max %6.1f\n", name, values[values.size() / 2], values.front(), values.back());
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string codec = argc > 2 ? argv[2] : "pcma";
    const std::uint8_t payloadType = codec == "g722" ? 9 : 8;

    rz::bench::RtpRelay relay(payloadType, detectLevel);
    rz::bench::LoopbackRouter router(relay);

    auto soundA = rz::FakeAudioBackend::withDevices();
    rz::FakeAudioBackend::Options deviceLike;
    deviceLike.consumeImmediately = false;
    auto soundB = rz::FakeAudioBackend::withDevices(deviceLike);
    auto timingB = std::make_shared<TimingBackend>(soundB);
    rz::test::RealTimeClient a(soundA);
    rz::test::RealTimeClient b(timingB);
    a.client->audio()->setSettings(rz::test::plainCapture());
    b.client->audio()->setSettings(rz::test::plainCapture());

    auto account = [&](const std::string& user) {
        rz::SIPConfig config;
        config.username = user;
        config.password = "secret";
        config.domain = "127.0.0.1";
        config.port = router.address().port;
        return config;
    };
    const auto registered = rz::SIPEvent::registration(rz::RegistrationStatus::registered());
    a.client->registerAccount(account("620"));
    if (!a.waitFor(registered)) {
        std::puts("A did not register");
        return 1;
    }
    b.client->registerAccount(account("621"));
    if (!b.waitFor(registered)) {
        std::puts("B did not register");
        return 1;
    }
    a.client->setHDEnabled(payloadType == 9);
    b.client->setHDEnabled(payloadType == 9);

    a.client->dial("621");
    const auto rang = [](const std::vector<rz::SIPEvent>& events) {
        return std::any_of(events.begin(), events.end(), [](const rz::SIPEvent& e) { return e.as<rz::SIPEvent::IncomingCall>() != nullptr; });
    };
    if (!b.waitFor(rang, 5s)) {
        std::puts("B did not ring");
        return 1;
    }
    b.client->answer();
    if (!a.waitFor(rz::SIPEvent::callConnected())) {
        std::puts("A did not connect");
        return 1;
    }

    // The frame with the click as A's engine hands it to the call.
    std::mutex frameMutex;
    std::optional<Clock::time_point> framed;
    auto audioA = a.client->audio();
    const auto handOver = audioA->onFrame();
    audioA->setOnFrame([&, handOver](rz::AudioIO::Frame frame) {
        if (peak(std::span<const std::int16_t>(frame)) > detectLevel) {
            std::lock_guard guard(frameMutex);
            if (!framed)
                framed = Clock::now();
        }
        if (handOver)
            handOver(std::move(frame));
    });

    // Real time from here: 10 ms of microphone into A and 10 ms of speaker out of B per step.
    const double micRate = 48000;
    const std::size_t micStep = 480;
    Parts parts;
    const auto start = Clock::now();
    const int stepsPerClick = 50; // one click every 500 ms
    const int warmUp = 100;       // one second for the streams to settle
    Clock::time_point clickAt{};
    bool listening = false;
    int heard = 0;
    for (int step = 0; step < warmUp + clicks * stepsPerClick; ++step) {
        const auto now = start + step * 10ms;
        std::this_thread::sleep_until(now);
        std::vector<float> mic(micStep, 0.0f);
        const bool clickNow = step >= warmUp && (step - warmUp) % stepsPerClick == 0;
        if (clickNow) {
            // Results of a click that was never heard are dropped with it.
            relay.takeClick();
            timingB->takeClick();
            {
                std::lock_guard guard(frameMutex);
                framed.reset();
            }
            for (std::size_t i = 0; i < 48; ++i)
                mic[i] = clickLevel;
            clickAt = Clock::now();
            listening = true;
        }
        soundA->feedMicrophone(mic, micRate);

        const auto outputs = soundB->openOutputs();
        const double outRate = outputs.empty() ? 8000 : outputs.front().rate;
        const auto renderedAt = Clock::now();
        const auto played = soundB->render(static_cast<std::size_t>(outRate / 100));
        if (!listening)
            continue;
        for (std::size_t i = 0; i < played.size(); ++i) {
            if (std::abs(played[i]) <= detectLevel)
                continue;
            const auto heardAt = renderedAt + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(i) / outRate));
            std::optional<Clock::time_point> frameAt;
            {
                std::lock_guard guard(frameMutex);
                frameAt = framed;
            }
            const auto wireAt = relay.takeClick();
            const auto deviceAt = timingB->takeClick();
            if (frameAt && wireAt && deviceAt) {
                parts.capture.push_back(ms(*frameAt - clickAt));
                parts.sendClock.push_back(ms(*wireAt - *frameAt));
                parts.jitter.push_back(ms(*deviceAt - *wireAt));
                parts.device.push_back(ms(heardAt - *deviceAt));
                parts.total.push_back(ms(heardAt - clickAt));
                ++heard;
            }
            listening = false;
            break;
        }
    }
    a.client->hangUp();
    std::this_thread::sleep_for(200ms);

    std::printf("Mund-zu-Ohr-Verzögerung eines Klicks, %s, %d von %d Klicks gehört:\n", codec.c_str(), heard, clicks);
    print("capture", parts.capture);
    print("send clock", parts.sendClock);
    print("jitter", parts.jitter);
    print("device", parts.device);
    print("total", parts.total);
    return heard > 0 ? 0 : 1;
}
