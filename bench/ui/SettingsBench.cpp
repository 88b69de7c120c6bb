// The settings over large data (10,000 contacts, 500 of them VIPs, 5,000 router phone book
// entries, 100,000 history rows), offscreen with Qt Quick's software renderer: the settings
// section to the home's first frame (target: at most 50 ms, a section change), the telephone
// page opened from the home to its first frame (target: at most 50 ms), and one keystroke in
// a field of the account while the home with its summaries lives below the page (target:
// inside one frame, 16 ms).
#include "UiBenchRig.h"

#include "app/ReziziRizaApp.h"
#include "app/ThemeSettings.h"
#include "platform/desktop/Preferences.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/account/SIPAccountObject.h"
#include "store/showcase/Showcase.h"
#include "support/TempDir.h"
#include "support/calls/TestPhone.h"
#include "support/qt/XdgSandbox.h"
#include "ui/settings/SettingsHome.h"
#include "ui/settings/SettingsPage.h"
#include "ui/shared/AppPalette.h"
#include "ui/shared/SharedObjects.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <optional>

#include <benchmark/benchmark.h>

namespace {

using rz::bench::waitForFrame;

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
            c.vip = i % 20 == 0;
            contacts.append(c);
        }
        store->setContacts(contacts);
        QList<rz::Contact> box;
        for (int i = 0; i < 5000; ++i) {
            rz::Contact c;
            c.firstName = QStringLiteral("Router%1").arg(i);
            c.phone = QStringLiteral("089 %1").arg(2000000 + i);
            c.boxIdentifier = QStringLiteral("pb0-%1").arg(i);
            box.append(c);
        }
        store->setBoxContacts(box);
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
        phone->controller().setStore(store.get());
        rz::SharedObjects::set({store.get(), theme.get(), fritzBox.get(), &phone->controller()});
        app = std::make_unique<rz::ReziziRizaApp>(
            rz::ReziziRizaApp::Objects{store.get(), &phone->controller(), fritzBox.get(), theme.get()},
            QDBusConnection(QStringLiteral("none")),
            [](bool dark, const QColor& accent) { return dark ? rz::AppPalette::dark(accent) : rz::AppPalette::light(accent); });
    }

    rz::test::XdgSandbox xdg;
    rz::test::TempDir temporary{"rz-bench-settings"};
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


// An item of the visual tree by its object name (the stack's pages are no QObject children of
// the window).
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}


void BM_SettingsHomeToFirstFrame(benchmark::State& state)
{
    world();
    QQmlApplicationEngine engine;
    QQuickWindow* window = rz::bench::showMainWindow(engine);
    if (!window) {
        state.SkipWithError("the main window showed no frame");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        world().app->setSection(QStringLiteral("overview"));
        waitForFrame(window);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        world().app->setSection(QStringLiteral("settings"));
        if (!waitForFrame(window)) {
            state.SkipWithError("no frame after the settings were chosen");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_SettingsHomeToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PhonePageToFirstFrame(benchmark::State& state)
{
    world();
    QQmlApplicationEngine engine;
    QQuickWindow* window = rz::bench::showMainWindow(engine);
    if (!window) {
        state.SkipWithError("the main window showed no frame");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        world().app->setSection(QStringLiteral("overview"));
        waitForFrame(window);
        world().app->setSection(QStringLiteral("settings"));
        waitForFrame(window);
        QObject* home = findItem(window->contentItem(), QStringLiteral("page-settings"));
        state.ResumeTiming();
        if (!home) {
            state.SkipWithError("no settings home");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(home, "openPage", Q_ARG(QVariant, QVariant(int(rz::SettingsPage::phone))));
        if (!waitForFrame(window) || !findItem(window->contentItem(), QStringLiteral("phoneSettings"))) {
            state.SkipWithError("the telephone page showed no frame");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_PhonePageToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// One keystroke in the account's user name: the account stored (in memory; the preference
// file follows on its writer thread, once per burst) and, with the home alive below the page,
// every summary worked out again. Target: well inside one frame (16 ms); the summaries' share is the
// difference to the keystroke without a home.
void keystrokes(benchmark::State& state, bool withHome)
{
    world();
    std::optional<rz::SettingsHome> home;
    int recomputed = 0;
    if (withHome) {
        home.emplace();
        QObject::connect(&*home, &rz::SettingsHome::summariesChanged, [&] { ++recomputed; });
    }
    rz::SIPAccountObject* account = world().phone->controller().accountObject();
    int n = 0;
    for (auto _ : state)
        account->setUsername(QStringLiteral("buero%1").arg(n++ % 100));
    if (withHome && recomputed < int(state.iterations()))
        state.SkipWithError("the summaries did not follow the account");
    state.counters["target_ms"] = 16;
}

void BM_AccountKeystroke(benchmark::State& state)
{
    keystrokes(state, false);
}
BENCHMARK(BM_AccountKeystroke)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_AccountKeystrokeWithTheHomesSummaries(benchmark::State& state)
{
    keystrokes(state, true);
}
BENCHMARK(BM_AccountKeystrokeWithTheHomesSummaries)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return rz::bench::runOffscreen(argc, argv);
}
