// The overview page over 100,000 history rows and 10,000 contacts, offscreen with Qt Quick's
// software renderer: from loading the page to its first frame (target: at most 200 ms), from a
// new history row to the frame that shows it (target: at most 16 ms), and the tray's panel
// from opening to its first frame (target: at most 50 ms).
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
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

using rz::bench::timeToNextFrame;
using rz::bench::waitForFrame;

// The four shared objects and the shell, the store filled once: 10,000 contacts (every 50th a
// favourite) and 100,000 calls, the newest of today, a third missed, every 40th wanting a
// callback.
struct World : rz::bench::UiBenchRig {
    World()
        : UiBenchRig("rz-bench-overview")
    {
        openStore();

        const rz::TimePoint now = store->now();
        QList<rz::Contact> contacts = numberedContacts(10000);
        for (qsizetype i = 0; i < contacts.size(); i += 50)
            contacts[i].favorite = true;
        store->setContacts(contacts);
        QList<rz::CallRecord> calls = numberedCalls(100000, now);
        for (qsizetype i = 0; i < calls.size(); i += 40)
            calls[i].callbackNeeded = true;
        store->setCalls(calls);
        store->setHistorySeenAt(now - 3600);
        store->flush();

        shareObjects();
        startShell();
        engine.addImportPath(QStringLiteral("qrc:/"));
    }

    QQmlEngine engine;
};

World& world()
{
    static World shared;
    return shared;
}

// The overview page in a window of the main window's size, as the shell shows it.
const QByteArray overviewWindow = R"(
import QtQuick
import ReziziRiza.Overview
Window {
    width: 1000
    height: 680
    visible: true
    OverviewView { anchors.fill: parent }
}
)";

std::unique_ptr<QQuickWindow> makeWindow(const QByteArray& source, const QUrl& url)
{
    QQmlComponent component(&world().engine);
    if (url.isEmpty())
        component.setData(source, QUrl(QStringLiteral("qrc:/bench/OverviewWindow.qml")));
    else
        component.loadUrl(url);
    return std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow*>(component.create()));
}

void BM_OverviewToFirstFrame(benchmark::State& state)
{
    world();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QQuickWindow> window = makeWindow(overviewWindow, {});
        if (!window || !waitForFrame(window.get())) {
            state.SkipWithError("the overview showed no frame");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["target_ms"] = 200;
}
BENCHMARK(BM_OverviewToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OverviewAfterANewHistoryRow(benchmark::State& state)
{
    World& w = world();
    std::unique_ptr<QQuickWindow> window = makeWindow(overviewWindow, {});
    if (!window || !waitForFrame(window.get())) {
        state.SkipWithError("the overview showed no frame");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        rz::CallRecord row;
        row.number = QStringLiteral("030 %1").arg(2000000 + n);
        row.direction = ++n % 2 ? rz::CallDirection::missed : rz::CallDirection::outgoing;
        row.startedAt = w.store->now();
        row.callbackNeeded = true;
        if (!timeToNextFrame(state, window.get(), [&] { w.store->insertCall(row); }, "no frame after a new history row"))
            return;
    }
    state.counters["target_ms"] = 16;
}
BENCHMARK(BM_OverviewAfterANewHistoryRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The tray's window as the shell opens it, its panel made afresh each time.
void BM_TrayPanelOpenToFirstFrame(benchmark::State& state)
{
    world();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QQuickWindow> window = makeWindow({}, QUrl(QStringLiteral("qrc:/ReziziRiza/Main/TrayPopup.qml")));
        if (!window) {
            state.SkipWithError("the tray's window did not load");
            return;
        }
        window->show();
        if (!waitForFrame(window.get())) {
            state.SkipWithError("the tray's window showed no frame");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_TrayPanelOpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return rz::bench::runOffscreen(argc, argv);
}
