// Mouth-to-ear delay and CPU cost of a real call, our phone against our phone, printed beside
// the same call between two baresips.
//
// Each phone runs as a process of its own on a private PulseAudio of its own, whose null sinks
// stand in for the sound card: "micline" is what the phone's microphone ("mic", remapped from
// micline's monitor) hears, "speakers" is its speaker. pacat plays a short tone burst (a
// click) into the caller's micline every 0.8 s and this program listens for it on the callee's
// speakers.monitor; both are timed when their sink plays them, so the figures hold the
// whole way mouth → microphone stream → processing → RTP → jitter buffer → playout → speaker
// stream → device buffer, and nothing of this program's own playing or recording.
//
// Our phones register at a small router in this program and send their RTP through a relay
// here, which times the click on the wire: "sender" is mouth → wire, "receiver" wire → ear.
// Our phones run with the settings a new user has: echo cancellation, noise suppression and
// gain control on (--capture-chain: the engine's own processing with echo damping instead).
// The baresips call each other directly, through ALSA's PulseAudio device, with their default
// jitter buffer and no echo cancellation.
//
// CPU per call-second is user + system time of each phone's process over the clicking,
// divided by its length; context switches are counted over all its threads. The same for each
// phone's sound server (its wake-ups are its context switches), and the server's share of the
// delay (the microphone's and the speaker's stream as the server reports them at the end, the
// median of several readings) splits the way into stages.
// The two listeners that time the clicks cost the servers too, and not alike for both phones:
// the server hands a sink's monitor on each time the sink renders, so a phone whose speaker
// renders in small blocks pays for the listener more often. After the clicks the listeners
// stop, the mouth goes on clicking, and the same figures are taken once more over
// `quietSeconds`: what the call itself costs, as on a desk where nobody records the speaker.
// --stall MS freezes the callee (SIGSTOP) for that long after a third of the clicks and the
// caller after two thirds, as a load spike would: the delay before, between and after shows
// whether a backlog stays.
//
// Run: build/bench/sip/bench_sip_call_audio [--clicks N] [--rounds N] [--codec pcma|g722]
//      [--stall MS] [--capture-chain] [--threads] [--quiet SECONDS] [--pipewire] [--ours-only | --baresip-only]
// --pipewire runs each phone on a private PipeWire with pipewire-pulse instead, as Debian 12's
// desktop has it; the server's cost is then that of its daemons together. PipeWire reports no
// latency for null sinks, so the stages show only what is ours.
// --threads adds each phone's and each sound server's busiest threads (CPU and context switches
// per second).
#include "RealTimeClient.h"
#include "SoundOnsets.h"
#include "loopback/LoopbackRouter.h"
#include "loopback/RtpRelay.h"
#include "media/audio/AudioIO.h"
#include "platform/audio/PulseAudioBackend.h"
#include "sip/SIPClient.h"
#include "support/BaresipPeer.h"
#include "support/CallSoundLines.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double lineRate = 16000;
constexpr float clickLevel = 0.5f;
constexpr float detectLevel = 0.05f;
constexpr auto clickPeriod = 800ms;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// ---- A phone of ours, as its own process

struct PhoneArguments {
    std::string user;
    std::uint16_t routerPort = 0;
    std::string pulse;
    std::string target; // empty: wait for a call and answer it
    int lifetime = 60;
    bool g722 = false;
    bool captureChain = false;
};

int runPhone(const PhoneArguments& arguments)
{
    rz::test::PulseAudioServer::isolateThisProcess();
    auto sound = std::make_shared<rz::PulseAudioBackend>(rz::PulseAudioBackend::Options{.server = arguments.pulse});
    rz::test::RealTimeClient phone(sound);
    if (arguments.captureChain) {
        rz::AudioSettings settings;
        settings.processingMode = rz::ProcessingMode::manual;
        settings.echoMode = rz::EchoMode::ducking;
        settings.noiseSuppression = rz::NoiseSuppression::medium;
        phone.client->audio()->setSettings(settings);
    }
    rz::SIPConfig config;
    config.username = arguments.user;
    config.password = "secret";
    config.domain = "127.0.0.1";
    config.port = arguments.routerPort;
    phone.client->setHDEnabled(arguments.g722);
    phone.client->registerAccount(config);
    if (!phone.waitFor(rz::SIPEvent::registration(rz::RegistrationStatus::registered()), 5s)) {
        std::fprintf(stderr, "%s: not registered\n", arguments.user.c_str());
        return 1;
    }
    const auto lifetime = std::chrono::seconds(arguments.lifetime);
    if (!arguments.target.empty()) {
        phone.client->dial(arguments.target);
    } else {
        const bool rang = phone.waitFor(
            [](const std::vector<rz::SIPEvent>& events) {
                return std::any_of(events.begin(), events.end(),
                                   [](const rz::SIPEvent& e) { return e.as<rz::SIPEvent::IncomingCall>() != nullptr; });
            },
            lifetime);
        if (!rang)
            return 1;
        phone.client->answer();
    }
    if (!phone.waitFor(rz::SIPEvent::callConnected(), 10s)) {
        std::fprintf(stderr, "%s: no call\n", arguments.user.c_str());
        return 1;
    }
    const auto ended = [](const std::vector<rz::SIPEvent>& events) {
        return std::any_of(events.begin(), events.end(),
                           [](const rz::SIPEvent& e) { return e.as<rz::SIPEvent::CallEnded>() != nullptr; });
    };
    // The receive side's counters, once a second, for the benchmark to read from the log.
    for (auto until = std::chrono::steady_clock::now() + lifetime; std::chrono::steady_clock::now() < until;) {
        if (phone.waitFor(ended, 1s))
            break;
        if (const auto d = phone.client->diagnostics())
            std::printf("rtp: received %lld concealed %lld late %lld lost %lld speaker-dropped %d\n",
                        static_cast<long long>(d->packetsReceived), static_cast<long long>(d->packetsConcealed),
                        static_cast<long long>(d->packetsLate), static_cast<long long>(d->packetsLost), d->audio.buffersDropped);
        std::fflush(stdout);
    }
    phone.client->hangUp();
    std::this_thread::sleep_for(300ms);
    return 0;
}

// ---- What a process costs

struct ThreadCost {
    double cpuSeconds = 0;
    long long switches = 0;
};

struct Cost {
    double cpuSeconds = 0;
    long long switches = 0;
    int threads = 0;
    // By thread name; threads that share a name (a server's sinks, a phone's sound server
    // connections) are told apart by a number in the order they were made.
    std::map<std::string, ThreadCost> byThread;
};

// User + system seconds of a /proc stat file, and the name in it.
std::pair<std::string, double> readStat(const std::filesystem::path& file)
{
    std::ifstream stat(file);
    std::string line;
    std::getline(stat, line);
    // The command name may hold spaces: the fields are counted from after its ")".
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return {"", 0};
    std::istringstream fields(line.substr(close + 2));
    std::vector<std::string> values;
    for (std::string v; fields >> v;)
        values.push_back(v);
    // State is field 3; utime and stime are fields 14 and 15.
    const double seconds =
        values.size() > 12 ? double(std::stoll(values[11]) + std::stoll(values[12])) / double(::sysconf(_SC_CLK_TCK)) : 0;
    return {line.substr(open + 1, close - open - 1), seconds};
}

Cost costOf(int pid)
{
    Cost cost;
    cost.cpuSeconds = readStat("/proc/" + std::to_string(pid) + "/stat").second;
    std::error_code error;
    std::vector<std::pair<long, std::filesystem::path>> tasks;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        tasks.emplace_back(std::atol(task.path().filename().c_str()), task.path());
    std::sort(tasks.begin(), tasks.end());
    std::map<std::string, int> named;
    for (const auto& [id, task] : tasks) {
        ++cost.threads;
        const auto [name, seconds] = readStat(task / "stat");
        const int number = ++named[name];
        ThreadCost& thread = cost.byThread[number == 1 ? name : name + " " + std::to_string(number)];
        thread.cpuSeconds = seconds;
        std::ifstream status(task / "status");
        for (std::string row; std::getline(status, row);)
            if (row.starts_with("voluntary_ctxt_switches:") || row.starts_with("nonvoluntary_ctxt_switches:")) {
                const long long n = std::stoll(row.substr(row.find(':') + 1));
                cost.switches += n;
                thread.switches += n;
            }
    }
    // A server's daemons may run as its children (PipeWire's do): they count as the server,
    // their threads named after the daemon.
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (int child; children >> child;) {
        const Cost daemon = costOf(child);
        cost.cpuSeconds += daemon.cpuSeconds;
        cost.switches += daemon.switches;
        cost.threads += daemon.threads;
        const std::string name = readStat("/proc/" + std::to_string(child) + "/stat").first;
        for (const auto& [thread, threadCost] : daemon.byThread)
            cost.byThread[name + ": " + thread] = threadCost;
    }
    return cost;
}

// Per thread name: ms of CPU and context switches per second between two readings.
std::string threadBreakdown(const Cost& before, const Cost& after, double seconds)
{
    std::vector<std::pair<double, std::string>> rows;
    for (const auto& [name, cost] : after.byThread) {
        const auto was = before.byThread.find(name);
        const ThreadCost start = was == before.byThread.end() ? ThreadCost{} : was->second;
        const double cpu = (cost.cpuSeconds - start.cpuSeconds) * 1000 / seconds;
        const double switches = double(cost.switches - start.switches) / seconds;
        char text[128];
        std::snprintf(text, sizeof text, "%s %.1f ms %.0f sw", name.c_str(), cpu, switches);
        rows.emplace_back(cpu + switches / 1000, text);
    }
    std::sort(rows.rbegin(), rows.rend());
    std::string out;
    for (std::size_t i = 0; i < rows.size() && i < 6; ++i)
        out += (i ? "; " : "") + rows[i].second;
    return out;
}

double loadAverage()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// ---- The sound server's share of the delay

// What the server holds of a phone's stream: its buffer, and the device's (source or sink)
// latency behind it, in ms.
struct StreamDelay {
    double buffer = 0;
    double device = 0;
};

// The number after `label` in `text` from `from` on, in microseconds as ms.
std::optional<double> usecAfter(const std::string& text, const std::string& label, std::size_t from, std::size_t to)
{
    const auto at = text.find(label, from);
    if (at == std::string::npos || at > to)
        return std::nullopt;
    return std::atof(text.c_str() + at + label.size()) / 1000;
}

// The streams pactl lists, one text each.
std::vector<std::string> listed(const rz::test::PulseAudioServer& pulse, const std::string& what, const std::string& heading)
{
    const std::string listing = pulse.pactl({"list", what}).output;
    std::vector<std::string> blocks;
    for (std::size_t at = listing.find(heading); at != std::string::npos;) {
        const auto next = listing.find(heading, at + 1);
        blocks.push_back(listing.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return blocks;
}

// The phone's speaker stream on its server (the only stream playing into "speakers").
std::optional<StreamDelay> playbackDelay(const rz::test::PulseAudioServer& pulse)
{
    for (const std::string& block : listed(pulse, "sink-inputs", "Sink Input #")) {
        const auto buffer = usecAfter(block, "Buffer Latency: ", 0, block.size());
        const auto sink = usecAfter(block, "Sink Latency: ", 0, block.size());
        if (buffer && sink)
            return StreamDelay{*buffer, *sink};
    }
    return std::nullopt;
}

// The phone's microphone stream on its server: the one recording "mic" (this program's ear
// on the mouth records micline's monitor).
std::optional<StreamDelay> captureDelay(const rz::test::PulseAudioServer& pulse)
{
    const std::string sources = pulse.pactl({"list", "short", "sources"}).output;
    const auto line = sources.find("\tmic\t");
    if (line == std::string::npos)
        return std::nullopt;
    const auto lineStart = sources.rfind('\n', line);
    const std::string index = sources.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                             line - (lineStart == std::string::npos ? 0 : lineStart + 1));
    for (const std::string& block : listed(pulse, "source-outputs", "Source Output #")) {
        if (block.find("Source: " + index + "\n") == std::string::npos)
            continue;
        const auto buffer = usecAfter(block, "Buffer Latency: ", 0, block.size());
        const auto source = usecAfter(block, "Source Latency: ", 0, block.size());
        if (buffer && source)
            return StreamDelay{*buffer, *source};
    }
    return std::nullopt;
}

std::optional<StreamDelay> medianDelay(std::vector<StreamDelay> readings)
{
    if (readings.empty())
        return std::nullopt;
    const auto middle = [&](auto field) {
        std::sort(readings.begin(), readings.end(), [&](const StreamDelay& a, const StreamDelay& b) { return a.*field < b.*field; });
        return readings[readings.size() / 2].*field;
    };
    const double buffer = middle(&StreamDelay::buffer);
    const double device = middle(&StreamDelay::device);
    return StreamDelay{buffer, device};
}

// ---- One call's measurement

struct Sample {
    double total = 0;
    std::optional<double> sender;
    std::optional<double> receiver;
    double levelDB = 0; // at the ear against the mouth
    int phase = 0;      // 0 before any stall, 1 after the callee's, 2 after the caller's
};

// What a stretch of a call cost both phones and their sound servers, per second.
struct CallCost {
    double cpuCaller = 0; // ms per call-second
    double cpuCallee = 0;
    double switchesCaller = 0; // per call-second
    double switchesCallee = 0;
    double serverCpuCaller = 0; // the sound server's, ms per call-second
    double serverCpuCallee = 0;
    double serverWakeupsCaller = 0; // the sound server's context switches per call-second
    double serverWakeupsCallee = 0;
};

// Both phones' and both sound servers' counters at one moment.
struct CallCounters {
    Cost caller, callee, callerServer, calleeServer;
};

CallCounters countersOf(int callerPid, int calleePid, int callerServerPid, int calleeServerPid)
{
    return {costOf(callerPid), costOf(calleePid), costOf(callerServerPid), costOf(calleeServerPid)};
}

// The busiest threads of both phones and both sound servers over a stretch of a call.
struct CallThreads {
    std::string caller, callee, callerServer, calleeServer;
};

CallThreads threadsBetween(const CallCounters& before, const CallCounters& after, double seconds)
{
    return {threadBreakdown(before.caller, after.caller, seconds), threadBreakdown(before.callee, after.callee, seconds),
            threadBreakdown(before.callerServer, after.callerServer, seconds),
            threadBreakdown(before.calleeServer, after.calleeServer, seconds)};
}

CallCost costBetween(const CallCounters& before, const CallCounters& after, double seconds)
{
    const auto ms = [seconds](const Cost& b, const Cost& a) { return (a.cpuSeconds - b.cpuSeconds) * 1000 / seconds; };
    const auto perSecond = [seconds](const Cost& b, const Cost& a) { return double(a.switches - b.switches) / seconds; };
    return CallCost{.cpuCaller = ms(before.caller, after.caller),
                    .cpuCallee = ms(before.callee, after.callee),
                    .switchesCaller = perSecond(before.caller, after.caller),
                    .switchesCallee = perSecond(before.callee, after.callee),
                    .serverCpuCaller = ms(before.callerServer, after.callerServer),
                    .serverCpuCallee = ms(before.calleeServer, after.calleeServer),
                    .serverWakeupsCaller = perSecond(before.callerServer, after.callerServer),
                    .serverWakeupsCallee = perSecond(before.calleeServer, after.calleeServer)};
}

struct CallResult {
    std::string name;
    std::vector<Sample> samples;
    int clicks = 0;
    CallCost clicking;
    CallCost quiet; // the same without the benchmark's listeners
    int threadsCaller = 0;
    int threadsCallee = 0;
    CallThreads clickingThreads;
    CallThreads quietThreads;
    double load = 0;
    double sinkLatencyMs = 0;
    std::optional<StreamDelay> capture; // the caller's microphone stream
    std::optional<StreamDelay> playback; // the callee's speaker stream
    std::string calleeReceive; // the callee's receive counters, as its phone printed them last
};

struct Setup {
    int clicks = 20;
    int rounds = 3;
    bool g722 = false;
    int stallMs = 0;
    bool captureChain = false;
    bool ours = true;
    bool baresip = true;
    bool threads = false;
    int quietSeconds = 10;
    rz::test::PulseAudioServer::Daemon daemon = rz::test::PulseAudioServer::Daemon::pulseAudio;
};

// The latency the server reports for a sink now, in microseconds.
long long sinkLatencyOf(const rz::test::PulseAudioServer& pulse, const std::string& sink)
{
    const auto listing = pulse.pactl({"list", "sinks"}).output;
    const auto named = listing.find("Name: " + sink + "\n");
    const auto at = named == std::string::npos ? named : listing.find("Latency: ", named);
    return at == std::string::npos ? 0 : std::atoll(listing.c_str() + at + 9);
}

std::vector<float> clickSamples()
{
    // 8 ms of 1 kHz under a Hann window: in every codec's band, and short.
    const std::size_t count = std::size_t(lineRate * 0.008);
    std::vector<float> click(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(count - 1));
        click[i] = float(clickLevel * window * std::sin(2 * std::numbers::pi * 1000 * double(i) / lineRate));
    }
    return click;
}

std::optional<Clock::time_point> firstIn(const std::vector<Clock::time_point>& times, Clock::time_point from,
                                         Clock::duration within)
{
    for (const auto& t : times)
        if (t > from && t < from + within)
            return t;
    return std::nullopt;
}

// Clicks `setup.clicks` times into the caller's line and times them at the callee's speaker.
CallResult measure(const std::string& name, const Setup& setup, const rz::test::PulseAudioServer& callerPulse,
                   const rz::test::PulseAudioServer& calleePulse, int callerPid, int calleePid,
                   const rz::bench::RtpRelay* relay, const std::filesystem::path& folder)
{
    CallResult result;
    result.name = name;
    result.clicks = setup.clicks;
    rz::PulseAudioBackend callerSound(rz::PulseAudioBackend::Options{.server = callerPulse.address()});
    rz::PulseAudioBackend calleeSound(rz::PulseAudioBackend::Options{.server = calleePulse.address()});
    rz::bench::SoundOnsets mouth(callerSound, "micline.monitor", lineRate, detectLevel);
    rz::bench::SoundOnsets ear(calleeSound, "speakers.monitor", lineRate, detectLevel);
    if (!mouth.running() || !ear.running())
        return result;
    // The call settles (the echo canceller, the first output build) before anything counts.
    std::this_thread::sleep_for(1500ms);

    // The mouth is pacat playing a file of clicks with the latency of a sound card, so the
    // microphone gets its samples in blocks of about 10 ms, as from a device.
    std::vector<double> clickAt; // seconds into the file
    std::vector<int> phaseOfClick;
    std::vector<std::pair<double, int>> stalls; // when (seconds into the file), whom
    double at = 0.1;
    int phase = 0;
    for (int k = 0; k < setup.clicks; ++k) {
        if (setup.stallMs > 0 && k > 0 && (k == setup.clicks / 3 || k == 2 * setup.clicks / 3)) {
            stalls.emplace_back(at - 0.4, k == setup.clicks / 3 ? calleePid : callerPid);
            at += setup.stallMs / 1000.0;
            ++phase;
        }
        clickAt.push_back(at);
        phaseOfClick.push_back(phase);
        at += std::chrono::duration<double>(clickPeriod).count();
    }
    // The mouth goes on speaking while the listeners are off, and a while after, when the
    // server is asked for its share of the delay.
    const double clicking = at;
    const double period = std::chrono::duration<double>(clickPeriod).count();
    std::vector<double> quietClicks;
    for (double t = clicking + 0.5; t < clicking + setup.quietSeconds + 3; t += period)
        quietClicks.push_back(t);
    const auto click = clickSamples();
    std::vector<float> mouthSound(std::size_t((clicking + setup.quietSeconds + 4) * lineRate), 0.0f);
    for (const auto& times : {clickAt, quietClicks})
        for (double t : times)
            std::copy(click.begin(), click.end(), mouthSound.begin() + std::ptrdiff_t(t * lineRate));
    const auto file = std::filesystem::path(folder) / (name.substr(0, 4) + "-mouth.raw");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(mouthSound.data()), std::streamsize(mouthSound.size() * sizeof(float)));

    const auto counters = [&] { return countersOf(callerPid, calleePid, callerPulse.pid(), calleePulse.pid()); };
    const CallCounters before = counters();
    const auto start = Clock::now();
    auto player = rz::test::PeerProcess::start(
        callerPulse.withEnvironment({"pacat", "--server=" + callerPulse.address(), "-d", "micline", "--raw",
                                     "--format=float32le", "--rate=16000", "--channels=1", "--latency-msec=40", file.string()}),
        std::filesystem::path(folder) / "pacat.log");
    if (!player) {
        std::fprintf(stderr, "pacat does not start\n");
        return result;
    }
    for (const auto& [when, pid] : stalls) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(when)));
        ::kill(pid, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(setup.stallMs));
        ::kill(pid, SIGCONT);
    }
    const auto clickingEnds = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(clicking + 0.3));
    std::this_thread::sleep_until(start + clickingEnds);
    const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const CallCounters after = counters();
    // Each server also serves this program's ear and the mouth's pacat.
    result.clicking = costBetween(before, after, seconds);

    mouth.stop();
    ear.stop();
    std::this_thread::sleep_for(500ms);
    const CallCounters quietBefore = counters();
    const auto quietStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(setup.quietSeconds));
    const CallCounters quietAfter = counters();
    const double quietSeconds = std::chrono::duration<double>(Clock::now() - quietStart).count();
    result.quiet = costBetween(quietBefore, quietAfter, quietSeconds);
    result.quietThreads = threadsBetween(quietBefore, quietAfter, quietSeconds);

    // A stream's buffer rises and falls with every request, so one reading is a matter of
    // luck: the medians of several, taken at odd times while the call still runs.
    std::vector<StreamDelay> captures, playbacks;
    for (int k = 0; k < 7; ++k) {
        if (const auto c = captureDelay(callerPulse))
            captures.push_back(*c);
        if (const auto p = playbackDelay(calleePulse))
            playbacks.push_back(*p);
        std::this_thread::sleep_for(37ms);
    }
    result.capture = medianDelay(captures);
    result.playback = medianDelay(playbacks);
    player->stop();

    result.threadsCaller = after.caller.threads;
    result.threadsCallee = after.callee.threads;
    result.clickingThreads = threadsBetween(before, after, seconds);
    result.load = loadAverage();

    // The listeners time a sample when its sink plays it (a monitor's latency is below zero by
    // what its sink mixed ahead); the sink's latency now is printed beside the figures.
    result.sinkLatencyMs = ms(std::chrono::microseconds(sinkLatencyOf(calleePulse, "speakers")));
    const auto spoken = mouth.onsets();
    const auto heard = ear.onsets();
    std::vector<Clock::time_point> heardTimes;
    for (const auto& h : heard)
        heardTimes.push_back(h.at);
    const auto wire = relay ? relay->onsets() : std::vector<Clock::time_point>{};
    for (std::size_t k = 0; k < spoken.size() && k < phaseOfClick.size(); ++k) {
        const auto& m = spoken[k];
        const auto at = std::find_if(heard.begin(), heard.end(),
                                     [&](const rz::bench::SoundOnsets::Onset& h) { return h.at > m.at && h.at < m.at + 750ms; });
        if (at == heard.end())
            continue;
        Sample sample;
        sample.total = ms(at->at - m.at);
        sample.levelDB = 20 * std::log10(std::max(at->peak, 1e-6f) / std::max(m.peak, 1e-6f));
        sample.phase = phaseOfClick[k];
        if (const auto w = firstIn(wire, m.at, 750ms); w && *w < at->at) {
            sample.sender = ms(*w - m.at);
            sample.receiver = ms(at->at - *w);
        }
        result.samples.push_back(sample);
    }
    return result;
}

// The last line of a file that starts with `prefix`, without it.
std::string lastLine(const std::filesystem::path& file, const std::string& prefix)
{
    std::ifstream in(file);
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix))
            last = line.substr(prefix.size());
    return last;
}

std::string selfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

void prepare(const rz::test::PulseAudioServer& pulse)
{
    pulse.setDefaultSink("speakers");
    pulse.setDefaultSource("mic");
}

std::optional<CallResult> ourCall(const Setup& setup, const std::filesystem::path& logs)
{
    rz::test::PulseAudioServer callerPulse(rz::test::callSoundDevices, rz::test::PulseAudioServer::Scheduling::asOnADesktop,
                                           setup.daemon);
    rz::test::PulseAudioServer calleePulse(rz::test::callSoundDevices, rz::test::PulseAudioServer::Scheduling::asOnADesktop,
                                           setup.daemon);
    if (!callerPulse.running() || !calleePulse.running()) {
        std::fprintf(stderr, "the sound servers do not start:\n%s\n", callerPulse.log().c_str());
        return std::nullopt;
    }
    prepare(callerPulse);
    prepare(calleePulse);
    rz::bench::RtpRelay relay(setup.g722 ? 9 : 8, detectLevel);
    rz::bench::LoopbackRouter router(relay);
    const int lifetime = setup.clicks + 30 + setup.quietSeconds;
    auto phone = [&](const std::string& user, const rz::test::PulseAudioServer& pulse, const std::string& target) {
        std::vector<std::string> argv{selfPath(), "--phone", user, std::to_string(router.address().port), pulse.address(),
                                      target.empty() ? "-" : target, std::to_string(lifetime), setup.g722 ? "g722" : "pcma",
                                      setup.captureChain ? "capture" : "voice"};
        return rz::test::PeerProcess::start(argv, logs / (user + ".log"));
    };
    auto callee = phone("621", calleePulse, "");
    if (!callee || !rz::test::waitUntil([&] { return router.registered() >= 1; }, 5s)) {
        std::fprintf(stderr, "callee did not register\n");
        return std::nullopt;
    }
    auto caller = phone("620", callerPulse, "621");
    if (!caller || !rz::test::waitUntil([&] { return relay.packetsFromCaller() > 25 && relay.packetsFromCallee() > 25; }, 10s)) {
        std::fprintf(stderr, "the call did not come about (logs in %s)\n", logs.c_str());
        return std::nullopt;
    }
    auto result = measure(setup.captureChain ? "ReziziRiza (capture chain)" : "ReziziRiza (echo cancelling)", setup, callerPulse,
                          calleePulse, caller->pid(), callee->pid(), &relay, logs);
    result.calleeReceive = lastLine(logs / "621.log", "rtp: ");
    caller->stop();
    callee->stop();
    return result;
}

std::optional<CallResult> baresipCall(const Setup& setup, const std::filesystem::path& logs)
{
    rz::test::PulseAudioServer callerPulse(rz::test::callSoundDevices, rz::test::PulseAudioServer::Scheduling::asOnADesktop,
                                           setup.daemon);
    rz::test::PulseAudioServer calleePulse(rz::test::callSoundDevices, rz::test::PulseAudioServer::Scheduling::asOnADesktop,
                                           setup.daemon);
    if (!callerPulse.running() || !calleePulse.running())
        return std::nullopt;
    prepare(callerPulse);
    prepare(calleePulse);
    auto options = [&](const std::string& user, const rz::test::PulseAudioServer& pulse) {
        rz::test::BaresipPeer::Options o;
        o.user = user;
        o.codecs = setup.g722 ? "G722/16000/1" : "PCMA";
        o.lifetime = std::chrono::seconds(setup.clicks + 30 + setup.quietSeconds);
        o.alsaDevice = "pulse";
        o.environment = pulse.environment();
        return o;
    };
    rz::test::BaresipPeer callee(options("621", calleePulse));
    rz::test::BaresipPeer caller(options("620", callerPulse));
    if (!callee.started() || !caller.started()) {
        std::fprintf(stderr, "baresip does not start:\n%s\n", caller.log().c_str());
        return std::nullopt;
    }
    caller.command("dial", callee.uri());
    // Established when both have their audio running.
    const bool up = rz::test::waitUntil(
        [&] {
            return caller.log().find("Call established") != std::string::npos
                   && callee.log().find("Call established") != std::string::npos;
        },
        10s);
    if (!up) {
        std::fprintf(stderr, "baresip call did not come about:\n%s\n", caller.log().c_str());
        return std::nullopt;
    }
    return measure("baresip (no echo cancelling)", setup, callerPulse, calleePulse, caller.pid(), callee.pid(), nullptr, logs);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printRound(const CallResult& r, int stallMs, bool verbose)
{
    std::vector<double> total, sender, receiver, level;
    std::map<int, std::vector<double>> byPhase;
    for (const auto& s : r.samples) {
        total.push_back(s.total);
        level.push_back(s.levelDB);
        if (s.sender) {
            sender.push_back(*s.sender);
            receiver.push_back(*s.receiver);
        }
        byPhase[s.phase].push_back(s.total);
    }
    const auto [lo, hi] = std::minmax_element(total.begin(), total.end());
    std::printf("  %-30s heard %2zu/%2d  mouth-to-ear median %6.1f ms (min %6.1f, max %6.1f)", r.name.c_str(), total.size(),
                r.clicks, median(total), total.empty() ? NAN : *lo, total.empty() ? NAN : *hi);
    if (!sender.empty())
        std::printf("  sender %5.1f  receiver %5.1f", median(sender), median(receiver));
    std::printf("  level %+5.1f dB  (sink %.1f ms)\n", median(level), r.sinkLatencyMs);
    if (stallMs > 0)
        std::printf("  %-30s after stalls of %d ms: before %6.1f, after the callee's %6.1f, after the caller's %6.1f ms\n", "",
                    stallMs, median(byPhase[0]), median(byPhase[1]), median(byPhase[2]));
    std::printf("  %-30s CPU caller %5.1f, callee %5.1f ms per call-second; context switches %4.0f / %4.0f per s; "
                "threads %d / %d; load %.1f\n",
                "", r.clicking.cpuCaller, r.clicking.cpuCallee, r.clicking.switchesCaller, r.clicking.switchesCallee,
                r.threadsCaller, r.threadsCallee, r.load);
    std::printf("  %-30s sound server CPU caller %5.1f, callee %5.1f ms per call-second; its wake-ups %4.0f / %4.0f per s\n", "",
                r.clicking.serverCpuCaller, r.clicking.serverCpuCallee, r.clicking.serverWakeupsCaller,
                r.clicking.serverWakeupsCallee);
    std::printf("  %-30s without the listeners: CPU caller %5.1f, callee %5.1f; "
                "sound server CPU caller %5.1f, callee %5.1f ms per call-second; its wake-ups %4.0f / %4.0f per s\n",
                "", r.quiet.cpuCaller, r.quiet.cpuCallee, r.quiet.serverCpuCaller, r.quiet.serverCpuCallee,
                r.quiet.serverWakeupsCaller, r.quiet.serverWakeupsCallee);
    if (r.capture && r.playback && !sender.empty()) {
        // The server's shares are read at the end of the call; the rest of each side is ours.
        const double captureMs = r.capture->buffer + r.capture->device;
        const double playbackMs = r.playback->buffer + r.playback->device;
        std::printf("  %-30s stages: microphone stream %4.1f (buffer %4.1f, source %4.1f) → processing, frame and send "
                    "clock %5.1f → wire → jitter buffer and playout %5.1f → speaker stream %4.1f (buffer %4.1f, sink %4.1f) ms\n",
                    "", captureMs, r.capture->buffer, r.capture->device, median(sender) - captureMs,
                    median(receiver) - playbackMs, playbackMs, r.playback->buffer, r.playback->device);
    }
    if (!r.calleeReceive.empty())
        std::printf("  %-30s callee's packets: %s\n", "", r.calleeReceive.c_str());
    if (verbose) {
        const auto stretches = {std::pair{"", &r.clickingThreads}, {" without the listeners", &r.quietThreads}};
        for (const auto& [stretch, threads] : stretches) {
            std::printf("  %-30s caller's threads per second%s: %s\n", "", stretch, threads->caller.c_str());
            std::printf("  %-30s callee's threads per second%s: %s\n", "", stretch, threads->callee.c_str());
            std::printf("  %-30s caller's sound server's threads per second%s: %s\n", "", stretch,
                        threads->callerServer.c_str());
            std::printf("  %-30s callee's sound server's threads per second%s: %s\n", "", stretch,
                        threads->calleeServer.c_str());
        }
    }
}

void printSummary(const std::vector<CallResult>& results)
{
    std::map<std::string, std::vector<const CallResult*>> byName;
    for (const auto& r : results)
        byName[r.name].push_back(&r);
    std::printf("\nMedians over the rounds (each round's median first):\n");
    for (const auto& [name, runs] : byName) {
        std::vector<double> delay;
        for (const CallResult* r : runs) {
            std::vector<double> total;
            for (const auto& s : r->samples)
                total.push_back(s.total);
            if (!total.empty())
                delay.push_back(median(total));
        }
        // The median over the rounds of a figure's mean over both sides.
        const auto figure = [&](CallCost CallResult::*stretch, double CallCost::*caller, double CallCost::*callee) {
            std::vector<double> values;
            for (const CallResult* r : runs)
                values.push_back(((r->*stretch).*caller + (r->*stretch).*callee) / 2);
            return median(values);
        };
        constexpr auto clicking = &CallResult::clicking;
        constexpr auto quiet = &CallResult::quiet;
        std::printf("  %-30s mouth-to-ear %6.1f ms   CPU %5.1f ms per call-second and phone   %4.0f context switches/s   "
                    "sound server %5.1f ms per call-second, %4.0f wake-ups/s\n",
                    name.c_str(), median(delay), figure(clicking, &CallCost::cpuCaller, &CallCost::cpuCallee),
                    figure(clicking, &CallCost::switchesCaller, &CallCost::switchesCallee),
                    figure(clicking, &CallCost::serverCpuCaller, &CallCost::serverCpuCallee),
                    figure(clicking, &CallCost::serverWakeupsCaller, &CallCost::serverWakeupsCallee));
        std::printf("  %-30s without the listeners:   CPU %5.1f ms per call-second and phone   "
                    "sound server %5.1f ms per call-second, %4.0f wake-ups/s\n",
                    "", figure(quiet, &CallCost::cpuCaller, &CallCost::cpuCallee),
                    figure(quiet, &CallCost::serverCpuCaller, &CallCost::serverCpuCallee),
                    figure(quiet, &CallCost::serverWakeupsCaller, &CallCost::serverWakeupsCallee));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 9 && std::strcmp(argv[1], "--phone") == 0) {
        PhoneArguments arguments;
        arguments.user = argv[2];
        arguments.routerPort = static_cast<std::uint16_t>(std::atoi(argv[3]));
        arguments.pulse = argv[4];
        arguments.target = std::strcmp(argv[5], "-") == 0 ? "" : argv[5];
        arguments.lifetime = std::atoi(argv[6]);
        arguments.g722 = std::strcmp(argv[7], "g722") == 0;
        arguments.captureChain = std::strcmp(argv[8], "capture") == 0;
        return runPhone(arguments);
    }

    Setup setup;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--clicks" && hasValue)
            setup.clicks = std::max(3, std::atoi(argv[++i]));
        else if (word == "--rounds" && hasValue)
            setup.rounds = std::max(1, std::atoi(argv[++i]));
        else if (word == "--codec" && hasValue)
            setup.g722 = std::string(argv[++i]) == "g722";
        else if (word == "--stall" && hasValue)
            setup.stallMs = std::max(0, std::atoi(argv[++i]));
        else if (word == "--capture-chain")
            setup.captureChain = true;
        else if (word == "--quiet" && hasValue)
            setup.quietSeconds = std::max(1, std::atoi(argv[++i]));
        else if (word == "--threads")
            setup.threads = true;
        else if (word == "--pipewire")
            setup.daemon = rz::test::PulseAudioServer::Daemon::pipeWire;
        else if (word == "--ours-only")
            setup.baresip = false;
        else if (word == "--baresip-only")
            setup.ours = false;
        else {
            std::fprintf(stderr, "usage: %s [--clicks N] [--rounds N] [--codec pcma|g722] [--stall MS] [--capture-chain] [--threads] "
                                 "[--quiet SECONDS] [--pipewire] [--ours-only | --baresip-only]\n",
                         argv[0]);
            return 2;
        }
    }
    rz::test::PulseAudioServer::isolateThisProcess();
    if (setup.baresip && !rz::test::PeerProcess::available("baresip")) {
        std::printf("baresip is not installed: measuring ours only\n");
        setup.baresip = false;
    }
    if (const std::string missing = rz::test::PulseAudioServer::missing(setup.daemon); !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 2;
    }
    const rz::test::TempDir logs("rz-call-audio");
    std::printf("Call audio through private %s null sinks, %s, %d clicks a round, %d rounds, %d cores, load %.1f\n",
                rz::test::PulseAudioServer::name(setup.daemon).c_str(), setup.g722 ? "G.722" : "G.711 A-law", setup.clicks,
                setup.rounds, int(std::thread::hardware_concurrency()), loadAverage());
    std::vector<CallResult> results;
    for (int round = 0; round < setup.rounds; ++round) {
        std::printf("round %d\n", round + 1);
        if (setup.ours) {
            if (auto r = ourCall(setup, logs.path())) {
                printRound(*r, setup.stallMs, setup.threads);
                results.push_back(std::move(*r));
            }
        }
        if (setup.baresip) {
            if (auto r = baresipCall(setup, logs.path())) {
                printRound(*r, setup.stallMs, setup.threads);
                results.push_back(std::move(*r));
            }
        }
        std::fflush(stdout);
    }
    printSummary(results);
    return results.empty() ? 1 : 0;
}
