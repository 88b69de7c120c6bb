/*
 * Keeps the program in the desktop's tray through one of two icons: Qt's own, or a
 * StatusNotifierItem of ours when Qt found no tray but a watcher is on the bus. Changes of the
 * wish, watcher events and replies lead to update(), which alone makes Qt's icon, starts our item
 * and reports a change of visibility. Our item becomes visible in steps: the watcher accepts it,
 * then hostMayHaveChanged() asks whether a host is there, and with both answers positive update()
 * reports it shown. The count and the state symbol are kept here, so an icon made later starts
 * with them.
 */
#include "app/TrayIcon.h"

#include "app/AppIcon.h"
#include "app/StatusNotifierItem.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QSystemTrayIcon>

namespace rz {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString title = QStringLiteral("ReziziRiza");

} // namespace

TrayIcon::TrayIcon(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
{
    // Without a bus watcher_ stays null, and update() then never tries our own item.
    if (!bus_.isConnected())
        return;
    watcher_ = std::make_unique<QDBusServiceWatcher>(watcherService, bus_,
                                                     QDBusServiceWatcher::WatchForRegistration
                                                         | QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, this, &TrayIcon::watcherAppeared);
    connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this, &TrayIcon::watcherGone);
    // A watcher may start before its host (the panel) does.
    bus_.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                 SLOT(hostMayHaveChanged()));
}

// Stands here because the header only forward-declares the types that the smart pointers delete.
TrayIcon::~TrayIcon() = default;

bool TrayIcon::trayExists()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setWanted(bool wanted)
{
    if (wanted == wanted_)
        return;
    wanted_ = wanted;
    update();
}

QString TrayIcon::toolTipFor(int count)
{
    // Zero or less gives the bare name; one event reads "1 neues Ereignis", and two or more take
    // the plural.
    if (count < 1)
        return QStringLiteral("ReziziRiza");
    return QStringLiteral("ReziziRiza – ") + QString::number(count)
           + (count == 1 ? QStringLiteral(" neues Ereignis") : QStringLiteral(" neue Ereignisse"));
}

void TrayIcon::setCount(int count)
{
    if (count == count_)
        return;
    count_ = count;
    updateIcon();
}

void TrayIcon::setStateSymbol(const QString& symbol)
{
    if (symbol == stateSymbol_)
        return;
    stateSymbol_ = symbol;
    updateIcon();
}

void TrayIcon::updateIcon()
{
    if (icon_) {
        icon_->setIcon(AppIcon::icon(count_, stateSymbol_));
        icon_->setToolTip(toolTip());
    }
    if (item_) {
        item_->setToolTip(toolTip());
        QList<QImage> sizes;
        for (const int size : {16, 22, 24, 32, 48, 64})
            sizes.append(AppIcon::render(size, count_, stateSymbol_));
        item_->setIcon(sizes);
    }
}

// Before the first click on our item lastClick_ is (-1, -1), and the answer is an empty rectangle.
QRect TrayIcon::geometry() const
{
    if (item_)
        return lastClick_.x() >= 0 ? QRect(lastClick_, QSize(1, 1)) : QRect();
    return icon_ ? icon_->geometry() : QRect();
}

// One menu serves both icons and outlives our item, so it is built once.
void TrayIcon::makeMenu()
{
    if (menu_)
        return;
    menu_ = std::make_unique<QMenu>();
    connect(menu_->addAction(QStringLiteral("ReziziRiza öffnen")), &QAction::triggered, this, &TrayIcon::openRequested);
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("Beenden")), &QAction::triggered, this, &TrayIcon::quitRequested);
}

void TrayIcon::update()
{
    // Our item leaves the tray with its name on the bus.
    if (!wanted_ && item_) {
        item_.reset();
        itemRegistered_ = false;
        hostRegistered_ = false;
    }
    // Stays false on the path that only starts a registration: our item counts as shown after both
    // replies have come, in a later call.
    bool show = false;
    if (item_) {
        // Our own item, once made, stays the one: Qt's answer would not change any more.
        show = itemRegistered_ && hostRegistered_;
    } else if (icon_ || (wanted_ && trayExists())) {
        // An icon made once is kept and merely hidden while it is not wanted or no tray exists.
        show = wanted_ && trayExists();
        if (show && !icon_) {
            makeMenu();
            icon_ = std::make_unique<QSystemTrayIcon>(AppIcon::icon(count_, stateSymbol_));
            icon_->setToolTip(toolTip());
            icon_->setContextMenu(menu_.get());
            connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    emit activated();
            });
        }
        if (icon_)
            icon_->setVisible(show);
    } else if (wanted_ && watcher_ && bus_.interface()->isServiceRegistered(watcherService)) {
        // Qt found no tray at its one look, but a watcher is there now.
        registerOwnItem();
    }
    if (show != shown_) {
        shown_ = show;
        emit shownChanged();
    }
}

void TrayIcon::registerOwnItem()
{
    if (!item_) {
        makeMenu();
        item_ = std::make_unique<StatusNotifierItem>(bus_, title);
        // The picture and tooltip are set before registering, so the host's first look finds them.
        updateIcon();
        connect(item_.get(), &StatusNotifierItem::activated, this, [this](QPoint at) {
            lastClick_ = at;
            emit activated();
        });
        connect(item_.get(), &StatusNotifierItem::contextMenuRequested, this, [this](QPoint at) {
            lastClick_ = at;
            menu_->popup(at);
        });
        connect(item_.get(), &StatusNotifierItem::registered, this, [this](bool accepted) {
            itemRegistered_ = accepted;
            if (accepted)
                hostMayHaveChanged();
            else
                update();
        });
        // Comes after the connections, because registered may be emitted inside this call.
        item_->registerWithWatcher();
    }
}

void TrayIcon::hostMayHaveChanged()
{
    if (!item_) {
        update();
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get, 5000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        const QDBusMessage answer = reply->reply();
        // An error, a timeout or an empty reply counts as no host.
        hostRegistered_ = answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
                          && answer.arguments().constFirst().value<QDBusVariant>().variant().toBool();
        update();
    });
}

void TrayIcon::watcherAppeared()
{
    // Qt's own item registers again by itself; ours is told to.
    if (icon_)
        return;
    // A new watcher knows nothing of the old registration, so both answers are void and the item
    // counts as hidden until they come again.
    if (item_) {
        itemRegistered_ = false;
        hostRegistered_ = false;
        item_->registerWithWatcher();
    }
    update();
}

void TrayIcon::watcherGone()
{
    if (!item_)
        return;
    // The item itself stays, so watcherAppeared() can register it again under the same name.
    itemRegistered_ = false;
    hostRegistered_ = false;
    update();
}

} // namespace rz
