// The presentation mode's line in a process of its own, as the application starts it:
// ready at once with HD, no UDP socket held, and only the presentation preference file
// written.
#include "platform/desktop/Preferences.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/XdgSandbox.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace rz {
namespace {

// Runs the probe to its end and turns its "key=value" lines into a map. A probe that hangs is
// recorded as a failure and gives an empty map, so the caller's comparisons with non-empty values
// fail as well.
QMap<QString, QString> runProbe(const QStringList& arguments)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(); // the sandbox's XDG folders
    // No session bus, no system bus and no sound server: nothing the probe does may depend
    // on them.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/rz-no-bus"));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/rz-no-bus"));
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/rz-no-pulse"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(RZ_CONTROLLER_PROBE), arguments);
    QMap<QString, QString> said;
    // The probe leaves its event loop after 500 ms, so the 30 seconds only bound a hang.
    if (!probe.waitForFinished(30000)) {
        probe.kill();
        // Waits for the killed process so that the QProcess is not destroyed while its child still
        // runs.
        probe.waitForFinished(5000);
        ADD_FAILURE() << "the probe did not end";
        return said;
    }
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        // Splits at the first equals sign, so a value may contain more of them: "user=buero" has
        // it at index 4. The empty piece after the last newline gives -1 and is dropped.
        if (equals > 0)
            said.insert(line.left(equals), line.mid(equals + 1));
    }
    return said;
}

TEST(PresentationController, TheLineIsReadyAtOnceWithHDWithoutASocketAndTouchesOnlyItsOwnFile)
{
    test::XdgSandbox xdg;
    const QString standardFile = Preferences::domainPath(Preferences::standardDomain());
    // HD is off here on purpose: the "hd=1" expected below cannot come from the user's own file.
    const QByteArray userPreferences = R"({"callMode":"demo","hdEnabled":false})";
    test::writeFile(standardFile, userPreferences);

    const auto said = runProbe({QStringLiteral("-TamberShowcase")});
    EXPECT_EQ(said.value(QStringLiteral("presentation")), QStringLiteral("1"));
    // The probe prints the state enumerator as an int, so reordering that enum changes the 2 here
    // and the 0 in the next test.
    EXPECT_EQ(said.value(QStringLiteral("registration")), QStringLiteral("2")) << "not registered";
    EXPECT_EQ(said.value(QStringLiteral("hd")), QStringLiteral("1"));
    EXPECT_EQ(said.value(QStringLiteral("udp")), QStringLiteral("0")) << "the presentation mode opened a UDP socket";
    EXPECT_EQ(said.value(QStringLiteral("user")), QStringLiteral("buero"));

    EXPECT_EQ(test::readFile(standardFile), userPreferences) << "the user's preferences changed";
    const QStringList files = QDir(QFileInfo(standardFile).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    // The list is compared in order, and QDir sorts by name by default. Hidden files are listed
    // too, so a leftover temporary file would also fail this.
    EXPECT_EQ(files, QStringList({QFileInfo(standardFile).fileName(),
                                  QFileInfo(Preferences::domainPath(Preferences::showcaseDomain())).fileName()}));
    EXPECT_FALSE(test::readFile(Preferences::domainPath(Preferences::showcaseDomain())).contains("password"));
}

TEST(PresentationController, OutsideThePresentationModeAnIncompleteAccountStaysOff)
{
    test::XdgSandbox xdg;
    // No preference file is written first, so the probe starts from an empty sandbox with no
    // account set up.
    const auto said = runProbe({});
    EXPECT_EQ(said.value(QStringLiteral("presentation")), QStringLiteral("0"));
    EXPECT_EQ(said.value(QStringLiteral("registration")), QStringLiteral("0"));
    EXPECT_EQ(said.value(QStringLiteral("udp")), QStringLiteral("0"));
}

} // namespace
} // namespace rz
