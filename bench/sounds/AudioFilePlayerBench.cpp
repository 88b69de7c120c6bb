// The audio-file player on a long recording (a 20-minute MP3 at 44.1 kHz and the same as a
// WAV): how long play() holds the main thread, and the time from play() to the first buffer
// written to the sound server, with the main thread's events running as in the program. The
// resident memory the playing file adds is reported beside the latter ("added_MB").
// Starts a private PulseAudio with a null sink for the run; the files are made with ffmpeg.
// Run: build/bench/sounds/bench_sounds_audio_file_player
#include "ClipServerRig.h"
#include "sounds/PulseAudioFilePlayback.h"
#include "sounds/SimpleAudioPlayer.h"
#include "support/TempDir.h"

#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

namespace {

using rz::bench::Clock;
using namespace std::chrono_literals;

constexpr int lengthSeconds = 20 * 60;

std::unique_ptr<rz::bench::ClipServerRig> rig;
std::unique_ptr<rz::test::TempDir> folder;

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
    return [] { return std::make_unique<rz::PulseAudioFilePlayback>(rig->clips); };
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
        rig->forgetFirstBuffer();
        const auto start = Clock::now();
        player.play(url);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!rig->waitForFirstBuffer(10s)) {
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
        rig->forgetFirstBuffer();
        const auto start = Clock::now();
        player.play(url);
        const auto firstBuffer = rig->waitForFirstBuffer(10s);
        if (!firstBuffer) {
            state.SkipWithError("no buffer was written");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*firstBuffer - start).count());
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
    rig = std::make_unique<rz::bench::ClipServerRig>();
    if (!rig->clips)
        return 1;
    folder = std::make_unique<rz::test::TempDir>("rz-bench-player");
    for (const char* name : {"lang.mp3", "lang.wav"}) {
        benchmark::RegisterBenchmark((std::string("playReturns/20min/") + name).c_str(), playReturns, name)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
        benchmark::RegisterBenchmark((std::string("playToFirstBuffer/20min/") + name).c_str(), playToFirstBuffer, name)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    folder.reset();
    rig.reset();
    return 0;
}
