/*
 * Builds the running desktop program around the shared store, phone controller, router sync and
 * theme. The constructor reads the tray preference and connects the signals; start() then loads
 * the QML and makes the tray, and mainWindowShown(), called once the window is up, runs the
 * start-up sequence and opens the gate for the controller's requests. Changes of theme, accent or
 * desktop scheme end in applyPalette(), changed counts end on the tray icon. Requests for a
 * section or a number wait in the controller until applyRequests() turns them into properties for
 * QML.
 */
#include "app/ReziziRizaApp.h"

#include "app/AppIcon.h"
#include "app/look/ColorSchemeWatcher.h"
#include "app/HelpPages.h"
#include "app/MainWindowStartup.h"
#include "app/PhoneControllerLink.h"
#include "app/TrayStateSymbol.h"
#include "calls/PhoneController.h"
#include "calls/PhoneShutdown.h"
#include "app/look/QuickPalette.h"
#include "app/SetupRule.h"
#include "app/look/ThemeSettings.h"
#include "app/TrayIcon.h"
#include "app/WindowPlacement.h"
#include "platform/desktop/Preferences.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/history/CallHistory.h"
#include "store/messages/VoiceMailbox.h"
#include "store/records/PhoneSection.h"
#include "store/records/RawEnum.h"
#include "store/showcase/Showcase.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>

#include <cstdio>
#include <ctime>

namespace rz {

namespace {

const QString showMenuBarIconKey = QStringLiteral("showMenuBarIcon");
// Not an owner: the constructor sets it and the destructor clears it, so instance() answers null
// before and after that span.
ReziziRizaApp* theInstance = nullptr;

// The controller as the start-up sees it.
struct StartupPhone {
    // The shared controller itself; this wrapper is a local of mainWindowShown() and ends with
    // that call.
    PhoneController& controller;

    void setStore(PhoneStore* store) { controller.setStore(store); }
    void setOpenMainWindow(std::function<void()> open) { controller.setOpenMainWindow(std::move(open)); }
    void autoConnectIfNeeded() { controller.autoConnectIfNeeded(); }
    void startWatchingAudioDevices() { controller.startWatchingAudioDevices(); }
    bool accountIsComplete() const { return controller.account().isComplete(); }
};

// The router sync reaches the controller through PhoneControllerLink.
struct StartupRouterSync {
    FritzBoxSync& sync;
    PhoneControllerLink& phone;

    // The StartupPhone argument is ignored on purpose: the sync gets the PhoneControllerLink, a
    // member of the application, and not the wrapper that ends with mainWindowShown().
    void attach(PhoneStore* store, StartupPhone*) { sync.attach(store, &phone); }
};

void printError(const QString& line)
{
    // Converted to the locale's encoding, because the messages contain umlauts and dashes.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

ReziziRizaApp::ReziziRizaApp(Objects objects, QDBusConnection bus, PaletteMaker makePalette, QObject* parent)
    : QObject(parent)
    , objects_(objects)
    , bus_(std::move(bus))
    , makePalette_(std::move(makePalette))
{
    theInstance = this;
    // In the standard preferences in both modes; a missing key means shown, and reading it
    // writes nothing.
    showMenuBarIcon_ = Showcase::standardDefaults().boolValue(showMenuBarIconKey).value_or(true);

    // Has to exist before start(): darkWindows() and desktopDark() read it without a null check.
    colorScheme_ = std::make_unique<ColorSchemeWatcher>(bus_);

    connect(objects_.theme, &ThemeSettings::appearanceChanged, this, &ReziziRizaApp::darkWindowsChanged);
    connect(objects_.theme, &ThemeSettings::accentHexChanged, this, &ReziziRizaApp::tintChanged);
    // The desktop's scheme drives the tray window in any case, the main window only under
    // AppearanceMode::system. There both signals fire and applyPalette() runs twice with the same
    // result.
    connect(colorScheme_.get(), &ColorSchemeWatcher::prefersDarkChanged, this, [this] {
        emit desktopDarkChanged();
        if (objects_.theme->appearance() == AppearanceMode::system)
            emit darkWindowsChanged();
    });
    // One handler serves all three signals, since applyPalette() works out both palettes from the
    // present state and not from what has changed.
    connect(this, &ReziziRizaApp::darkWindowsChanged, this, &ReziziRizaApp::applyPalette);
    connect(this, &ReziziRizaApp::desktopDarkChanged, this, &ReziziRizaApp::applyPalette);
    connect(this, &ReziziRizaApp::tintChanged, this, &ReziziRizaApp::applyPalette);

    // trayCount() is a sum over three sources, so a change in one of them is passed on as the same
    // signal and the sum is formed anew when it is read.
    connect(objects_.store->history(), &CallHistory::unseenMissedCountChanged, this, &ReziziRizaApp::trayCountChanged);
    connect(objects_.store->mailbox(), &VoiceMailbox::newMessageCountChanged, this, &ReziziRizaApp::trayCountChanged);
    connect(objects_.store, &PhoneStore::boxNewMessageCountChanged, this, &ReziziRizaApp::trayCountChanged);
    // mainWindowShown() dereferences this link, so it has to be there before the QML is loaded.
    routerPhone_ = std::make_unique<PhoneControllerLink>(*objects_.phone);
    connect(objects_.phone, &PhoneController::requestedSectionChanged, this, &ReziziRizaApp::applyRequests);
    connect(objects_.phone, &PhoneController::requestedDialNumberChanged, this, &ReziziRizaApp::applyRequests);
}

ReziziRizaApp::~ReziziRizaApp()
{
    // The windows go before the objects they bind to.
    engine_.reset();
    // The tray is the context object of the lambdas that update it, so deleting it also ends those
    // connections.
    tray_.reset();
    // Clears its own entry only, so the end of an older object cannot unset a newer one.
    if (theInstance == this)
        theInstance = nullptr;
}

ReziziRizaApp* ReziziRizaApp::instance()
{
    return theInstance;
}

bool ReziziRizaApp::start()
{
    // Before the QML loads, so that the controls start out with the application's palette. The
    // main window does not exist yet; the second call after loading reaches it.
    applyPalette();

    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    // The window opens where it was left, whole on a screen that is there now; the
    // presentation places its window itself.
    if (!Showcase::isOn()) {
        QList<QRect> screens;
        if (QScreen* primary = QGuiApplication::primaryScreen())
            screens.append(primary->availableGeometry());
        // The primary screen already stands first in the list and is skipped here, so it is not
        // listed twice.
        for (QScreen* screen : QGuiApplication::screens())
            if (screen != QGuiApplication::primaryScreen())
                screens.append(screen->availableGeometry());
        const WindowPlacement::Frame frame = WindowPlacement::place(WindowPlacement::load(Showcase::defaults()), screens);
        QVariantMap initial;
        // Without a usable geometry these properties are left out, and whatever Main.qml sets
        // itself stands.
        if (!frame.geometry.isEmpty()) {
            initial.insert(QStringLiteral("x"), frame.geometry.x());
            initial.insert(QStringLiteral("y"), frame.geometry.y());
            initial.insert(QStringLiteral("width"), frame.geometry.width());
            initial.insert(QStringLiteral("height"), frame.geometry.height());
        }
        if (frame.maximized)
            initial.insert(QStringLiteral("visibility"), QVariant::fromValue(QWindow::Maximized));
        // Has to come before load(): the engine applies initial properties while it creates the
        // root object, so the window does not open elsewhere and then jump.
        engine_->setInitialProperties(initial);
    }
    engine_->load(QUrl(QStringLiteral("qrc:/ReziziRiza/Main/Main.qml")));
    const QList<QObject*> roots = engine_->rootObjects();
    // A qrc URL is loaded synchronously, so the list is final here. It is empty after a QML error,
    // and the cast also gives null when the root is not a window.
    mainWindow_ = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.constFirst());
    if (!mainWindow_) {
        printError(QStringLiteral("ReziziRiza kann sein Hauptfenster nicht laden."));
        return false;
    }
    applyPalette();
    // The presentation neither restores nor stores a placement.
    if (!Showcase::isOn()) {
        // Closing to the tray hides the window; "Beenden" ends the program with it open.
        connect(mainWindow_, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                rememberMainWindow();
        });
        connect(qApp, &QCoreApplication::aboutToQuit, this, &ReziziRizaApp::rememberMainWindow);
    }
    // The variable counts as set even with an empty value.
    if (qEnvironmentVariableIsSet("RZ_STARTUP_TRACE"))
        traceFirstFrame();

    tray_ = std::make_unique<TrayIcon>(bus_);
    tray_->setCount(trayCount());
    connect(this, &ReziziRizaApp::trayCountChanged, tray_.get(), [this] { tray_->setCount(trayCount()); });
    // The line's state on the icon, as the controller publishes it.
    const auto showState = [this] {
        const PhoneController& phone = *objects_.phone;
        tray_->setStateSymbol(TrayStateSymbol::symbol(phone.stateKind(), phone.mode(), phone.registration().state()));
    };
    // Called once by hand, because the signals connected below report later changes only.
    showState();
    // The three signals have the same signature, so one list of member pointers can connect them
    // all to the same lambda.
    for (auto changed : std::initializer_list<void (PhoneController::*)()>{&PhoneController::stateChanged, &PhoneController::modeChanged, &PhoneController::registrationChanged})
        connect(objects_.phone, changed, tray_.get(), showState);
    connect(tray_.get(), &TrayIcon::shownChanged, this, &ReziziRizaApp::trayShownChanged);
    connect(tray_.get(), &TrayIcon::activated, this, &ReziziRizaApp::toggleTrayWindow);
    connect(tray_.get(), &TrayIcon::openRequested, this, &ReziziRizaApp::showMainWindow);
    connect(tray_.get(), &TrayIcon::quitRequested, this, &ReziziRizaApp::quit);
    // After the connections above, so that a change of the shown state caused by this call already
    // reaches QML.
    tray_->setWanted(showMenuBarIcon_);
    // A desktop without a tray is no failure: the hint is printed and start() still returns true.
    if (showMenuBarIcon_ && !tray_->isShown())
        printError(QStringLiteral("Hinweis: Der Desktop zeigt keine Statussymbole – ReziziRiza hat kein Symbol dort, "
                                  "und das Schließen des Fensters beendet das Programm."));
    // The main window's content runs the start-up when it first shows (mainWindowShown).
    return true;
}

bool ReziziRizaApp::mainWindowShown()
{
    // Set before run(), because applyRequests(), which run() gets as a callback, returns at once
    // while this is false.
    wired_ = true;
    MainWindowStartup::Window window;
    window.reopen = [this] { showMainWindow(); };
    window.applyRequests = [this] { applyRequests(); };
    window.prepareWindow = [] { Showcase::prepareWindow(); };
    StartupPhone phone{*objects_.phone};
    StartupRouterSync routerSync{*objects_.fritzBox, *routerPhone_};
    const bool wizard = MainWindowStartup::run(phone, routerSync, *objects_.store, Showcase::defaults(), window);
    // The answer goes out twice: as the property for QML bindings and as the return value for the
    // caller.
    setSetupNeeded(wizard);
    return wizard;
}

// Emits the signal and leaves setupNeeded() as it is, so whoever shows the wizard has to react to
// the signal.
void ReziziRizaApp::requestSetup()
{
    emit openSetupRequested();
}

void ReziziRizaApp::requestNewContact(const QString& phone)
{
    emit newContactRequested(phone);
}

void ReziziRizaApp::markSetupCompleted()
{
    SetupRule::markCompleted(Showcase::defaults());
}

// The dial number first, then the section: a requester that wants the dial page asks for
// both. Requests are taken even when they name no section, so that they do not linger.
void ReziziRizaApp::applyRequests()
{
    // Until mainWindowShown() has been called, a request is left waiting in the controller and is
    // not lost.
    if (!wired_)
        return;
    PhoneController* phone = objects_.phone;
    if (const std::optional<QString> number = phone->requestedDialNumber()) {
        // The copy in `number` survives the reset. With the reset first, the controller holds no
        // request any more by the time setDialNumber() tells QML.
        phone->setRequestedDialNumber(std::nullopt);
        setDialNumber(*number);
    }
    if (phone->requestedSection()) {
        // Read before the reset below, since the text belongs to the request that is about to be
        // cleared.
        const QString requested = phone->requestedSectionText();
        phone->setRequestedSection(std::nullopt);
        setSection(requested);
    }
}

void ReziziRizaApp::applyPalette()
{
    // Windows made later (dialogs, menus of their own) start from the application's.
    QGuiApplication::setPalette(windowPalette());
    // The two windows can differ: with a light theme on a dark desktop darkWindows() is false and
    // desktopDark() true, so the main window gets the light palette and the tray's window the dark
    // one.
    QuickPalette::apply(mainWindow_, windowPalette());
    QuickPalette::apply(trayWindow_, desktopPalette());
    // The call window, made with the palette of its moment, follows a change while it shows.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->objectName() == QLatin1String("callWindow"))
            QuickPalette::apply(window, windowPalette());
}

void ReziziRizaApp::rememberMainWindow()
{
    // Runs when the window is hidden and again at the end of the program, by which time the
    // QPointer may have turned null.
    if (!mainWindow_)
        return;
    const Qt::WindowStates states = mainWindow_->windowStates();
    // A full-screen window keeps the place it had before; a minimised one still knows its own.
    if (states & Qt::WindowFullScreen)
        return;
    WindowPlacement::save(Showcase::defaults(), mainWindow_->geometry(), states & Qt::WindowMaximized);
}

void ReziziRizaApp::traceFirstFrame()
{
    // The lambda needs the connection's handle to end it after the first frame, but the handle
    // exists only once connect() has returned; the shared pointer bridges that. The connection is
    // direct because frameSwapped may come from the render thread, and the time is to be taken
    // there without waiting for the main thread's event loop.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(
        mainWindow_, &QQuickWindow::frameSwapped, this,
        [once] {
            QObject::disconnect(*once);
            timespec now{};
            // The monotonic clock is the same for all processes of the system, so a launcher can
            // subtract its own reading. Seconds and nanoseconds are joined into one number: 12 s
            // and 5 ns print as 12000000005.
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "rz-startup first-frame-monotonic-ns=%lld\n",
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stderr);
        },
        Qt::DirectConnection);
}

bool ReziziRizaApp::showcase() const
{
    return Showcase::isOn();
}

bool ReziziRizaApp::darkWindows() const
{
    // A fixed appearance decides alone; "system" leaves the switch and takes the desktop's scheme.
    // There is no default branch, so a compiler can warn when a new mode is not handled.
    switch (objects_.theme->appearance()) {
    case AppearanceMode::light:
        return false;
    case AppearanceMode::dark:
        return true;
    case AppearanceMode::system:
        break;
    }
    return colorScheme_->prefersDark();
}

QPalette ReziziRizaApp::windowPalette() const
{
    return makePalette_(darkWindows(), tint());
}

QPalette ReziziRizaApp::desktopPalette() const
{
    return makePalette_(desktopDark(), tint());
}

bool ReziziRizaApp::desktopDark() const
{
    return colorScheme_->prefersDark();
}

QColor ReziziRizaApp::tint() const
{
    return objects_.theme->accentColor();
}

void ReziziRizaApp::setShowMenuBarIcon(bool show)
{
    // An unchanged value writes nothing, so a missing key stays missing until the choice really
    // changes.
    if (show == showMenuBarIcon_)
        return;
    showMenuBarIcon_ = show;
    Showcase::standardDefaults().setBool(showMenuBarIconKey, show);
    // Before start() there is no tray yet; start() then passes on the value stored above.
    if (tray_)
        tray_->setWanted(show);
    emit showMenuBarIconChanged();
}

bool ReziziRizaApp::trayShown() const
{
    // May be false while showMenuBarIcon() is true: that one is the wish, this one what the tray
    // reports.
    return tray_ && tray_->isShown();
}

int ReziziRizaApp::trayCount() const
{
    // Two missed calls, one new message and three new box messages give 6.
    return objects_.store->unseenMissedCount() + objects_.store->newMessageCount() + objects_.store->boxNewMessageCount();
}

void ReziziRizaApp::setSetupNeeded(bool needed)
{
    // Equal values emit nothing, which also keeps two-way QML bindings from echoing. setSection()
    // and setDialNumber() follow the same rule.
    if (needed == setupNeeded_)
        return;
    setupNeeded_ = needed;
    emit setupNeededChanged();
}

void ReziziRizaApp::setSection(const QString& section)
{
    if (section == section_)
        return;
    section_ = section;
    emit sectionChanged();
}

void ReziziRizaApp::setDialNumber(const QString& number)
{
    if (number == dialNumber_)
        return;
    dialNumber_ = number;
    emit dialNumberChanged();
}

bool ReziziRizaApp::helpAvailable() const
{
    return !HelpPages::helpPage().isEmpty();
}

bool ReziziRizaApp::contactAvailable() const
{
    return !HelpPages::contactPage().isEmpty();
}

QString ReziziRizaApp::contactLabel() const
{
    return HelpPages::contactLabel();
}

bool ReziziRizaApp::hasContactPage() const
{
    // The same test as in contactAvailable(), so the two answers agree.
    return !HelpPages::contactPage().isEmpty();
}

void ReziziRizaApp::openLink(const QString& link)
{
    objects_.phone->handleOpenURL(link);
}

void ReziziRizaApp::showMainWindow()
{
    if (!mainWindow_)
        return;
    if (mainWindow_->windowStates() & Qt::WindowMinimized)
        mainWindow_->showNormal();
    else
        mainWindow_->show();
    // Showing a window that is already visible does not bring it forward, so it is raised and
    // activated as well.
    mainWindow_->raise();
    mainWindow_->requestActivate();
}

void ReziziRizaApp::toggleTrayWindow()
{
    // Made at the first click and kept; later clicks only show or hide it. It needs the engine
    // that start() makes.
    if (!trayWindow_) {
        QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/ReziziRiza/Main/TrayPopup.qml")));
        trayWindow_ = qobject_cast<QQuickWindow*>(component.create());
        if (!trayWindow_) {
            printError(QStringLiteral("ReziziRiza kann das Statusfenster nicht laden: ") + component.errorString());
            return;
        }
        // create() leaves the object to the caller, and the parent set here deletes it later. The
        // cast is needed because QWindow's own setParent(), which takes a window, hides the one of
        // QObject.
        static_cast<QObject*>(trayWindow_.data())->setParent(this);
        // applyPalette() could not reach this window before it existed, so it gets its colours
        // here.
        QuickPalette::apply(trayWindow_, desktopPalette());
    }
    if (trayWindow_->isVisible()) {
        trayWindow_->hide();
        return;
    }
    // Beside the item when the desktop says where it is, else at the pointer, always whole
    // on the screen.
    QRect anchor = tray_ ? tray_->geometry() : QRect();
    // One pixel at the pointer stands in for the icon, so the steps below treat both cases alike.
    if (anchor.isEmpty())
        anchor = QRect(QCursor::pos(), QSize(1, 1));
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The fixed area is the last resort when Qt reports no screen, so that the clamping has
    // bounds.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QSize size = trayWindow_->size();
    // Centred under the icon with a gap of 4. For an icon at x 1800, y 0 of 24 by 24 and a window
    // of 300 by 400 this gives x 1811 - 150 = 1661 and y 23 + 4 = 27.
    QPoint position(anchor.center().x() - size.width() / 2, anchor.bottom() + 4);
    // No room below, so the window goes above the icon. With the icon's top at 1050 and a height
    // of 400, y becomes 1050 - 400 - 4 = 646.
    if (position.y() + size.height() > area.bottom())
        position.setY(anchor.top() - size.height() - 4);
    // On an area 1920 wide starting at 0, right() is 1919, so the x of 1661 above is pulled back
    // to 1619. The inner std::max keeps the upper bound from falling below the lower one, which
    // std::clamp forbids; a window larger than the area then starts at its left or top edge.
    position.setX(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    position.setY(std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    trayWindow_->setPosition(position);
    trayWindow_->show();
    trayWindow_->raise();
    trayWindow_->requestActivate();
}

void ReziziRizaApp::openHelp()
{
    HelpPages::open(HelpPages::helpPage());
}

void ReziziRizaApp::openContactPage()
{
    HelpPages::open(HelpPages::contactPage());
}

void ReziziRizaApp::presentIncomingCall()
{
    objects_.phone->simulateIncomingCall();
}

void ReziziRizaApp::presentSampleCall()
{
    const QList<Contact>& contacts = objects_.store->contacts();
    // The second contact is taken; a list with one entry or none falls back to the fixed number.
    objects_.phone->dial(contacts.size() > 1 ? contacts[1].phone : sampleLandline());
}

QString ReziziRizaApp::sampleLandline()
{
    return QStringLiteral("030 23125499");
}

// A call is hung up (its history row written) and the line unregistered before the program
// ends, at most two seconds later, so neither the far end nor the router is left waiting.
void ReziziRizaApp::quit()
{
    // The flag stays set, so a second "quit" during the shutdown does not start another one.
    if (quitting_)
        return;
    quitting_ = true;
    if (Showcase::isOn()) {
        objects_.phone->hangUp();
        QCoreApplication::quit();
        return;
    }
    // The program ends in the callback, not when run() returns, so the event loop can go on
    // serving the shutdown.
    PhoneShutdown::run(*objects_.phone, [] { QCoreApplication::quit(); });
}

} // namespace rz
