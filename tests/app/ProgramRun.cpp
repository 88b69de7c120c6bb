/*
 * Starts a program as a child process and gathers its merged standard output and error. The
 * constructor starts it and waits up to 5 s for the launch; after that, output() moves what the
 * pipe holds into output_, and waitForExit() and terminate() call it once more so the last lines
 * are kept. The destructor goes through terminate(). programEnvironment() builds the environment
 * that a test passes to the constructor.
 */
#include "ProgramRun.h"

#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

namespace rz::test {

ProgramRun::ProgramRun(const QProcessEnvironment& environment, const QStringList& arguments, const QString& executable)
{
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Ends with the test, also when the test crashes.
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(executable.isEmpty() ? program() : executable, arguments);
    process_.waitForStarted(5000);
}

ProgramRun::~ProgramRun()
{
    terminate();
}

QString ProgramRun::program()
{
    return QStringLiteral(RZ_PROGRAM);
}

bool ProgramRun::waitForExit(std::chrono::milliseconds limit)
{
    // waitForFinished() returns false for a process that has already ended, so that case is
    // answered here first.
    if (process_.state() == QProcess::NotRunning)
        return true;
    const bool ended = process_.waitForFinished(int(limit.count()));
    output();
    return ended;
}

int ProgramRun::exitCode() const
{
    // A program killed by a signal reports CrashExit, so after terminate() the result is -1 unless
    // the program handled SIGTERM and exited normally.
    if (process_.state() != QProcess::NotRunning || process_.exitStatus() != QProcess::NormalExit)
        return -1;
    return process_.exitCode();
}

QString ProgramRun::output()
{
    // What the program wrote reaches the pipe's buffer on our side only when asked for.
    if (process_.state() == QProcess::Running)
        process_.waitForReadyRead(100);
    output_ += QString::fromUtf8(process_.readAll());
    return output_;
}

QStringList ProgramRun::qmlWarnings()
{
    QStringList warnings;
    for (const QString& line : output().split(u'\n'))
        if (line.contains(QStringLiteral(".qml:")) || line.contains(QStringLiteral("qt.qml")))
            warnings.append(line);
    return warnings;
}

void ProgramRun::terminate()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // SIGTERM gets 3 s, then SIGKILL follows; the second wait collects the killed process, so a
    // stuck program costs about 4 s at most.
    if (!process_.waitForFinished(3000))
        process_.kill();
    process_.waitForFinished(1000);
    output();
}

QProcessEnvironment programEnvironment(const QString& display, const QString& busAddress, const QString& runtimeFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER",
                             "XDG_RUNTIME_DIR", "XDG_CURRENT_DESKTOP", "QT_QUICK_BACKEND"})
        environment.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    // The address is set even without a bus. If the variable were absent, a D-Bus library could
    // find the caller's bus by its own fallbacks.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       busAddress.isEmpty() ? QStringLiteral("unix:path=/nonexistent/rz-no-bus") : busAddress);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    // No sound server: the shell must start without one.
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/rz-no-pulse"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    return environment;
}

} // namespace rz::test
