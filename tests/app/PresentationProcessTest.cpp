// The presentation mode in a process of its own with real preference files: it never
// changes the user's standard preferences, not even when its own file cannot be written.
#include "platform/desktop/Preferences.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/XdgSandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace rz {
namespace presentation_process_test {

// The exit code stays -1 when the probe could not start, ran too long or crashed, so a check for 0
// catches all three.
struct ProbeRun {
    int exitCode = -1;
    QString output;
};

ProbeRun runProbe(const QStringList& arguments)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();  // the sandbox's XDG folders
    // The address leads to no bus, so the probe cannot reach the session bus of whoever runs the
    // test.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/rz-no-bus"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    // Puts error output and printed lines into one text; the read-only test searches it for the
    // message about failed saving as well as for the values.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(RZ_PRESENTATION_PROBE), arguments);
    ProbeRun run;
    if (!probe.waitForFinished(30000)) {
        // Killing alone does not wait for the end. The short second wait lets the process finish
        // before its QProcess is destroyed, and the run is returned with -1 and no output.
        probe.kill();
        probe.waitForFinished(5000);
        return run;
    }
    // QProcess gives no meaningful exit code after a crash, so that case is mapped to -1.
    run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    run.output = QString::fromUtf8(probe.readAll());
    return run;
}

class PresentationProcess : public ::testing::Test {
protected:
    void SetUp() override { test::writeFile(standardFile, userPreferences); }

    // Hidden files are included so that a leftover temporary file would show, and sorting by name
    // makes the list comparable.
    QStringList configFiles() const { return QDir(configFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QJsonObject presentationPreferences() const
    {
        return QJsonDocument::fromJson(test::readFile(Preferences::domainPath(Preferences::showcaseDomain()))).object();
    }

    // Must come first, since the initializers below build their paths from the sandbox.
    test::XdgSandbox xdg;
    const QString configFolder = xdg.configHome() + QStringLiteral("/ReziziRiza");
    const QString standardFile = Preferences::domainPath(Preferences::standardDomain());
    // Each value differs from what the probe sets (#123456, tiles, false), so a write to the wrong
    // file cannot go unnoticed.
    const QByteArray userPreferences = R"({"designAccent":"#ABCDEF","designButtons":"outline","showDockBadge":true})";
};

TEST_F(PresentationProcess, ChangesOnlyThePresentationFile)
{
    ProbeRun run = runProbe({QStringLiteral("-TamberShowcase")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("presentation=1\n"))) << run.output.toStdString();
    EXPECT_EQ(test::readFile(standardFile), userPreferences);
    // The first file is the one SetUp wrote; only the second comes from the probe.
    EXPECT_EQ(configFiles(), (QStringList{"de.local.ReziziRiza.json", "de.local.ReziziRiza.vorfuehrung.json"}));
    QJsonObject kept = presentationPreferences();
    EXPECT_EQ(kept.value("designAccent"), "#123456");
    EXPECT_EQ(kept.value("designButtons"), "tiles");
    EXPECT_EQ(kept.value("showDockBadge"), false);
    EXPECT_TRUE(QDir(xdg.dataHome() + QStringLiteral("/ReziziRiza-Vorfuehrung")).exists());
    EXPECT_FALSE(QDir(xdg.dataHome() + QStringLiteral("/ReziziRiza")).exists());

    // The same program without the argument does write the user's file: the check above
    // would have seen it.
    run = runProbe({});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_NE(test::readFile(standardFile), userPreferences);
}

TEST_F(PresentationProcess, AReadOnlyFolderKeepsValuesInMemoryAndTheUserFileUntouched)
{
    // Reading and entering the folder stay possible, but no file can be created in it. The probe
    // enforces this on itself even when run as root.
    ASSERT_TRUE(QFile::setPermissions(configFolder, QFile::ReadOwner | QFile::ExeOwner));
    ProbeRun run = runProbe({QStringLiteral("-TamberShowcase")});
    // Restored before the first assertion that could end the test, because the sandbox's files
    // cannot be deleted from a folder without write permission.
    QFile::setPermissions(configFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Speichern fehlgeschlagen (de.local.ReziziRiza.vorfuehrung.json)")))
        << run.output.toStdString();
    // The probe reads these values back after setting them, so they were held in memory although
    // saving failed.
    EXPECT_TRUE(run.output.contains(QStringLiteral("accent=#123456\n"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("dockBadge=0\n"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("messages=3\n"))) << run.output.toStdString();
    EXPECT_EQ(test::readFile(standardFile), userPreferences);
    EXPECT_EQ(configFiles(), (QStringList{"de.local.ReziziRiza.json"}));
}

} // namespace presentation_process_test
} // namespace rz
