/*
 * Runs Xvfb, and openbox if asked, as child processes and looks at the display through
 * command-line X tools. The constructor learns the display name, which run() then puts into the
 * environment of each tool; the window queries and the screenshot are all built on run(). The
 * waiting methods repeat such a query every 50 ms until it gives the wanted answer or the time is
 * up. The test's own DISPLAY variable stays untouched.
 */
#include "support/qt/XvfbDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace rz::test {

namespace {

// Asks with SIGTERM first and kills after 3 s; a process that never started or has already ended
// is left alone.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(1000);
}

// The server and the window manager end with the test, also when it crashes.
void endWithParent(QProcess& process)
{
    // The modifier runs in the child just before the program is loaded, so it must be set before
    // start(). Linux sends this signal when the thread that started the child ends, so that thread
    // has to live as long as the display is needed.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace

XvfbDisplay::XvfbDisplay()
{
    endWithParent(server_);
    // Xvfb names the display it took on the descriptor given (its standard output here).
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!server_.waitForStarted(5000))
        return;
    QDeadlineTimer deadline(10000);
    // Also ends as soon as the server is no longer running, so a failed start does not use up the
    // 10 s.
    while (!server_.canReadLine() && !deadline.hasExpired() && server_.state() == QProcess::Running)
        server_.waitForReadyRead(100);
    const QString number = QString::fromUtf8(server_.readLine()).trimmed();
    // A printed line of 99 becomes the name :99; without a line the name stays empty.
    if (!number.isEmpty())
        name_ = u':' + number;
}

XvfbDisplay::~XvfbDisplay()
{
    // The window manager is a client of the server, so it ends first, while its connection still
    // stands.
    stop(windowManager_);
    stop(server_);
}

bool XvfbDisplay::startWindowManager()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    windowManager_.setProcessEnvironment(environment);
    endWithParent(windowManager_);
    windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!windowManager_.waitForStarted(5000))
        return false;
    // Ready once it owns the window manager selection of screen 0.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // xprop prints a window id for this root property once a window manager has set it; until
        // then the text lacks those words and the loop asks again.
        std::optional<QString> owner = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (owner && owner->contains(QStringLiteral("window id")))
            return true;
        QThread::msleep(50);
    }
    return false;
}

std::optional<QString> XvfbDisplay::run(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    // Also reached when the program could not be started, so a tool that is not installed gives
    // nothing, like one that ran too long.
    if (!tool.waitForFinished(int(limit.count()))) {
        tool.kill();
        tool.waitForFinished(1000);
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QStringList XvfbDisplay::visibleWindows(const QString& titlePattern) const
{
    std::optional<QString> found = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                  QStringLiteral("--name"), titlePattern});
    // A failed search and one without matches both come out as an empty list.
    return found ? found->split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

QString XvfbDisplay::waitForWindow(const QString& titlePattern, std::chrono::milliseconds limit) const
{
    QDeadlineTimer deadline(limit);
    // The clock is read only between searches, so a search begun just before the limit can end
    // after it, and its result still counts.
    while (!deadline.hasExpired()) {
        const QStringList found = visibleWindows(titlePattern);
        if (found.size() == 1)
            return found.constFirst();
        QThread::msleep(50);
    }
    return {};
}

bool XvfbDisplay::waitUntilGone(const QString& titlePattern, std::chrono::milliseconds limit) const
{
    QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        if (visibleWindows(titlePattern).isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

QRect XvfbDisplay::geometry(const QString& window) const
{
    std::optional<QString> info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!info)
        return {};
    // Finds the label and the whole number behind it: "Width: 640" gives 640, and a window partly
    // off the screen can give a negative position. A label that is not found gives -1, which as a
    // width makes the rectangle invalid.
    auto field = [&](const QString& label) {
        QRegularExpressionMatch match = QRegularExpression(label + QStringLiteral(":\\s*(-?\\d+)")).match(*info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(field(QStringLiteral("Absolute upper-left X")), field(QStringLiteral("Absolute upper-left Y")),
                 field(QStringLiteral("Width")), field(QStringLiteral("Height")));
}

bool XvfbDisplay::screenshot(const QString& file, const QRect& area) const
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QStringList arguments{QStringLiteral("-window"), QStringLiteral("root")};
    // The default rectangle is invalid and so means the whole screen. An area at (10, 20) of 300
    // by 200 becomes 300x200+10+20.
    if (area.isValid())
        arguments << QStringLiteral("-crop")
                  << QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
    arguments << file;
    // Success is the tool's exit code alone; it gets 30 s instead of the usual 10.
    return run(QStringLiteral("import"), arguments, std::chrono::seconds(30)).has_value();
}

} // namespace rz::test
