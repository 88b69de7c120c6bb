// Starts the store and the theme as the application does, changes a few preferences and
// prints what it kept, one "key=value" a line. Run by PresentationProcessTest.
#include "app/look/ThemeSettings.h"
#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"
#include "store/showcase/Showcase.h"
#include "support/qt/EnforcedFilePermissions.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Run as root (as CI does), a read-only folder must refuse writes here too; threads made
    // from now on inherit this.
    rz::test::EnforcedFilePermissions enforced;

    auto store = std::make_unique<rz::PhoneStore>();
    rz::ThemeSettings theme;
    theme.setAccentHex(QStringLiteral("#123456"));
    theme.setButtonDesign(rz::ButtonDesign::tiles);
    store->setShowDockBadge(false);

    auto say = [](const char* key, const QString& value) {
        std::printf("%s=%s\n", key, value.toUtf8().constData());
        std::fflush(stdout);
    };
    say("presentation", rz::Showcase::isOn() ? QStringLiteral("1") : QStringLiteral("0"));
    say("preferences", rz::Showcase::defaults().filePath());
    say("accent", theme.accentHex());
    say("dockBadge", store->showDockBadge() ? QStringLiteral("1") : QStringLiteral("0"));
    say("messages", QString::number(store->voiceMessages().size()));
    return 0;
}
