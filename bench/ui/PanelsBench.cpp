// The main thread's cost of the shared panels' periodic work: one refresh of the call
// diagnostics (the lines of a busy call plus the last 8 of a full 300-entry SIP log, copied
// from a real SIP client under its log lock) and one tick of the level meter. Targets: at
// most 2 ms and 0.5 ms.
#include "sip/SIPClient.h"
#include "ui/shared/CallDiagnosticsModel.h"
#include "ui/shared/MicMeterModel.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace rz;

// 300 logged messages of the sizes a FRITZ!Box exchange has (INVITEs with SDP, 200s, OPTIONS).
std::vector<SIPLogEntry> fullLog()
{
    std::vector<SIPLogEntry> entries;
    const std::string body(900, 'x');
    for (int n = 0; n < 300; ++n)
        entries.push_back({"4F1C2A9E-0000-4000-8000-" + std::to_string(100000000000 + n), std::chrono::system_clock::now(),
                           n % 2 == 0, n % 2 == 0 ? "INVITE" : "200 OK · INVITE", body});
    return entries;
}

CallDiagnostics busyCall()
{
    CallDiagnostics d;
    d.codec = "G.722 HD (16 kHz)";
    d.localRTP = "192.168.178.20:40000";
    d.remoteRTP = "192.168.178.1:7078";
    d.lastSource = "192.168.178.1:7078";
    d.packetsSent = d.packetsReceived = 90000;
    d.packetsConcealed = 12;
    d.packetsIgnored = 3;
    d.jitterMs = 4.2;
    d.microphonePermission = "erlaubt";
    d.automaticSwitching = "nicht verfügbar";
    d.audio.inputDevice = d.audio.outputDevice = "USB-Headset";
    d.audio.inputSampleRate = d.audio.outputSampleRate = 48000;
    d.audio.planReason = "Headset erkannt: keine Echounterdrückung nötig";
    d.audio.buffersPlayed = 90000;
    return d;
}

std::shared_ptr<SIPClient> clientWithFullLog()
{
    SIPClient::Environment environment;
    environment.mainThread = [](std::function<void()> work) { work(); };
    auto client = SIPClient::create([](const SIPEvent&) {}, environment);
    client->setLogEntries(fullLog());
    return client;
}

void DiagnosticsRefresh(benchmark::State& state)
{
    auto client = clientWithFullLog();
    const CallDiagnostics diagnostics = busyCall();
    CallDiagnosticsModel model;
    model.setSource([&] {
        return CallDiagnosticsModel::Snapshot{diagnostics,
                                              {RegistrationStatus::registered(), PhoneCallState::connected("0301234")},
                                              client->logEntries()};
    });
    for (auto _ : state) {
        model.refresh();
        benchmark::DoNotOptimize(model.rows().size());
    }
}
BENCHMARK(DiagnosticsRefresh)->Unit(benchmark::kMicrosecond);

void MeterTick(benchmark::State& state)
{
    AudioIO::Stats stats;
    stats.inputDevice = "USB-Headset";
    stats.inputSampleRate = 48000;
    stats.inputChannels = 1;
    MicMeterModel model;
    int n = 0;
    // A level that changes on every tick, as a speaking voice does.
    model.setSource([&]() -> std::optional<AudioIO::Stats> {
        stats.peakDB = -30.0f + float(++n % 20);
        stats.rmsDB = stats.peakDB - 10;
        return stats;
    });
    for (auto _ : state) {
        model.tick();
        benchmark::DoNotOptimize(model.bar());
    }
}
BENCHMARK(MeterTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
