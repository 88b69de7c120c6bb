// The messages page over 10,000 voice messages and 1,000 router messages (and 10,000
// contacts, which the router list's search asks), in the main window offscreen with Qt
// Quick's software renderer: from choosing the section to the page's first frame, and one
// keystroke of a search to the next frame with both lists updated (target: at most 16 ms).
#include "UiBenchRig.h"
#include "router/BoxMessage.h"
#include "store/messages/VoiceMessage.h"
#include "ui/main/history/FritzBoxSyncTestPeer.h"
#include "ui/messages/MessagesPage.h"

#include <QQuickItem>

namespace {

using rz::bench::showMainWindow;
using rz::bench::timeToNextFrame;
using rz::bench::waitForFrame;

// The shared objects and the shell as the program makes them: 10,000 voice messages from
// 2,000 callers (half of them contacts, a third with a transcript), the router's answering
// machine with 1,000 messages from other callers.
struct World : rz::bench::UiBenchRig {
    World()
        : UiBenchRig("rz-bench-messages")
    {
        openStore();
        const rz::TimePoint now = store->now();
        store->setContacts(numberedContacts(10000, 2));
        QList<rz::VoiceMessage> messages;
        for (int i = 0; i < 10000; ++i) {
            rz::VoiceMessage m;
            m.number = QStringLiteral("030 %1").arg(1000000 + i % 2000);
            if (i % 2 == 0)
                m.name = QStringLiteral("Anrufer %1").arg(i % 2000);
            m.date = now - 600.0 * i;
            m.duration = 5 + i % 60;
            m.fileName = QStringLiteral("nachricht-%1.wav").arg(i);
            m.isNew = i % 4 == 0;
            if (i % 3 == 0)
                m.transcript = QStringLiteral("Hallo, hier ist Nachname%1, bitte um Rückruf wegen Termin %2.").arg(i % 977).arg(i);
            messages.append(m);
        }
        store->setVoiceMessages(messages);
        store->flush();
        rz::Showcase::defaults().setBool(QStringLiteral("setupCompleted"), true);
        rz::Showcase::defaults().setBool(QStringLiteral("fritzEnabled"), true);
        rz::Showcase::defaults().setBool(QStringLiteral("fritzMessages"), true);

        shareObjects();
        QList<rz::BoxMessage> box;
        for (int i = 0; i < 1000; ++i) {
            rz::BoxMessage m;
            m.tam = i % 2;
            m.tamName = i % 2 ? QStringLiteral("Büro") : QStringLiteral("Anrufbeantworter 1");
            m.index = i / 2;
            m.number = QStringLiteral("0171 %1").arg(500000 + i);
            m.name = i % 3 ? QString() : QStringLiteral("Kunde %1").arg(i);
            m.date = now - 900.0 * i;
            m.durationText = QStringLiteral("0:%1").arg(10 + i % 50);
            m.isNew = i % 5 == 0;
            m.path = QStringLiteral("/download.lua?path=/data/tam/rec/rec.%1.%2").arg(m.tam).arg(m.index);
            box.append(m);
        }
        rz::FritzBoxSyncTestPeer::setMessages(*fritzBox, box);
        startShell();
    }
};

World& world()
{
    static World shared;
    return shared;
}

// The item of that name among `root`'s items, or null.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The main window on the messages page with its router section shown, or null.
QQuickWindow* showMessages(benchmark::State& state, QQmlApplicationEngine& engine)
{
    world();
    QQuickWindow* window = showMainWindow(engine);
    if (!window) {
        state.SkipWithError("the main window showed no frame");
        return nullptr;
    }
    if (!world().fritzBox->enabled() || !world().fritzBox->useMessages()) {
        state.SkipWithError("the router's section is not shown");
        return nullptr;
    }
    return window;
}

void BM_MessagesPageToFirstFrame(benchmark::State& state)
{
    QQmlApplicationEngine engine;
    QQuickWindow* window = showMessages(state, engine);
    if (!window)
        return;
    for (auto _ : state) {
        world().app->setSection(QStringLiteral("dial"));
        if (!waitForFrame(window)) {
            state.SkipWithError("no frame after leaving the messages");
            return;
        }
        const bool framed = timeToNextFrame(
            state, window, [&] { world().app->setSection(QStringLiteral("messages")); }, "the messages page showed no frame");
        if (!framed)
            return;
    }
    state.counters["voice"] = double(world().store->voiceMessages().size());
    state.counters["router"] = double(world().fritzBox->messages().size());
}
BENCHMARK(BM_MessagesPageToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The words typed letter by letter and deleted again: "Nachname12" (names and transcripts of
// voice messages, contacts behind router numbers) and "0171 5001" (router numbers).
QStringList keystrokes()
{
    QStringList texts;
    for (const QString& word : {QStringLiteral("Nachname12"), QStringLiteral("0171 5001")}) {
        for (int i = 1; i <= word.size(); ++i)
            texts.append(word.left(i));
        for (int i = word.size() - 1; i >= 0; --i)
            texts.append(word.left(i));
    }
    return texts;
}

// Each keystroke of the sidebar's search to the page's next frame.
void BM_MessagesSearchKeystroke(benchmark::State& state)
{
    QQmlApplicationEngine engine;
    QQuickWindow* window = showMessages(state, engine);
    if (!window)
        return;
    world().app->setSection(QStringLiteral("messages"));
    waitForFrame(window);
    QObject* content = window->findChild<QObject*>(QStringLiteral("contentView"));
    QQuickItem* view = findItem(window->contentItem(), QStringLiteral("page-messages"));
    auto* page = view ? view->findChild<rz::MessagesPage*>(QStringLiteral("messagesPage")) : nullptr;
    if (!content || !page) {
        state.SkipWithError("no content view or messages page");
        return;
    }
    const QStringList texts = keystrokes();
    int next = 0;
    for (auto _ : state) {
        const QString text = texts.at(next++ % texts.size());
        const bool framed = timeToNextFrame(state, window, [&] { content->setProperty("search", text); }, "no frame after a keystroke");
        if (!framed)
            return;
        if (page->search() != text) {
            state.SkipWithError("the page did not get the search");
            return;
        }
    }
    state.counters["target_ms"] = 16;
}
BENCHMARK(BM_MessagesSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(76);

// The same keystrokes on the page's two lists alone, without drawing: both filtered and counted.
void BM_MessagesListsSearch(benchmark::State& state)
{
    world();
    rz::MessagesPage page;
    page.setStore(world().store.get());
    page.setFritz(world().fritzBox.get());
    const QStringList texts = keystrokes();
    int next = 0;
    for (auto _ : state) {
        page.setSearch(texts.at(next++ % texts.size()));
        benchmark::DoNotOptimize(page.voiceMessages()->rowCount() + page.boxMessages()->rowCount());
    }
    state.counters["target_ms"] = 16;
}
BENCHMARK(BM_MessagesListsSearch)->Unit(benchmark::kMillisecond)->Iterations(76);

} // namespace

int main(int argc, char** argv)
{
    qputenv("LANG", "de_DE.UTF-8");
    return rz::bench::runOffscreen(argc, argv);
}
