// The program as a user starts it, under Xvfb: its window, a second start with a telephone
// link, the tray item on a private session bus with a fake tray host, closing and quitting,
// the presentation's window, light and dark, and starting without a bus or a display.
#include "FakeDesktopPortal.h"
#include "FakeStatusNotifierWatcher.h"
#include "ProgramRun.h"
#include "platform/desktop/Preferences.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/PrivateBus.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/QStringPrinting.h"
#include "support/qt/XdgSandbox.h"
#include "support/qt/XvfbDisplay.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QFile>
#include <QImage>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

namespace rz {
namespace shell_process_test {

using namespace std::chrono_literals;

// Both patterns are anchored, since the status window's title begins with the main window's title
// and a search for the one would otherwise find the other too.
const QString mainTitle = QStringLiteral("^ReziziRiza$");
const QString trayTitle = QStringLiteral("^ReziziRiza-Status$");

QString screenshotFolder()
{
    return QStringLiteral(RZ_SCREENSHOT_DIR);
}

// Gives each test its own X server, session bus, XDG folders and runtime folder, and keeps every
// program it starts in `runs`. Starts within one test share these by default, which is how a
// second start can find the first. Keys and clicks go in through xdotool; results are read from
// window geometry, the clipboard, the bus, files and the program's output.
class ShellOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::requireTools({"Xvfb", "xdotool", "xwininfo", "xprop", "xclip", "import", "openbox", "dbus-daemon"});
        // The display and the bus are members and were started when the fixture was constructed;
        // here it is only checked that they came up.
        ASSERT_FALSE(x.name().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    }
    void TearDown() override
    {
        for (auto& run : runs) {
            // Ending the program first also collects the rest of its output, so warnings written
            // while it shuts down are checked as well. A single QML warning from any run fails the
            // test.
            run->terminate();
            EXPECT_TRUE(run->qmlWarnings().isEmpty()) << run->qmlWarnings().join(u'\n').toStdString();
        }
    }

    // A missing value means the fixture's own bus or display. An empty string is a value of its
    // own: programEnvironment() then sets a bus address without a socket, or leaves DISPLAY unset.
    test::ProgramRun& start(const QStringList& arguments = {}, std::optional<QString> busAddress = std::nullopt,
                            std::optional<QString> display = std::nullopt)
    {
        runs.push_back(std::make_unique<test::ProgramRun>(
            test::programEnvironment(display.value_or(x.name()), busAddress.value_or(bus.address()), runtime()), arguments));
        // The reference stays valid when later starts make the vector grow, because the vector
        // holds pointers and the runs themselves do not move.
        return *runs.back();
    }
    QString runtime() const { return QString::fromStdString(runtimeFolder.path().string()); }
    // Runs the program to its end, as a second start does.
    int startAndWait(const QStringList& arguments, std::optional<QString> busAddress = std::nullopt,
                     QString* output = nullptr, std::optional<QString> display = std::nullopt)
    {
        test::ProgramRun& run = start(arguments, busAddress, display);
        // The program's output goes into the failure message, since a second start that hangs
        // leaves no other trace.
        EXPECT_TRUE(run.waitForExit(15s)) << run.output().toStdString();
        if (output)
            *output = run.output();
        return run.exitCode();
    }
    // The text of the focused field of a window: select all, copy, read the clipboard.
    QString focusedFieldText(const QString& window)
    {
        // Keys go to the window that has the input focus, so it is set first. windowfocus does
        // this without a window manager, which some of the tests do not have.
        x.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        QString text;
        // The program takes the copy keys in its own time, so the clipboard is read again until it
        // holds text. A failed xclip counts as empty; after 5 s the empty text is returned and the
        // caller's comparison fails.
        test::processEventsUntil(
            [&] {
                text = x.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")},
                             2s)
                           .value_or(QString());
                return !text.isEmpty();
            },
            5s);
        return text;
    }
    void writePreferences(const QByteArray& json)
    {
        // Writes the file of the ordinary domain. Presentation runs read the showcase domain,
        // which this does not touch. Call it before start(), as a running program has already
        // loaded its settings.
        test::writeFile(Preferences::domainPath(Preferences::standardDomain()), json);
    }
    QColor pixel(const QString& file, QPoint at) { return QImage(file).pixelColor(at); }

    test::XdgSandbox xdg;
    test::TempDir runtimeFolder{"rz-runtime"};
    test::XvfbDisplay x;
    test::PrivateBus bus{test::PrivateBus::quietConfig()};
    // Declared last and therefore destroyed first, while the display, the bus and the folders the
    // programs use still exist.
    std::vector<std::unique_ptr<test::ProgramRun>> runs;
};

// Runs without a window manager, so the geometry read here is the size the program itself asked
// for.
TEST_F(ShellOnX, FirstStartOpens1000By680AndASecondStartHandsItsLinkToTheRunningProgram)
{
    test::ProgramRun& first = start();
    const QString window = x.waitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << first.output().toStdString();
    EXPECT_EQ(x.geometry(window).size(), QSize(1000, 680));
    // The size hints a window manager keeps.
    const QString hints = x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_NORMAL_HINTS")})
                              .value_or(QString());
    EXPECT_TRUE(hints.contains(QStringLiteral("program specified minimum size: 340 by 480"))) << hints.toStdString();

    QString output;
    // The second process has to end by itself with 0 after passing the link on; had it opened its
    // own window, waiting for its end would time out.
    EXPECT_EQ(startAndWait({QStringLiteral("tel:0301234")}, std::nullopt, &output), 0) << output.toStdString();
    // Comparing with the first window's id shows both that no second window opened and that the
    // old one was not replaced.
    EXPECT_EQ(x.visibleWindows(mainTitle), QStringList{window});
    // The number arrives without its "tel:" scheme, in the field that has the focus.
    EXPECT_EQ(focusedFieldText(window), QStringLiteral("0301234"));
    EXPECT_TRUE(first.running());
}

TEST_F(ShellOnX, TheTrayItemOpensItsWindowAndClosingTheMainWindowKeepsTheProgramThere)
{
    // Needed for this test: the window manager enforces the minimum size, answers windowactivate
    // and turns Alt+F4 into a request to close.
    ASSERT_TRUE(x.startWindowManager());
    // The tray host is there before the program starts, so the item can register during the start.
    test::FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start(bus.address()));
    test::ProgramRun& program = start();
    const QString window = x.waitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(test::processEventsUntil([&] { return !watcher.registeredItems().isEmpty(); }, 10s));
    const QString item = watcher.registeredItems().constFirst();
    EXPECT_EQ(watcher.itemProperty(item, QStringLiteral("Status")).toString(), QStringLiteral("Active"));

    // The window manager keeps the minimum size.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("100"),
                                      QStringLiteral("100")},
          3s);
    // A condition that is never true makes this a plain pause of 300 ms in which events are still
    // handled, so the fake tray host can go on answering. The resize has time to take effect.
    test::processEventsUntil([] { return false; }, 300ms);
    const QSize shrunk = x.geometry(window).size();
    // The request was for 100 by 100, so anything from 340 by 480 up shows that the hints were
    // followed.
    EXPECT_GE(shrunk.width(), 340);
    EXPECT_GE(shrunk.height(), 480);

    ASSERT_TRUE(watcher.activate(item));
    EXPECT_FALSE(x.waitForWindow(trayTitle).isEmpty()) << program.output().toStdString();

    // Alt+F4 through the window manager: the window goes, the program stays in the tray, and
    // a plain second start brings the window back.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    ASSERT_TRUE(x.waitUntilGone(mainTitle));
    // Checked together with the vanished window: the process from the first start has to be the
    // one that lives on.
    EXPECT_TRUE(program.running());
    // Ends with 0 because the running program takes over; the window awaited next belongs to that
    // program.
    EXPECT_EQ(startAndWait({}), 0);
    EXPECT_FALSE(x.waitForWindow(mainTitle).isEmpty());

    // "Beenden" (Strg+Q) ends it.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), x.waitForWindow(mainTitle)});
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")});
    EXPECT_TRUE(program.waitForExit(10s));
    EXPECT_EQ(program.exitCode(), 0);
}

// The tray item on the private bus: its tooltip says the count (two missed calls not yet seen),
// its picture follows the line (laid down while a SIP line is off, the plain telephone in demo
// mode), and its panel's "Beenden", clicked for real, ends the program by itself.
TEST_F(ShellOnX, TheTrayItemShowsTheCountAndTheLineAndItsPanelQuits)
{
    ASSERT_TRUE(x.startWindowManager());
    test::FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start(bus.address()));
    // The call times count from a zero point 978307200 s after the Unix epoch, and the calls lie
    // ten minutes back. A Unix time of 1700000000 gives 721692200. Format 'f' without decimals
    // writes all digits; the default would shorten the number to six digits with an exponent.
    const QString now = QString::number(QDateTime::currentSecsSinceEpoch() - 978307200.0 - 600, 'f', 0);
    // The placeholder %1 occurs twice and one arg() fills both, so the two calls have the same
    // start time and differ in id and number.
    test::writeFile(xdg.dataFolder() + QStringLiteral("/calls.json"),
                    QStringLiteral(R"([{"id":"6F0C3C1E-3D1B-4B0A-9E0B-5A4C1D2E3F40","number":"030 111","direction":"missed","startedAt":%1,"duration":0},
                                       {"id":"6F0C3C1E-3D1B-4B0A-9E0B-5A4C1D2E3F41","number":"030 222","direction":"missed","startedAt":%1,"duration":0}])")
                        .arg(now)
                        .toUtf8());
    // A tooltip is a structure of icon name, list of pictures, title and text. D-Bus arguments are
    // read strictly in order, so the pictures have to be read through to reach the title; the text
    // after it is not needed.
    const auto toolTipTitle = [&](const QString& item) {
        const QDBusArgument argument = watcher.itemProperty(item, QStringLiteral("ToolTip")).value<QDBusArgument>();
        QString icon;
        QString title;
        argument.beginStructure();
        argument >> icon;
        argument.beginArray();
        while (!argument.atEnd()) {
            int width = 0;
            int height = 0;
            QByteArray pixels;
            argument.beginStructure();
            argument >> width >> height >> pixels;
            argument.endStructure();
        }
        argument.endArray();
        argument >> title;
        argument.endStructure();
        return title;
    };
    // Joins the pixels of every size offered, so two icons compare as different if they differ in
    // any size.
    const auto picture = [&](const QString& item) {
        const QDBusArgument argument = watcher.itemProperty(item, QStringLiteral("IconPixmap")).value<QDBusArgument>();
        QByteArray all;
        argument.beginArray();
        while (!argument.atEnd()) {
            int width = 0;
            int height = 0;
            QByteArray pixels;
            argument.beginStructure();
            argument >> width >> height >> pixels;
            argument.endStructure();
            all += pixels;
        }
        argument.endArray();
        return all;
    };

    // Filled by the first pass and compared in the second, so "sip" has to stay ahead of "demo" in
    // the list below.
    QByteArray lineOff;
    for (const char* mode : {"sip", "demo"}) {
        // The history was last looked at an hour ago, before the two calls.
        writePreferences(QByteArray(R"({"setupCompleted": true, "callMode": ")") + mode + R"(", "historySeenAt": )"
                         + QByteArray::number(QDateTime::currentSecsSinceEpoch() - 3600) + "}");
        // The host may still list the item of the previous pass. Waiting for a longer list and
        // then taking the last entry picks the item of the program just started.
        const qsizetype before = watcher.registeredItems().size();
        test::ProgramRun& program = start();
        ASSERT_FALSE(x.waitForWindow(mainTitle).isEmpty()) << program.output().toStdString();
        ASSERT_TRUE(test::processEventsUntil([&] { return watcher.registeredItems().size() > before; }, 10s)) << mode;
        const QString item = watcher.registeredItems().constLast();
        // The history is read beside the rest of the start.
        const QString expected = QStringLiteral("ReziziRiza – 2 neue Ereignisse");
        // The result of the wait is dropped on purpose: the comparison after it prints the title
        // actually found if the time ran out.
        test::processEventsUntil([&] { return toolTipTitle(item) == expected; }, 5s);
        EXPECT_EQ(toolTipTitle(item), expected) << mode;
        const QByteArray shown = picture(item);
        EXPECT_FALSE(shown.isEmpty()) << mode;
        if (lineOff.isEmpty())
            lineOff = shown;
        else
            EXPECT_NE(shown, lineOff) << "the plain telephone in demo mode, not the one laid down";

        ASSERT_TRUE(watcher.activate(item));
        const QString panel = x.waitForWindow(trayTitle);
        ASSERT_FALSE(panel.isEmpty()) << program.output().toStdString();
        // Lets the panel reach its final place, because the click below is computed from its
        // geometry.
        test::processEventsUntil([] { return false; }, 300ms);
        // The click goes 40 pixels in from the right edge and 22 up from the bottom edge, so a
        // change to the panel's footer can move the button away from it.
        const QRect area = x.geometry(panel);
        // "Beenden" at the right of the panel's footer.
        x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                          QString::number(area.right() - 40), QString::number(area.bottom() - 22),
                                          QStringLiteral("click"), QStringLiteral("1")});
        // Nothing here calls terminate(), so the end has to come from the click.
        EXPECT_TRUE(program.waitForExit(10s)) << mode << program.output().toStdString();
        EXPECT_EQ(program.exitCode(), 0);
        // The next pass looks for the same title and could otherwise find this window while it is
        // still closing.
        EXPECT_TRUE(x.waitUntilGone(mainTitle));
    }
}

// A panel that starts after the program (or crashes and comes back) still gets the tray item:
// Qt looked for a tray host only once, so the program's own item registers when the
// watcher's name appears, and again with each new watcher.
TEST_F(ShellOnX, ATrayHostThatStartsLateGetsTheItemAndAgainAfterItRestarts)
{
    ASSERT_TRUE(x.startWindowManager());
    test::ProgramRun& program = start();
    const QString window = x.waitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << program.output().toStdString();
    // The message shows that the program really started without a tray host, so the registration
    // below cannot stem from the start itself.
    EXPECT_TRUE(test::processEventsUntil([&] { return program.output().contains(QStringLiteral("keine Statussymbole")); }, 5s))
        << program.output().toStdString();

    // The last watcher stays for the close below.
    std::unique_ptr<test::FakeStatusNotifierWatcher> host;
    for (const char* watcherRun : {"late", "restarted"}) {
        SCOPED_TRACE(watcherRun);
        // The old host has to leave the bus before the new one asks for the same name. Assigning
        // alone would build the new host while the old one still held it.
        host.reset();
        host = std::make_unique<test::FakeStatusNotifierWatcher>();
        test::FakeStatusNotifierWatcher& watcher = *host;
        ASSERT_TRUE(watcher.start(bus.address()));
        // Each host starts with an empty list, so an entry here is a registration made with this
        // host.
        ASSERT_TRUE(test::processEventsUntil([&] { return !watcher.registeredItems().isEmpty(); }, 10s))
            << program.output().toStdString();
        const QString item = watcher.registeredItems().constFirst();
        EXPECT_EQ(watcher.itemProperty(item, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
        EXPECT_EQ(watcher.itemProperty(item, QStringLiteral("Title")).toString(), QStringLiteral("ReziziRiza"));
        EXPECT_EQ(watcher.itemProperty(item, QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
                  QStringLiteral("/NO_DBUSMENU"));
        // The comparison goes through string_view because == on two char pointers would compare
        // addresses. The panel is opened in the first pass only.
        if (std::string_view(watcherRun) == "late") {
            ASSERT_TRUE(watcher.activate(item));
            EXPECT_FALSE(x.waitForWindow(trayTitle).isEmpty()) << program.output().toStdString();
        }
    }

    // The item shows, so closing the window keeps the program in the tray.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    ASSERT_TRUE(x.waitUntilGone(mainTitle));
    // A program that wrongly ends after its window closed needs a moment to do so; asked at once,
    // it would still count as running.
    test::processEventsUntil([] { return false; }, 500ms);
    EXPECT_TRUE(program.running());
}

// Where the window was left is where it opens next time, whole on the screen even when the
// remembered place is not (a screen of 1920×1080, no window manager, so the X geometry is
// the window's own).
TEST_F(ShellOnX, TheWindowOpensWhereItWasLeftAndNeverOffTheScreen)
{
    // Uses windowfocus, since windowactivate needs a window manager and this test has none. The
    // program ends through its own Ctrl+Q and not by a signal, and the next start relies on what
    // it left behind.
    const auto quit = [&](test::ProgramRun& program, const QString& window) {
        x.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")});
        EXPECT_TRUE(program.waitForExit(10s));
        EXPECT_EQ(program.exitCode(), 0);
    };
    test::ProgramRun& first = start();
    QString window = x.waitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << first.output().toStdString();
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("820"),
                                      QStringLiteral("560")},
          3s);
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("150"),
                                      QStringLiteral("120")},
          3s);
    // Waits until both the size and the position have arrived, so that the program is not asked to
    // quit halfway through.
    ASSERT_TRUE(test::processEventsUntil([&] { return x.geometry(window) == QRect(150, 120, 820, 560); }, 5s));
    quit(first, window);

    // In the second case the width of 2500 is cut to the screen's 1920 and the height of 700
    // stays. The place 3000, -500 is given up for the middle: x is 0 and y is (1080 - 700) / 2 =
    // 190.
    const struct {
        const char* name;
        QByteArray preferences;  // as the run before left them when empty
        QRect opens;
    } cases[] = {
        {"as it was left", QByteArray(), QRect(150, 120, 820, 560)},
        {"off the screen and too wide",
         R"({"mainWindowFrame":{"x":3000,"y":-500,"width":2500,"height":700}})",
         QRect(0, 190, 1920, 700)},
    };
    // The order matters: the first case depends on the preferences that the run above left, and
    // the second overwrites them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.preferences.isEmpty())
            writePreferences(c.preferences);
        test::ProgramRun& again = start();
        window = x.waitForWindow(mainTitle);
        ASSERT_FALSE(window.isEmpty()) << again.output().toStdString();
        EXPECT_TRUE(test::processEventsUntil([&] { return x.geometry(window) == c.opens; }, 5s))
            << "opened at " << x.geometry(window).x() << "," << x.geometry(window).y() << " "
            << x.geometry(window).width() << "x" << x.geometry(window).height();
        quit(again, window);
        // Keeps the next search for the title from finding the window that is just closing.
        ASSERT_TRUE(x.waitUntilGone(mainTitle));
    }
}

// The desktop's opener stands in for the browser: it writes down what it was asked to open.
TEST_F(ShellOnX, F1AndCtrlQuestionMarkOpenTheInstalledGermanHelpPage)
{
    test::TempDir tools("rz-opener");
    const QString opened = QString::fromStdString((tools / "opened").string());
    test::writeFile(QString::fromStdString((tools / "xdg-open").string()),
                    QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(opened).toUtf8());
    // The script needs the execute bit to be started and the read bit for the shell to read it.
    QFile::setPermissions(QString::fromStdString((tools / "xdg-open").string()), QFile::ReadOwner | QFile::ExeOwner);
    QProcessEnvironment environment = test::programEnvironment(x.name(), bus.address(), runtime());
    // The folder goes to the front so that this xdg-open is found before an installed one; the
    // rest of the path stays for other tools.
    environment.insert(QStringLiteral("PATH"), QString::fromStdString(tools.path().string()) + u':' + environment.value(QStringLiteral("PATH")));
    // start() has no parameter for a changed environment, so the run is made here. It still goes
    // into `runs`, where TearDown() ends it and checks its warnings.
    runs.push_back(std::make_unique<test::ProgramRun>(environment, QStringList{}));
    const QString window = x.waitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << runs.back()->output().toStdString();
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    for (const char* keys : {"F1", "ctrl+question"}) {
        // Emptied before each key, so that the second shortcut cannot pass on the entry left by
        // the first.
        test::writeFile(opened, QByteArray());
        x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
        ASSERT_TRUE(test::processEventsUntil([&] { return !test::readFile(opened).isEmpty(); }, 5s)) << keys;
        const QString page = QString::fromUtf8(test::readFile(opened)).trimmed();
        EXPECT_TRUE(page.endsWith(QStringLiteral("/share/reziziriza/hilfe/index.html"))) << page.toStdString();
        // The opener received a URL, which is turned into a local path to show that the page
        // exists and is the German one.
        EXPECT_TRUE(QString::fromUtf8(test::readFile(QUrl(page).toLocalFile())).contains(QStringLiteral("<html lang=\"de\">")));
    }
}

TEST_F(ShellOnX, WithoutATrayClosingTheWindowEndsTheProgram)
{
    // No tray host is started here, but a window manager is, because Alt+F4 has to become a
    // request to close.
    ASSERT_TRUE(x.startWindowManager());
    test::ProgramRun& program = start();
    const QString window = x.waitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << program.output().toStdString();
    // The window may show before the program's note has come through the pipe.
    EXPECT_TRUE(test::processEventsUntil([&] { return program.output().contains(QStringLiteral("keine Statussymbole")); }, 5s))
        << program.output().toStdString();
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    // The counterpart to the tray tests: with no item to bring the window back, closing it has to
    // end the process, and normally, with 0.
    EXPECT_TRUE(program.waitForExit(10s));
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(ShellOnX, ThePresentationWindowIs1280By800InTheMiddleOfTheScreen)
{
    test::ProgramRun& program = start({QStringLiteral("-TamberShowcase")});
    const QString window = x.waitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << program.output().toStdString();
    ASSERT_TRUE(test::processEventsUntil([&] { return x.geometry(window).size() == QSize(1280, 800); }, 5s));
    // The middle of the 1920 by 1080 screen: (1920 - 1280) / 2 = 320 and (1080 - 800) / 2 = 140.
    EXPECT_EQ(x.geometry(window), QRect(320, 140, 1280, 800));
}

// Light by default, dark when the desktop's portal asks for it, and dark by the theme while
// the desktop says light; screenshots of the presentation data in both.
TEST_F(ShellOnX, LightAndDarkWindows)
{
    // The desktop's scheme is 1 for dark and 2 for light, as the portal's color-scheme setting
    // defines them. The third case sets the two sources against each other, and the program's own
    // setting has to win.
    const struct {
        const char* name;
        uint desktopScheme;
        QByteArray preferences;
        bool dark;
    } cases[] = {
        {"light", 2, "{}", false},
        {"dark-by-desktop", 1, "{}", true},
        {"dark-by-theme", 2, R"({"designAppearance":"dark"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeDesktopPortal portal(c.desktopScheme);
        // Each case gets a bus of its own, so the portal of one case cannot answer the program of
        // the next.
        test::PrivateBus caseBus(test::PrivateBus::quietConfig());
        ASSERT_TRUE(portal.start(caseBus.address()));
        // The showcase start reads its own domain. Writing "{}" also clears the dark setting an
        // earlier case could have left.
        test::writeFile(Preferences::domainPath(Preferences::showcaseDomain()), c.preferences);
        test::ProgramRun& program = start({QStringLiteral("-TamberShowcase")}, caseBus.address());
        const QString window = x.waitForWindow(mainTitle);
        ASSERT_FALSE(window.isEmpty()) << program.output().toStdString();
        ASSERT_TRUE(test::processEventsUntil([&] { return x.geometry(window).size() == QSize(1280, 800); }, 5s));
        // The contacts page, so the sample data shows.
        const QRect area = x.geometry(window);
        x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(area.x() + 60),
                                          QString::number(area.y() + 90), QStringLiteral("click"), QStringLiteral("1")});
        // Gives the page time to be drawn before the picture is taken.
        test::processEventsUntil([] { return false; }, 500ms);
        const QString file = screenshotFolder() + QStringLiteral("/main-%1.png").arg(QString::fromLatin1(c.name));
        ASSERT_TRUE(x.screenshot(file, area));
        // Takes one pixel 40 in from the lower right corner as the background. Lightness runs from
        // 0 to 255, and below 100 counts as dark; content placed at that spot would upset the
        // check.
        const QColor background = pixel(file, QPoint(area.width() - 40, area.height() - 40));
        EXPECT_EQ(background.lightness() < 100, c.dark) << background.name().toStdString();
        // Ended here and not only in TearDown(), because the next case searches for a window of
        // the same title. The later terminate() finds the process gone and returns at once.
        program.terminate();
        ASSERT_TRUE(x.waitUntilGone(mainTitle));
    }
}

TEST_F(ShellOnX, WithoutASessionBusItRunsAndASecondStartFindsItOverTheLocalSocket)
{
    // An empty address, not a missing one: the program gets a bus address where nothing listens.
    // Both starts still share the runtime folder and the display.
    test::ProgramRun& first = start({}, QString());
    const QString window = x.waitForWindow(mainTitle);
    ASSERT_FALSE(window.isEmpty()) << first.output().toStdString();
    EXPECT_TRUE(first.output().contains(QStringLiteral("Kein Sitzungsbus"))) << first.output().toStdString();
    // The link uses the other scheme, "callto:", and has to arrive as the same bare number.
    EXPECT_EQ(startAndWait({QStringLiteral("callto:0301234")}, QString()), 0);
    EXPECT_EQ(x.visibleWindows(mainTitle).size(), 1);
    EXPECT_EQ(focusedFieldText(window), QStringLiteral("0301234"));
}

TEST_F(ShellOnX, WithoutADisplayItSaysSoInGermanAndEndsWithoutACrash)
{
    // Two ways of having no display: the empty string leaves DISPLAY unset, and ":9876" names a
    // server that is not there.
    for (const QString& display : {QString(), QStringLiteral(":9876")}) {
        QString output;
        // The code has to be exactly 1. A crash would come back from exitCode() as -1, so this
        // also tells an orderly refusal from an abort.
        EXPECT_EQ(startAndWait({}, std::nullopt, &output, display), 1) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("ReziziRiza kann nicht starten"))) << output.toStdString();
    }
}

// What a start finds in place of a stored file may be something it must not read: a FIFO
// (opening it would wait for a writer), a link to /dev/zero (endless), a file far larger
// than such a file can be. Each is set aside as a damaged file is, and the window appears
// with the memory of an ordinary start.
TEST_F(ShellOnX, SpecialFilesInPlaceOfTheStoredFilesAreSetAsideAndTheWindowAppears)
{
    const QString data = xdg.dataFolder();
    // The preferences file has to stay first, since the cleanup below removes it through
    // stored.first(). A new kind of stored file belongs in this list to be covered.
    const QStringList stored = {
        Preferences::domainPath(Preferences::standardDomain()),
        data + QStringLiteral("/calls.json"),
        data + QStringLiteral("/contacts.json"),
        data + QStringLiteral("/messages.json"),
        data + QStringLiteral("/greetings.json"),
        data + QStringLiteral("/blocked.json"),
        data + QStringLiteral("/fritzbox-telefonbuch.json"),
        data + QStringLiteral("/calls.json.journal"),
    };
    // `make` puts the special file at a path and `isIt` recognises it again after it was moved, so
    // that a copy or a fresh ordinary file in its place would fail.
    struct Kind {
        const char* name;
        std::function<bool(const QByteArray& path)> make;
        std::function<bool(const struct stat&)> isIt;
    };
    const Kind kinds[] = {
        {"FIFO", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; },
         [](const struct stat& info) { return S_ISFIFO(info.st_mode); }},
        {"link to /dev/zero", [](const QByteArray& path) { return ::symlink("/dev/zero", path.constData()) == 0; },
         [](const struct stat& info) { return S_ISLNK(info.st_mode); }},
        // Sparse: a file far beyond any limit that costs no disk.
        {"oversized file",
         [](const QByteArray& path) {
             // ftruncate() sets the length to 600 MiB, which is 629145600 bytes, without writing
             // data. The descriptor is closed on failure too.
             int fd = ::creat(path.constData(), 0600);
             bool made = fd >= 0 && ::ftruncate(fd, qint64(600) << 20) == 0;
             if (fd >= 0)
                 ::close(fd);
             return made;
         },
         [](const struct stat& info) { return S_ISREG(info.st_mode) && info.st_size == qint64(600) << 20; }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Each kind starts without stored data. mkfifo() and symlink() fail on a path that already
        // exists, so what the previous run saved has to go first.
        QDir(data).removeRecursively();
        QFile::remove(stored.first());
        for (const QString& path : stored) {
            // The data folder was just removed and the preferences folder may not exist yet.
            QDir().mkpath(QFileInfo(path).absolutePath());
            ASSERT_TRUE(kind.make(QFile::encodeName(path))) << path.toStdString();
        }
        test::ProgramRun& run = start();
        // Allows 30 s for the window. A start that blocked on opening the FIFO would never show
        // one and fails here.
        const QString window = x.waitForWindow(mainTitle, 30s);
        ASSERT_FALSE(window.isEmpty()) << run.output().toStdString();
        // The peak of the resident memory so far.
        QFile status(QStringLiteral("/proc/%1/status").arg(run.pid()));
        ASSERT_TRUE(status.open(QIODevice::ReadOnly));
        // From a line such as "VmHWM:   123456 kB", the first section() keeps what follows the
        // label and the second cuts at the "k", which leaves the number with blanks around it.
        const QString peak = QString::fromLatin1(status.readAll()).section(QStringLiteral("VmHWM:"), 1).section(u'k', 0, 0);
        // The limit of 614400 kB equals the size of one oversized file, so holding a single one of
        // them completely in memory would exceed it.
        EXPECT_LT(peak.trimmed().toLongLong(), 600 * 1024) << "kB";
        for (const QString& path : stored) {
            QDir folder(QFileInfo(path).absolutePath());
            // QDir lists FIFOs and links to devices only with the System flag. The full file name
            // comes before ".sicherung-", so the pattern for calls.json does not match the copy of
            // calls.json.journal.
            const QStringList aside = folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".sicherung-*")},
                                                       QDir::AllEntries | QDir::System | QDir::Hidden);
            ASSERT_EQ(aside.size(), 1) << path.toStdString();
            struct stat info {};
            // lstat() looks at the link itself; stat() would follow it to /dev/zero and the link
            // would not be recognised.
            ASSERT_EQ(::lstat(QFile::encodeName(folder.filePath(aside.first())).constData(), &info), 0);
            EXPECT_TRUE(kind.isIt(info)) << aside.first().toStdString();
            EXPECT_TRUE(run.output().contains(QStringLiteral("Datei %1 nicht lesbar – Sicherung angelegt").arg(QFileInfo(path).fileName())))
                << run.output().toStdString();
        }
        // The program has to be gone before the files are cleared, or it could write new ones into
        // the folders of the next kind.
        run.terminate();
        ASSERT_TRUE(x.waitUntilGone(mainTitle));
        // Removes the set-aside files of every folder, so that the next kind again finds exactly
        // one for each path.
        for (const QString& path : stored) {
            QDir folder(QFileInfo(path).absolutePath());
            for (const QString& aside : folder.entryList({QStringLiteral("*.sicherung-*")}, QDir::AllEntries | QDir::System | QDir::Hidden))
                QFile::remove(folder.filePath(aside));
        }
    }
}

} // namespace shell_process_test
} // namespace rz
