// The install target as a user runs it (cmake --install into a folder of the test's own): the
// program, its data, its icon and a desktop file that the desktop's tools accept and that
// starts the installed program with a tel: link as one argument.
#include "platform/desktop/DesktopEntry.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace rz {
namespace {

TEST(Install, PutsTheProgramItsDataAndADesktopFileForTelLinksInPlace)
{
    test::requireTools({"cmake", "desktop-file-validate"});
    if (HasFailure())
        return;
    test::TempDir prefixFolder("rz-install prefix");  // a blank in the path, as a home folder may have
    const QString prefix = QString::fromStdString(prefixFolder.path().string());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(RZ_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    for (const char* file : {"bin/reziziriza", "share/icons/hicolor/scalable/apps/de.local.ReziziRiza.svg",
                             "share/reziziriza/hilfe/index.html", "share/reziziriza/vorfuehrung/vorfuehrung-1.caf",
                             "share/applications/de.local.ReziziRiza.desktop"})
        EXPECT_TRUE(QFileInfo::exists(prefix + u'/' + QString::fromLatin1(file))) << file;

    const QString desktopFile = prefix + QStringLiteral("/share/applications/de.local.ReziziRiza.desktop");
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {desktopFile});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();

    const std::optional<DesktopEntry> entry = DesktopEntry::read(desktopFile);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->mimeTypes(), (QStringList{"x-scheme-handler/tel", "x-scheme-handler/callto"}));
    EXPECT_EQ(entry->value(QStringLiteral("Icon")), QStringLiteral("de.local.ReziziRiza"));
    EXPECT_EQ(entry->commandFor(QStringLiteral("tel:030 1234;x=\"y\"")),
              (QStringList{prefix + QStringLiteral("/bin/reziziriza"), QStringLiteral("tel:030 1234;x=\"y\"")}));
}

} // namespace
} // namespace rz
