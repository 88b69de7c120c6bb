#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

class FritzBoxSync;

// The wizard's router-data test: tries the router user's login with what the router sync
// holds, and where it holds nothing with the wizard's proposals (the user name, the password)
// and the address the sync would use anyway. Only a login the router accepted is kept: then
// the values that were empty are stored (the password in the keyring), the router data are
// switched on unless they are, and fetched at once. A refused login keeps nothing, so the
// settings and the keyring stay exactly as they were. The result lives as long as this
// object (the wizard's), so the step shows it again when the user comes back.
//   wizard.boxTest.start(wizard.suggestedBoxUser, wizard.suggestedBoxPassword)
class RouterDataTest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The wizard's own")
    Q_PROPERTY(bool testing READ testing NOTIFY testingChanged)
    Q_PROPERTY(QString result READ result NOTIFY resultChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    // The router accepted the login ("Verbindung klappt …").
    Q_PROPERTY(bool succeeded READ succeeded NOTIFY resultChanged)

public:
    // The shared router sync (SharedObjects), unless a test hands another.
    explicit RouterDataTest(QObject* parent = nullptr);
    void setRouter(FritzBoxSync* router);

    bool testing() const { return testing_; }
    const QString& result() const { return result_; }
    bool hasResult() const { return hasResult_; }
    bool succeeded() const;

    // Does nothing while a test runs or without a router sync.
    Q_INVOKABLE void start(const QString& suggestedUser, const QString& suggestedPassword);

signals:
    void testingChanged();
    void resultChanged();

private:
    QPointer<FritzBoxSync> router_;
    bool testing_ = false;
    bool hasResult_ = false;
    QString result_;
};

} // namespace rz
