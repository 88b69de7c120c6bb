// The audio-file player on a long recording (a 20-minute MP3 at 44.1 kHz and the same as a
// WAV): how long play() holds the main thread, and the time from play() to the first buffer
// written to the sound server, with the main thread's events running as in the program. The
// resident memory the playing file adds is reported beside the latter ("added_MB").
// Starts a private PulseAudio with a null sink for the run; the files are made with ffmpeg.
// Run: build/bench/sounds/bench_sounds_audio_file_player
#include "platform/audio/PulseClipPlayer.h"
#include "sounds/PulseAudioFilePlayback.h"
#include "sounds/SimpleAudioPlayer.h"
#include "support/PulseAudioServer.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int lengthSeconds = 20 * 60;

std::unique_ptr<rz::test::PulseAudioServer> pulse;
std::shared_ptr<rz::PulseClipPlayer> clips;
std::unique_ptr<rz::test::TempDir> folder;
// Written on the server's thread when a clip's first buffer went out.
std::atomic<Clock::rep> firstBuffer{0};

bool waitForFirstBuffer()
{
    const auto deadline = Clock::now() + 10s;
    while (firstBuffer == 0) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void settle(std::chrono::milliseconds time)
{
    const auto until = Clock::now() + time;
    while (Clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double residentMB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

QUrl makeFile(const char* name)
{
    const std::filesystem::path file = *folder / name;
    if (std::filesystem::exists(file))
        return QUrl::fromLocalFile(QString::fromStdString(file.string()));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(lengthSeconds), "-ac", "1",
                  "-b:a", "64k", QString::fromStdString(file.string())});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

rz::SimpleAudioPlayer::Backend backend()
{
    return [] { return std::make_unique<rz::PulseAudioFilePlayback>(clips); };
}

void playReturns(benchmark::State& state, const char* name)
{
    const QUrl url = makeFile(name);
    if (url.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    rz::SimpleAudioPlayer player(backend());
    for (auto _ : state) {
        firstBuffer = 0;
        const auto start = Clock::now();
        player.play(url);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!waitForFirstBuffer()) {
            state.SkipWithError("no buffer was written");
            break;
        }
        player.stop();
    }
}

void playToFirstBuffer(benchmark::State& state, const char* name)
{
    const QUrl url = makeFile(name);
    if (url.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    double added = 0;
    for (auto _ : state) {
        rz::SimpleAudioPlayer player(backend());
        settle(50ms);
        const double before = residentMB();
        firstBuffer = 0;
        const auto start = Clock::now();
        player.play(url);
        if (!waitForFirstBuffer()) {
            state.SkipWithError("no buffer was written");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::duration(firstBuffer.load()) - start.time_since_epoch()).count());
        // What playing holds: the file's samples decoded so far, read after a second of it.
        state.PauseTiming();
        settle(1000ms);
        added = std::max(added, residentMB() - before);
        player.stop();
        settle(50ms);
        state.ResumeTiming();
    }
    state.counters["added_MB"] = added;
}

} // namespace

int main(int argc, char** argv)
{
    rz::test::PulseAudioServer::isolateThisProcess();
    QCoreApplication app(argc, argv);
    pulse = std::make_unique<rz::test::PulseAudioServer>(std::vector<std::string>{"module-null-sink sink_name=speakers"});
    if (!pulse->running()) {
        std::fprintf(stderr, "PulseAudio does not start:\n%s\n", pulse->log().c_str());
        return 1;
    }
    folder = std::make_unique<rz::test::TempDir>("rz-bench-player");
    clips = std::make_shared<rz::PulseClipPlayer>(rz::PulseClipPlayer::Options{
        .server = pulse->address(),
        .onFirstBuffer = [](rz::ClipPlayer::ClipId) { firstBuffer = Clock::now().time_since_epoch().count(); }});
    for (const char* name : {"lang.mp3", "lang.wav"}) {
        benchmark::RegisterBenchmark((std::string("playReturns/20min/") + name).c_str(), playReturns, name)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
        benchmark::RegisterBenchmark((std::string("playToFirstBuffer/20min/") + name).c_str(), playToFirstBuffer, name)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    clips.reset();
    folder.reset();
    pulse.reset();
    return 0;
}
