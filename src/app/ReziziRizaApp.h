#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace rz {

class ColorSchemeWatcher;
class FritzBoxSync;
class PhoneController;
class PhoneControllerLink;
class PhoneStore;
class ThemeSettings;
class TrayIcon;

// The application around the four shared objects (store, phone controller, router sync,
// theme), which the program makes once and keeps for the life of the process: the main window
// "main", the tray item with its small status window, the look (Fusion with our palettes,
// tinted by the theme's accent, light or dark as the theme or the desktop says), the start-up
// wiring and the Help menu's commands. One per process; QML reaches it as the singleton App
// of ReziziRiza.Main.
class ReziziRizaApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showcase READ showcase CONSTANT)
    // The main window's scheme: the theme's appearance, or for "system" the desktop's.
    Q_PROPERTY(bool darkWindows READ darkWindows NOTIFY darkWindowsChanged)
    // The desktop's own scheme, which the tray's window follows.
    Q_PROPERTY(bool desktopDark READ desktopDark NOTIFY desktopDarkChanged)
    Q_PROPERTY(QColor tint READ tint NOTIFY tintChanged)
    Q_PROPERTY(bool showMenuBarIcon READ showMenuBarIcon WRITE setShowMenuBarIcon NOTIFY showMenuBarIconChanged)
    Q_PROPERTY(bool trayShown READ trayShown NOTIFY trayShownChanged)
    // Missed calls, new messages and new router messages, as the tray icon shows them.
    Q_PROPERTY(int trayCount READ trayCount NOTIFY trayCountChanged)
    // The setup wizard is to cover the main window (the setup rule's answer when the main
    // window was last first shown).
    Q_PROPERTY(bool setupNeeded READ setupNeeded WRITE setSetupNeeded NOTIFY setupNeededChanged)
    // The section the main window shows (a raw value of the sections, "" for the overview) and
    // the number the dial pad holds; requests of the controller land here.
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString dialNumber READ dialNumber WRITE setDialNumber NOTIFY dialNumberChanged)
    Q_PROPERTY(bool helpAvailable READ helpAvailable CONSTANT)
    Q_PROPERTY(bool contactAvailable READ contactAvailable CONSTANT)
    Q_PROPERTY(QString contactLabel READ contactLabel CONSTANT)
    // Whether the build names a contact page: without one the Help menu has no contact item.
    Q_PROPERTY(bool hasContactPage READ hasContactPage CONSTANT)

public:
    struct Objects {
        PhoneStore* store = nullptr;
        PhoneController* phone = nullptr;
        FritzBoxSync* fritzBox = nullptr;
        ThemeSettings* theme = nullptr;
    };
    // The colours of the controls for light or dark windows with an accent.
    using PaletteMaker = std::function<QPalette(bool dark, const QColor& accent)>;

    // The objects stay the caller's and outlive this one.
    ReziziRizaApp(Objects objects, QDBusConnection bus, PaletteMaker makePalette, QObject* parent = nullptr);
    ~ReziziRizaApp() override;
    // The one of the process, for QML's singleton; null before it is made.
    static ReziziRizaApp* instance();

    // Loads the main window (qrc:/ReziziRiza/Main/Main.qml) and sets up the tray. False,
    // with a German line on standard error, when the window cannot be made.
    bool start();

    PhoneStore& store() { return *objects_.store; }
    PhoneController& phone() { return *objects_.phone; }
    ThemeSettings& theme() { return *objects_.theme; }

    bool showcase() const;
    bool darkWindows() const;
    bool desktopDark() const;
    QColor tint() const;
    // The palettes of the main window and of the tray's window.
    QPalette windowPalette() const;
    QPalette desktopPalette() const;
    bool showMenuBarIcon() const { return showMenuBarIcon_; }
    void setShowMenuBarIcon(bool show);
    bool trayShown() const;
    int trayCount() const;
    bool setupNeeded() const { return setupNeeded_; }
    void setSetupNeeded(bool needed);
    const QString& section() const { return section_; }
    void setSection(const QString& section);
    const QString& dialNumber() const { return dialNumber_; }
    void setDialNumber(const QString& number);
    bool helpAvailable() const;
    bool contactAvailable() const;
    QString contactLabel() const;
    bool hasContactPage() const;

    // A telephone link from the command line, a second start or the window: handed unchanged
    // to the controller, which alone reads it.
    Q_INVOKABLE void openLink(const QString& link);

    // The main window's start-up (MainWindowStartup), run by each main window when it is
    // first shown; true when the setup wizard is to cover it.
    Q_INVOKABLE bool mainWindowShown();
    // Asks the main window to show the setup wizard (openSetupRequested); the settings offer it.
    Q_INVOKABLE void requestSetup();
    // The wizard was ended with "Fertig" or "Probeanruf machen": it does not open again.
    Q_INVOKABLE void markSetupCompleted();
    // A page asks for the contact editor with a new contact of that number ("" for none);
    // every request opens it anew (newContactRequested).
    Q_INVOKABLE void requestNewContact(const QString& phone);

    Q_INVOKABLE void showMainWindow();
    Q_INVOKABLE void toggleTrayWindow();
    Q_INVOKABLE void openHelp();
    Q_INVOKABLE void openContactPage();
    Q_INVOKABLE void presentIncomingCall();
    Q_INVOKABLE void presentSampleCall();
    // Ends a call and the line first (PhoneShutdown), then the program.
    Q_INVOKABLE void quit();

    // The number "Vorführung: Beispiel-Gespräch" dials when there is no second contact.
    static QString sampleLandline();

signals:
    void darkWindowsChanged();
    void desktopDarkChanged();
    void tintChanged();
    void showMenuBarIconChanged();
    void trayShownChanged();
    void trayCountChanged();
    void setupNeededChanged();
    void sectionChanged();
    void dialNumberChanged();
    void openSetupRequested();
    void newContactRequested(const QString& phone);

private:
    void applyRequests();
    void applyPalette();
    // Where and how large the main window was left, kept for the next start.
    void rememberMainWindow();
    void traceFirstFrame();

    Objects objects_;
    // The controller as the router sync reaches it.
    std::unique_ptr<PhoneControllerLink> routerPhone_;
    QDBusConnection bus_;
    PaletteMaker makePalette_;
    std::unique_ptr<ColorSchemeWatcher> colorScheme_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QPointer<QQuickWindow> mainWindow_;
    QPointer<QQuickWindow> trayWindow_;
    bool showMenuBarIcon_ = true;
    bool wired_ = false;
    bool setupNeeded_ = false;
    bool quitting_ = false;
    QString section_;
    QString dialNumber_;
};

} // namespace rz
