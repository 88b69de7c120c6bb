// The shell's windows offscreen: the main window as the program loads it, the tray icon's
// count, the palettes and the presentation's window adjustment.
#include "app/AppIcon.h"
#include "app/QtTranslations.h"
#include "app/TrayStateSymbol.h"
#include "app/ReziziRizaApp.h"
#include "app/look/ThemeSettings.h"
#include "calls/PhoneController.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/showcase/Showcase.h"
#include "ui/shared/AppPalette.h"
#include "ui/shared/SharedObjects.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/XdgSandbox.h"
#include "support/qt/quick/ScreenshotFolder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <QDBusConnection>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace rz {
namespace {

// The message handler installed in main() appends to this list; the Shell fixture empties it
// before each test and expects it to be empty afterwards.
QStringList qmlWarnings;

// Counts the clearly red pixels in the area. QRect's bottom() and right() are the last row and
// column inside it, hence the inclusive loops.
int redPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. Alpha above 200 leaves out the faint, smoothed edges,
            // and the limits on green and blue leave out orange and pink: (220, 40, 40) counts,
            // (220, 150, 40) does not.
            count += c.alpha() > 200 && c.red() > 180 && c.green() < 110 && c.blue() < 110;
        }
    return count;
}

TEST(TrayIconPicture, TheCountSitsInARedDiscAtTheTopRight)
{
    // Zero and negative counts give no text, and anything above 99 is capped so that the text
    // stays short enough for the disc.
    EXPECT_EQ(AppIcon::countText(0), QString());
    EXPECT_EQ(AppIcon::countText(-3), QString());
    EXPECT_EQ(AppIcon::countText(7), QStringLiteral("7"));
    EXPECT_EQ(AppIcon::countText(99), QStringLiteral("99"));
    EXPECT_EQ(AppIcon::countText(100), QStringLiteral("99+"));

    for (int size : {16, 22, 32, 64}) {
        const QImage plain = AppIcon::render(size, 0);
        const QImage counted = AppIcon::render(size, 3);
        // The upper right quarter, for size 16 the rectangle from (8, 0) with 8 by 8 pixels.
        const QRect topRight(size / 2, 0, size / 2, size / 2);
        // The picture itself is drawn (blue), and has no red of its own.
        EXPECT_GT(plain.pixelColor(size / 2, size * 3 / 4).blue(), 150) << size;
        EXPECT_EQ(redPixels(plain, plain.rect()), 0) << size;
        // The threshold grows with the area so that one rule fits all sizes: more than 6 red
        // pixels at size 16, more than 102 at size 64.
        EXPECT_GT(redPixels(counted, topRight), size * size / 40) << size;
        EXPECT_EQ(redPixels(counted, QRect(0, size * 3 / 4, size / 4, size / 4)), 0) << size;
    }
}

TEST(TrayIconPicture, TheLinesStateSymbolSitsInADarkDiscAtTheBottomLeft)
{
    for (int size : {16, 22, 32, 64}) {
        const QImage plain = AppIcon::render(size, 0);
        // An idle SIP line whose registration failed gives the "phone.down" symbol. The count
        // stays 0, so the symbol is the only difference between the two pictures.
        const QImage marked = AppIcon::render(size, 0, TrayStateSymbol::symbol(PhoneCallState::Kind::idle, CallMode::sip,
                                                                                RegistrationStatus::State::failed));
        const QRect bottomLeft(0, size / 2, size / 2, size / 2);
        // Two measures are needed: the changed pixels show that something was drawn over the plain
        // picture, the dark ones that it has a dark disc behind it. At size 16 the quarter has 64
        // pixels, of which more than 16 must change and more than 12 be dark.
        int changed = 0;
        int dark = 0;
        for (int y = bottomLeft.top(); y <= bottomLeft.bottom(); ++y) {
            for (int x = bottomLeft.left(); x <= bottomLeft.right(); ++x) {
                changed += marked.pixel(x, y) != plain.pixel(x, y);
                const QColor c = marked.pixelColor(x, y);
                dark += c.alpha() > 200 && c.lightness() < 60;
            }
        }
        EXPECT_GT(dark, size * size / 20) << size;
        EXPECT_GT(changed, size * size / 16) << size;
        // The top right, where the count goes, is untouched.
        EXPECT_EQ(marked.copy(size * 3 / 4, 0, size / 4, size / 4), plain.copy(size * 3 / 4, 0, size / 4, size / 4)) << size;
    }
}

TEST(TrayIconPicture, TheStateSymbolFollowsTheCallAndTheLine)
{
    using Kind = PhoneCallState::Kind;
    using State = RegistrationStatus::State;
    // The call decides first: calling, connected and ringing have their symbols whatever the line
    // does. When idle, the registration matters only in SIP mode, where everything but registered,
    // registering included, shows "phone.down". The other modes show "phone" even with a failed
    // registration.
    struct Case {
        Kind call;
        CallMode mode;
        State registration;
        const char* symbol;
    } cases[] = {
        {Kind::calling, CallMode::sip, State::registered, "phone.fill"},
        {Kind::connected, CallMode::demo, State::off, "phone.fill"},
        {Kind::ringing, CallMode::sip, State::registered, "phone.arrow.down.left"},
        {Kind::idle, CallMode::iPhone, State::off, "phone"},
        {Kind::idle, CallMode::demo, State::failed, "phone"},
        {Kind::idle, CallMode::sip, State::registered, "phone"},
        {Kind::idle, CallMode::sip, State::off, "phone.down"},
        {Kind::idle, CallMode::sip, State::registering, "phone.down"},
        {Kind::idle, CallMode::sip, State::failed, "phone.down"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayStateSymbol::symbol(c.call, c.mode, c.registration).toStdString(), c.symbol);
}

// Showcase is handed no windows and works on those the application has, so each test must remove
// its own or they would still be there for the next one.
class PresentationWindows : public ::testing::Test {
protected:
    // The caller owns the window and must put it into the windows list, which TearDown() deletes.
    // The fixed position and size let a test see whether a window was left alone.
    static QRasterWindow* window(Qt::WindowType type, QSize size, bool show)
    {
        auto* w = new QRasterWindow;
        w->setFlags(type);
        w->resize(size);
        w->setPosition(10, 20);
        if (show)
            w->show();
        return w;
    }
    void TearDown() override { qDeleteAll(windows); }
    QList<QWindow*> windows;
};

TEST_F(PresentationWindows, VisibleMainWindowsAreSizedAndCentredHalfASecondLater)
{
    QWindow* main = window(Qt::Window, QSize(1000, 680), true);
    QWindow* panel = window(Qt::Tool, QSize(300, 200), true);
    QWindow* hidden = window(Qt::Window, QSize(500, 500), false);
    // The call window: a plain window that says it is a panel.
    QWindow* callWindow = window(Qt::Window, QSize(460, 600), false);
    // The property is set before the window is shown, so it is never visible without the mark that
    // exempts it.
    callWindow->setProperty("panel", true);
    callWindow->show();
    windows = {main, panel, hidden, callWindow};

    Showcase::prepareWindow(false);  // outside presentation mode: nothing, now or later
    // The condition is never true, so this waits the full 700 ms, longer than the half second
    // after which an adjustment would come.
    test::processEventsUntil([] { return false; }, std::chrono::milliseconds(700));
    EXPECT_EQ(main->size(), QSize(1000, 680));

    Showcase::prepareWindow(true);
    EXPECT_EQ(main->size(), QSize(1000, 680));  // not at once
    // The adjustment comes from the event loop, so the test polls for the new size and allows
    // three seconds for a slow machine.
    ASSERT_TRUE(test::processEventsUntil([&] { return main->size() == QSize(1280, 800); }, std::chrono::seconds(3)));
    const QRect area = main->screen()->availableGeometry();
    EXPECT_EQ(main->geometry().center(), area.center());
    // The tool window and the marked call window keep both place and size although they are
    // visible; the hidden one is passed over although its type would qualify.
    EXPECT_EQ(panel->geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(callWindow->geometry(), QRect(10, 20, 460, 600));
    EXPECT_EQ(hidden->size(), QSize(500, 500));
}

TEST_F(PresentationWindows, WithoutAVisibleWindowNothingChanges)
{
    QWindow* hidden = window(Qt::Window, QSize(500, 500), false);
    windows = {hidden};
    // This variant has no delay, so the result can be checked without processing events.
    Showcase::prepareWindowsNow();
    EXPECT_EQ(hidden->size(), QSize(500, 500));
}

// The application as main() builds it, offscreen: the shared objects, the main window from
// the program's QML and the start-up wiring.
class Shell : public ::testing::Test {
protected:
    // The members, app included, are built before SetUp() runs, so the list counts the warnings
    // from here on.
    void SetUp() override { qmlWarnings.clear(); }
    void TearDown() override
    {
        // The application goes first, while the objects it points to still exist, and before the
        // check, so that QML warnings raised during its destruction count as well.
        app.reset();
        EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
    }
    // Finds the window by its objectName, which the QML has to keep as "main"; returns null when
    // there is no such window.
    QQuickWindow* mainWindow()
    {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == u"main")
                return qobject_cast<QQuickWindow*>(w);
        return nullptr;
    }

    static QPalette palette(bool dark, const QColor& accent)
    {
        return dark ? AppPalette::dark(accent) : AppPalette::light(accent);
    }

    // Members are built from top to bottom and destroyed in reverse. The sandbox is therefore in
    // place before the store and settings are created and outlives them, and app, which holds
    // pointers to the others, must stay last.
    test::XdgSandbox xdg;
    PhoneStore store;
    PhoneController phone{PhoneController::standard()};
    FritzBoxSync fritzBox;
    ThemeSettings theme;
    std::unique_ptr<ReziziRizaApp> app = [this] {
        // The shared objects are set before the application is built. The two lists name the same
        // four objects in different orders. The bus name "none" belongs to no connection, which
        // keeps the test off the real session bus.
        SharedObjects::set({&store, &theme, &fritzBox, &phone});
        return std::make_unique<ReziziRizaApp>(ReziziRizaApp::Objects{&store, &phone, &fritzBox, &theme},
                                               QDBusConnection(QStringLiteral("none")), &Shell::palette);
    }();
};

TEST_F(Shell, TheMainWindowOpensAt1000By680AndGoesNoSmallerThan340By480)
{
    ASSERT_TRUE(app->start());
    QQuickWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(1000, 680));
    EXPECT_EQ(window->minimumSize(), QSize(340, 480));
    // A fresh start with no account opens the wizard; the decision is published.
    EXPECT_TRUE(app->setupNeeded());
}

TEST_F(Shell, ALinkPutsItsNumberIntoTheDialPadAndShowsIt)
{
    ASSERT_TRUE(app->start());
    // The number is decoded and stripped: "%20" becomes a space and is dropped, and everything
    // from the semicolon on is cut, which leaves +49301234.
    app->openLink(QStringLiteral("tel:+49%2030%201234;phone-context=x"));
    EXPECT_EQ(app->dialNumber(), QStringLiteral("+49301234"));
    EXPECT_EQ(app->section(), QStringLiteral("dial"));
    // The requests are taken, so the same link later shows again.
    EXPECT_EQ(app->phone().requestedDialNumber(), std::nullopt);
    EXPECT_EQ(app->phone().requestedSection(), std::nullopt);
    // A second link replaces the number from the first instead of being added to it.
    app->openLink(QStringLiteral("callto:0301234"));
    EXPECT_EQ(app->dialNumber(), QStringLiteral("0301234"));
}

TEST_F(Shell, ThePaletteFollowsTheThemesAppearanceAndAccent)
{
    ASSERT_TRUE(app->start());
    QQuickWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    // The window's palette is a QObject in QML, so its colours are read as properties by name.
    // Each call reads afresh and sees the effect of a theme change.
    auto windowColor = [&] {
        return window->property("palette").value<QObject*>()->property("window").value<QColor>();
    };
    // No appearance has been chosen yet and there is no bus to ask for a colour scheme, so the
    // window starts light.
    EXPECT_GT(windowColor().lightness(), 200);
    app->theme().setAppearance(AppearanceMode::dark);
    EXPECT_TRUE(app->darkWindows());
    EXPECT_LT(windowColor().lightness(), 60);
    app->theme().setAccentHex(QStringLiteral("#123456"));
    EXPECT_EQ(app->tint(), QColor(0x12, 0x34, 0x56));
    app->theme().setAccentHex(QStringLiteral("kein Blau"));
    // A text that is no colour leads to the standard accent, not back to the #123456 set just
    // before.
    EXPECT_EQ(app->tint(), QColor(0x3A, 0x5F, 0xCD));
    EXPECT_EQ(window->property("palette").value<QObject*>()->property("highlight").value<QColor>(),
              QColor(0x3A, 0x5F, 0xCD));
}

// The export's save dialog is Qt's own where the desktop offers none (as under Xvfb): in the
// program's German and in the theme's appearance, light and dark, each also as a picture when
// screenshots are taken.
TEST_F(Shell, TheSaveDialogSpeaksGermanInBothAppearances)
{
    // The translators become children of the application object; the loop at the end finds them
    // that way.
    ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance()));
    ASSERT_TRUE(app->start());
    const test::ScreenshotFolder screenshots = test::ScreenshotFolder::fromEnvironment();
    for (const bool dark : {false, true}) {
        app->theme().setAppearance(dark ? AppearanceMode::dark : AppearanceMode::light);
        // A new dialog is built in each round, after the appearance was set, so it starts out with
        // that round's palette.
        QFileDialog dialog(nullptr, QStringLiteral("Anrufliste exportieren"),
                           QDir(xdg.dataHome()).filePath(QStringLiteral("Anrufliste.csv")),
                           QStringLiteral("CSV-Tabelle (*.csv)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Without this option a desktop's own dialog could open, and the buttons and label
        // searched for below would not exist as widgets.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.resize(760, 480);
        dialog.show();
        QCoreApplication::processEvents();
        const QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        const QPushButton* save = buttons->button(QDialogButtonBox::Save);
        const QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
        ASSERT_NE(save, nullptr);
        ASSERT_NE(cancel, nullptr);
        // The ampersand that marks the keyboard shortcut is removed before comparing. text()
        // returns a copy, so the button keeps its label.
        EXPECT_EQ(save->text().remove(u'&'), QStringLiteral("Speichern"));
        EXPECT_EQ(cancel->text().remove(u'&'), QStringLiteral("Abbrechen"));
        // "fileNameLabel" is the object name inside Qt's own file dialog.
        const QLabel* name = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->text().remove(u'&').startsWith(QStringLiteral("Dateiname"))) << name->text().toStdString();
        // Lightness runs from 0 to 255, so 128 divides dark from light backgrounds.
        EXPECT_EQ(dialog.palette().color(QPalette::Window).lightness() < 128, dark);
        if (screenshots.isOn()) {
            const QString name = QStringLiteral("speichern-dialog-") + (dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(screenshots.save(dialog.grab().toImage(), name));
        }
        dialog.close();
    }
    // Translators apply to the whole application, so they are removed here to leave later tests
    // untranslated. The loop runs over a list of its own, so deleting the children does not
    // disturb it.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace
} // namespace rz

// The order matters: Qt reads the platform variable when the application object is created, and
// the Quick style must be chosen before any QML using it loads. It is a QApplication because the
// save dialog is a widget.
int main(int argc, char** argv)
{
    // Offscreen, but on the X server of a run that takes screenshots.
    if (qEnvironmentVariableIsEmpty("RZ_SCREENSHOT_DIR"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // Being static, the previous handler can be used in the lambda without a capture; a capturing
    // lambda would not convert to the plain function pointer Qt expects.
    static QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                                                                  const QString& message) {
        // Warnings and worse count when either their source file or their text names a .qml file.
        // The file pointer can be null, hence the fallback to an empty text.
        if (type != QtDebugMsg && type != QtInfoMsg
            && (QString::fromUtf8(context.file ? context.file : "").contains(u".qml") || message.contains(u".qml")))
            rz::qmlWarnings.append(message);
        // Every message is still passed on, so the usual output is kept.
        previous(type, context, message);
    });
    ::testing::InitGoogleTest(&argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
