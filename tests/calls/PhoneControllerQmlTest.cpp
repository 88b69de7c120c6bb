// The controller as QML sees it: every kind of published value is readable and bound, the
// settings and the memo are written back from QML, and nothing of it makes QML warn.
#include "ControllerFixture.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace rz {
namespace phone_controller_qml_test {

using test::ControllerFixture;

// Filled by collect() and read at the end of the test. It sits at namespace scope because a Qt
// message handler is a plain function pointer and cannot carry captured state.
QStringList warnings;

// Warnings, critical and fatal messages count; debug and info output is dropped. The replaced
// handler is not called, so a recorded message reaches the output only through the failure text of
// the last expectation.
void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
}

TEST_F(ControllerFixture, QMLReadsTheControllerAndWritesItsSettingsBack)
{
    start();
    attachStore();
    // The list outlives a single run of the test, so a repeated run in the same process would
    // otherwise start with old entries.
    warnings.clear();
    // Installed after the fixture's setup but before the engine exists, so that loading the
    // component and evaluating its first bindings already count.
    const QtMessageHandler previous = qInstallMessageHandler(collect);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("phone"), &phone());
    QQmlComponent component(&engine);
    // The properties are bindings, so the view follows the controller without being created again.
    // They are first evaluated with no call and nobody waiting, and even then reading the waiting
    // caller's fields must not warn.
    component.setData(R"(
        import QtQml
        QtObject {
            property int state: phone.state
            property string stateNumber: phone.stateNumber
            property int registration: phone.registration
            property string caller: phone.currentName
            property bool hasWaiting: phone.hasWaitingCaller
            property string waitingNumber: phone.waitingCaller.number
            property string waitingName: phone.waitingCaller.name
            property string user: phone.account ? phone.account.username : "-"
            property bool started: phone.hasStartedAt
            property int tone: phone.ringtone
            function write() {
                phone.hdEnabled = true
                phone.callWaitingSeconds = 45
                phone.ringVolume = 0.25
                phone.currentMemo = "Angebot schicken"
                phone.account.username = "621"
            }
        })",
                      QUrl());
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("state").toInt(), int(PhoneCallState::Kind::idle));
    EXPECT_EQ(view->property("registration").toInt(), int(RegistrationStateEnum::Value::off));
    EXPECT_EQ(view->property("tone").toInt(), int(Ringtone::softBell));
    EXPECT_FALSE(view->property("hasWaiting").toBool());

    // From here the view's values can change only through the controller's change signals: a
    // property that failed to notify would still show its idle value below.
    send(SIPEvent::incomingCall("0301112222", "Anna"));
    phone().answer();
    send(SIPEvent::callWaiting("0401234567", "Bernd"));
    EXPECT_EQ(view->property("state").toInt(), int(PhoneCallState::Kind::connected));
    EXPECT_EQ(view->property("stateNumber").toString(), QStringLiteral("0301112222"));
    EXPECT_EQ(view->property("caller").toString(), QStringLiteral("Anna"));
    EXPECT_TRUE(view->property("started").toBool());
    EXPECT_TRUE(view->property("hasWaiting").toBool());
    EXPECT_EQ(view->property("waitingNumber").toString(), QStringLiteral("0401234567"));
    EXPECT_EQ(view->property("waitingName").toString(), QStringLiteral("Bernd"));

    // The last assignment in write() changes one field inside the account, so it has to reach the
    // controller and come back through the binding of "user".
    QMetaObject::invokeMethod(view.get(), "write");
    EXPECT_TRUE(phone().hdEnabled());
    EXPECT_EQ(phone().callWaitingSeconds(), 45);
    EXPECT_DOUBLE_EQ(phone().ringVolume(), 0.25);
    EXPECT_EQ(phone().currentMemo(), QStringLiteral("Angebot schicken"));
    EXPECT_EQ(phone().account().username, QStringLiteral("621"));
    EXPECT_EQ(view->property("user").toString(), QStringLiteral("621"));

    // Destroyed while collect() is still installed, so that a warning from taking the bindings
    // down counts too.
    view.reset();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

} // namespace phone_controller_qml_test
} // namespace rz
