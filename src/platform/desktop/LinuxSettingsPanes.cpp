/*
 * Opens a settings pane by trying a list of known programs for it and starting the first one
 * installed. The list for a pane is written in one fixed order; on KDE its own programs are moved
 * to the front before the search. The choice is made afresh at each call, so a program installed
 * meanwhile is found.
 */
#include "platform/desktop/LinuxSettingsPanes.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace rz {

namespace {

// One way to show a pane: the program's bare name first, then its arguments.
struct Candidate {
    QStringList command;
    bool kde = false; // the KDE desktop's own program, tried first there
};

// The order is the order of preference outside KDE. Both names of the KDE program are listed, so
// whichever is installed serves.
QList<Candidate> candidatesFor(SettingsPanes::Pane pane)
{
    using Pane = SettingsPanes::Pane;
    auto gnome = [](const char* panel) { return Candidate{{QStringLiteral("gnome-control-center"), QString::fromLatin1(panel)}}; };
    auto kde = [](const char* module) {
        return QList<Candidate>{{{QStringLiteral("systemsettings"), QString::fromLatin1(module)}, true},
                                {{QStringLiteral("systemsettings5"), QString::fromLatin1(module)}, true}};
    };
    switch (pane) {
    case Pane::sound:
        return QList<Candidate>{gnome("sound")} + kde("kcm_pulseaudio")
               + QList<Candidate>{{{QStringLiteral("pavucontrol"), QStringLiteral("--tab=3")}}};
    case Pane::soundInput:
        return QList<Candidate>{gnome("sound")} + kde("kcm_pulseaudio")
               + QList<Candidate>{{{QStringLiteral("pavucontrol"), QStringLiteral("--tab=4")}}};
    case Pane::network:
        return QList<Candidate>{gnome("network")} + kde("kcm_networkmanagement")
               + QList<Candidate>{{{QStringLiteral("nm-connection-editor")}}};
    case Pane::privacy:
        // Only GNOME has a microphone switch of its own; elsewhere the input settings are
        // the place where a microphone is turned on.
        return QList<Candidate>{gnome("microphone")} + kde("kcm_pulseaudio")
               + QList<Candidate>{{{QStringLiteral("pavucontrol"), QStringLiteral("--tab=4")}}};
    case Pane::firewall:
        return kde("kcm_firewall")
               + QList<Candidate>{{{QStringLiteral("firewall-config")}}, {{QStringLiteral("gufw")}}};
    case Pane::notifications:
        return QList<Candidate>{gnome("notifications")} + kde("kcm_notifications");
    case Pane::defaultApplications:
        return QList<Candidate>{gnome("default-apps")} + kde("kcm_componentchooser")
               + QList<Candidate>{{{QStringLiteral("xfce4-mime-settings")}}};
    }
    return {};
}

// The variable is a list separated by colons, such as "ubuntu:GNOME", so whole entries are
// compared, in any case of letters. When it is unset the answer is false.
bool onKde()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':').contains(QLatin1String("KDE"), Qt::CaseInsensitive);
}

} // namespace

std::optional<QStringList> LinuxSettingsPanes::commandFor(Pane pane)
{
    QList<Candidate> candidates = candidatesFor(pane);
    // A stable partition keeps the order within both groups: for sound the result is
    // systemsettings, systemsettings5, gnome-control-center, pavucontrol.
    if (onKde())
        std::stable_partition(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.kde; });
    for (const Candidate& candidate : candidates) {
        // Empty when PATH holds no such program; the next candidate is tried then.
        const QString program = QStandardPaths::findExecutable(candidate.command.constFirst());
        if (!program.isEmpty())
            return QStringList{program} + candidate.command.mid(1);
    }
    return std::nullopt;
}

bool LinuxSettingsPanes::open(Pane pane)
{
    const auto command = commandFor(pane);
    if (!command)
        return false;
    QProcess process;
    process.setProgram(command->constFirst());
    process.setArguments(command->mid(1));
    // The detached program outlives this call and must not read from this program's standard
    // input.
    process.setStandardInputFile(QProcess::nullDevice());
    // True says that the program was started, not that it shows the pane.
    return process.startDetached();
}

} // namespace rz
