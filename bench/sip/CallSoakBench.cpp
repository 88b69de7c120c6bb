// A long call heard at our speaker: our phone on a private PulseAudio (the settings a new
// user has: echo cancellation, noise suppression and gain control) answers a far end that
// speaks a steady 1 kHz tone for the whole call, on a thread of its own. The speaker's monitor
// is cut into 5 ms windows; once the tone is there, every window in which it is missing is a
// gap in what the user hears. Printed: the gaps over 60 ms, the shortest ones (an underrun of
// the speaker, a concealment that ran out), the longest, the speaker's underruns (frames that
// found the sound server played out), the engine's dropped and rebuilt outputs, and the load
// average before and after. The target is no gap over 60 ms and no underrun; the exit status
// says whether it was met.
//
// Where gaps come from, stage by stage: the far end's own late sends (the test's far end shares
// the loaded machine, a real one does not, so its threads are raised in every run and it sends
// on an absolute schedule of its own), our RTP stream's late, lost and concealed packets,
// the engine's dropped frames, and pauses in our own packets as the far end saw them (the send
// clock falling behind). The gaps of 20 ms and more, our packets' pauses and the far end's late
// sends are printed with the moment they ended, and the call's start on the monotonic clock, so
// that they can be set beside one another and beside a record of the machine kept meanwhile:
// the benchmark watches each processor with a real-time thread of its own (StallWatch below)
// and says how many gaps came while one stood still, which no priority of ours can help.
//
// The phone runs as in production: its audio threads ask for real-time scheduling, and the
// private PulseAudio is started as a desktop starts it (real-time where allowed).
// --ordinary runs both at ordinary priority instead, for a comparison in the same hold.
//
// Meant to run beside a load (bench/sip/call-soak-under-load.sh runs stress-ng --cpu 8).
//
// --pipewire holds the call on a private PipeWire with pipewire-pulse instead, as Debian 12's
// desktop has it.
// Run: build/bench/sip/bench_sip_call_soak [--seconds N] [--ordinary] [--pipewire]
#include "RealTimeClient.h"
#include "SIPTestPeer.h"
#include "ScriptedRouter.h"
#include "media/audio/AudioIO.h"
#include "platform/audio/PulseAudioBackend.h"
#include "platform/engine/AudioThreadPriority.h"
#include "sip/SIPClient.h"
#include "support/CallSoundLines.h"
#include "support/PulseAudioServer.h"
#include "support/SpeakingFarEnd.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using rz::bench::ScriptedRouter;

constexpr double listenRate = 16000;
constexpr std::size_t window = 80; // 5 ms at listenRate
// The tone comes at about -9 dBFS; a window whose peak stays below this holds none of it.
constexpr float silentBelow = 0.02f;

double loadAverage()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Gaps in the tone at the speaker's monitor, from the tone's first window on.
class GapCounter {
public:
    void take(const rz::CaptureBuffer& buffer)
    {
        const auto* samples = reinterpret_cast<const float*>(buffer.data.data());
        std::lock_guard guard(mutex_);
        for (std::uint32_t i = 0; i < buffer.frames; ++i) {
            peak_ = std::max(peak_, std::abs(samples[i]));
            if (++inWindow_ < window)
                continue;
            windowEnded(peak_ >= silentBelow);
            peak_ = 0;
            inWindow_ = 0;
        }
    }

    struct Summary {
        double heardSeconds = 0;
        std::map<int, int> gapsByMs; // gap length (ms, a multiple of 5) → how many
        // When the gaps of 20 ms and more ended (as the ear heard it), and how long they were.
        std::vector<std::pair<std::chrono::steady_clock::time_point, int>> longGaps;
    };
    Summary summary() const
    {
        std::lock_guard guard(mutex_);
        return Summary{double(windows_) * double(window) / listenRate, gaps_, longGaps_};
    }

private:
    void windowEnded(bool loud)
    {
        if (!started_ && !loud)
            return;
        started_ = true;
        ++windows_;
        if (!loud) {
            ++silentRun_;
            return;
        }
        if (silentRun_ > 0) {
            const int ms = int(double(silentRun_ * window) * 1000 / listenRate);
            ++gaps_[ms];
            if (ms >= 20 && longGaps_.size() < 100)
                longGaps_.emplace_back(std::chrono::steady_clock::now(), ms);
        }
        silentRun_ = 0;
    }

    mutable std::mutex mutex_;
    float peak_ = 0;
    std::size_t inWindow_ = 0;
    bool started_ = false;
    long long windows_ = 0;
    int silentRun_ = 0;
    std::map<int, int> gaps_;
    std::vector<std::pair<std::chrono::steady_clock::time_point, int>> longGaps_;
};

// Whether the machine itself stood still: one real-time thread pinned to each processor, just
// below the phone's audio threads (so that it never holds them up), wakes every 5 ms on an
// absolute schedule and notes each wake that came more than 15 ms late. A processor that kept
// such a thread waiting that long kept every thread on it waiting, ours and the sound
// server's: whatever the phone does, a gap heard then is the machine's (on a virtual machine,
// the host took the processor away).
class StallWatch {
public:
    using Clock = std::chrono::steady_clock;
    struct Stall {
        Clock::time_point at; // when the late wake came
        std::chrono::milliseconds late;
        int processor;
    };

    StallWatch()
    {
        const int processors = int(std::thread::hardware_concurrency());
        for (int p = 0; p < processors; ++p)
            threads_.emplace_back([this, p] { watch(p); });
    }
    ~StallWatch()
    {
        running_ = false;
        for (auto& thread : threads_)
            thread.join();
    }
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    bool watching() const { return raised_.load() == int(threads_.size()); }
    std::vector<Stall> stalls() const
    {
        std::lock_guard guard(mutex_);
        return stalls_;
    }

private:
    void watch(int processor)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(processor, &set);
        sched_param parameter{};
        parameter.sched_priority = rz::AudioThreadPriority::realtimePriority - 1;
        if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0
            || sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &parameter) != 0)
            return;
        ++raised_;
        auto due = Clock::now();
        while (running_) {
            due += 5ms;
            std::this_thread::sleep_until(due);
            const auto now = Clock::now();
            const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(now - due);
            if (late > 15ms) {
                std::lock_guard guard(mutex_);
                if (stalls_.size() < 1000)
                    stalls_.push_back({now, late, processor});
                due = now;
            }
        }
    }

    std::vector<std::thread> threads_;
    std::atomic<bool> running_{true};
    std::atomic<int> raised_{0};
    mutable std::mutex mutex_;
    std::vector<Stall> stalls_;
};

} // namespace

int main(int argc, char** argv)
{
    int seconds = 300;
    bool ordinary = false;
    auto daemon = rz::test::PulseAudioServer::Daemon::pulseAudio;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--seconds" && i + 1 < argc) {
            seconds = std::max(5, std::atoi(argv[++i]));
        } else if (std::string(argv[i]) == "--ordinary") {
            ordinary = true;
        } else if (std::string(argv[i]) == "--pipewire") {
            daemon = rz::test::PulseAudioServer::Daemon::pipeWire;
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--ordinary] [--pipewire]\n", argv[0]);
            return 2;
        }
    }
    if (const std::string missing = rz::test::PulseAudioServer::missing(daemon); !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 2;
    }
    using Scheduling = rz::test::PulseAudioServer::Scheduling;
    rz::test::PulseAudioServer::isolateThisProcess();
    rz::test::PulseAudioServer pulse(rz::test::callSoundDevices, ordinary ? Scheduling::ordinary : Scheduling::asOnADesktop,
                                     daemon);
    if (!pulse.running()) {
        std::fprintf(stderr, "the sound server does not start:\n%s\n", pulse.log().c_str());
        return 1;
    }
    pulse.setDefaultSink("speakers");
    pulse.setDefaultSource("mic");
    rz::PulseAudioBackend::Options phoneSound{.server = pulse.address()};
    if (ordinary)
        phoneSound.audioThread = nullptr;
    auto sound = std::make_shared<rz::PulseAudioBackend>(phoneSound);
    rz::PulseAudioBackend listening(rz::PulseAudioBackend::Options{.server = pulse.address()});
    GapCounter gaps;
    std::string error;
    auto ear = listening.openCapture("speakers.monitor", {listenRate, 1}, [&gaps](rz::CaptureBuffer b) { gaps.take(b); },
                                     nullptr, error);
    rz::test::RealTimeClient phone(sound, ordinary ? rz::realQueues(nullptr) : nullptr);
    rz::test::SIPTestPeer peer("127.0.0.1");
    ScriptedRouter router(peer);
    if (!ear || !router.registerPhone(phone)) {
        std::fprintf(stderr, "the speaker cannot be heard, or the phone does not register %s\n", error.c_str());
        return 1;
    }

    const double loadBefore = loadAverage();
    std::printf("A %d s call heard at our speaker, G.711 A-law, private %s, %u cores, load %.1f at the start; "
                "audio threads and sound server at %s priority\n",
                seconds, rz::test::PulseAudioServer::name(daemon).c_str(), std::thread::hardware_concurrency(), loadBefore,
                ordinary ? "ordinary" : "raised");
    std::fflush(stdout);
    // The far end stands for a phone on another machine, which this machine's load does not
    // reach: its threads are raised in both runs, as is the ear's connection.
    rz::test::SpeakingFarEnd far(8, ScriptedRouter::tone(), [] { rz::raiseAudioThread("far end"); });
    const auto call = router.callAndAnswer(phone, far.port(), "soak");
    if (!call) {
        std::fprintf(stderr, "the call did not come about\n");
        return 1;
    }
    far.speakTo(call->phonePort);
    const auto callStart = std::chrono::steady_clock::now();
    std::vector<StallWatch::Stall> machineStalls;
    bool watched = false;
    // The moments below are counted from here; this is the steady clock (CLOCK_MONOTONIC) at
    // the start, to set them beside other records of the machine.
    std::printf("the call speaks from %.3f s on the monotonic clock\n",
                std::chrono::duration<double>(callStart.time_since_epoch()).count());
    {
        const StallWatch machine;
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        machineStalls = machine.stalls();
        watched = machine.watching();
    }
    const auto stats = phone.client->audio()->stats();
    const auto diagnostics = phone.client->diagnostics();
    const auto timing = far.timing();
    const auto heard = gaps.summary();
    router.hangUp(phone, "soak", *call);
    ear->stop();

    int over60 = 0;
    int longest = 0;
    int all = 0;
    for (const auto& [length, n] : heard.gapsByMs) {
        all += n;
        longest = std::max(longest, length);
        if (length > 60)
            over60 += n;
    }
    std::printf("heard %.1f s of the call; gaps: %d in all, %d longer than 60 ms, the longest %d ms\n", heard.heardSeconds, all,
                over60, longest);
    std::printf("gaps by length (ms: count):");
    for (const auto& [length, n] : heard.gapsByMs)
        std::printf(" %d: %d", length, n);
    const auto at = [&](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(t - callStart).count();
    };
    std::printf("\ngaps of 20 ms and more, ended at (s into the call: ms):");
    for (const auto& [when, length] : heard.longGaps)
        std::printf(" %.2f: %d", at(when), length);
    std::printf("\nour packets' pauses over 40 ms, ended at:");
    for (const auto& moment : timing.pausesAt)
        std::printf(" %.2f: %lld", at(moment.at), static_cast<long long>(moment.length.count()));
    std::printf("\nthe far end's late sends, at:");
    for (const auto& moment : timing.lateSendsAt)
        std::printf(" %.2f: %lld", at(moment.at), static_cast<long long>(moment.length.count()));
    // A gap the machine explains: a processor stood still during it (or just before, the
    // cushions ahead of the speaker being this much).
    int explained = 0;
    for (const auto& [when, length] : heard.longGaps) {
        const auto from = when - std::chrono::milliseconds(length) - 100ms;
        explained += std::any_of(machineStalls.begin(), machineStalls.end(), [&](const StallWatch::Stall& s) {
            return s.at >= from && s.at - s.late <= when;
        });
    }
    if (watched) {
        std::printf("\nprocessors that stood still over 15 ms (s into the call: ms, processor):");
        for (const auto& stall : machineStalls)
            std::printf(" %.2f: %lld cpu%d", at(stall.at), static_cast<long long>(stall.late.count()), stall.processor);
        std::printf("\n%d of the %zu gaps of 20 ms and more came while a processor stood still", explained,
                    heard.longGaps.size());
    } else {
        std::printf("\nthe processors were not watched (real-time scheduling is not allowed here)");
    }
    std::printf("\nfar end: %d of its sends more than 40 ms late, the latest %lld ms; our packets paused over 60 ms %d times, "
                "the longest pause %lld ms\n",
                timing.lateSends, static_cast<long long>(timing.latestSend.count()), timing.longPauses,
                static_cast<long long>(timing.longestPause.count()));
    if (diagnostics) {
        std::printf("our stream: %lld received, %lld late, %lld lost, %lld concealed, %lld reordered, jitter %.1f ms\n",
                    static_cast<long long>(diagnostics->packetsReceived), static_cast<long long>(diagnostics->packetsLate),
                    static_cast<long long>(diagnostics->packetsLost), static_cast<long long>(diagnostics->packetsConcealed),
                    static_cast<long long>(diagnostics->packetsReordered), diagnostics->jitterMs);
    }
    std::printf("engine: %d frames played, %d dropped, %d outputs rebuilt; speaker underruns: %d; load %.1f at the end\n",
                stats.buffersPlayed, stats.buffersDropped, stats.outputRestarts, stats.speakerUnderruns, loadAverage());
    return over60 == 0 && stats.speakerUnderruns == 0 ? 0 : 1;
}
