// Opening the desktop's settings: stub programs on PATH record how they were started.
#include "platform/desktop/LinuxSettingsPanes.h"

#include "support/PeerProcess.h"
#include "QtPrinters.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/ScopedEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace rz {
namespace settings_panes_test {

using namespace std::chrono_literals;
using Pane = SettingsPanes::Pane;

// Goes through a table of installed programs, desktop and pane, and checks which program is
// started with which arguments. For each case it fills a fresh folder with stub scripts, makes
// that folder the whole PATH, names the desktop in the environment and opens the pane. A stub
// writes its own name and arguments to a file, which the test waits for and compares with the
// table.
TEST(LinuxSettingsPanes, StartsTheDesktopsOwnProgramElseOneForTheConcern)
{
    struct Case {
        QStringList installed;
        const char* desktop;
        Pane pane;
        QString started; // program name and arguments as the stub saw them; empty: none
    };
    // Rows with several programs settle the precedence: with both control centres installed, the
    // desktop's name decides. An empty last column means that nothing suitable is installed and
    // open() must return false.
    const Case cases[] = {
        {{"gnome-control-center", "pavucontrol"}, "GNOME", Pane::sound, "gnome-control-center sound"},
        {{"gnome-control-center", "pavucontrol"}, "GNOME", Pane::soundInput, "gnome-control-center sound"},
        {{"gnome-control-center"}, "GNOME", Pane::privacy, "gnome-control-center microphone"},
        {{"pavucontrol"}, "XFCE", Pane::sound, "pavucontrol --tab=3"},
        {{"pavucontrol"}, "XFCE", Pane::soundInput, "pavucontrol --tab=4"},
        {{"pavucontrol"}, "XFCE", Pane::privacy, "pavucontrol --tab=4"},
        {{"gnome-control-center", "systemsettings"}, "KDE", Pane::network, "systemsettings kcm_networkmanagement"},
        {{"gnome-control-center", "systemsettings"}, "GNOME", Pane::network, "gnome-control-center network"},
        {{"nm-connection-editor"}, "", Pane::network, "nm-connection-editor"},
        {{"gufw", "firewall-config"}, "GNOME", Pane::firewall, "firewall-config"},
        {{"gnome-control-center"}, "GNOME", Pane::firewall, ""},
        {{}, "GNOME", Pane::sound, ""},
        {{"gnome-control-center", "systemsettings"}, "GNOME", Pane::notifications, "gnome-control-center notifications"},
        {{"gnome-control-center", "systemsettings"}, "KDE", Pane::notifications, "systemsettings kcm_notifications"},
        {{"pavucontrol"}, "XFCE", Pane::notifications, ""},
        {{"gnome-control-center"}, "GNOME", Pane::defaultApplications, "gnome-control-center default-apps"},
        {{"systemsettings5"}, "KDE", Pane::defaultApplications, "systemsettings5 kcm_componentchooser"},
        {{"xfce4-mime-settings"}, "XFCE", Pane::defaultApplications, "xfce4-mime-settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed.join(',').toStdString() + " " + c.desktop + " " + std::to_string(int(c.pane)));
        test::TempDir bin("rz-panes");
        const QString folder = QString::fromStdString(bin.path().string());
        const QString record = folder + "/started";
        for (const QString& name : c.installed) {
            const QString stub = folder + "/" + name;
            // The stub writes to a .part file and renames it, so once the record exists it is
            // complete. mv needs its full path because PATH holds nothing but the stubs.
            test::writeFile(stub, ("#!/bin/sh\necho \"${0##*/} $*\" > '" + record + ".part'\n/bin/mv '" + record + ".part' '" + record
                                   + "'\n")
                                      .toUtf8());
            QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        test::ScopedEnvironment environment;
        // Replaces PATH instead of extending it; otherwise programs installed on the machine would
        // be found too.
        environment.set("PATH", folder.toUtf8());
        environment.set("XDG_CURRENT_DESKTOP", c.desktop);

        const bool opened = LinuxSettingsPanes().open(c.pane);
        EXPECT_EQ(opened, !c.started.isEmpty());
        if (opened) {
            // The program runs on its own, so its record may appear only after open() has
            // returned.
            ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(record); }, 5s));
            EXPECT_EQ(QString::fromUtf8(test::readFile(record)).trimmed(), c.started);
        }
    }
}

} // namespace settings_panes_test
} // namespace rz
