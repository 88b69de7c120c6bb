/*
 * Reads and writes the tray icon switch in the application when there is one, else in the
 * preferences. The change signal is passed on from the application in the first case and emitted
 * by the setter in the second.
 */
#include "ui/settings/SettingsShell.h"

#include "app/ReziziRizaApp.h"
#include "platform/desktop/Preferences.h"
#include "store/showcase/Showcase.h"

namespace rz {

namespace {

const QString showMenuBarIconKey = QStringLiteral("showMenuBarIcon");

} // namespace

SettingsShell::SettingsShell(QObject* parent) : QObject(parent), app_(ReziziRizaApp::instance())
{
    if (app_)
        connect(app_.data(), &ReziziRizaApp::showMenuBarIconChanged, this, &SettingsShell::showMenuBarIconChanged);
}

bool SettingsShell::showMenuBarIcon() const
{
    if (app_)
        return app_->showMenuBarIcon();
    return Showcase::standardDefaults().boolValue(showMenuBarIconKey).value_or(true);
}

void SettingsShell::setShowMenuBarIcon(bool show)
{
    if (app_) {
        app_->setShowMenuBarIcon(show);
        return;
    }
    // Compared with the effective value: while the key is unset it reads as true, so setting true
    // writes nothing.
    if (show == showMenuBarIcon())
        return;
    Showcase::standardDefaults().setBool(showMenuBarIconKey, show);
    emit showMenuBarIconChanged();
}

} // namespace rz
