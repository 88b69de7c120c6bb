#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

class FritzBoxSync;

// The router page's connection test: `testing` while FritzBoxSync tries the login, then
// `result` (its German text; green when it begins with "Verbindung klappt"). When the test
// ends while router data is switched on, the sync fetches at once, even after the page has
// gone.
//   RouterConnectionTest { id: test }   test.start()
class RouterConnectionTest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool testing READ testing NOTIFY testingChanged)
    Q_PROPERTY(QString result READ result NOTIFY resultChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(bool succeeded READ succeeded NOTIFY resultChanged)

public:
    // The shared router sync (SharedObjects), unless a test hands another.
    explicit RouterConnectionTest(QObject* parent = nullptr);
    void setRouter(FritzBoxSync* router);

    static bool isSuccess(const QString& result);

    bool testing() const { return testing_; }
    const QString& result() const { return result_; }
    bool hasResult() const { return hasResult_; }
    bool succeeded() const { return hasResult_ && isSuccess(result_); }

    // Clears the last result and tries the login with the settings as they stand now; does
    // nothing while a test runs.
    Q_INVOKABLE void start();

signals:
    void testingChanged();
    void resultChanged();

private:
    void setResult(bool has, const QString& text);

    QPointer<FritzBoxSync> router_;
    bool testing_ = false;
    bool hasResult_ = false;
    QString result_;
};

} // namespace rz
