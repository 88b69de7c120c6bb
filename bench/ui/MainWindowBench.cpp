// The main window over 10,000 contacts and 100,000 history rows, offscreen with Qt Quick's
// software renderer: from loading the window to its first frame (target: at most 400 ms), and
// from a section change to the new page's first frame (target: at most 50 ms).
#include "app/ReziziRizaApp.h"
#include "app/ThemeSettings.h"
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

// The four shared objects and the shell as the program makes them, the store filled once.
struct World {
    World()
    {
        rz::PhoneStore::Environment environment;
        environment.directory = rz::PhoneStore::directory(false);
        environment.preferences = &rz::Showcase::defaults();
        environment.temporaryFolder = QString::fromStdString(temporary.path().string());
        store = std::make_unique<rz::PhoneStore>(std::move(environment));

        const rz::TimePoint now = store->now();
        QList<rz::Contact> contacts;
        for (int i = 0; i < 10000; ++i) {
            rz::Contact c;
            c.firstName = QStringLiteral("Vorname%1").arg(i);
            c.lastName = QStringLiteral("Nachname%1").arg(i % 977);
            c.phone = QStringLiteral("030 %1").arg(1000000 + i);
            c.favorite = i % 50 == 0;
            contacts.append(c);
        }
        store->setContacts(contacts);
        QList<rz::CallRecord> calls;
        for (int i = 0; i < 100000; ++i) {
            rz::CallRecord row;
            row.number = QStringLiteral("030 %1").arg(1000000 + i % 20000);
            row.direction = i % 3 == 0 ? rz::CallDirection::missed : rz::CallDirection::incoming;
            row.startedAt = now - 60.0 * i;
            row.duration = i % 300;
            calls.append(row);
        }
        store->setCalls(calls);
        store->setHistorySeenAt(now - 3600);
        store->flush();
        rz::Showcase::defaults().setBool(QStringLiteral("setupCompleted"), true);

        rz::FritzBoxSync::Environment router;
        router.preferences = &rz::Showcase::defaults();
        router.dataFolder = store->dataFolder();
        router.loadPassword = [] { return QString(); };
        router.savePassword = [](const QString&) {};
        fritzBox = std::make_unique<rz::FritzBoxSync>(std::move(router));
        theme = std::make_unique<rz::ThemeSettings>(rz::Showcase::defaults());
        phone = std::make_unique<rz::test::TestPhone>(rz::Showcase::defaults(), [this] { return store->now(); });
        rz::SharedObjects::set({store.get(), theme.get(), fritzBox.get(), &phone->controller()});
        app = std::make_unique<rz::ReziziRizaApp>(
            rz::ReziziRizaApp::Objects{store.get(), &phone->controller(), fritzBox.get(), theme.get()},
            QDBusConnection(QStringLiteral("none")),
            [](bool dark, const QColor& accent) { return dark ? rz::AppPalette::dark(accent) : rz::AppPalette::light(accent); });
    }

    rz::test::XdgSandbox xdg;
    rz::test::TempDir temporary{"rz-bench-ui"};
    std::unique_ptr<rz::PhoneStore> store;
    std::unique_ptr<rz::test::TestPhone> phone;
    std::unique_ptr<rz::FritzBoxSync> fritzBox;
    std::unique_ptr<rz::ThemeSettings> theme;
    std::unique_ptr<rz::ReziziRizaApp> app;
};

World& world()
{
    static World shared;
    return shared;
}

// Runs the event loop until the window has shown a new frame; false after 5 s without one.
bool waitForFrame(QQuickWindow* window)
{
    QEventLoop loop;
    bool swapped = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return swapped;
}

QQuickWindow* mainWindow(QQmlApplicationEngine& engine)
{
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
}

void BM_MainWindowToFirstFrame(benchmark::State& state)
{
    world();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl(QStringLiteral("qrc:/ReziziRiza/Main/Main.qml")));
        QQuickWindow* window = mainWindow(engine);
        if (!window || !waitForFrame(window)) {
            state.SkipWithError("the main window showed no frame");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["target_ms"] = 400;
}
BENCHMARK(BM_MainWindowToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SectionSwitchToFirstFrame(benchmark::State& state)
{
    world();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/ReziziRiza/Main/Main.qml")));
    QQuickWindow* window = mainWindow(engine);
    if (!window || !waitForFrame(window)) {
        state.SkipWithError("the main window showed no frame");
        return;
    }
    const QStringList sections = {QStringLiteral("favorites"), QStringLiteral("contacts"), QStringLiteral("history"),
                                  QStringLiteral("messages"), QStringLiteral("dial"), QStringLiteral("settings"),
                                  QStringLiteral("overview")};
    int next = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        world().app->setSection(sections[next++ % sections.size()]);
        if (!waitForFrame(window)) {
            state.SkipWithError("no frame after a section change");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_SectionSwitchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(70);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
