// One running program per session: a second start hands its link over the session bus, or
// over the local socket where there is no bus, and only telephone links of at most 2 kB get
// through.
#include "app/SingleInstance.h"
#include "app/TelephoneLink.h"
#include "support/TempDir.h"
#include "support/qt/PrivateBus.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QDBusConnection>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace rz {
namespace single_instance_test {

using Outcome = SingleInstance::Outcome;

TEST(TelephoneLink, AcceptsOnlyTelAndCalltoLinksOfAtMostTwoKilobytes)
{
    // "tel:" takes 4 bytes, so the link built from this is exactly 2048 bytes long.
    const QString longDigits(2048 - 4, u'1');
    // The scheme must stand at the very start, in upper or lower case, so "tel:" inside a web
    // address does not count. Length is measured in UTF-8: 1100 times "ü" makes 4 + 2200 = 2204
    // bytes, too many, although the text has only 1104 characters.
    const struct {
        QString text;
        bool accepted;
    } cases[] = {
        {"tel:0301234", true},
        {"TEL:+49 30 1234", true},
        {"callto://0301234", true},
        {"CallTo:0301234", true},
        {"tel:" + longDigits, true},          // exactly 2048 bytes
        {"tel:" + longDigits + "1", false},   // one byte more
        {"tel:" + QString(1100, u'ü'), false},  // 2204 bytes in UTF-8, fewer characters
        {"sip:0301234@fritz.box", false},
        {"http://example.org/tel:1", false},
        {"file:///etc/passwd", false},
        {"0301234", false},
        {"", false},
        {"-TamberShowcase", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TelephoneLink::isAccepted(c.text), c.accepted) << c.text.left(40).toStdString();
}

TEST(TelephoneLink, TheFirstLinkArgumentCountsNotTheProgramPath)
{
    // The first entry is skipped as the program path, even when it looks like a link.
    EXPECT_EQ(TelephoneLink::fromArguments({"tel:1", "-TamberShowcase"}), std::nullopt);
    // Options are passed over and the first link wins, so "tel:3" is ignored.
    EXPECT_EQ(TelephoneLink::fromArguments({"reziziriza", "-TamberShowcase", "callto:2", "tel:3"}), QString("callto:2"));
    EXPECT_EQ(TelephoneLink::fromArguments({"reziziriza", "mailto:x@y"}), std::nullopt);
}

// A second start runs on a thread of its own, since it waits for the answer that the
// primary gives on the main thread's events.
struct SecondStart {
    std::thread thread;
    // Only this flag is read while the thread runs. Outcome and error are plain members and may be
    // read only after finish() has joined the thread.
    std::atomic<bool> done = false;
    Outcome outcome = Outcome::failed;
    QString error;

    template <typename MakeInstance>
    void run(MakeInstance make, const QString& request)
    {
        // The instance is created, used and destroyed on this thread, since a QObject belongs to
        // the thread that made it. The flag is set last, when the instance is already gone.
        thread = std::thread([this, make, request] {
            std::unique_ptr<SingleInstance> second = make();
            outcome = second->start(request);
            error = second->error();
            second.reset();
            done = true;
        });
    }
    // Must be called after run(): destroying a std::thread that was not joined ends the program.
    // It therefore joins even after the ten seconds have passed without an answer.
    bool finish()
    {
        // Joining straight away would deadlock, because the primary answers from this thread's
        // events while the second start waits for it.
        const bool finished = test::processEventsUntil([this] { return done.load(); }, std::chrono::seconds(10));
        if (thread.joinable())
            thread.join();
        return finished;
    }
};

// Every test here runs twice, with true over the session bus and with false over the local socket.
class InstanceWays : public ::testing::TestWithParam<bool> {
protected:
    bool onBus() const { return GetParam(); }

    std::unique_ptr<SingleInstance> make(const QString& connectionName)
    {
        // An unconnected bus is what makes the instance fall back to the socket.
        QDBusConnection bus = onBus() ? QDBusConnection::connectToBus(bus_.address(), connectionName)
                                      : QDBusConnection(QStringLiteral("none"));
        return std::make_unique<SingleInstance>(bus, socketPath_);
    }

    Outcome handOver(const QString& request, QString* error = nullptr)
    {
        SecondStart second;
        // The counter is shared by all calls, giving "second-1", "second-2" and so on. A repeated
        // name would return the existing connection instead of a new client on the bus.
        static int count = 0;
        const QString name = QStringLiteral("second-%1").arg(++count);
        second.run([this, name] { return make(name); }, request);
        EXPECT_TRUE(second.finish());
        // The connection is closed only after finish() has joined the thread that used it.
        if (onBus())
            QDBusConnection::disconnectFromBus(name);
        if (error)
            *error = second.error;
        return second.outcome;
    }

    test::PrivateBus bus_{test::PrivateBus::quietConfig()};
    test::TempDir runtime_{"rz-instance"};
    // Built from runtime_, so it has to be declared after it.
    QString socketPath_ = QString::fromStdString((runtime_ / "ReziziRiza" / "instance").string());
};

TEST_P(InstanceWays, ASecondStartHandsItsLinkToTheFirstAndAPlainOneRaisesIt)
{
    ASSERT_FALSE(onBus() && bus_.address().isEmpty()) << "dbus-daemon did not start";
    std::unique_ptr<SingleInstance> first = make(QStringLiteral("first"));
    ASSERT_EQ(first->start(QString()), Outcome::primary) << first->error().toStdString();
    EXPECT_EQ(first->onBus(), onBus());
    // The spies are attached before the first hand-over, since a signal sent earlier would be
    // lost.
    QSignalSpy links(first.get(), &SingleInstance::linkOpened);
    QSignalSpy raises(first.get(), &SingleInstance::raiseRequested);

    // A start with a link reports only the link and a start without one only asks to be raised, so
    // after both each spy holds exactly one signal.
    EXPECT_EQ(handOver(QStringLiteral("tel:0301234")), Outcome::handedOver);
    EXPECT_EQ(handOver(QString()), Outcome::handedOver);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toString(), QStringLiteral("tel:0301234"));
    EXPECT_EQ(raises.size(), 1);

    // What is no telephone link, or too long for one, is refused and reaches nobody.
    QString error;
    EXPECT_EQ(handOver(QStringLiteral("file:///etc/passwd"), &error), Outcome::failed);
    EXPECT_FALSE(error.isEmpty());
    // 4 + 3000 bytes exceed the limit of 2048. The spies' counts below must stay at one each.
    EXPECT_EQ(handOver(QStringLiteral("tel:") + QString(3000, u'1')), Outcome::failed);
    EXPECT_EQ(links.size(), 1);
    EXPECT_EQ(raises.size(), 1);
    if (onBus())
        QDBusConnection::disconnectFromBus(QStringLiteral("first"));
}

TEST_P(InstanceWays, AfterTheFirstEndsTheNextStartRunsItself)
{
    ASSERT_FALSE(onBus() && bus_.address().isEmpty());
    {
        // The inner block destroys the first instance; on the bus its connection is closed as
        // well, so that nothing of it remains when the next one starts.
        std::unique_ptr<SingleInstance> first = make(QStringLiteral("first"));
        ASSERT_EQ(first->start(QString()), Outcome::primary);
    }
    if (onBus())
        QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    std::unique_ptr<SingleInstance> next = make(QStringLiteral("next"));
    EXPECT_EQ(next->start(QString()), Outcome::primary) << next->error().toStdString();
    if (onBus())
        QDBusConnection::disconnectFromBus(QStringLiteral("next"));
}

INSTANTIATE_TEST_SUITE_P(SingleInstance, InstanceWays, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SessionBus" : "LocalSocket"; });

TEST(SingleInstanceSocket, AStaleLockAndSocketOfAProgramThatDiedDoNotStopTheNextStart)
{
    test::TempDir runtime("rz-instance");
    const QString socketPath = QString::fromStdString((runtime / "instance").string());
    // A lock that names a process that no longer runs, and a socket file nobody listens on.
    QFile lock(socketPath + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // This follows QLockFile's layout: process id, program name, host name. The host must be this
    // machine, since a process id can be checked only on the machine it belongs to.
    lock.write("999999\nreziziriza\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile stale(socketPath);
    // An ordinary empty file takes the place of the abandoned socket. A socket cannot be bound to
    // a path that already exists, so the start has to clear it first.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance next(QDBusConnection(QStringLiteral("none")), socketPath);
    EXPECT_EQ(next.start(QString()), Outcome::primary);
    EXPECT_TRUE(next.error().isEmpty()) << next.error().toStdString();
}

TEST(SingleInstanceSocket, TheSocketIsTheUsersAlone)
{
    test::TempDir runtime("rz-instance");
    const QString socketPath = QString::fromStdString((runtime / "ReziziRiza" / "instance").string());
    SingleInstance first(QDBusConnection(QStringLiteral("none")), socketPath);
    ASSERT_EQ(first.start(QString()), Outcome::primary);
    // Masking leaves only the read and write bits of group and others, and none of them may be
    // set.
    EXPECT_EQ(QFile::permissions(socketPath) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    // The folder is compared exactly: full access for the owner and nothing for anyone else. Qt
    // reports the owner's bits and, separately, those of the current user, so both sets are
    // listed.
    EXPECT_EQ(QFile::permissions(QFileInfo(socketPath).absolutePath()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

} // namespace single_instance_test
} // namespace rz
