#pragma once

#include "platform/desktop/SettingsPanes.h"

#include <QStringList>

#include <optional>

namespace rz {

// The settings panes on Linux: the settings program of the running desktop (GNOME's
// gnome-control-center, KDE's systemsettings) with the pane named, else a program for the one
// concern (pavucontrol on its output or input tab, nm-connection-editor, firewall-config,
// gufw), found on PATH and started detached.
class LinuxSettingsPanes : public SettingsPanes {
public:
    bool open(Pane pane) override;

    // The program (a full path) and arguments open(pane) would start now; nothing when none
    // is installed.
    static std::optional<QStringList> commandFor(Pane pane);
};

} // namespace rz
