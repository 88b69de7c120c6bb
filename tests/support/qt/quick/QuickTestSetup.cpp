#include "support/qt/quick/QuickTestSetup.h"

#include <QQmlEngine>
#include <QQmlError>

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
}

QuickTestSetup::~QuickTestSetup() = default;

void QuickTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            warnings_.append(error.toString());
    });
    prepareEngine(*engine);
}

// A QML warning does not fail a test function by itself: the whole program fails here, after
// the last test, naming every warning.
void QuickTestSetup::cleanupTestCase()
{
    if (warnings_.isEmpty())
        return;
    std::fprintf(stderr, "FAIL: %d QML warning(s):\n", int(warnings_.size()));
    for (const QString& warning : warnings_)
        std::fprintf(stderr, "  %s\n", qPrintable(warning));
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace rz::test
