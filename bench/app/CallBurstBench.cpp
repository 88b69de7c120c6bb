// A burst of callers against the real program: under Xvfb with openbox, a private PulseAudio,
// the password in a keyring on the session bus and a notification server of our own on it,
// sipp as the router registers the program, then sipp brings --calls callers (1,000) at
// --rate a second (100) from another port of the router's address, each giving up --ring ms
// (150) after the ringing; the ones the program turns away as busy only acknowledge that.
// Printed: the program's memory when idle and 10 s after the burst, its peak, the call
// windows ("Anruf") left then, the notifications and when the last came (counted from the
// burst's end; the watch ends after 15 quiet seconds, at most 150 s), and how long SIGTERM
// takes to end it and how it ended. With --term-after S the SIGTERM goes S seconds after the
// burst began, while it is in flight, and only that is measured.
//
// Not a Google Benchmark run. Run inside a session bus with a keyring:
//   dbus-run-session -- tests/support/with-keyring.sh build/bench/app/bench_app_call_burst
//       [--program PATH] [--calls N] [--rate N] [--ring MS] [--term-after S]
#include "app/ProgramRun.h"
#include "platform/desktop/FakeNotificationServer.h"
#include "platform/desktop/Preferences.h"
#include "sip/SippScenario.h"
#include "store/account/Keychain.h"
#include "support/CallSoundLines.h"
#include "support/PulseAudioServer.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/XdgSandbox.h"
#include "support/qt/XvfbDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>


namespace {

using namespace std::chrono_literals;
using rz::test::SippScenario;

// A value of /proc/<pid>/status in MB; -1 when the process is gone.
double statusMegabytes(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s*(\\d+) kB").arg(QString::fromLatin1(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : -1;
}

// Windows titled "Anruf": all of them, and those mapped.
struct CallWindows {
    int all = 0;
    int visible = 0;
};
CallWindows callWindows(const rz::test::XvfbDisplay& x)
{
    CallWindows windows;
    if (const std::optional<QString> found = x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                                               QStringLiteral("^Anruf$")}))
        windows.all = int(found->split(u'\n', Qt::SkipEmptyParts).size());
    windows.visible = int(x.visibleWindows(QStringLiteral("^Anruf$")).size());
    return windows;
}

// The program's signalling port, from the Contact of its REGISTER in the router's trace.
std::uint16_t contactPort(const SippScenario& router)
{
    static const QRegularExpression contact(QStringLiteral("Contact: <sip:[^@]*@127\\.0\\.0\\.1:([0-9]+)"));
    const QRegularExpressionMatch match = contact.match(QString::fromStdString(router.messages()));
    return match.hasMatch() ? std::uint16_t(match.captured(1).toUInt()) : 0;
}

struct Options {
    QString program = QStringLiteral(RZ_PROGRAM);
    int calls = 1000;
    int rate = 100;
    int ringMs = 150;
    std::optional<int> termAfter;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return std::nullopt;
        const char* value = argv[++i];
        if (name == "--program")
            options.program = QString::fromLocal8Bit(value);
        else if (name == "--calls")
            options.calls = std::max(1, std::atoi(value));
        else if (name == "--rate")
            options.rate = std::max(1, std::atoi(value));
        else if (name == "--ring")
            options.ringMs = std::max(0, std::atoi(value));
        else if (name == "--term-after")
            options.termAfter = std::max(0, std::atoi(value));
        else
            return std::nullopt;
    }
    return options;
}

// Sends SIGTERM and waits (bounded) for the end: how long it took and how it ended.
void terminate(QProcess& program, const char* when)
{
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(program.processId()), SIGTERM);
    rz::test::processEventsUntil([&] { return program.state() == QProcess::NotRunning || program.waitForFinished(5); }, 10s);
    if (program.state() != QProcess::NotRunning) {
        std::printf("SIGTERM %s: still running after 10 s\n", when);
        program.kill();
        program.waitForFinished(2000);
        return;
    }
    // A crash's exit code is the signal that ended it.
    const QString how = program.exitStatus() == QProcess::CrashExit
                            ? QStringLiteral("signal %1 (%2)").arg(program.exitCode()).arg(QString::fromLatin1(strsignal(program.exitCode())))
                            : QStringLiteral("exit %1").arg(program.exitCode());
    std::printf("SIGTERM %s: ended after %.2f s by %s\n", when, double(clock.elapsed()) / 1000, qPrintable(how));
}

} // namespace

int main(int argc, char** argv)
{
    const bool isolated = rz::test::PulseAudioServer::isolateThisProcess();
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s [--program PATH] [--calls N] [--rate N] [--ring MS] [--term-after S]\n", argv[0]);
        return 2;
    }
    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!isolated || bus.isEmpty()) {
        std::fprintf(stderr, "run inside dbus-run-session with tests/support/with-keyring.sh\n");
        return 2;
    }
    rz::test::XdgSandbox xdg;
    rz::test::TempDir runtime("rz-burst-runtime");
    rz::test::XvfbDisplay x;
    rz::test::PulseAudioServer pulse(rz::test::callSoundDevices);
    rz::test::FakeNotificationServer notifications;
    if (x.name().isEmpty() || !x.startWindowManager() || !pulse.running() || !notifications.start(bus)
        || !rz::Keychain::savePassword(QStringLiteral("secret"))) {
        std::fprintf(stderr, "Xvfb, openbox, PulseAudio, the notification server or the keyring did not start\n");
        return 1;
    }
    pulse.setDefaultSink("speakers");
    pulse.setDefaultSource("mic");

    SippScenario router("router-registers.xml", {{"@HOLD@", "600000"}}, 1, SippScenario::Trace::messages);
    if (!router.started()) {
        std::fprintf(stderr, "sipp does not start\n");
        return 1;
    }
    const QJsonObject prefs{
        {"setupCompleted", true},
        {"separateCallWindow", true},
        {"sipAccount", QJsonObject{{"username", "alice"}, {"registrar", "127.0.0.1"}, {"port", router.port},
                                   {"autoConnect", true}, {"displayName", "Alice"}, {"authName", ""}}},
    };
    rz::test::writeFile(rz::Preferences::domainPath(rz::Preferences::standardDomain()), QJsonDocument(prefs).toJson());

    QProcessEnvironment environment = rz::test::programEnvironment(x.name(), bus, QString::fromStdString(runtime.path().string()));
    for (const std::string& variable : pulse.environment()) {
        const auto equals = variable.find('=');
        const QString name = QString::fromStdString(variable.substr(0, equals));
        if (name == "PULSE_SERVER" || name == "PULSE_COOKIE")
            environment.insert(name, QString::fromStdString(variable.substr(equals + 1)));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(options->program, {});
    if (!program.waitForStarted(5000)) {
        std::fprintf(stderr, "%s does not start\n", qPrintable(options->program));
        return 1;
    }
    const qint64 pid = program.processId();
    std::uint16_t port = 0;
    rz::test::processEventsUntil([&] { return (port = contactPort(router)) != 0; }, 30s);
    if (port == 0 || x.waitForWindow(QStringLiteral("^ReziziRiza$"), 20s).isEmpty()) {
        std::fprintf(stderr, "the program did not register or show its window\n%s\n", router.log().c_str());
        program.kill();
        return 1;
    }
    rz::test::processEventsUntil([] { return false; }, 5s);
    const double idleRss = statusMegabytes(pid, "VmRSS");
    const double idleAnon = statusMegabytes(pid, "RssAnon");
    std::printf("%d callers at %d/s, each giving up %d ms after the ringing; program %s\n", options->calls, options->rate,
                options->ringMs, qPrintable(options->program));
    std::printf("idle: resident %.1f MB (private %.1f MB)\n", idleRss, idleAnon);
    std::fflush(stdout);

    QElapsedTimer clock;
    clock.start();
    SippScenario burst("caller-burst.xml", {{"@RING@", std::to_string(options->ringMs)}}, options->calls,
                       SippScenario::Caller{rz::test::freeUdpPort(), port, options->rate});
    if (!burst.started()) {
        std::fprintf(stderr, "the burst's sipp does not start\n");
        program.kill();
        return 1;
    }
    // Watches until `done`: the notifications (when each came), the peak memory and the
    // most call windows at once, sampled every half second.
    double peakRss = idleRss;
    int mostWindows = 0;
    qsizetype notified = 0;
    qint64 lastNotificationMs = -1;
    qint64 sampledMs = -1000;
    const auto watch = [&](const std::function<bool()>& done, std::chrono::milliseconds limit) {
        rz::test::processEventsUntil(
            [&] {
                if (notifications.notified.size() != notified) {
                    notified = notifications.notified.size();
                    lastNotificationMs = clock.elapsed();
                }
                if (clock.elapsed() - sampledMs >= 500) {
                    sampledMs = clock.elapsed();
                    peakRss = std::max(peakRss, statusMegabytes(pid, "VmRSS"));
                    mostWindows = std::max(mostWindows, callWindows(x).visible);
                }
                return done();
            },
            limit);
    };

    if (options->termAfter) {
        watch([&] { return clock.elapsed() >= *options->termAfter * 1000; }, std::chrono::seconds(*options->termAfter + 1));
        std::printf("%d s into the burst: resident %.1f MB, %d call windows shown at most, %lld notifications\n",
                    *options->termAfter, statusMegabytes(pid, "VmRSS"), mostWindows, static_cast<long long>(notified));
        terminate(program, "during the burst");
        burst.finish(30s);
        return 0;
    }

    int sipp = -1;
    watch([&] { return (sipp = burst.finish(0ms)) != -1; }, 60s);
    const qint64 burstEndMs = clock.elapsed();
    std::printf("the burst took %.1f s on the wire (sipp's exit %d)\n", double(burstEndMs) / 1000, sipp);
    watch([&] { return clock.elapsed() >= burstEndMs + 10000; }, 11s);
    const CallWindows left = callWindows(x);
    const double rss = statusMegabytes(pid, "VmRSS");
    std::printf("10 s after the burst: resident %.1f MB (%+.1f MB over idle; private %.1f MB), peak %.1f MB; "
                "call windows left: %d shown, %d in all; most shown at once: %d\n",
                rss, rss - idleRss, statusMegabytes(pid, "RssAnon"), peakRss, left.visible, left.all, mostWindows);
    std::fflush(stdout);
    watch([&] { return clock.elapsed() - std::max(lastNotificationMs, burstEndMs) >= 15000; }, 150s);
    const QJsonArray history = QJsonDocument::fromJson([&] {
                                   QFile calls(xdg.dataFolder() + QStringLiteral("/calls.json"));
                                   return calls.open(QIODevice::ReadOnly) ? calls.readAll() : QByteArray();
                               }()).array();
    std::printf("notifications: %lld, the last %.1f s after the burst's end; history rows: %lld\n",
                static_cast<long long>(notifications.notified.size()),
                lastNotificationMs < 0 ? 0.0 : double(lastNotificationMs - burstEndMs) / 1000,
                static_cast<long long>(history.size()));
    QStringList titles;
    for (const auto& n : notifications.notified)
        titles.append(n.summary);
    titles.removeDuplicates();
    std::printf("notification titles: %s\n", qPrintable(titles.mid(0, 5).join(QStringLiteral(" | "))));
    terminate(program, "after the burst");
    return 0;
}
