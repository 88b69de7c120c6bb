#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

namespace rz::test {

// The watcher's object on the bus; lives on the watcher's thread.
class StatusNotifierWatcherService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    QStringList registeredItems() const;
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

    mutable QMutex mutex;
    QStringList items;

public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();
};

// The desktop's tray host as a program's tray item sees it: org.kde.StatusNotifierWatcher on
// a bus connection of its own, with a host registered, recording the items that register.
// As the host it can click an item (Activate) and read its properties. It answers on a
// thread of its own, so a test may block (waiting for a window, say) while the program asks
// it whether a tray is there.
class FakeStatusNotifierWatcher {
public:
    FakeStatusNotifierWatcher();
    ~FakeStatusNotifierWatcher();

    // Connects to the bus at `address` and takes the watcher's name. False when either fails.
    bool start(const QString& address);

    // "<bus name><object path>" of each registered item, in order.
    QStringList registeredItems() const;

    // A left click on the item (its Activate method); false when the item did not answer.
    bool activate(const QString& item, int x = 100, int y = 10);
    // One property of org.kde.StatusNotifierItem; invalid when unreadable.
    QVariant itemProperty(const QString& item, const QString& name);

private:
    QThread thread_;
    StatusNotifierWatcherService* service_ = nullptr;
    QDBusConnection bus_;
};

} // namespace rz::test
