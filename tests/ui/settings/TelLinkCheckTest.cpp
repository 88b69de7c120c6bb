// The telephone-link check against XDG folders of the test's own: this program's entry the
// default, another program's, and none.
#include "platform/desktop/XdgPhoneHandoff.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/ScopedEnvironment.h"
#include "ui/settings/TelLinkCheck.h"

#include <QFile>

#include <gtest/gtest.h>

namespace rz {
namespace tel_link_check_test {

// Points the XDG variables at folders below one temporary root, so the handlers set up on the
// developer's machine cannot decide the result. GoogleTest builds a new fixture for each test, so
// entries and defaults from one test are not seen by the next.
class TelLinkCheckTest : public ::testing::Test {
protected:
    TelLinkCheckTest()
    {
        environment.set("XDG_CONFIG_HOME", folder("config").toUtf8());
        environment.set("XDG_CONFIG_DIRS", folder("etc").toUtf8());
        environment.set("XDG_DATA_HOME", folder("data").toUtf8());
        environment.set("XDG_DATA_DIRS", folder("share").toUtf8());
        // The desktop name makes gnome-mimeapps.list count, and it is asked before the plain
        // mimeapps.list.
        environment.set("XDG_CURRENT_DESKTOP", "GNOME");
    }

    // Only builds the path below the root; it does not create anything.
    QString folder(const QString& name) const { return QString::fromStdString((root / name.toStdString()).string()); }

    // An application entry that takes "tel" links; its program is /bin/true.
    void install(const QString& id, const QString& below = QStringLiteral("share"))
    {
        test::writeFile(folder(below + "/applications/") + id,
                        ("[Desktop Entry]\nType=Application\nName=" + id + "\nExec=/bin/true %u\nMimeType=x-scheme-handler/tel;\n").toUtf8());
    }
    void setDefault(const QString& list, const QString& id)
    {
        // Writes the whole list with a single entry, so a second call for the same list replaces
        // the earlier default.
        test::writeFile(folder(list), ("[Default Applications]\nx-scheme-handler/tel=" + id + ";\n").toUtf8());
    }

    // The root must stay declared before the environment: members are destroyed in reverse order,
    // so the variables' holder goes before the folder they name.
    test::TempDir root{"rz-tellink"};
    test::ScopedEnvironment environment;
    // Initialised before the constructor body runs, so the id is read before the XDG variables are
    // changed.
    const QString ours = XdgPhoneHandoff::ownDesktopId();
};

TEST_F(TelLinkCheckTest, TrueOnlyWhileThisProgramTakesTelLinks)
{
    EXPECT_FALSE(TelLinkCheck::isDefaultHandler(ours)) << "no handler at all";

    install(ours);
    EXPECT_TRUE(TelLinkCheck::isDefaultHandler(ours)) << "the only entry that claims the type";

    install("kdeconnect.desktop");
    setDefault("config/mimeapps.list", "kdeconnect.desktop");
    EXPECT_FALSE(TelLinkCheck::isDefaultHandler(ours)) << "another program is the default";

    // Both lists now exist and disagree: mimeapps.list still names kdeconnect.desktop, and the
    // desktop's list overrides it.
    setDefault("config/gnome-mimeapps.list", ours);
    EXPECT_TRUE(TelLinkCheck::isDefaultHandler(ours)) << "the desktop's own list comes first";

    // Replaces our id in the desktop's list with one that has no entry file. Our own entry is
    // still installed, but that alone does not make it the default while mimeapps.list names
    // kdeconnect.desktop.
    setDefault("config/gnome-mimeapps.list", "fehlt.desktop");
    EXPECT_FALSE(TelLinkCheck::isDefaultHandler(ours)) << "a default that is not installed counts as none";

    EXPECT_FALSE(TelLinkCheck::isDefaultHandler(QString())) << "without an own entry";
}

TEST_F(TelLinkCheckTest, CheckTellsAChangeAndAsksNothingElse)
{
    install(ours);
    install("kdeconnect.desktop");
    setDefault("config/mimeapps.list", "kdeconnect.desktop");
    // Made after the other program became the default, so it starts at false and the first check()
    // finds no difference to report.
    TelLinkCheck check;
    EXPECT_FALSE(check.isDefault());
    int changes = 0;
    QObject::connect(&check, &TelLinkCheck::isDefaultChanged, [&] { ++changes; });

    check.check();
    EXPECT_EQ(changes, 0);
    setDefault("config/mimeapps.list", ours);
    // The answer goes from false to true, which gives exactly one signal; the earlier check
    // without a change gave none.
    check.check();
    EXPECT_TRUE(check.isDefault());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(test::readFile(folder("config/mimeapps.list")), ("[Default Applications]\nx-scheme-handler/tel=" + ours + ";\n").toUtf8())
        << "the check writes nothing";
}

} // namespace tel_link_check_test
} // namespace rz
