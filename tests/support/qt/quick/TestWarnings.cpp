/*
 * Passes QML's arm and expect calls on to the warning watch and to QTest's list of ignored
 * messages.
 */
#include "support/qt/quick/TestWarnings.h"

#include "support/qt/quick/WarningWatch.h"

#include <QRegularExpression>
#include <QTest>

namespace rz::test {

void TestWarnings::arm()
{
    WarningWatch::arm();
}

void TestWarnings::expect(const QString& pattern)
{
    // The pattern is a regular expression that may match anywhere in the message, so plain text
    // with brackets or dots needs escaping. QTest fails the test function if no matching warning
    // follows.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(pattern));
}

} // namespace rz::test
