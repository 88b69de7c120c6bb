// The presentation mode as a user runs it, in a network namespace of its own with temporary
// XDG folders: the user's standard preferences and data folder stay byte for byte as they
// were, the program holds no network socket (only local ones), the sample data shows and the
// three sample messages can be played.
#include "ProgramRun.h"
#include "media/sound/TelephoneAudio.h"
#include "platform/desktop/Preferences.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/PrivateBus.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/XdgSandbox.h"
#include "support/qt/XvfbDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rz {
namespace presentation_run_test {

using namespace std::chrono_literals;

constexpr char insideVariable[] = "RZ_PRESENTATION_NAMESPACE";

// Every file below a folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size()), test::readFile(path));
    }
    return files;
}

// The inodes of a /proc/<pid>/net table (the "inode" column).
QSet<QString> socketInodes(const QString& table)
{
    QSet<QString> inodes;
    const QList<QByteArray> lines = test::readFile(table).split('\n');
    if (lines.isEmpty())
        return inodes;
    const QList<QByteArray> header = lines.constFirst().simplified().split(' ');
    const qsizetype column = header.indexOf("Inode") >= 0 ? header.indexOf("Inode") : header.indexOf("inode");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        // The header of tcp and udp tables names fewer columns than the rows carry.
        const qsizetype at = table.endsWith(QStringLiteral("/unix")) ? column : 9;
        if (column >= 0 && fields.size() > at)
            inodes.insert(QString::fromLatin1(fields[at]));
    }
    return inodes;
}

// The program's sockets that are not local (unix) ones, each with the table it is in.
QStringList networkSockets(qint64 pid)
{
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    const QSet<QString> local = socketInodes(proc + QStringLiteral("/net/unix"));
    QStringList found;
    QDirIterator descriptors(proc + QStringLiteral("/fd"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (descriptors.hasNext()) {
        descriptors.next();
        // The link's own text ("socket:[inode]"), which Qt would resolve as a path.
        char buffer[128] = {};
        const ssize_t length = readlink(descriptors.filePath().toLocal8Bit().constData(), buffer, sizeof buffer - 1);
        const QString text = QString::fromLatin1(buffer, length > 0 ? length : 0);
        if (!text.startsWith(QStringLiteral("socket:[")))
            continue;
        const QString inode = text.mid(8).chopped(1);
        if (local.contains(inode))
            continue;
        QString where = QStringLiteral("unbekannt");
        for (const char* table : {"tcp", "tcp6", "udp", "udp6", "raw", "raw6", "netlink", "packet"})
            if (socketInodes(proc + QStringLiteral("/net/") + QString::fromLatin1(table)).contains(inode))
                where = QString::fromLatin1(table);
        found.append(QStringLiteral("%1 (%2)").arg(text, where));
    }
    return found;
}

QString currentTestFilter()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
}

TEST(PresentationRun, TouchesNoUserFileAndNoNetworkAndShowsTheSamples)
{
    if (!qEnvironmentVariableIsSet(insideVariable)) {
        test::requireTools({"unshare", "Xvfb", "xdotool", "import", "dbus-daemon"});
        if (HasFailure())
            return;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(insideVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("--"),
                                                QCoreApplication::applicationFilePath(), currentTestFilter()});
        ASSERT_TRUE(child.waitForFinished(120000)) << "the run in its own namespace did not end";
        const QString output = QString::fromUtf8(child.readAll());
        if (output.contains(QStringLiteral("unshare failed")))
            GTEST_SKIP() << "Network namespaces are not permitted here (unshare --net needs root): " << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        return;
    }

    test::XdgSandbox xdg;
    test::TempDir runtime("rz-runtime");
    test::XvfbDisplay x;
    test::PrivateBus bus(test::PrivateBus::quietConfig());
    ASSERT_FALSE(x.name().isEmpty());
    ASSERT_FALSE(bus.address().isEmpty());

    // The user's own preferences and data, which the presentation must leave alone.
    const QString standardFile = Preferences::domainPath(Preferences::standardDomain());
    test::writeFile(standardFile, R"({"designAccent":"#ABCDEF","setupCompleted":true,"showDockBadge":true})");
    const QString userData = xdg.dataHome() + QStringLiteral("/ReziziRiza");
    test::writeFile(userData + QStringLiteral("/kontakte.json"), R"([{"firstName":"Echte","lastName":"Person","phone":"0301"}])");
    test::writeFile(userData + QStringLiteral("/Nachrichten/echt.wav"), QByteArray(64, 'x'));
    const auto userFiles = snapshot(userData);
    const QByteArray userPreferences = test::readFile(standardFile);

    test::ProgramRun program(test::programEnvironment(x.name(), bus.address(), QString::fromStdString(runtime.path().string())),
                             {QStringLiteral("-TamberShowcase")});
    const QString window = x.waitForWindow(QStringLiteral("^ReziziRiza$"));
    ASSERT_FALSE(window.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(test::processEventsUntil([&] { return x.geometry(window).size() == QSize(1280, 800); }, 5s));

    // The contacts, history and messages pages (rows of the sidebar below its search field).
    const QRect area = x.geometry(window);
    const struct {
        const char* name;
        int row;
    } pages[] = {{"kontakte", 2}, {"anrufliste", 3}, {"nachrichten", 4}};
    for (const auto& page : pages) {
        x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(area.x() + 60),
                                          QString::number(area.y() + 143 + 27 * page.row), QStringLiteral("click"),
                                          QStringLiteral("1")});
        test::processEventsUntil([] { return false; }, 400ms);
        EXPECT_TRUE(x.screenshot(QStringLiteral(RZ_SCREENSHOT_DIR "/presentation-%1.png").arg(QString::fromLatin1(page.name)), area));
    }

    // Only local sockets: the bus, the display. (The check sees a network socket: one of the
    // test's own.)
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
    EXPECT_EQ(networkSockets(getpid()).filter(QStringLiteral("(udp)")).size(), 1);
    close(probe);
    // A netlink socket, with which the controller's network path monitor follows the
    // interfaces, talks to the kernel only and carries no traffic.
    const QStringList sockets = networkSockets(program.pid());
    const QStringList network = QStringList(sockets).filter(QRegularExpression(QStringLiteral("\\((?!netlink\\))")));
    EXPECT_TRUE(network.isEmpty()) << network.join(u", ").toStdString();

    // The three sample messages and the three spoken greetings are in the presentation's
    // folders and play: each decodes to the length its record gives.
    const QString data = xdg.dataHome() + QStringLiteral("/ReziziRiza-Vorfuehrung/");
    const struct {
        const char* file;
        double seconds;
    } samples[] = {{"Nachrichten/vorfuehrung-1.caf", 23},     {"Nachrichten/vorfuehrung-2.caf", 14},
                   {"Nachrichten/vorfuehrung-3.caf", 9},      {"Ansagen/vorfuehrung-ansage-1.caf", 6},
                   {"Ansagen/vorfuehrung-ansage-2.caf", 5},   {"Ansagen/vorfuehrung-ansage-3.caf", 5}};
    for (const auto& sample : samples) {
        const TelephoneAudio::Samples audio = TelephoneAudio::telephoneSamples((data + QString::fromLatin1(sample.file)).toStdString());
        EXPECT_NEAR(double(audio.size()) / TelephoneAudio::sampleRate, sample.seconds, 0.5) << sample.file;
        EXPECT_TRUE(std::any_of(audio.begin(), audio.end(), [](std::int16_t s) { return std::abs(s) > 1000; })) << sample.file;
    }

    program.terminate();
    EXPECT_TRUE(program.qmlWarnings().isEmpty()) << program.qmlWarnings().join(u'\n').toStdString();
    EXPECT_EQ(test::readFile(standardFile), userPreferences);
    EXPECT_EQ(snapshot(userData), userFiles);
}

} // namespace presentation_run_test
} // namespace rz
