/*
 * Stands in for the tray watcher with which a program registers its tray item. start() exports the
 * service object from thread_, so registrations arrive on that thread while the test reads them
 * through registeredItems(), with a mutex guarding the list. activate() and itemProperty() go the
 * other way: they call the program's item from the test's thread, using the recorded string as its
 * address.
 */
#include "FakeStatusNotifierWatcher.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace rz::test {

namespace {

const QString connectionName = QStringLiteral("fake-status-notifier-watcher");
const QString objectPath = QStringLiteral("/StatusNotifierWatcher");

// An item is named by its bus name and path, the path being optional for items that use
// the usual one.
std::pair<QString, QString> splitItem(const QString& item)
{
    // A bus name holds no slash, so the first one starts the path: ":1.42/Tray" gives ":1.42" and
    // "/Tray".
    const qsizetype slash = item.indexOf(u'/');
    if (slash < 0)
        return {item, QStringLiteral("/StatusNotifierItem")};
    return {item.left(slash), item.mid(slash)};
}

} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher()
    : bus_(QStringLiteral("none"))
{
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    if (service_) {
        // The object goes on its own thread while the connection still knows it.
        QMetaObject::invokeMethod(
            service_,
            [this] {
                bus_.unregisterObject(objectPath);
                delete service_;
            },
            Qt::BlockingQueuedConnection);
    }
    thread_.quit();
    thread_.wait();
    // bus_ lets go of the connection first, because Qt closes it only when its last reference is
    // gone.
    bus_ = QDBusConnection(QStringLiteral("none"));
    QDBusConnection::disconnectFromBus(connectionName);
}

bool FakeStatusNotifierWatcher::start(const QString& address)
{
    bus_ = QDBusConnection::connectToBus(address, connectionName);
    if (!bus_.isConnected())
        return false;
    service_ = new StatusNotifierWatcherService;
    service_->moveToThread(&thread_);
    thread_.start();
    bool started = false;
    QMetaObject::invokeMethod(
        service_,
        [this, &started] {
            // The object is registered before the name, so a program that sees the watcher appear
            // can register at once.
            started = bus_.registerObject(objectPath, service_,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                              | QDBusConnection::ExportAllProperties)
                      && bus_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        },
        Qt::BlockingQueuedConnection);
    return started;
}

QStringList FakeStatusNotifierWatcher::registeredItems() const
{
    return service_ ? service_->registeredItems() : QStringList();
}

QStringList StatusNotifierWatcherService::registeredItems() const
{
    QMutexLocker lock(&mutex);
    return items;
}

// Has to be called over the bus, since message() describes the D-Bus call being handled. The path
// "/Tray" from caller ":1.7" is recorded as ":1.7/Tray", the form splitItem() takes apart. An item
// that registers twice is listed twice.
void StatusNotifierWatcherService::RegisterStatusNotifierItem(const QString& service)
{
    // An item may give its path only; then its bus name is the caller's.
    const QString item = service.startsWith(u'/') ? message().service() + service : service;
    {
        QMutexLocker lock(&mutex);
        items.append(item);
    }
    // Sent after the lock is released: the mutex is not recursive, so a directly connected slot
    // that read registeredItems() would otherwise block for good.
    emit StatusNotifierItemRegistered(item);
}

void StatusNotifierWatcherService::RegisterStatusNotifierHost(const QString&)
{
    emit StatusNotifierHostRegistered();
}

bool FakeStatusNotifierWatcher::activate(const QString& item, int x, int y)
{
    const auto [service, path] = splitItem(item);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.kde.StatusNotifierItem"),
                                                       QStringLiteral("Activate"));
    call << x << y;
    // Blocks the calling thread for up to five seconds; calls the program makes to the watcher
    // meanwhile are still served on thread_.
    return bus_.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

QVariant FakeStatusNotifierWatcher::itemProperty(const QString& item, const QString& name)
{
    const auto [service, path] = splitItem(item);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps the value in a variant, so the caller gets the unpacked content.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

} // namespace rz::test
