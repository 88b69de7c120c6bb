#pragma once

#include <QString>
#include <QStringList>

namespace rz::test {

// Makes every warning of a Qt Quick Test run a failure.
//
// QTest installs a message handler of its own while test cases run (replacing one installed in
// main()) and takes it away at the end, so there are two handlers here. The one of main()
// collects what is said while files load and after the last test: such a warning fails the
// whole run (the test main checks strayWarnings()). When a test case starts, RzTestCase calls
// arm(), which puts the test handler in front of QTest's: a warning inside a test function
// becomes a QTest::failOnWarning failure of that function (QTest still prints it, and a
// message the test expects through ignoreMessage/Harness.expectWarning stays no failure).
class WarningWatch {
public:
    static void installInMain();
    static void arm();
    static QStringList strayWarnings();
};

} // namespace rz::test
