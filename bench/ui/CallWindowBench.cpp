// The call window offscreen with Qt Quick's software renderer, in the main window the program
// loads: from the call turning to ringing to the call window's first frame (target: at most
// 150 ms), and the process's CPU time while a connected call with a waiting and a held party
// shows for ten seconds of the timers' ticks (target: at most 1 % of one core).
#include "UiBenchRig.h"
#include "app/ReziziRizaApp.h"
#include "app/look/ThemeSettings.h"
#include "platform/desktop/Preferences.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/showcase/Showcase.h"
#include "support/TempDir.h"
#include "support/calls/TestPhone.h"
#include "support/qt/XdgSandbox.h"
#include "support/ui/PhoneTestAPI.h"
#include "ui/call/CallWindowController.h"
#include "ui/shared/AppPalette.h"
#include "ui/shared/SharedObjects.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using rz::bench::waitForFrame;

// The shared objects and the shell as the program makes them; the caller has earlier calls,
// so the caller's information shows.
struct World : rz::bench::UiBenchRig {
    World()
        : UiBenchRig("rz-bench-call")
    {
        openStore();
        const rz::TimePoint now = store->now();
        QList<rz::CallRecord> calls;
        for (int i = 0; i < 10000; ++i) {
            rz::CallRecord row;
            row.number = QStringLiteral("030 %1").arg(1000000 + i % 500);
            row.direction = i % 3 == 0 ? rz::CallDirection::missed : rz::CallDirection::incoming;
            row.startedAt = now - 60.0 * i;
            row.memo = QStringLiteral("Notiz %1").arg(i);
            calls.append(row);
        }
        store->setCalls(calls);
        store->flush();
        rz::Showcase::defaults().setBool(QStringLiteral("setupCompleted"), true);

        shareObjects();
        startShell();
        api = std::make_unique<rz::test::PhoneTestAPI>(*phone);
    }

    std::unique_ptr<rz::test::PhoneTestAPI> api;
};

World& world()
{
    static World shared;
    return shared;
}

void runEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The main window as the program loads it, shown, with its first frame done.
std::unique_ptr<QQmlApplicationEngine> loadMainWindow()
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->load(QUrl(QStringLiteral("qrc:/ReziziRiza/Main/Main.qml")));
    auto* window = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
    if (!window || !waitForFrame(window))
        return nullptr;
    return engine;
}

void BM_RingingToCallWindowFirstFrame(benchmark::State& state)
{
    World& w = world();
    auto engine = loadMainWindow();
    if (!engine) {
        state.SkipWithError("the main window showed no frame");
        return;
    }
    rz::CallWindowController& host = rz::CallWindowController::shared();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        w.api->setCall(QStringLiteral("ringing"), QStringLiteral("030 1000007"), QStringLiteral("Erika Mustermann"));
        QQuickWindow* window = host.window();
        if (!window || !waitForFrame(window)) {
            state.SkipWithError("the call window showed no frame");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        w.api->setCall(QStringLiteral("idle"), QString());
        runEvents(20);
        state.ResumeTiming();
    }
    state.counters["target_ms"] = 150;
}
BENCHMARK(BM_RingingToCallWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The main window loaded (into `engine`) and the call window showing a connected call with a
// waiting and a held party; none, with the reason told to `state`, when a window showed no frame.
QQuickWindow* showCallWithWaitingAndHeld(benchmark::State& state, std::unique_ptr<QQmlApplicationEngine>& engine)
{
    World& w = world();
    engine = loadMainWindow();
    if (!engine) {
        state.SkipWithError("the main window showed no frame");
        return nullptr;
    }
    w.api->setCall(QStringLiteral("connected"), QStringLiteral("030 1000007"), QStringLiteral("Erika Mustermann"));
    w.api->setWaitingCaller(QStringLiteral("0171 5550101"), QStringLiteral("Max Beispiel"), true);
    w.api->setHeldCall(QStringLiteral("0171 5550102"), QStringLiteral("Otto Normal"), false, 42);
    QQuickWindow* window = rz::CallWindowController::shared().window();
    if (!window || !waitForFrame(window)) {
        state.SkipWithError("the call window showed no frame");
        return nullptr;
    }
    return window;
}

void BM_ConnectedCallTicksForTenSeconds(benchmark::State& state)
{
    World& w = world();
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = showCallWithWaitingAndHeld(state, engine);
    if (!window)
        return;
    runEvents(1500);  // settled: the first ticks and frames are done
    double share = 0;
    for (auto _ : state) {
        const double cpu = processSeconds();
        QElapsedTimer wall;
        wall.start();
        runEvents(10000);
        share = (processSeconds() - cpu) / (double(wall.nsecsElapsed()) / 1e9);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["core_percent"] = share * 100;
    state.counters["target_percent"] = 1;
    w.api->setCall(QStringLiteral("idle"), QString());
}
BENCHMARK(BM_ConnectedCallTicksForTenSeconds)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// One frame of the call window while a connected call has a waiting and a held party: from a
// change of the call (the microphone muted or unmuted) to the window's next frame, the path
// each change of a call takes from the controller to the screen.
void BM_CallWindowFrameWithWaitingAndHeld(benchmark::State& state)
{
    World& w = world();
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = showCallWithWaitingAndHeld(state, engine);
    if (!window)
        return;
    runEvents(500);
    bool muted = false;
    for (auto _ : state) {
        muted = !muted;
        if (!rz::bench::timeToNextFrame(state, window, [&] { w.api->setMuted(muted); }, "the call window showed no frame"))
            break;
    }
    w.api->setCall(QStringLiteral("idle"), QString());
}
BENCHMARK(BM_CallWindowFrameWithWaitingAndHeld)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    return rz::bench::runOffscreen(argc, argv);
}
