// The program's start under Xvfb: from the start of its process to its first frame, and its
// memory after ten idle seconds, in normal and in presentation mode. Targets: the first frame
// at most 1 s after the start; private memory (RssAnon) at most 80 MB. The total resident
// memory is printed beside it: it depends on the graphics stack (Mesa's software OpenGL alone
// maps about 100 MB of libraries; without a graphics card the program draws with Qt Quick's
// software renderer).
#include "support/TempDir.h"
#include "support/qt/PrivateBus.h"
#include "support/qt/XvfbDisplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A value of /proc/<pid>/status in kB.
double statusKilobytes(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s*(\\d+) kB").arg(QString::fromLatin1(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

void startup(benchmark::State& state, bool presentation)
{
    static rz::test::XvfbDisplay display;
    static rz::test::PrivateBus bus(rz::test::PrivateBus::quietConfig());
    if (display.name().isEmpty() || bus.address().isEmpty()) {
        state.SkipWithError("Xvfb or dbus-daemon did not start");
        return;
    }
    double firstFrameSum = 0, anonSum = 0, totalSum = 0;
    for (auto _ : state) {
        rz::test::TempDir home("rz-bench-home");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((home / "config").string()));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((home / "data").string()));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(home.path().string()));
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/rz-no-pulse"));
        environment.insert(QStringLiteral("RZ_STARTUP_TRACE"), QStringLiteral("1"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess program;
        program.setProcessEnvironment(environment);
        const QStringList arguments = presentation ? QStringList{QStringLiteral("-TamberShowcase")} : QStringList{};
        const qint64 started = monotonicNanoseconds();
        program.start(QStringLiteral(RZ_PROGRAM), arguments);
        QByteArray errors;
        qint64 firstFrame = -1;
        QDeadlineTimer deadline(20000);
        while (firstFrame < 0 && !deadline.hasExpired() && program.state() != QProcess::NotRunning) {
            program.waitForReadyRead(50);
            errors += program.readAllStandardError();
            const qsizetype at = errors.indexOf("first-frame-monotonic-ns=");
            if (at >= 0 && errors.indexOf('\n', at) > at)
                firstFrame = errors.mid(at + 25, errors.indexOf('\n', at) - at - 25).toLongLong();
        }
        if (firstFrame < 0) {
            state.SkipWithError("no first frame within 20 s");
            program.kill();
            program.waitForFinished(3000);
            break;
        }
        const double seconds = double(firstFrame - started) / 1e9;
        state.SetIterationTime(seconds);
        firstFrameSum += seconds * 1000;
        // Ten idle seconds, then its memory.
        QThread::sleep(10);
        anonSum += statusKilobytes(program.processId(), "RssAnon") / 1024;
        totalSum += statusKilobytes(program.processId(), "VmRSS") / 1024;
        program.terminate();
        if (!program.waitForFinished(3000))
            program.kill();
        program.waitForFinished(1000);
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["first_frame_ms"] = firstFrameSum / n;
        state.counters["rss_anon_MB"] = anonSum / n;
        state.counters["rss_total_MB"] = totalSum / n;
    }
}

void BM_StartupNormal(benchmark::State& state)
{
    startup(state, false);
}
void BM_StartupPresentation(benchmark::State& state)
{
    startup(state, true);
}

BENCHMARK(BM_StartupNormal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupPresentation)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
