// The program: one running instance per session, the shared objects and the windows.
#include "app/AppIcon.h"
#include "app/ReziziRizaApp.h"
#include "app/QtTranslations.h"
#include "app/SingleInstance.h"
#include "app/TelephoneLink.h"
#include "app/TerminationSignals.h"
#include "app/look/ThemeSettings.h"
#include "calls/PhoneController.h"
#include "platform/desktop/Preferences.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/files/LegacyMigration.h"
#include "store/showcase/Showcase.h"
#include "ui/shared/AppPalette.h"
#include "ui/shared/SharedObjects.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;

void printLine(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Qt ends the process with abort() when it cannot reach the display; the user gets a German
// sentence and an ordinary exit status instead of a crash.
void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        previousHandler(type, context, message);
        return;
    }
    printLine(QStringLiteral("ReziziRiza kann nicht starten: Die grafische Oberfläche ist nicht erreichbar "
                             "(DISPLAY=„%1“, WAYLAND_DISPLAY=„%2“).")
                  .arg(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY")));
    printLine(QStringLiteral("Meldung von Qt: ") + message);
    std::_Exit(1);
}

bool hasDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Without a graphics card Mesa's software OpenGL costs about 100 MB and more start-up time
// than Qt Quick's own software renderer, which draws these windows just as well.
void chooseRenderer()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return;
    const QStringList cards = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System);
    if (cards.isEmpty())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// The tests' build of the program only (RZ_TEST_ROUTER_PORTS): their registrar and TR-064
// router listen on free ports of 127.0.0.1, which RZ_TEST_SIP_PORT and RZ_TEST_TR064_PORT
// name. The program users get is built without this and keeps the router's fixed ports.
rz::PhoneController::Environment phoneEnvironment()
{
    rz::PhoneController::Environment environment = rz::PhoneController::standard();
#ifdef RZ_TEST_ROUTER_PORTS
    environment.registrarPort = qEnvironmentVariable("RZ_TEST_SIP_PORT").toUShort();
#endif
    return environment;
}

rz::FritzBoxSync::Environment routerEnvironment()
{
    rz::FritzBoxSync::Environment environment = rz::FritzBoxSync::standard();
#ifdef RZ_TEST_ROUTER_PORTS
    if (const quint16 port = qEnvironmentVariable("RZ_TEST_TR064_PORT").toUShort())
        environment.clientOptions.soapPort = port;
#endif
    return environment;
}

} // namespace

int main(int argc, char** argv)
{
    previousHandler = qInstallMessageHandler(handleMessage);
    if (!hasDisplay()) {
        printLine(QStringLiteral("ReziziRiza kann nicht starten: Es ist keine grafische Oberfläche da "
                                 "(weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt)."));
        return 1;
    }
    chooseRenderer();
    QQuickStyle::setStyle(QStringLiteral("Fusion"));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ReziziRiza"));
    QApplication::setApplicationDisplayName(QStringLiteral("ReziziRiza"));
    QApplication::setDesktopFileName(QStringLiteral("de.local.ReziziRiza"));
    QApplication::setWindowIcon(rz::AppIcon::icon());
    if (!rz::installQtTranslations(app))
        printLine(QStringLiteral("Hinweis: Qts deutsche Übersetzungen fehlen (Paket qt6-translations-l10n) – "
                                 "Qts eigene Dialoge erscheinen auf Englisch."));
    // Closing the main window keeps the program in the tray; the window decides.
    QApplication::setQuitOnLastWindowClosed(false);
    // Ended by the session (logout, a terminal): the preferences changed last are written first.
    rz::TerminationSignals::install([] {
        rz::Showcase::standardDefaults().flush();
        rz::Showcase::defaults().flush();
    });

    const std::optional<QString> link = rz::TelephoneLink::fromArguments(QApplication::arguments());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        printLine(QStringLiteral("Hinweis: Kein Sitzungsbus erreichbar – ohne Mitteilungen und Statussymbol, "
                                 "weitere Starts finden das Programm über %1.")
                      .arg(rz::SingleInstance::defaultSocketPath()));
    rz::SingleInstance instance(bus, rz::SingleInstance::defaultSocketPath());
    switch (instance.start(link.value_or(QString()))) {
    case rz::SingleInstance::Outcome::handedOver:
        return 0;
    case rz::SingleInstance::Outcome::failed:
        printLine(instance.error());
        return 1;
    case rz::SingleInstance::Outcome::primary:
        if (!instance.error().isEmpty())
            printLine(instance.error());
        break;
    }

    // The former name's settings and data are taken over before any shared object reads its
    // own.
    rz::LegacyMigration::run();
    // The four shared objects, once each for the life of the process, in the order each
    // needs the one before.
    rz::PhoneStore store;
    rz::PhoneController phone(phoneEnvironment());
    rz::FritzBoxSync fritzBox(routerEnvironment());
    rz::ThemeSettings theme;
    rz::SharedObjects::set({&store, &theme, &fritzBox, &phone});
    rz::ReziziRizaApp shell({&store, &phone, &fritzBox, &theme}, bus, [](bool dark, const QColor& accent) {
        return dark ? rz::AppPalette::dark(accent) : rz::AppPalette::light(accent);
    });
    if (!shell.start())
        return 1;
    QObject::connect(&instance, &rz::SingleInstance::linkOpened, &shell, &rz::ReziziRizaApp::openLink);
    QObject::connect(&instance, &rz::SingleInstance::raiseRequested, &shell, &rz::ReziziRizaApp::showMainWindow);
    if (link)
        shell.openLink(*link);
    const int status = app.exec();
    // Preferences follow their changes a moment later: what is still pending is written now,
    // whatever happens while the rest goes (and again, at the end, for what that changes).
    rz::Showcase::standardDefaults().flush();
    rz::Showcase::defaults().flush();
    return status;
}
