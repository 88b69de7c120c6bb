#include "support/qt/quick/QuickTestSetup.h"

#include "support/qt/quick/TestWarnings.h"
#include "support/qt/quick/WarningWatch.h"
#include "support/qt/quick/WindowShape.h"

#include <QQmlEngine>
#include <QQmlError>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace rz::test {

QuickTestSetup::QuickTestSetup()
{
    // Before the application object exists: the generated main makes it after this.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime_.path().string()));
    // German texts, dates and numbers, in the users' time zone, whatever the machine says.
    qputenv("LANG", "de_DE.UTF-8");
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("TZ", "Europe/Berlin");
    WarningWatch::installInMain();
}

QuickTestSetup::~QuickTestSetup() = default;

void QuickTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            warnings_.append(error.toString());
    });
    static bool registered = false;
    if (!registered) {
        registered = true;
        static TestWarnings testWarnings;
        qmlRegisterSingletonInstance("ReziziRiza.Testing", 1, 0, "TestWarnings", &testWarnings);
        static WindowShape windowShape;
        qmlRegisterSingletonInstance("ReziziRiza.Testing", 1, 0, "WindowShape", &windowShape);
        qmlRegisterType(QUrl(QStringLiteral("qrc:/ReziziRiza/Testing/RzTestCase.qml")), "ReziziRiza.Testing", 1, 0,
                        "RzTestCase");
        qmlRegisterType(QUrl(QStringLiteral("qrc:/ReziziRiza/Testing/ScreenshotTestCase.qml")), "ReziziRiza.Testing", 1, 0,
                        "ScreenshotTestCase");
    }
    prepareEngine(*engine);
}

// A QML warning the engine reports, or any warning said while no test function ran, fails the
// whole program here, after the last test, naming every warning. (Inside a test function
// RzTestCase fails that function, and ctest fails on QTest's "QWARN" lines.)
void QuickTestSetup::cleanupTestCase()
{
    const QStringList all = warnings_ + WarningWatch::strayWarnings();
    if (all.isEmpty())
        return;
    std::fprintf(stderr, "FAIL: %d QML warning(s):\n", int(all.size()));
    for (const QString& warning : all)
        std::fprintf(stderr, "  %s\n", qPrintable(warning));
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace rz::test
