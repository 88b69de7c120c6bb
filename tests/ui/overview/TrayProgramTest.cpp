// "Beenden" in the tray's panel during a call, in the real program as a user meets it: under
// Xvfb with a tray host on the session bus (FakeStatusNotifierWatcher), a private PulseAudio,
// the password in a keyring, and sipp as the router that registers the program and brings a
// caller. The clicks go through the window system: the call window's green button answers,
// the tray item opens its panel, and the panel's "Beenden" quits. The router then sees the
// BYE and a REGISTER with Expires 0, the history row is on disk, and the program ends by itself.
#include "app/FakeStatusNotifierWatcher.h"
#include "app/ProgramRun.h"
#include "platform/desktop/Preferences.h"
#include "sip/SippScenario.h"
#include "store/account/Keychain.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/XdgSandbox.h"
#include "support/qt/XvfbDisplay.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace rz {
namespace tray_program_test {

using namespace std::chrono_literals;

const bool isolated = test::PulseAudioServer::isolateThisProcess();

// Where the answer button is drawn: the box of the rows' runs of at least 30 green pixels.
QRect greenButton(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x <= image.width(); ++x) {
            const QColor c = x < image.width() ? image.pixelColor(x, y) : QColor();
            if (x < image.width() && c.green() > 150 && c.red() < 120 && c.blue() < 140 && c.green() - c.red() > 60) {
                ++run;
                continue;
            }
            if (run >= 30)
                box |= QRect(x - run, y, run, 1);
            run = 0;
        }
    }
    return box;
}

TEST(TrayInTheProgram, QuittingDuringACallHangsUpUnregistersAndEnds)
{
    ASSERT_TRUE(isolated);
    test::requireTools({"Xvfb", "xdotool", "xwininfo", "import", "openbox", "sipp", "pulseaudio", "gnome-keyring-daemon"});
    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_FALSE(bus.isEmpty()) << "run inside dbus-run-session";
    test::XdgSandbox xdg;
    test::TempDir files{"rz-tray-quit"};
    test::TempDir runtime{"rz-runtime"};
    test::XvfbDisplay x;
    ASSERT_FALSE(x.name().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(x.startWindowManager());
    test::PulseAudioServer pulse{{"module-null-sink sink_name=speaker", "module-null-source source_name=microphone"}};
    ASSERT_TRUE(pulse.running());
    test::FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start(bus));
    ASSERT_TRUE(Keychain::savePassword(QStringLiteral("secret")));
    QUdpSocket media;  // where the caller's offer points; nothing needs to be heard here
    ASSERT_TRUE(media.bind(QHostAddress::LocalHost, 0));

    test::SippScenario router("router-calls-in-until-quit.xml", {{"@RTPPORT@", std::to_string(media.localPort())}}, 1,
                              test::SippScenario::Trace::messages);
    ASSERT_TRUE(router.started()) << router.log();
    const QJsonObject prefs{
        {"setupCompleted", true},
        {"separateCallWindow", true},
        {"sipAccount", QJsonObject{{"username", "alice"}, {"registrar", "127.0.0.1"}, {"port", router.port},
                                   {"autoConnect", true}, {"displayName", "Alice"}, {"authName", ""}}},
    };
    test::writeFile(Preferences::domainPath(Preferences::standardDomain()), QJsonDocument(prefs).toJson());

    QProcessEnvironment environment = test::programEnvironment(x.name(), bus, QString::fromStdString(runtime.path().string()));
    for (const std::string& variable : pulse.environment()) {
        const auto equals = variable.find('=');
        const QString name = QString::fromStdString(variable.substr(0, equals));
        if (name == "PULSE_SERVER" || name == "PULSE_COOKIE")
            environment.insert(name, QString::fromStdString(variable.substr(equals + 1)));
    }
    test::ProgramRun program(environment, QStringList{});

    // Answered with a click on the call window's green button.
    const QString callWindow = x.waitForWindow("^Anruf$", 20s);
    ASSERT_FALSE(callWindow.isEmpty()) << program.output().toStdString() << router.log();
    const QString shotFile = QString::fromStdString((files.path() / "shot.png").string());
    QRect answer;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            answer = x.screenshot(shotFile, x.geometry(callWindow)) ? greenButton(QImage(shotFile)) : QRect();
            return answer.width() > 40 && answer.height() > 12;
        },
        5s));
    const QPoint at = x.geometry(callWindow).topLeft() + answer.center();
    x.run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    test::processEventsUntil([] { return false; }, 1500ms);
    ASSERT_TRUE(program.running()) << program.output().toStdString();

    // The tray item's panel, and its "Beenden" at the right of the footer.
    ASSERT_TRUE(test::processEventsUntil([&] { return !watcher.registeredItems().isEmpty(); }, 10s));
    ASSERT_TRUE(watcher.activate(watcher.registeredItems().constLast()));
    const QString panel = x.waitForWindow("^ReziziRiza-Status$");
    ASSERT_FALSE(panel.isEmpty()) << program.output().toStdString();
    test::processEventsUntil([] { return false; }, 300ms);
    const QRect area = x.geometry(panel);
    x.run("xdotool", {"mousemove", "--sync", QString::number(area.right() - 40), QString::number(area.bottom() - 22), "click", "1"});

    EXPECT_TRUE(program.waitForExit(10s)) << "the program ends by itself\n" << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(router.finish(15s), 0) << "the router saw the BYE and a last REGISTER\n" << router.log();
    const std::string trace = router.messages();
    const std::size_t bye = trace.find("BYE sip:");
    const std::size_t unregister = trace.rfind("REGISTER sip:");
    ASSERT_NE(bye, std::string::npos) << trace;
    ASSERT_NE(unregister, std::string::npos) << trace;
    EXPECT_LT(bye, unregister) << "the BYE before the registration ends";
    const std::size_t end = trace.find("\n\n", unregister);
    EXPECT_NE(trace.substr(unregister, end - unregister).find("Expires: 0"), std::string::npos) << trace.substr(unregister, 600);
    const QJsonArray history = QJsonDocument::fromJson(test::readFile(xdg.dataFolder() + "/calls.json")).array();
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history.first().toObject().value("number").toString(), "0405551");
    EXPECT_EQ(history.first().toObject().value("direction").toString(), "incoming");
    EXPECT_TRUE(program.qmlWarnings().isEmpty()) << program.qmlWarnings().join(u'\n').toStdString();
}

} // namespace tray_program_test
} // namespace rz
