// The settings over large data (10,000 contacts, 500 of them VIPs, 5,000 router phone book
// entries, 100,000 history rows), offscreen with Qt Quick's software renderer: the settings
// section to the home's first frame (target: at most 50 ms, a section change), each page
// opened from the home to its first frame (target: at most 50 ms), and one keystroke in
// a field of the account while the home with its summaries lives below the page (target:
// inside one frame, 16 ms). A two-minute MP3 imported on the announcement page: the page's
// frames during the conversion (target: the worst under 16 ms) and the row (target: within 1 s).
#include "UiBenchRig.h"

#include "store/account/SIPAccountObject.h"
#include "ui/settings/SettingsHome.h"
#include "ui/settings/SettingsPage.h"

#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <optional>

#include <benchmark/benchmark.h>

namespace {

using rz::bench::waitForFrame;

// The four shared objects and the shell as the program makes them, the store filled once.
struct World : rz::bench::UiBenchRig {
    World()
        : UiBenchRig("rz-bench-settings")
    {
        openStore();

        const rz::TimePoint now = store->now();
        QList<rz::Contact> contacts = numberedContacts(10000);
        for (qsizetype i = 0; i < contacts.size(); i += 20)
            contacts[i].vip = true;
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
        store->setCalls(numberedCalls(100000, now));
        store->flush();
        rz::Showcase::defaults().setBool(QStringLiteral("setupCompleted"), true);

        shareObjects();
        // The account pages read and write the line's account through the controller.
        phone->controller().setStore(store.get());
        startShell();
    }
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

// A page opened from the home to its first frame; `form` is the page's object name.
void pageToFirstFrame(benchmark::State& state, rz::SettingsPage page, const QString& form)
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
        QMetaObject::invokeMethod(home, "openPage", Q_ARG(QVariant, QVariant(int(page))));
        if (!waitForFrame(window) || !findItem(window->contentItem(), form)) {
            state.SkipWithError("the page showed no frame");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["target_ms"] = 50;
}

#define RZ_PAGE_BENCHMARK(name, page, form)                                                                             \
    BENCHMARK_CAPTURE(pageToFirstFrame, name, rz::SettingsPage::page, QStringLiteral(form))                           \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->Iterations(30)
RZ_PAGE_BENCHMARK(phone, phone, "phoneSettings");
RZ_PAGE_BENCHMARK(audio, audio, "audioSettings");
RZ_PAGE_BENCHMARK(ringtone, ringtone, "ringtoneSettings");
RZ_PAGE_BENCHMARK(design, design, "designSettings");
RZ_PAGE_BENCHMARK(announcements, announcements, "announcementSettings");
RZ_PAGE_BENCHMARK(contacts, contacts, "contactsSettings");
RZ_PAGE_BENCHMARK(notifications, notifications, "notificationSettings");
RZ_PAGE_BENCHMARK(permissions, permissions, "permissionsSettings");
RZ_PAGE_BENCHMARK(troubleshooting, troubleshooting, "troubleshootingSettings");

// Two minutes of a tone as an MP3 of 44.1 kHz stereo, as music or speech from elsewhere comes,
// made by the ffmpeg program; empty when it cannot be made.
QString twoMinuteMP3()
{
    const QString file = QString::fromStdString((world().temporary / "zwei-minuten.mp3").string());
    if (QFile::exists(file))
        return file;
    const int exit = QProcess::execute(QStringLiteral("ffmpeg"),
                                       {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                        QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("sine=frequency=440:duration=120:sample_rate=44100"),
                                        QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                                        QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("128k"), file});
    return exit == 0 && QFile::exists(file) ? file : QString();
}

// The import from the file dialog's choice to the row's first frame, the page shown with
// its progress spinning. Printed: the worst frame (synchronising to the swap; target 16 ms),
// the longest gap between two frames and the longest the main thread went without turning
// (a 1 ms timer's late ticks), over all iterations.
void BM_AnnouncementImportOfATwoMinuteMP3(benchmark::State& state)
{
    world();
    const QString mp3 = twoMinuteMP3();
    if (mp3.isEmpty()) {
        state.SkipWithError("no MP3: the ffmpeg program with libmp3lame is needed");
        return;
    }
    QQmlApplicationEngine engine;
    QQuickWindow* window = rz::bench::showMainWindow(engine);
    if (!window) {
        state.SkipWithError("the main window showed no frame");
        return;
    }
    world().app->setSection(QStringLiteral("settings"));
    waitForFrame(window);
    QObject* home = findItem(window->contentItem(), QStringLiteral("page-settings"));
    if (home)
        QMetaObject::invokeMethod(home, "openPage", Q_ARG(QVariant, QVariant(int(rz::SettingsPage::announcements))));
    waitForFrame(window);
    QQuickItem* form = findItem(window->contentItem(), QStringLiteral("announcementSettings"));
    QObject* page = form ? form->property("logic").value<QObject*>() : nullptr;
    if (!page) {
        state.SkipWithError("no announcement page");
        return;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 syncStart = 0;
    qint64 lastSwap = 0;
    double worstFrame = 0;
    double worstGap = 0;
    double longestStall = 0;
    bool measuring = false;
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] { syncStart = clock.nsecsElapsed(); },
                     Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (measuring) {
            worstFrame = std::max(worstFrame, double(now - syncStart) / 1e6);
            worstGap = std::max(worstGap, double(now - lastSwap) / 1e6);
        }
        lastSwap = now;
    }, Qt::DirectConnection);
    QTimer heartbeat;
    heartbeat.setInterval(1);
    qint64 lastBeat = 0;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (measuring && lastBeat)
            longestStall = std::max(longestStall, double(now - lastBeat) / 1e6);
        lastBeat = now;
    });
    heartbeat.start();

    for (auto _ : state) {
        state.PauseTiming();
        for (const rz::Greeting& g : QList<rz::Greeting>(world().store->greetings()))
            world().store->deleteGreeting(g);
        waitForFrame(window);
        lastSwap = clock.nsecsElapsed();
        lastBeat = 0;
        state.ResumeTiming();

        const qint64 start = clock.nsecsElapsed();
        measuring = true;
        QMetaObject::invokeMethod(page, "importFile", Q_ARG(QUrl, QUrl::fromLocalFile(mp3)));
        QElapsedTimer limit;
        limit.start();
        while (world().store->greetings().isEmpty() && limit.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (world().store->greetings().isEmpty() || !waitForFrame(window)) {
            state.SkipWithError("the row did not appear");
            return;
        }
        measuring = false;
        state.SetIterationTime(double(clock.nsecsElapsed() - start) / 1e9);
    }
    state.counters["worst_frame_ms"] = worstFrame;
    state.counters["worst_gap_between_frames_ms"] = worstGap;
    state.counters["longest_main_thread_stall_ms"] = longestStall;
    state.counters["target_frame_ms"] = 16;
    state.counters["target_ms"] = 1000;
    std::printf("worst frame during the conversion: %.1f ms (gap between frames %.1f ms, main thread stalled %.1f ms)\n",
                worstFrame, worstGap, longestStall);
}
BENCHMARK(BM_AnnouncementImportOfATwoMinuteMP3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
