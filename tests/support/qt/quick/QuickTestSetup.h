#pragma once

#include "support/TempDir.h"

#include <QObject>
#include <QStringList>

class QQmlEngine;

namespace rz::test {

// The set-up object of a Qt Quick Test program (QUICK_TEST_MAIN_WITH_SETUP): it runs
// without a display (offscreen unless the screenshot runs choose Xvfb, software rendering, a
// private runtime folder of mode 0700), in German (LANG de_DE.UTF-8) and Berlin time, and
// fails the program on any QML warning, also one outside a test function (a binding that
// fails while a file loads). It offers ReziziRiza.Testing to every file: the base test case
// RzTestCase (a warning fails the test function it happens in), TestWarnings and
// WindowShape (items outside their window). A test
// program derives from it and puts what its QML files use into each file's engine in
// prepareEngine.
class QuickTestSetup : public QObject {
    Q_OBJECT
public:
    QuickTestSetup();
    ~QuickTestSetup() override;

public slots:
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();

protected:
    // Called once for every QML file, with the engine that runs it.
    virtual void prepareEngine(QQmlEngine& engine) = 0;

private:
    TempDir runtime_{"rz-quick-runtime"};
    QStringList warnings_;
};

} // namespace rz::test
