// The main window over 10,000 contacts and 100,000 history rows, offscreen with Qt Quick's
// software renderer: from loading the window to its first frame (target: at most 400 ms), and
// from a section change to the new page's first frame (target: at most 50 ms).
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

namespace {

using rz::bench::showMainWindow;
using rz::bench::timeToNextFrame;

// The four shared objects and the shell as the program makes them, the store filled once.
struct World : rz::bench::UiBenchRig {
    World()
        : UiBenchRig("rz-bench-ui")
    {
        openStore();

        const rz::TimePoint now = store->now();
        QList<rz::Contact> contacts = numberedContacts(10000);
        // Marks indexes 0, 50, 100 and so on up to 9950, so 200 of the 10,000 contacts are
        // favorites.
        for (qsizetype i = 0; i < contacts.size(); i += 50)
            contacts[i].favorite = true;
        store->setContacts(contacts);
        store->setCalls(numberedCalls(100000, now));
        store->setHistorySeenAt(now - 3600);
        store->flush();
        rz::Showcase::defaults().setBool(QStringLiteral("setupCompleted"), true);

        // Comes after the store is filled, so the shared objects and the shell start on the full
        // data.
        shareObjects();
        startShell();
    }
};

World& world()
{
    // Built on the first call and kept until the process ends, so both benchmarks work on the same
    // store and it is filled only once.
    static World shared;
    return shared;
}

void BM_MainWindowToFirstFrame(benchmark::State& state)
{
    // Called before the loop so that filling the store does not count towards the first iteration.
    world();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // A new engine per iteration makes each one load the window from scratch. It is destroyed
        // at the end of the loop body, after the clock was read, so tearing it down is not
        // measured.
        QQmlApplicationEngine engine;
        QQuickWindow* window = showMainWindow(engine);
        if (!window) {
            state.SkipWithError("the main window showed no frame");
            return;
        }
        // Manual time is given in seconds: 400,000,000 ns becomes 0.4, reported as 400 ms.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    // Only printed beside the result; a slower run does not fail.
    state.counters["target_ms"] = 400;
}
BENCHMARK(BM_MainWindowToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SectionSwitchToFirstFrame(benchmark::State& state)
{
    world();
    QQmlApplicationEngine engine;
    QQuickWindow* window = showMainWindow(engine);
    if (!window) {
        state.SkipWithError("the main window showed no frame");
        return;
    }
    // No section follows itself, not even from the last back to the first, so each step after the
    // first is a real change of page.
    const QStringList sections = {QStringLiteral("favorites"), QStringLiteral("contacts"), QStringLiteral("history"),
                                  QStringLiteral("messages"), QStringLiteral("dial"), QStringLiteral("settings"),
                                  QStringLiteral("overview")};
    int next = 0;
    for (auto _ : state) {
        const bool framed = timeToNextFrame(
            state, window, [&] { world().app->setSection(sections[next++ % sections.size()]); }, "no frame after a section change");
        if (!framed)
            return;
    }
    state.counters["target_ms"] = 50;
}
// 70 iterations are ten rounds through the seven sections.
BENCHMARK(BM_SectionSwitchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(70);

} // namespace

int main(int argc, char** argv)
{
    return rz::bench::runOffscreen(argc, argv);
}
