// The network path monitor in a network namespace of its own, where the test may add and
// remove interfaces without touching the machine's network. The test runs itself again under
// `unshare --net` (as root in CI; elsewhere through a user namespace when the kernel allows
// it) and is skipped with a message when neither is permitted.
#include "platform/desktop/LinuxNetworkPathMonitor.h"

#include "support/PeerProcess.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace rz {
namespace {

using namespace std::chrono_literals;
using Path = NetworkPathMonitor::Path;
using test::processEventsUntil;

} // namespace

void PrintTo(const NetworkPathMonitor::Path& path, std::ostream* out)
{
    *out << (path.satisfied ? "satisfied" : "unsatisfied") << " \"" << path.signature.toStdString() << '"';
}

namespace {

constexpr const char* insideVariable = "RZ_NETWORK_NAMESPACE_CHILD";

QString currentTestFilter()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
}

// `ip` with these arguments; its error output when it fails.
bool ip(const QStringList& arguments, QString* error = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromUtf8(process.readAllStandardError());
    return ok;
}

// Adds an interface that carries traffic once it is up: a dummy one, or, on kernels built
// without the dummy driver, an ifb one, which behaves alike.
bool addInterface(const QString& name, QString& error)
{
    return ip({"link", "add", name, "type", "dummy"}, &error) || ip({"link", "add", name, "type", "ifb"}, &error);
}

TEST(LinuxNetworkPathMonitor, FollowsInterfacesComingAndGoingInItsOwnNetworkNamespace)
{
    if (!qEnvironmentVariableIsSet(insideVariable)) {
        test::requireTools({"unshare", "ip"});
        if (HasFailure())
            return;
        const QStringList ways[] = {{"--net"}, {"--user", "--map-root-user", "--net"}};
        for (const QStringList& way : ways) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(insideVariable, "1");
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start("unshare", way + QStringList{"--", QCoreApplication::applicationFilePath(), currentTestFilter()});
            ASSERT_TRUE(child.waitForFinished(60000)) << "the test in its own namespace did not end";
            const QString output = QString::fromUtf8(child.readAll());
            if (output.contains("unshare failed"))
                continue; // not permitted this way
            if (output.contains("[  SKIPPED ]"))
                GTEST_SKIP() << output.toStdString();
            EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
            return;
        }
        GTEST_SKIP() << "Network namespaces are not permitted here (unshare --net needs root or unprivileged user "
                        "namespaces), so the network path monitor cannot be tested with interfaces of its own.";
    }

    LinuxNetworkPathMonitor::Options options;
    options.useSystemReachability = false; // NetworkManager would speak of the machine's network
    LinuxNetworkPathMonitor monitor(options);
    QList<Path> updates;
    monitor.start([&](const Path& path) { updates.append(path); });
    // Lets the monitor hear everything a step caused, then tells how many updates came.
    auto updatesAfterQuiet = [&] {
        processEventsUntil([] { return false; }, 4 * options.settle + 300ms);
        return updates.size();
    };

    ASSERT_TRUE(processEventsUntil([&] { return !updates.isEmpty(); }));
    EXPECT_EQ(updates.constFirst(), (Path{false, ""})); // only loopback, and that is down

    QString error;
    if (!addInterface("rz0", error))
        GTEST_SKIP() << "This kernel can make neither dummy nor ifb interfaces: " << error.toStdString();
    ASSERT_TRUE(ip({"addr", "add", "10.77.0.1/24", "dev", "rz0"}));
    ASSERT_TRUE(ip({"link", "set", "rz0", "up"}));
    ASSERT_TRUE(processEventsUntil([&] { return updates.size() >= 2; }));
    EXPECT_EQ(updatesAfterQuiet(), 2);
    EXPECT_EQ(updates[1], (Path{true, "rz0"}));

    // A new address on the same interfaces keeps the signature: nothing to report.
    ASSERT_TRUE(ip({"addr", "add", "10.78.0.1/24", "dev", "rz0"}));
    ASSERT_TRUE(ip({"addr", "del", "10.77.0.1/24", "dev", "rz0"}));
    EXPECT_EQ(updatesAfterQuiet(), 2);

    ASSERT_TRUE(addInterface("rz1", error)) << error.toStdString();
    ASSERT_TRUE(ip({"link", "set", "rz1", "up"}));
    ASSERT_TRUE(processEventsUntil([&] { return updates.size() >= 3; }));
    EXPECT_EQ(updatesAfterQuiet(), 3);
    EXPECT_EQ(updates[2], (Path{true, "rz0,rz1"}));

    ASSERT_TRUE(ip({"link", "del", "rz0"}));
    ASSERT_TRUE(processEventsUntil([&] { return updates.size() >= 4; }));
    EXPECT_EQ(updatesAfterQuiet(), 4);
    EXPECT_EQ(updates[3], (Path{false, "rz1"})); // up, but without an address

    ASSERT_TRUE(ip({"link", "del", "rz1"}));
    ASSERT_TRUE(processEventsUntil([&] { return updates.size() >= 5; }));
    EXPECT_EQ(updatesAfterQuiet(), 5);
    EXPECT_EQ(updates[4], (Path{false, ""}));
}

} // namespace
} // namespace rz
