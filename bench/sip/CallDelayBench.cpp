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

// One UDP socket on 127.0.0.1 with a thread that hands every datagram to `handle`.
class Socket {
public:
    explicit Socket(std::function<void(const std::string&, const rz::IPv4Address&)> handle) : handle_(std::move(handle))
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in in = rz::NetUtil::parseIPv4Literal("127.0.0.1", 0)->toSockaddr();
        socklen_t length = sizeof in;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &length) != 0) {
            std::perror("socket");
            std::exit(1);
        }
        address_ = rz::IPv4Address::fromSockaddr(in);
        thread_ = std::thread([this] { run(); });
    }
    ~Socket()
    {
        running_ = false;
        thread_.join();
        ::close(fd_);
    }
    rz::IPv4Address address() const { return address_; }
    void send(const std::string& data, const rz::IPv4Address& to)
    {
        sockaddr_in in = to.toSockaddr();
        (void)::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&in), sizeof in);
    }

private:
    void run()
    {
        char buffer[65536];
        while (running_) {
            pollfd waiting{fd_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n > 0)
                handle_(std::string(buffer, std::size_t(n)), rz::IPv4Address::fromSockaddr(from));
        }
    }

    std::function<void(const std::string&, const rz::IPv4Address&)> handle_;
    int fd_ = -1;
    rz::IPv4Address address_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// Forwards RTP between the two streams and notes when a packet from A carries the click.
class Relay {
public:
    explicit Relay(std::uint8_t payloadType) : payloadType_(payloadType) {}

    void setEnds(std::uint16_t a, std::uint16_t b)
    {
        std::lock_guard guard(mutex_);
        portA_ = a;
        portB_ = b;
    }
    rz::IPv4Address address() const { return socket_.address(); }
    // When the click left the relay, once armed.
    std::optional<Clock::time_point> takeClick()
    {
        std::lock_guard guard(mutex_);
        return std::exchange(click_, std::nullopt);
    }

private:
    void handle(const std::string& datagram, const rz::IPv4Address& from)
    {
        std::uint16_t to = 0;
        bool fromA = false;
        {
            std::lock_guard guard(mutex_);
            fromA = from.port == portA_;
            to = fromA ? portB_ : from.port == portB_ ? portA_ : 0;
        }
        if (to == 0)
            return;
        socket_.send(datagram, rz::IPv4Address{{127, 0, 0, 1}, to});
        const auto now = Clock::now();
        if (!fromA)
            return;
        auto packet = rz::RTPPacket::parse({reinterpret_cast<const std::uint8_t*>(datagram.data()), datagram.size()});
        if (!packet || packet->payloadType != payloadType_)
            return;
        const auto samples = payloadType_ == 9 ? g722_.decode(packet->payload) : rz::G711::decode(packet->payload, payloadType_);
        if (peak(samples) > detectLevel) {
            std::lock_guard guard(mutex_);
            if (!click_)
                click_ = now;
        }
    }

    std::uint8_t payloadType_;
    rz::G722Decoder g722_;
    std::mutex mutex_;
    std::uint16_t portA_ = 0;
    std::uint16_t portB_ = 0;
    std::optional<Clock::time_point> click_;
    Socket socket_{[this](const std::string& d, const rz::IPv4Address& f) { handle(d, f); }};
};

// The router both clients register at: it grants every REGISTER, passes everything else to
// the other client, and points the SDP of both at the relay.
class Router {
public:
    explicit Router(Relay& relay) : relay_(relay) {}
    rz::IPv4Address address() const { return socket_.address(); }

private:
    void handle(std::string text, const rz::IPv4Address& from)
    {
        auto message = rz::SIPMessage::parse(text);
        if (!message)
            return;
        if (message->startLine().starts_with("REGISTER")) {
            std::lock_guard guard(mutex_);
            (ends_[0].port == 0 ? ends_[0] : ends_[1]) = from;
            std::string ok = "SIP/2.0 200 OK\r\n";
            for (const auto& via : message->allHeaders("via"))
                ok += "Via: " + via + "\r\n";
            ok += "From: " + message->header("from").value_or("") + "\r\nTo: " + message->header("to").value_or("") +
                  ";tag=router\r\nCall-ID: " + message->header("call-id").value_or("") + "\r\nCSeq: " +
                  message->header("cseq").value_or("") + "\r\nContact: " + message->header("contact").value_or("") +
                  "\r\nExpires: 300\r\nContent-Length: 0\r\n\r\n";
            socket_.send(ok, from);
            return;
        }
        rz::IPv4Address to;
        bool fromA = false;
        {
            std::lock_guard guard(mutex_);
            fromA = from == ends_[0];
            to = fromA ? ends_[1] : ends_[0];
        }
        // The media of both ends goes through the relay.
        static const std::regex media("m=audio ([0-9]+) ");
        std::smatch match;
        if (std::regex_search(text, match, media)) {
            const auto port = static_cast<std::uint16_t>(std::stoi(match[1]));
            fromA ? (rtpA_ = port) : (rtpB_ = port);
            relay_.setEnds(rtpA_, rtpB_);
            const std::string relayed = "m=audio " + std::to_string(relay_.address().port) + " ";
            const std::size_t body = text.find("\r\n\r\n") + 4;
            text.replace(std::size_t(match.position(0)), std::size_t(match.length(0)), relayed);
            const std::size_t length = text.size() - body;
            text = std::regex_replace(text.substr(0, body), std::regex("Content-Length: [0-9]+"),
                                      "Content-Length: " + std::to_string(length)) +
                   text.substr(body);
        }
        socket_.send(text, to);
    }

    Relay& relay_;
    std::mutex mutex_;
    rz::IPv4Address ends_[2];
    std::uint16_t rtpA_ = 0;
    std::uint16_t rtpB_ = 0;
    Socket socket_{[this](const std::string& d, const rz::IPv4Address& f) { handle(d, f); }};
};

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

    Relay relay(payloadType);
    Router router(relay);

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
