// The typed JSON preference file: types survive, wrong types read as absent, writes are
// whole and atomic, and a damaged file is never silently replaced.
#include "platform/desktop/Preferences.h"
#include "support/qt/EnforcedFilePermissions.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/XdgSandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace rz {
namespace {

using test::readFile;
using test::writeFile;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(Preferences, EachDomainIsOneFileUnderTheConfigFolder)
{
    test::XdgSandbox xdg;
    EXPECT_EQ(Preferences::domainPath(Preferences::standardDomain()),
              xdg.configHome() + QStringLiteral("/ReziziRiza/de.local.ReziziRiza.json"));
    EXPECT_EQ(Preferences::domainPath(Preferences::showcaseDomain()),
              xdg.configHome() + QStringLiteral("/ReziziRiza/de.local.ReziziRiza.vorfuehrung.json"));
}

TEST(Preferences, ValuesKeepTheirTypeAndAnotherTypeReadsAsAbsent)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    {
        Preferences prefs(path);
        EXPECT_FALSE(QFileInfo::exists(path));  // reading creates nothing
        prefs.setBool(QStringLiteral("flag"), false);
        prefs.setDouble(QStringLiteral("seen"), 1700000000.25);
        prefs.setInteger(QStringLiteral("port"), 5060);
        prefs.setString(QStringLiteral("mail"), QStringLiteral("a@example.org"));
        prefs.setObject(QStringLiteral("rule"), QJsonObject{{"enabled", true}});
        prefs.setDouble(QStringLiteral("broken"), std::numeric_limits<double>::quiet_NaN());  // not storable
    }
    Preferences prefs(path);
    EXPECT_EQ(prefs.boolValue(QStringLiteral("flag")), false);
    EXPECT_EQ(prefs.doubleValue(QStringLiteral("seen")), 1700000000.25);
    EXPECT_EQ(prefs.integerValue(QStringLiteral("port")), 5060);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("mail")), QStringLiteral("a@example.org"));
    EXPECT_EQ(prefs.objectValue(QStringLiteral("rule")), (QJsonObject{{"enabled", true}}));
    EXPECT_FALSE(prefs.contains(QStringLiteral("broken")));

    EXPECT_FALSE(prefs.boolValue(QStringLiteral("mail")).has_value());
    EXPECT_FALSE(prefs.stringValue(QStringLiteral("flag")).has_value());
    EXPECT_FALSE(prefs.integerValue(QStringLiteral("seen")).has_value());
    EXPECT_FALSE(prefs.objectValue(QStringLiteral("mail")).has_value());
    EXPECT_FALSE(prefs.doubleValue(QStringLiteral("missing")).has_value());

    prefs.remove(QStringLiteral("flag"));
    EXPECT_FALSE(Preferences(path).contains(QStringLiteral("flag")));
}

TEST(Preferences, ADamagedFileIsCopiedAsideBeforeItIsReplaced)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    writeFile(path, "{\"showDockBadge\": tru");
    CaptureStdout();
    Preferences prefs(path, [] { return qint64(1700000000); });
    QString printed = QString::fromStdString(GetCapturedStdout());
    EXPECT_TRUE(printed.contains(QStringLiteral("Sicherung angelegt: ") + path + QStringLiteral(".sicherung-1700000000")));
    EXPECT_TRUE(prefs.keys().isEmpty());
    prefs.setBool(QStringLiteral("showDockBadge"), true);
    EXPECT_EQ(readFile(path + QStringLiteral(".sicherung-1700000000")), "{\"showDockBadge\": tru");
    EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object().value("showDockBadge"), true);
}

TEST(Preferences, AFileThatCannotBeCopiedAsideIsNotOverwritten)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    writeFile(path, "[1, 2]");
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".sicherung-5")));
    qint64 now = 5;
    CaptureStdout();
    Preferences prefs(path, [&] { return now; });
    prefs.setBool(QStringLiteral("a"), true);
    QString printed = QString::fromStdString(GetCapturedStdout());
    EXPECT_TRUE(printed.contains(QStringLiteral("Speichern fehlgeschlagen (de.local.ReziziRiza.json): ")));
    EXPECT_EQ(readFile(path), "[1, 2]");
    EXPECT_EQ(prefs.boolValue(QStringLiteral("a")), true);  // kept in memory

    now = 6;
    prefs.setBool(QStringLiteral("b"), true);
    EXPECT_EQ(readFile(path + QStringLiteral(".sicherung-6")), "[1, 2]");
    QJsonObject written = QJsonDocument::fromJson(readFile(path)).object();
    EXPECT_EQ(written.value("a"), true);
    EXPECT_EQ(written.value("b"), true);
}

TEST(Preferences, AFolderThatCannotBeWrittenKeepsTheValuesInMemory)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    QString folder = QFileInfo(path).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(folder.toLocal8Bit().constData(), 0500), 0);
    Preferences prefs(path);
    {
        test::EnforcedFilePermissions enforced;
        CaptureStdout();
        prefs.setString(QStringLiteral("forwardEmail"), QStringLiteral("x@example.org"));
        EXPECT_TRUE(QString::fromStdString(GetCapturedStdout())
                        .startsWith(QStringLiteral("Speichern fehlgeschlagen (de.local.ReziziRiza.json): ")));
    }
    ::chmod(folder.toLocal8Bit().constData(), 0700);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("forwardEmail")), QStringLiteral("x@example.org"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
} // namespace rz
