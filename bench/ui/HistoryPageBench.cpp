// The call history page over 100,000 rows (and 10,000 contacts), in the main window offscreen
// with Qt Quick's software renderer: from choosing the section to the page's first frame
// (target: at most 300 ms), one keystroke of a search to the next frame (at most 30 ms), and
// exporting every row into a CSV file (at most 1 s).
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

using rz::bench::showMainWindow;
using rz::bench::timeToNextFrame;
using rz::bench::waitForFrame;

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
struct World : rz::bench::UiBenchRig {
    World()
        : UiBenchRig("rz-bench-history")
    {
        openStore();

        const rz::TimePoint now = store->now();
        store->setContacts(numberedContacts(10000, 2));
        QList<rz::CallRecord> calls = numberedCalls(100000, now);
        for (qsizetype i = 0; i < calls.size(); ++i) {
            rz::CallRecord& row = calls[i];
            row.contactName = QStringLiteral("Anrufer %1").arg(i % 20000);
            if (i % 5 == 0)
                row.memo = QStringLiteral("Rückfrage zum Angebot %1; bitte \"dringend\" melden").arg(i);
            if (i % 7 == 0)
                row.note = QStringLiteral("Nachricht hinterlassen");
            if (i % 11 == 0)
                row.callbackNeeded = true;
        }
        store->setCalls(calls);
        store->flush();
        rz::Showcase::defaults().setBool(QStringLiteral("setupCompleted"), true);

        shareObjects();
        startShell();
    }
};

World& world()
{
    static World shared;
    return shared;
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
        const bool framed = timeToNextFrame(
            state, window, [&] { world().app->setSection(QStringLiteral("history")); }, "the history page showed no frame");
        if (!framed)
            return;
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
        const bool framed = timeToNextFrame(
            state, window, [&] { content->setProperty("search", texts.at(next++ % texts.size())); }, "no frame after a keystroke");
        if (!framed)
            return;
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
    qputenv("LANG", "de_DE.UTF-8");
    return rz::bench::runOffscreen(argc, argv);
}
