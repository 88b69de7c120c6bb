#pragma once

// What the window benchmarks share: the shared objects and the shell as the program makes
// them (each benchmark fills the store in between), waiting for a window's next frame, and a
// main() that runs offscreen with Qt Quick's software renderer.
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

#include <functional>
#include <memory>

namespace rz::bench {

// The objects in the order the program makes them; a benchmark's world derives from it and
// calls the steps it needs.
struct UiBenchRig {
    explicit UiBenchRig(const char* temporaryName)
        : temporary(temporaryName)
    {
    }

    // The store on the sandboxed data folder, empty.
    void openStore()
    {
        PhoneStore::Environment environment;
        environment.directory = PhoneStore::directory(false);
        environment.preferences = &Showcase::defaults();
        environment.temporaryFolder = QString::fromStdString(temporary.path().string());
        store = std::make_unique<PhoneStore>(std::move(environment));
    }

    // `count` contacts "Vorname<i> Nachname<i mod 977>" (a last name names about ten of them)
    // with the numbers "030 <1000000 + numberStep·i>": a step of 2 leaves every other number
    // to callers who are no contact.
    static QList<Contact> numberedContacts(int count, int numberStep = 1)
    {
        QList<Contact> contacts;
        contacts.reserve(count);
        for (int i = 0; i < count; ++i) {
            Contact c;
            c.firstName = QStringLiteral("Vorname%1").arg(i);
            c.lastName = QStringLiteral("Nachname%1").arg(i % 977);
            c.phone = QStringLiteral("030 %1").arg(1000000 + numberStep * i);
            contacts.append(c);
        }
        return contacts;
    }

    // `count` calls a minute apart back from `now`, from 20,000 numbers "030 <1000000 + …>",
    // every third one missed, the others answered and up to five minutes long.
    static QList<CallRecord> numberedCalls(int count, TimePoint now)
    {
        QList<CallRecord> calls;
        calls.reserve(count);
        for (int i = 0; i < count; ++i) {
            CallRecord row;
            row.number = QStringLiteral("030 %1").arg(1000000 + i % 20000);
            row.direction = i % 3 == 0 ? CallDirection::missed : CallDirection::incoming;
            row.startedAt = now - 60.0 * i;
            row.duration = i % 300;
            calls.append(row);
        }
        return calls;
    }

    // The router's sync, the theme and the phone, handed to QML as the shared objects.
    void shareObjects()
    {
        FritzBoxSync::Environment router;
        router.preferences = &Showcase::defaults();
        router.dataFolder = store->dataFolder();
        router.loadPassword = [] { return QString(); };
        router.savePassword = [](const QString&) {};
        fritzBox = std::make_unique<FritzBoxSync>(std::move(router));
        theme = std::make_unique<ThemeSettings>(Showcase::defaults());
        phone = std::make_unique<test::TestPhone>(Showcase::defaults(), [this] { return store->now(); });
        SharedObjects::set({store.get(), theme.get(), fritzBox.get(), &phone->controller()});
    }

    // The shell over the shared objects, without a bus.
    void startShell()
    {
        app = std::make_unique<ReziziRizaApp>(
            ReziziRizaApp::Objects{store.get(), &phone->controller(), fritzBox.get(), theme.get()},
            QDBusConnection(QStringLiteral("none")),
            [](bool dark, const QColor& accent) { return dark ? AppPalette::dark(accent) : AppPalette::light(accent); });
    }

    test::XdgSandbox xdg;
    test::TempDir temporary;
    std::unique_ptr<PhoneStore> store;
    std::unique_ptr<test::TestPhone> phone;
    std::unique_ptr<FritzBoxSync> fritzBox;
    std::unique_ptr<ThemeSettings> theme;
    std::unique_ptr<ReziziRizaApp> app;
};

// Runs the event loop until the window has shown a new frame; false after 5 s without one.
inline bool waitForFrame(QQuickWindow* window)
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

// Times `change` to the window's next frame as the iteration's time; false, with the
// benchmark told `failure`, when no frame comes.
inline bool timeToNextFrame(benchmark::State& state, QQuickWindow* window, const std::function<void()>& change,
                            const char* failure)
{
    QElapsedTimer clock;
    clock.start();
    change();
    if (!waitForFrame(window)) {
        state.SkipWithError(failure);
        return false;
    }
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    return true;
}

// The main window loaded into `engine` and shown with its first frame, or null.
inline QQuickWindow* showMainWindow(QQmlApplicationEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/ReziziRiza/Main/Main.qml")));
    QQuickWindow* window
        = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    return window && waitForFrame(window) ? window : nullptr;
}

// The benchmarks' main(): offscreen, Qt Quick's software renderer, the Fusion style.
inline int runOffscreen(int argc, char** argv)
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

} // namespace rz::bench
