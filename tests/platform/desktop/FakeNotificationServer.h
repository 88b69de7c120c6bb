#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

namespace rz::test {

// A desktop notification server (org.freedesktop.Notifications) on a bus connection of its
// own: it records every call, keeps which notifications are on screen, can hold back its
// answers to Notify, and emits the signals a user's clicks would cause.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0; // what the server answered
    };

    explicit FakeNotificationServer(QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body"),
                                                                QStringLiteral("body-markup")});
    ~FakeNotificationServer() override;

    // Connects to the bus at `address` and takes the service name. False when either fails.
    bool start(const QString& address);
    QString uniqueName() const { return bus_.baseService(); }

    QList<Notification> notified;
    QList<uint> closeRequests;
    QSet<uint> onScreen;
    int capabilityRequests = 0;

    // While held, Notify answers only when released, in order.
    void holdAnswers() { holding_ = true; }
    void releaseAnswers();
    int heldAnswers() const { return int(held_.size()); }

    // The user clicked a button (or, with "default", the notification itself).
    void click(uint id, const QString& actionKey);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    void CloseNotification(uint id);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QStringList capabilities_;
    QDBusConnection bus_;
    uint nextId_ = 1;
    bool holding_ = false;
    QList<QPair<QDBusMessage, uint>> held_;
};

} // namespace rz::test
