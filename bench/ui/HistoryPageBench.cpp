// The call history page over 100,000 rows (and 10,000 contacts), in the main window offscreen
// with Qt Quick's software renderer: from choosing the section to the page's first frame
// (target: at most 300 ms), one keystroke of a search to the next frame (at most 30 ms), and
// exporting every row into a CSV file (at most 1 s).
#include "app/ReziziRizaApp.h"
#include "app/ThemeSettings.h"
#include "platform/desktop/Preferences.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/showcase/Showcase.h"
#include "support/TempDir.h"
#include "support/calls/TestPhone.h"
#include "support/qt/XdgSandbox.h"
#include "ui/main/ExportFileChooser.h"
#include "ui/main/HistoryCalendar.h"
#include "ui/main/HistoryExport.h"
#include "ui/main/HistoryRows.h"
#include "ui/shared/AppPalette.h"
#include "ui/shared/SharedObjects.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

// The save dialog answers with one file of the benchmark's folder.
class FixedChooser : public rz::ExportFileChooser {
public:
    explicit FixedChooser(QString path)
        : path_(std::move(path))
    {
    }
    std::optional<QString> chooseSaveLocation(const QString&, const QString&) override { return path_; }

private:
    QString path_;
};

// The shared objects and the shell as the program makes them, the store filled once: a
// history of 100,000 rows over 70 days, a fifth with a memo, some with notes and callbacks,
// 20,000 callers of whom half are contacts.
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
            c.phone = QStringLiteral("030 %1").arg(1000000 + 2 * i);
            contacts.append(c);
        }
        store->setContacts(contacts);
        QList<rz::CallRecord> calls;
        for (int i = 0; i < 100000; ++i) {
            rz::CallRecord row;
            row.number = QStringLiteral("030 %1").arg(1000000 + i % 20000);
            row.contactName = QStringLiteral("Anrufer %1").arg(i % 20000);
            row.direction = i % 3 == 0 ? rz::CallDirection::missed : rz::CallDirection::incoming;
            row.startedAt = now - 60.0 * i;
            row.duration = i % 300;
            if (i % 5 == 0)
                row.memo = QStringLiteral("Rückfrage zum Angebot %1; bitte \"dringend\" melden").arg(i);
            if (i % 7 == 0)
                row.note = QStringLiteral("Nachricht hinterlassen");
            if (i % 11 == 0)
                row.callbackNeeded = true;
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
        rz::SharedObjects::set({store.get(), theme.get(), fritzBox.get(), &phone->controller()});
        app = std::make_unique<rz::ReziziRizaApp>(
            rz::ReziziRizaApp::Objects{store.get(), &phone->controller(), fritzBox.get(), theme.get()},
            QDBusConnection(QStringLiteral("none")),
            [](bool dark, const QColor& accent) { return dark ? rz::AppPalette::dark(accent) : rz::AppPalette::light(accent); });
    }

    rz::test::XdgSandbox xdg;
    rz::test::TempDir temporary{"rz-bench-history"};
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

// The main window, shown with its first frame, or null.
QQuickWindow* showMainWindow(QQmlApplicationEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/ReziziRiza/Main/Main.qml")));
    QQuickWindow* window
        = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    return window && waitForFrame(window) ? window : nullptr;
}

void BM_HistoryPageToFirstFrame(benchmark::State& state)
{
    world();
    QQmlApplicationEngine engine;
    QQuickWindow* window = showMainWindow(engine);
    if (!window) {
        state.SkipWithError("the main window showed no frame");
        return;
    }
    for (auto _ : state) {
        world().app->setSection(QStringLiteral("dial"));
        if (!waitForFrame(window)) {
            state.SkipWithError("no frame after leaving the history");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        world().app->setSection(QStringLiteral("history"));
        if (!waitForFrame(window)) {
            state.SkipWithError("the history page showed no frame");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_HistoryPageToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Typing "Nachname12" letter by letter into the sidebar's search, and deleting it again: each
// keystroke to the next frame of the page.
void BM_HistorySearchKeystroke(benchmark::State& state)
{
    world();
    QQmlApplicationEngine engine;
    QQuickWindow* window = showMainWindow(engine);
    if (!window) {
        state.SkipWithError("the main window showed no frame");
        return;
    }
    world().app->setSection(QStringLiteral("history"));
    waitForFrame(window);
    QObject* content = window->findChild<QObject*>(QStringLiteral("contentView"));
    if (!content) {
        state.SkipWithError("no content view");
        return;
    }
    const QString word = QStringLiteral("Nachname12");
    QStringList texts;
    for (int i = 1; i <= word.size(); ++i)
        texts.append(word.left(i));
    for (int i = word.size() - 1; i >= 0; --i)
        texts.append(word.left(i));
    int next = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        content->setProperty("search", texts.at(next++ % texts.size()));
        if (!waitForFrame(window)) {
            state.SkipWithError("no frame after a keystroke");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["target_ms"] = 30;
}
BENCHMARK(BM_HistorySearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// The same keystrokes on the page's rows alone, without drawing.
void BM_HistoryRowsSearch(benchmark::State& state)
{
    world();
    rz::HistoryRows rows;
    const QString word = QStringLiteral("Nachname12");
    int next = 0;
    for (auto _ : state) {
        rows.setSearch(word.left(1 + next++ % word.size()));
        benchmark::DoNotOptimize(rows.rowCount());
    }
    state.counters["target_ms"] = 30;
}
BENCHMARK(BM_HistoryRowsSearch)->Unit(benchmark::kMillisecond)->Iterations(30);

// Every row of the history (no filter, no search) into a CSV file, as "Exportieren" writes it.
void BM_HistoryExportAllRows(benchmark::State& state)
{
    world();
    const QString file = QDir(QString::fromStdString(world().temporary.path().string())).filePath(QStringLiteral("alle.csv"));
    rz::HistoryExport::setChooser(std::make_shared<FixedChooser>(file));
    rz::HistoryRows rows;
    rz::HistoryExport exporter;
    exporter.setOwnRows(&rows);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!exporter.run()) {
            state.SkipWithError(exporter.error().toStdString().c_str());
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = rows.rowCount();
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
    state.counters["target_ms"] = 1000;
    rz::HistoryExport::setChooser(nullptr);
}
BENCHMARK(BM_HistoryExportAllRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("LANG", "de_DE.UTF-8");
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
