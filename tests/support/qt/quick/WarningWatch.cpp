#include "support/qt/quick/WarningWatch.h"

#include <QMutex>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

namespace rz::test {

namespace {

QMutex lock;
QtMessageHandler mainNext = nullptr;  // the handler before ours in main()
QtMessageHandler testNext = nullptr;  // QTest's, while a test case runs
QStringList stray;

bool isWarning(QtMsgType type)
{
    return type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
}

void forward(QtMessageHandler next, QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (next)
        next(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void mainHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isWarning(type)) {
        QMutexLocker locker(&lock);
        stray.append(message);
    }
    forward(mainNext, type, context, message);
}

void testHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isWarning(type) && !QTest::currentTestFunction()) {
        QMutexLocker locker(&lock);
        stray.append(message);
    } else if (isWarning(type)) {
        // failOnWarning patterns last for one test function; adding one now, before QTest's
        // handler sees the message, fails exactly the function that warned.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }
    forward(testNext, type, context, message);
}

} // namespace

void WarningWatch::installInMain()
{
    mainNext = qInstallMessageHandler(mainHandler);
}

void WarningWatch::arm()
{
    QtMessageHandler current = qInstallMessageHandler(testHandler);
    if (current != testHandler)
        testNext = current;
}

QStringList WarningWatch::strayWarnings()
{
    QMutexLocker locker(&lock);
    return stray;
}

} // namespace rz::test
