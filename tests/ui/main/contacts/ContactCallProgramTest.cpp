// The program itself in its presentation mode under Xvfb: a click on a contact's call button,
// and a name typed on the dial pad with Return, each place a call that opens the call window.
// The clicks and keys are real X input (xdotool) on the window as the program lays it out.
#include "app/ProgramRun.h"
#include "platform/desktop/Preferences.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/PrivateBus.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/XdgSandbox.h"
#include "support/qt/XvfbDisplay.h"

#include <gtest/gtest.h>

namespace rz {
namespace contact_call_program_test {

using namespace std::chrono_literals;

const QString mainTitle = QStringLiteral("^ReziziRiza$");
const QString callTitle = QStringLiteral("^Anruf$");

class ContactCallProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::requireTools({"Xvfb", "xdotool", "xwininfo", "xclip", "import", "dbus-daemon"});
        ASSERT_FALSE(x.name().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        test::writeFile(Preferences::domainPath(Preferences::standardDomain()), R"({"setupCompleted":true})");
        program = std::make_unique<test::ProgramRun>(
            test::programEnvironment(x.name(), bus.address(), QString::fromStdString(runtime.path().string())),
            QStringList{QStringLiteral("-TamberShowcase")});
        window = x.waitForWindow(mainTitle);
        ASSERT_FALSE(window.isEmpty()) << program->output().toStdString();
        ASSERT_TRUE(test::processEventsUntil([&] { return x.geometry(window).size() == QSize(1280, 800); }, 5s));
        area = x.geometry(window);
    }
    void TearDown() override
    {
        if (!program)
            return;
        program->terminate();
        EXPECT_TRUE(program->qmlWarnings().isEmpty()) << program->qmlWarnings().join(u'\n').toStdString();
    }

    // A left click at a point of the main window, then a moment for the program to answer.
    void clickAt(int x0, int y0)
    {
        x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(area.x() + x0),
                                          QString::number(area.y() + y0), QStringLiteral("click"), QStringLiteral("1")});
        test::processEventsUntil([] { return false; }, 300ms);
    }
    void keys(const QStringList& names)
    {
        x.run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--window"), window} + names);
        test::processEventsUntil([] { return false; }, 300ms);
    }
    // The text of the focused field: select all, copy, read the clipboard.
    QString focusedFieldText()
    {
        keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        QString text;
        test::processEventsUntil(
            [&] {
                text = x.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}, 2s)
                           .value_or(QString());
                return !text.isEmpty();
            },
            5s);
        return text;
    }
    void shootCallWindow(const QString& name)
    {
        const QString call = x.waitForWindow(callTitle, 1s);
        // Let the window draw its first frames.
        test::processEventsUntil([] { return false; }, 500ms);
        EXPECT_TRUE(x.screenshot(QStringLiteral(RZ_SCREENSHOT_DIR "/%1.png").arg(name), x.geometry(call)));
    }

    test::XdgSandbox xdg;
    test::TempDir runtime{"rz-runtime"};
    test::XvfbDisplay x;
    test::PrivateBus bus{test::PrivateBus::quietConfig()};
    std::unique_ptr<test::ProgramRun> program;
    QString window;
    QRect area;
};

TEST_F(ContactCallProgram, AClickOnAContactsCallButtonOpensTheCall)
{
    // The menu bar (26 pixels) above the content: "Kontakte" is the sidebar's third row; the
    // first contact (Anna Fischer) has its call button at the right end of the first row.
    clickAt(60, 197);
    EXPECT_TRUE(x.visibleWindows(callTitle).isEmpty()) << "no call before the click";
    clickAt(1253, 83);
    EXPECT_FALSE(x.waitForWindow(callTitle).isEmpty()) << program->output().toStdString();
    shootCallWindow(QStringLiteral("programm-anruf-aus-kontakten"));
}

TEST_F(ContactCallProgram, ANameOnTheDialPadAndReturnCallTheFirstSuggestion)
{
    keys({QStringLiteral("ctrl+l")});
    for (const QString& key : {QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("b")})
        keys({key});
    EXPECT_EQ(focusedFieldText(), QStringLiteral("Sab"));
    EXPECT_TRUE(x.visibleWindows(callTitle).isEmpty()) << "no call before Return";
    keys({QStringLiteral("End"), QStringLiteral("Return")});
    EXPECT_FALSE(x.waitForWindow(callTitle).isEmpty()) << program->output().toStdString();
    shootCallWindow(QStringLiteral("programm-anruf-aus-waehlfeld"));
}

} // namespace contact_call_program_test
} // namespace rz
