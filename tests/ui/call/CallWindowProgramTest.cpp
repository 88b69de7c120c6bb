// The call window in the real program, as a user meets it: under Xvfb, with a private
// PulseAudio (a speaker sink and a microphone fed by the test), a keyring on the session bus
// holding the password, and sipp as the router that registers the program and brings a
// caller. The user's clicks go through the window system (xdotool) onto the buttons as they
// are drawn: the green one answers, the red one hangs up.
#include "app/ProgramRun.h"
#include "media/audio/Spectrum.h"
#include "media/codec/G711.h"
#include "platform/desktop/Preferences.h"
#include "sip/SippScenario.h"
#include "store/account/Keychain.h"
#include "support/CallSoundLines.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/SpeakingFarEnd.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/XdgSandbox.h"
#include "support/qt/XvfbDisplay.h"
#include "media/audio/AudioSignals.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>


namespace rz {
namespace call_window_program_test {

using namespace std::chrono_literals;

const bool isolated = test::PulseAudioServer::isolateThisProcess();

constexpr double ourTone = 600;     // played into the program's microphone
constexpr double callerTone = 1000; // what sipp's caller speaks

// What sipp's caller says, as A-law: its socket speaks from a thread of its own for the whole
// call (see SpeakingFarEnd), as a telephone does.
std::vector<std::uint8_t> callerVoice()
{
    return G711::encode(test::pcmTone(callerTone, 8000, 1, 0.3f), std::uint8_t(8));
}

// Where a button of a colour kind is drawn in a screenshot: the box of the rows' runs of at
// least 30 pixels of that colour (a dot or a symbol of the same colour does not count).
QRect areaOf(const QImage& image, const std::function<bool(const QColor&)>& kind)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x <= image.width(); ++x) {
            if (x < image.width() && kind(image.pixelColor(x, y))) {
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
bool answerGreen(const QColor& c) { return c.green() > 150 && c.red() < 120 && c.blue() < 140 && c.green() - c.red() > 60; }
bool hangUpRed(const QColor& c) { return c.red() > 200 && c.green() < 110 && c.blue() < 110; }

// The numbers of a burst's callers that our program let ring (180), from sipp's message trace;
// the others it turned away as busy.
QSet<QString> callersThatRang(const std::string& trace)
{
    QSet<QString> numbers;
    const QRegularExpression ringing(QStringLiteral("^SIP/2\\.0 180 .*?^From:[^\\n]*<sip:([0-9]+)@"),
                                     QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption
                                         | QRegularExpression::CaseInsensitiveOption);
    // sipp writes one message per block, blocks parted by an empty line and a "----" line.
    for (const QString& message : QString::fromStdString(trace).split(QStringLiteral("\n----"))) {
        const QRegularExpressionMatch match = ringing.match(message);
        if (match.hasMatch())
            numbers.insert(match.captured(1));
    }
    return numbers;
}

class CallWindowInTheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(isolated);
        test::requireTools({"Xvfb", "xdotool", "xwininfo", "import", "sipp", "pulseaudio", "gnome-keyring-daemon"});
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "run inside dbus-run-session";
        ASSERT_FALSE(x.name().isEmpty()) << "Xvfb did not start";
        // Focus follows clicks only with a window manager.
        ASSERT_TRUE(x.startWindowManager());
        pulse.setDefaultSink("speakers");
        pulse.setDefaultSource("mic");
        // The password lies in the keyring, where the program looks for it.
        ASSERT_TRUE(Keychain::savePassword(QStringLiteral("secret")));
    }
    void TearDown() override
    {
        if (program) {
            program->terminate();
            EXPECT_TRUE(program->qmlWarnings().isEmpty()) << program->qmlWarnings().join(u'\n').toStdString();
        }
    }

    void writePreferences(std::uint16_t routerPort, bool separateWindow)
    {
        QJsonObject prefs{
            {"setupCompleted", true},
            {"separateCallWindow", separateWindow},
            {"sipAccount", QJsonObject{{"username", "alice"}, {"registrar", "127.0.0.1"}, {"port", routerPort},
                                       {"autoConnect", true}, {"displayName", "Alice"}, {"authName", ""}}},
        };
        test::writeFile(Preferences::domainPath(Preferences::standardDomain()), QJsonDocument(prefs).toJson());
    }

    void startProgram()
    {
        QProcessEnvironment environment = test::programEnvironment(
            x.name(), qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QString::fromStdString(runtime.path().string()));
        for (const std::string& variable : pulse.environment()) {
            const auto equals = variable.find('=');
            const QString name = QString::fromStdString(variable.substr(0, equals));
            if (name == "PULSE_SERVER" || name == "PULSE_COOKIE")
                environment.insert(name, QString::fromStdString(variable.substr(equals + 1)));
        }
        program = std::make_unique<test::ProgramRun>(environment, QStringList{});
    }

    // The window as it shows; for the sheet only its middle, where the sheet stands over the
    // page (whose own green and red must not count).
    QImage shot(const QString& window)
    {
        const QString file = QString::fromStdString((files.path() / "shot.png").string());
        if (!x.screenshot(file, x.geometry(window)))
            return {};
        QImage image(file);
        if (sheet)
            image = image.copy(sheetArea(image.size()));
        return image;
    }
    QRect sheetArea(const QSize& window) const { return QRect((window.width() - 460) / 2, 0, 460, window.height()); }

    // Clicks the middle of the button drawn in the colour, as a user would.
    bool clickButton(const QString& window, bool (*kind)(const QColor&), QRect* where = nullptr)
    {
        QRect area;
        test::processEventsUntil(
            [&] {
                area = areaOf(shot(window), kind);
                return area.width() > 40 && area.height() > 12;
            },
            5s);
        if (area.width() <= 40)
            return false;
        if (where)
            *where = area;
        QPoint at = x.geometry(window).topLeft() + area.center();
        if (sheet)
            at += sheetArea(x.geometry(window).size()).topLeft();
        return clickAt(at);
    }
    bool clickAt(QPoint at)
    {
        return x.run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"}).has_value();
    }

    // The history the program wrote, newest first.
    QJsonArray history()
    {
        return QJsonDocument::fromJson(test::readFile(xdg.dataFolder() + "/calls.json")).array();
    }

    test::XdgSandbox xdg;
    test::TempDir files{"rz-call-window-e2e"};
    test::TempDir runtime{"rz-runtime"};
    test::XvfbDisplay x;
    test::PulseAudioServer pulse{test::callSoundDevices};
    test::SpeakingFarEnd rtp{8, callerVoice()};
    std::unique_ptr<test::ProgramRun> program;
    bool sheet = false;
};

TEST_F(CallWindowInTheProgram, AnsweredByAClickHeardBothWaysNotedAndHungUpByAClick)
{
    test::SippScenario router("router-calls-in.xml",
                              {{"@RTPPORT@", std::to_string(rtp.port())}, {"@HOLD@", "15000"}},
                              1, test::SippScenario::Trace::messages);
    ASSERT_TRUE(router.started()) << router.log();
    writePreferences(router.port, true);
    test::CallSoundLines sound(pulse, files.path(), test::tone(ourTone, 16000, 30, 0.4f));
    ASSERT_TRUE(sound.started());
    startProgram();

    const QString window = x.waitForWindow("^Anruf$", 20s);
    ASSERT_FALSE(window.isEmpty()) << program->output().toStdString() << router.log();
    ASSERT_TRUE(clickButton(window, answerGreen)) << "no answer button";

    // Two seconds of the call: the caller's tone in our speaker, our microphone at the caller.
    // The call sends silence from the answer on, until the microphone's first frames are in
    // hand; judge the last second once the microphone has had the time a capture start takes.
    const auto ourLevelInTheLastSecond = [&] {
        const std::vector<std::int16_t> heard = G711::decode(rtp.received(), std::uint8_t(8));
        if (heard.size() < 8000)
            return -240.0;
        return double(test::Spectrum(std::span<const std::int16_t>(heard.data() + heard.size() - 8000, 8000), 8000, 32768)
                          .level(ourTone));
    };
    test::processEventsUntil([&] { return rtp.packets() >= 100 && ourLevelInTheLastSecond() > -30; }, 8s);
    EXPECT_GE(rtp.packets(), 100) << router.log();
    const std::vector<std::int16_t> decoded = G711::decode(rtp.received(), std::uint8_t(8));
    ASSERT_GE(decoded.size(), 8000u);
    const std::span<const std::int16_t> last(decoded.data() + decoded.size() - 8000, 8000);
    const test::Spectrum spectrum(last, 8000, 32768);
    EXPECT_GT(spectrum.level(ourTone), -30) << "our microphone did not reach the caller";
    EXPECT_GT(spectrum.level(ourTone), spectrum.level(callerTone) + 20) << "the caller hears itself";

    // The note and the callback, into the fields below the hang-up button.
    QRect hangUp;
    ASSERT_TRUE(test::processEventsUntil([&] { hangUp = areaOf(shot(window), hangUpRed); return hangUp.width() > 40; }, 5s));
    const QRect frame = x.geometry(window);
    clickAt(frame.topLeft() + QPoint(frame.width() / 2, hangUp.bottom() + 16 + 12));
    x.run("xdotool", {"type", "--delay", "20", "Angebot schicken"});
    clickAt(frame.topLeft() + QPoint(frame.width() / 2 - 176, hangUp.bottom() + 62));

    // The connected call as the user sees it, for the reviewer.
    x.screenshot(QStringLiteral(RZ_SCREENSHOT_DIR "/programm-verbunden.png"), x.geometry(window));
    sound.stopRecording();
    const std::vector<std::int16_t> speaker = sound.speaker();
    ASSERT_GT(speaker.size(), 16000u);
    const test::Spectrum heard(std::span(speaker.data() + speaker.size() - 16000, 16000), 16000, 32768);
    EXPECT_GT(heard.level(callerTone), -35) << "the caller's tone did not reach our speaker";
    EXPECT_GT(heard.level(callerTone), heard.level(ourTone) + 20) << "our own microphone in our speaker";

    // Closing the main window (there is no tray here) leaves the call going on.
    const QString main = x.waitForWindow("^ReziziRiza$");
    ASSERT_FALSE(main.isEmpty());
    x.run("xdotool", {"windowactivate", "--sync", main, "key", "alt+F4"});
    EXPECT_TRUE(x.waitUntilGone("^ReziziRiza$", 5s));
    const int before = rtp.packets();
    EXPECT_TRUE(test::processEventsUntil([&] { return rtp.packets() > before + 10; }, 3s)) << "the call stopped with the main window";
    EXPECT_EQ(x.visibleWindows("^Anruf$").size(), 1);

    ASSERT_TRUE(clickButton(window, hangUpRed));
    EXPECT_TRUE(x.waitUntilGone("^Anruf$", 10s));
    EXPECT_EQ(router.finish(15s), 0) << router.log();
    // Without a tray, the program whose main window was closed ends with the call.
    EXPECT_TRUE(program->waitForExit(10s)) << program->output().toStdString();

    ASSERT_TRUE(test::processEventsUntil([&] { return !history().isEmpty(); }, 5s));
    const QJsonObject row = history().first().toObject();
    EXPECT_EQ(row.value("number").toString(), "0405551");
    EXPECT_EQ(row.value("direction").toString(), "incoming");
    EXPECT_GT(row.value("duration").toDouble(), 0);
    EXPECT_EQ(row.value("memo").toString(), "Angebot schicken");
    EXPECT_TRUE(row.value("callbackNeeded").toBool());
}

TEST_F(CallWindowInTheProgram, AsASheetEscapeDismissesTheSheetAndHangsUpOnce)
{
    test::SippScenario router("router-calls-in.xml",
                              {{"@RTPPORT@", std::to_string(rtp.port())}, {"@HOLD@", "15000"}},
                              1, test::SippScenario::Trace::messages);
    ASSERT_TRUE(router.started()) << router.log();
    writePreferences(router.port, false);
    sheet = true;
    startProgram();

    const QString main = x.waitForWindow("^ReziziRiza$", 20s);
    ASSERT_FALSE(main.isEmpty()) << program->output().toStdString();
    ASSERT_TRUE(clickButton(main, answerGreen)) << "no answer button in the sheet\n" << router.log();
    ASSERT_TRUE(test::processEventsUntil([&] { return areaOf(shot(main), hangUpRed).width() > 40; }, 5s));
    EXPECT_TRUE(x.visibleWindows("^Anruf$").isEmpty());

    // Escape dismisses the sheet, which ends the call: the program's BYE, once.
    x.run("xdotool", {"key", "--window", main, "Escape"});
    EXPECT_TRUE(test::processEventsUntil([&] { return areaOf(shot(main), hangUpRed).isEmpty(); }, 5s))
        << "Escape left the sheet open";
    EXPECT_EQ(router.finish(20s), 0) << router.log();
    const std::string trace = router.messages();
    std::size_t byes = 0;
    for (std::size_t at = trace.find("BYE sip:"); at != std::string::npos; at = trace.find("BYE sip:", at + 1))
        ++byes;
    EXPECT_EQ(byes, 1u) << "one BYE, the program's";
    ASSERT_TRUE(test::processEventsUntil([&] { return !history().isEmpty(); }, 5s));
    EXPECT_GT(history().first().toObject().value("duration").toDouble(), 0);
}

// A burst of callers who give up at once, from another port of the router's address (sipp,
// each 150 ms after the ringing; the ones turned away as busy only acknowledge): every call
// window goes with its call, and SIGTERM in the middle of the next burst still ends the
// program within the two seconds a session allows.
TEST_F(CallWindowInTheProgram, ABurstOfCallersLeavesNoCallWindowAndSigtermEndsTheProgramInTime)
{
    test::SippScenario router("router-registers.xml", {{"@HOLD@", "90000"}}, 1, test::SippScenario::Trace::messages);
    ASSERT_TRUE(router.started()) << router.log();
    writePreferences(router.port, true);
    startProgram();
    ASSERT_FALSE(x.waitForWindow("^ReziziRiza$", 20s).isEmpty()) << program->output().toStdString();
    std::uint16_t port = 0;
    const QRegularExpression contact(QStringLiteral("Contact: <sip:[^@]*@127\\.0\\.0\\.1:([0-9]+)"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            const QRegularExpressionMatch match = contact.match(QString::fromStdString(router.messages()));
            port = match.hasMatch() ? std::uint16_t(match.captured(1).toUInt()) : 0;
            return port != 0;
        },
        10s))
        << router.log();

    QSet<QString> rang;
    {
        test::SippScenario burst("caller-burst.xml", {{"@RING@", "150"}}, 100,
                                 test::SippScenario::Caller{test::freeUdpPort(), port, 50, test::SippScenario::Trace::messages});
        ASSERT_TRUE(burst.started()) << burst.log();
        EXPECT_EQ(burst.finish(30s), 0) << burst.log();
        rang = callersThatRang(burst.messages());
    }
    ASSERT_FALSE(rang.isEmpty()) << "no caller of the burst rang";
    // The callers are gone when sipp ends, but a loaded program may still be working through
    // their calls: it has handled the last one once every caller that rang is in its history.
    QSet<QString> noted;
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            noted.clear();
            for (const QJsonValue& row : history())
                noted.insert(row.toObject().value("number").toString());
            return noted.contains(rang);
        },
        60s))
        << "callers that rang: " << QStringList(rang.begin(), rang.end()).join(u' ').toStdString()
        << "\nnoted as missed: " << QStringList(noted.begin(), noted.end()).join(u' ').toStdString();
    EXPECT_TRUE(x.waitUntilGone("^Anruf$", 10s)) << "call windows stayed after their calls";
    // The last window is unmapped before the program destroys it; what counts is that none is kept.
    std::optional<QString> left;
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            left = x.run("xdotool", {"search", "--name", "^Anruf$"});
            return !left || left->trimmed().isEmpty();
        },
        5s))
        << "hidden call windows were kept: " << left.value_or(QString()).toStdString();

    test::SippScenario second("caller-burst.xml", {{"@RING@", "150"}}, 400,
                              test::SippScenario::Caller{test::freeUdpPort(), port, 100});
    ASSERT_TRUE(second.started());
    test::processEventsUntil([] { return false; }, 1500ms);
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(program->pid()), SIGTERM);
    EXPECT_TRUE(program->waitForExit(5s));
    EXPECT_LT(clock.elapsed(), 2000) << "SIGTERM during a burst of callers";
    EXPECT_FALSE(program->running());
}

} // namespace call_window_program_test
} // namespace rz
