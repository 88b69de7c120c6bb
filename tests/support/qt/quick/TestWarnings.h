#pragma once

#include <QObject>
#include <QString>

namespace rz::test {

// ReziziRiza.Testing's TestWarnings for QML tests: arm() puts the warning watch in front of
// QTest's message handler (RzTestCase does so when it starts); expect(pattern) announces a
// warning a test provokes on purpose, which then neither fails nor prints.
class TestWarnings : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void arm();
    Q_INVOKABLE void expect(const QString& pattern);
};

} // namespace rz::test
