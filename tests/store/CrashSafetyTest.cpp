// Changes that survive the process being killed: a child process makes a script of changes
// over every domain of the store and is killed with SIGKILL, at each commit of a file (a
// preloaded library counts the renames of all threads) and at random moments. Loading the
// folder afterwards must show every change whose operation had returned, and at most the one
// that was under way besides: nothing lost, nothing deleted back, no row naming audio that is
// gone.
#include "media/sound/TelephoneAudio.h"
#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"
#include "store/contacts/VCardContacts.h"
#include "store/files/LocalPath.h"
#include "support/TempDir.h"
#include "support/qt/XdgSandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <vector>

namespace rz::test {
namespace {

QUuid idOf(int n)
{
    return QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

// One folder's store and preferences, as the program makes them.
struct World {
    explicit World(const QString& folder)
        : prefs(folder + QStringLiteral("/prefs.json"))
    {
        PhoneStore::Environment environment;
        environment.directory = folder + QStringLiteral("/data");
        environment.preferences = &prefs;
        environment.now = [] { return TimePoint(750000000); };
        environment.temporaryFolder = folder;
        QString contacts = folder + QStringLiteral("/vcards");
        environment.appleContacts = [contacts](const QString&) { return std::make_shared<VCardContacts>(contacts); };
        store = std::make_unique<PhoneStore>(std::move(environment));
    }

    Preferences prefs;
    std::unique_ptr<PhoneStore> store;
};

Contact contact(int n, const QString& name, const QString& phone, const QString& notes = {})
{
    Contact c;
    c.id = idOf(n);
    c.firstName = name;
    c.phone = phone;
    c.notes = notes;
    return c;
}

CallRecord call(int n, const QString& number)
{
    CallRecord r;
    r.id = idOf(n);
    r.number = number;
    r.direction = CallDirection::missed;
    r.startedAt = TimePoint(750000000 - n);
    return r;
}

// The script: each step one operation of the store's face (or one preference), as the
// program makes them.
std::vector<std::function<void(World&, const QString& greetingSource)>> script()
{
    const std::vector<std::int16_t> samples(1600, 1000);
    auto addMessage = [samples](World& w, const QString& number) { w.store->addVoiceMessage(number, std::nullopt, samples, false); };
    return {
        [](World& w, const QString&) { w.store->upsert(contact(1, QStringLiteral("Anna"), QStringLiteral("0301"))); },
        [](World& w, const QString&) { w.store->insertCall(call(101, QStringLiteral("0301"))); },
        [](World& w, const QString&) { w.prefs.setInteger(QStringLiteral("probe"), 900001); },
        [](World& w, const QString&) { w.store->addBlocked(QStringLiteral("0900111"), QStringLiteral("Werbung")); },
        [addMessage](World& w, const QString&) { addMessage(w, QStringLiteral("0301")); },
        [](World& w, const QString& source) {
            w.store->addGreeting(source, QStringLiteral("Begrüßung"), Greeting::Source::imported, std::nullopt, false);
        },
        [](World& w, const QString&) { w.store->upsert(contact(2, QStringLiteral("Bert"), QStringLiteral("0302"))); },
        [](World& w, const QString&) { w.store->insertCall(call(102, QStringLiteral("0302"))); },
        [](World& w, const QString&) { w.store->updateCall(idOf(101), QStringLiteral("Rückruf"), true); },
        [](World& w, const QString&) { w.store->upsert(contact(1, QStringLiteral("Anna"), QStringLiteral("0301"), QStringLiteral("neu"))); },
        [](World& w, const QString&) { w.store->markHeard(w.store->voiceMessages().at(0)); },
        [addMessage](World& w, const QString&) { addMessage(w, QStringLiteral("0302")); },
        [](World& w, const QString&) { w.store->renameGreeting(w.store->greetings().at(0), QStringLiteral("Hallo")); },
        [](World& w, const QString&) { w.prefs.setBool(QStringLiteral("switch"), true); },
        [](World& w, const QString&) { w.store->deleteContact(w.store->contacts().at(1)); },
        [](World& w, const QString& source) {
            w.store->addGreeting(source, QStringLiteral("Urlaub"), Greeting::Source::imported, std::nullopt, false);
        },
        [](World& w, const QString&) { w.store->deleteVoiceMessage(w.store->voiceMessages().at(1)); },
        [](World& w, const QString&) { w.store->unblock(QStringLiteral("0900111")); },
        [](World& w, const QString&) { w.store->addBlocked(QStringLiteral("0900222"), QString()); },
        [](World& w, const QString&) { w.store->deleteGreeting(w.store->greetings().at(0)); },
        [](World& w, const QString&) { w.store->insertCall(call(103, QStringLiteral("0303"))); },
        [](World& w, const QString&) { w.store->completeCallbacks(QStringLiteral("0301")); },
        [](World& w, const QString&) { w.prefs.remove(QStringLiteral("switch")); },
        [](World& w, const QString&) { w.prefs.setInteger(QStringLiteral("probe"), 900002); },
        [](World& w, const QString&) { w.store->deleteContact(w.store->contacts().at(0)); },
        [](World& w, const QString&) { w.store->deleteVoiceMessage(w.store->voiceMessages().at(0)); },
    };
}

bool exists(const std::optional<QUrl>& url)
{
    return url && QFileInfo::exists(url->toLocalFile());
}

// What the store holds, in words: ids drawn at random (messages, greetings) are left out,
// and every audio file a row names is said to be there or not.
QString dump(World& w)
{
    QStringList lines;
    for (const Contact& c : w.store->contacts())
        lines << QStringLiteral("contact %1 %2 %3").arg(c.firstName, c.phone, c.notes);
    for (const CallRecord& r : w.store->calls())
        lines << QStringLiteral("call %1 %2 %3 %4")
                     .arg(r.number, r.memo.value_or(QString()))
                     .arg(r.callbackNeeded.value_or(false))
                     .arg(r.callbackDone.value_or(false));
    for (const VoiceMessage& m : w.store->voiceMessages())
        lines << QStringLiteral("message %1 %2 audio %3").arg(m.number).arg(m.isNew).arg(exists(w.store->url(m)));
    for (const Greeting& g : w.store->greetings())
        lines << QStringLiteral("greeting %1 audio %2").arg(g.name).arg(exists(w.store->url(g)));
    for (const BlockedNumber& b : w.store->blockedNumbers())
        lines << QStringLiteral("blocked %1 %2").arg(b.number, b.label);
    lines << QStringLiteral("probe %1").arg(w.prefs.integerValue(QStringLiteral("probe")).value_or(0));
    lines << QStringLiteral("switch %1").arg(w.prefs.boolValue(QStringLiteral("switch")).value_or(false));
    return lines.join(u'\n');
}

// The child: runs the script on the folder and adds one byte to the progress file after
// each step has returned.
int drive(const QString& folder, const QString& greetingSource)
{
    int progress = ::open(QFile::encodeName(folder + QStringLiteral("/progress")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    World world(folder);
    for (const auto& step : script()) {
        step(world, greetingSource);
        if (::write(progress, "+", 1) != 1)
            return 2;
    }
    world.store->flush();
    world.prefs.flush();
    return 0;
}

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        greetingSource = QString::fromStdString((temp / "gruss.wav").string());
        TelephoneAudio::writeWAV(std::vector<std::int16_t>(2400, 500), localPath(greetingSource));
        // What the store holds after each number of steps, from a run that nobody kills.
        QString folder = QString::fromStdString((temp / "whole").string());
        QDir().mkpath(folder);
        World world(folder);
        expected.push_back(dump(world));
        for (const auto& step : script()) {
            step(world, greetingSource);
            expected.push_back(dump(world));
        }
    }

    // Starts a child on a fresh folder; the caller waits for it or kills it.
    std::unique_ptr<QProcess> start(const QString& folder, long killPoint)
    {
        QDir().mkpath(folder);
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (killPoint > 0) {
            environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RZ_KILL_ON_RENAME));
            environment.insert(QStringLiteral("RZ_KILL_POINT"), QString::number(killPoint));
        }
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->setStandardOutputFile(QProcess::nullDevice());
        child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--drive"), folder, greetingSource});
        EXPECT_TRUE(child->waitForStarted(5000));
        return child;
    }

    // Loads what the killed child left and compares it with the steps it had finished.
    void expectEveryReturnedStep(const QString& folder, const QString& when)
    {
        int done = int(QFileInfo(folder + QStringLiteral("/progress")).size());
        World world(folder);
        QString found = dump(world);
        bool matches = found == expected.at(done) || (done + 1 < int(expected.size()) && found == expected.at(done + 1));
        EXPECT_TRUE(matches) << when.toStdString() << ", after step " << done << ":\n"
                             << found.toStdString() << "\n--- expected:\n"
                             << expected.at(done).toStdString();
        EXPECT_TRUE(world.store->error().isEmpty()) << when.toStdString() << ": " << world.store->error().toStdString();
    }

    XdgSandbox xdg;
    TempDir temp{"rz-crash"};
    QString greetingSource;
    std::vector<QString> expected;
};

TEST_F(CrashSafety, EveryReturnedChangeSurvivesAKillAtEachFileCommit)
{
    // Children run four at a time; the points are counted until one child is not reached
    // by its point any more and finishes the script.
    bool finished = false;
    for (long first = 1; !finished && first < 2000; first += 4) {
        std::vector<std::pair<long, std::unique_ptr<QProcess>>> children;
        for (long point = first; point < first + 4; ++point) {
            QString folder = QString::fromStdString((temp / ("point-" + std::to_string(point))).string());
            children.emplace_back(point, start(folder, point));
        }
        for (auto& [point, child] : children) {
            ASSERT_TRUE(child->waitForFinished(20000));
            QString folder = QString::fromStdString((temp / ("point-" + std::to_string(point))).string());
            if (child->exitStatus() == QProcess::NormalExit) {
                ASSERT_EQ(child->exitCode(), 0);
                finished = true;
            }
            expectEveryReturnedStep(folder, QStringLiteral("killed at point %1").arg(point));
        }
    }
    EXPECT_TRUE(finished);
}

TEST_F(CrashSafety, EveryReturnedChangeSurvivesAKillAtARandomMoment)
{
    // How long a whole run takes here, so that the kills fall across all of it.
    QString folder = QString::fromStdString((temp / "timed").string());
    QElapsedTimer timer;
    timer.start();
    auto whole = start(folder, 0);
    ASSERT_TRUE(whole->waitForFinished(20000));
    const int span = std::max(20, int(timer.elapsed()));
    expectEveryReturnedStep(folder, QStringLiteral("not killed"));

    std::mt19937 random(45);
    for (int round = 0; round < 16; ++round) {
        QString roundFolder = QString::fromStdString((temp / ("random-" + std::to_string(round))).string());
        int delay = std::uniform_int_distribution<int>(0, span)(random);
        auto child = start(roundFolder, 0);
        QThread::msleep(delay);
        ::kill(pid_t(child->processId()), SIGKILL);
        ASSERT_TRUE(child->waitForFinished(20000));
        expectEveryReturnedStep(roundFolder, QStringLiteral("killed after %1 ms").arg(delay));
    }
}

} // namespace
} // namespace rz::test

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && QByteArray(argv[1]) == "--drive") {
        QCoreApplication app(argc, argv);
        return rz::test::drive(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
