/*
 * Puts one tray item on the session bus and turns the host's calls into Qt signals. The
 * constructor exports the object and takes its bus name; registerWithWatcher() then tells the
 * watcher that name, and the host reads the properties from the object. setIcon() and setToolTip()
 * store the new values first and then emit a change signal without data, on which the host reads
 * again. The stream operators give the two structures their layout on the bus.
 */
#include "app/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>
#include <QtEndian>

namespace rz {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");

// Counts up for each item made, so a later item in the same process gets a new name: process 4242
// takes a name ending in -4242-1, then one ending in -4242-2.
int nextInstance = 1;

} // namespace

// The order of the fields is the layout on the bus, here (iiay); the reading operator below must
// take them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::Pixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::Pixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::ToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.icon << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::ToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.icon >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QString title, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
    , title_(std::move(title))
    , toolTip_(title_)
    // The name the protocol asks of an item: unique per process and item.
    , serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(nextInstance++))
{
    // Qt can marshal these types only once they are registered, so this comes before the object is
    // exported.
    qDBusRegisterMetaType<Pixmap>();
    qDBusRegisterMetaType<QList<Pixmap>>();
    qDBusRegisterMetaType<ToolTip>();
    // The object goes up before the name, so whoever sees the name finds an object that answers.
    // The first step that fails ends the chain and leaves exported_ false.
    exported_ = bus_.isConnected()
                && bus_.registerObject(itemPath, this,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportScriptableSignals
                                           | QDBusConnection::ExportAllProperties)
                && bus_.registerService(serviceName_);
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (bus_.isConnected()) {
        bus_.unregisterService(serviceName_);
        bus_.unregisterObject(itemPath);
    }
}

void StatusNotifierItem::registerWithWatcher()
{
    // Here the signal is emitted before this function returns, so a receiver has to be connected
    // before the call.
    if (!exported_) {
        emit registered(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    // Asynchronous: a host that hangs never holds up the program.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        emit registered(!reply->isError());
    });
}

void StatusNotifierItem::setIcon(const QList<QImage>& sizes)
{
    icon_.clear();
    for (const QImage& size : sizes) {
        const QImage argb = size.convertToFormat(QImage::Format_ARGB32);
        Pixmap pixmap{argb.width(), argb.height(), QByteArray()};
        pixmap.pixels.resize(qsizetype(argb.width()) * argb.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.pixels.data());
        for (int y = 0; y < argb.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
            // Each pixel goes out as alpha, red, green, blue whatever the machine's byte order:
            // 0xFF102030 becomes the bytes FF 10 20 30.
            for (int x = 0; x < argb.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        icon_.append(pixmap);
    }
    emit NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    if (text == toolTip_)
        return;
    toolTip_ = text;
    emit NewToolTip();
}

void StatusNotifierItem::Activate(int x, int y)
{
    emit activated(QPoint(x, y));
}

void StatusNotifierItem::SecondaryActivate(int x, int y)
{
    emit activated(QPoint(x, y));
}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    emit contextMenuRequested(QPoint(x, y));
}

// Part of the interface a host may call; scrolling over the item does nothing.
void StatusNotifierItem::Scroll(int, const QString&)
{
}

} // namespace rz
