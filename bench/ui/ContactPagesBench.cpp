// The contacts page and the dial pad over 10,000 mixed contacts (4,000 own, 3,000 cards of the
// system contacts in a real vCard folder, 3,000 entries of the router's phone book, some of
// them sharing numbers), offscreen with Qt Quick's software renderer:
// - a keystroke in the search to the contacts page's next frame with the new list (target: at
//   most 16 ms);
// - a keystroke on the dial pad to its suggestions (target: at most 4 ms).
#include "UiBenchRig.h"
#include "app/look/ThemeSettings.h"
#include "platform/desktop/Preferences.h"
#include "platform/desktop/VCardFolder.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/showcase/Showcase.h"
#include "support/TempDir.h"
#include "support/calls/TestPhone.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/XdgSandbox.h"
#include "ui/main/DialPad.h"
#include "ui/shared/SharedObjects.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

using rz::bench::timeToNextFrame;
using rz::bench::waitForFrame;

const QStringList firstNames = {"Anna", "Bernd", "Claudia", "Dieter", "Erika", "Frank", "Gabi", "Heinz", "Ines", "Jürgen",
                                "Karin", "Lars", "Monika", "Nils", "Olga", "Peter", "Renate", "Sven", "Tanja", "Uwe"};
const QStringList lastNames = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
                               "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf", "Schröder",
                               "Neumann", "Schwarz", "Zimmermann", "Braun", "Krüger", "Hofmann", "Hartmann", "Lange"};

rz::Contact person(int i, const QString& prefix)
{
    rz::Contact c;
    c.firstName = firstNames[i % firstNames.size()];
    c.lastName = lastNames[(i / firstNames.size()) % lastNames.size()] + (i % 7 == 0 ? QStringLiteral("-") + prefix : QString());
    c.phone = QStringLiteral("0%1 %2").arg(30 + i % 70).arg(2000000 + i * 37);
    return c;
}

// The shared objects with the store filled once: own contacts, the vCard folder's cards shown,
// the router's phone book.
struct World : rz::bench::UiBenchRig {
    World()
        : UiBenchRig("rz-bench-contacts")
    {
        QDir().mkpath(rz::VCardFolder::defaultPath());
        for (int i = 0; i < 3000; ++i) {
            const rz::Contact c = person(4000 + i, QStringLiteral("Karte"));
            QFile file(rz::VCardFolder::defaultPath() + QStringLiteral("/karte-%1.vcf").arg(i));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write a card");
            // Every tenth card has the number of an own contact: hidden, but counted.
            const QString phone = i % 10 == 0 ? person(i, {}).phone : c.phone;
            file.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:karte-%1\r\nN:%2;%3;;;\r\nFN:%3 %2\r\nTEL;TYPE=CELL:%4\r\nEND:VCARD\r\n")
                           .arg(i)
                           .arg(c.lastName, c.firstName, phone)
                           .toUtf8());
        }

        openStore();
        QList<rz::Contact> own;
        for (int i = 0; i < 4000; ++i) {
            rz::Contact c = person(i, QStringLiteral("Eigen"));
            c.favorite = i % 40 == 0;
            if (i % 25 == 0)
                c.vip = true;
            own.append(c);
        }
        store->setContacts(own);
        QList<rz::Contact> router;
        for (int i = 0; i < 3000; ++i) {
            rz::Contact c = person(7000 + i, QStringLiteral("Box"));
            c.boxIdentifier = QString::number(i);
            router.append(c);
        }
        store->contactBook()->setBox(router);
        store->contactBook()->setShowAppleContacts(true);
        if (!rz::test::processEventsUntil([this] { return !store->contactBook()->appleContactsLoading(); }, std::chrono::seconds(60)))
            qFatal("the system contacts did not load");
        if (store->allContacts().size() < 9500)
            qFatal("expected about 10,000 contacts, have %d", int(store->allContacts().size()));

        shareObjects();
    }
};

World& world()
{
    static World shared;
    return shared;
}

// Typing into the search, a name and a number, then clearing it: one keystroke per iteration.
const QStringList searches = {"s", "sc", "sch", "schm", "schmi", "schmid", "", "M", "Mü", "Mül", "Müll", "",
                              "0", "03", "030", "030 2", "030 20", "", "+", "+4", "+49", "+49 3", "+49 30", ""};

void BM_ContactsSearchKeystrokeToFrame(benchmark::State& state)
{
    world();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(1060, 760);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/ReziziRiza/Main/ContactsView.qml")));
    QObject* made = component.create();
    auto* page = qobject_cast<QQuickItem*>(made);
    if (!page) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    window.show();
    if (!waitForFrame(&window)) {
        state.SkipWithError("the page showed no frame");
        return;
    }
    auto* list = page->findChild<QObject*>(QStringLiteral("contactList"));
    int next = 0;
    int rows = 0;
    for (auto _ : state) {
        const bool framed = timeToNextFrame(
            state, &window,
            [&] {
                page->setProperty("search", searches[next++ % searches.size()]);
                // A keystroke that leaves the shown rows as they were draws nothing new: the
                // frame is asked for, so that every keystroke ends with the list as it is now.
                window.update();
            },
            "no frame after a keystroke");
        if (!framed)
            return;
        rows += list->property("count").toInt();
    }
    state.counters["rows_per_keystroke"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
    state.counters["target_ms"] = 16;
    delete made;
}
BENCHMARK(BM_ContactsSearchKeystrokeToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

// Typing on the dial pad, a number and a name: one keystroke per iteration, to the suggestions.
const QStringList dialInputs = {"0", "03", "030", "030 2", "030 20", "030 200", "0", "", "m", "mü", "mül", "müll",
                                "mülle", "", "x", "xa", "xav", "", "+", "+4", "+49", "+49 3", "+49 30", ""};

void BM_DialPadSuggestionsPerKeystroke(benchmark::State& state)
{
    world();
    rz::DialPad pad;
    int next = 0;
    int suggested = 0;
    for (auto _ : state) {
        pad.setNumber(dialInputs[next++ % dialInputs.size()]);
        suggested += pad.suggestions()->rowCount();
    }
    state.counters["suggestions_per_keystroke"] = benchmark::Counter(suggested, benchmark::Counter::kAvgIterations);
    state.counters["target_ms"] = 4;
}
BENCHMARK(BM_DialPadSuggestionsPerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(2400);

} // namespace

int main(int argc, char** argv)
{
    return rz::bench::runOffscreen(argc, argv);
}
