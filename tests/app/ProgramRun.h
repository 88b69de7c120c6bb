#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace rz::test {

// The program itself (build/bin/reziziriza) as its own process, with the environment a test
// gives it, its output kept; ended by its PID when the object goes.
class ProgramRun {
public:
    // `executable`: another build of the program than program().
    ProgramRun(const QProcessEnvironment& environment, const QStringList& arguments, const QString& executable = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    static QString program();

    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }
    // True once it ended by itself within the limit.
    bool waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(15));
    // The exit code of an ordinary end; -1 for a crash or while running.
    int exitCode() const;
    // Everything it wrote so far, standard output and error together.
    QString output();
    // Lines of its output that are warnings of Qt Quick about our QML.
    QStringList qmlWarnings();
    void terminate();

private:
    QProcess process_;
    QString output_;
};

// The environment every run starts from: nothing of the caller's desktop session (display,
// bus, sound server, XDG folders) leaks in.
QProcessEnvironment programEnvironment(const QString& display, const QString& busAddress, const QString& runtimeFolder);

} // namespace rz::test
