/*
 * Turns calls and messages into Notify requests over D-Bus and the server's signals back into
 * actions. setUp has to come first, since the show functions do nothing without it. A notification
 * goes through post, which holds it until GetCapabilities has answered, then through send, and the
 * reply reaches received, which records the id in posted_. ActionInvoked looks the id up there and
 * calls deliver; NotificationClosed takes it out. For the incoming call a generation counter tells
 * the reply for the present call from late ones. A change of server clears the ids and the
 * capabilities.
 */
#include "platform/desktop/DBusCallNotifier.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QUuid>
#include <QVariantMap>

namespace rz {

namespace {

QString interfaceName()
{
    return QStringLiteral("org.freedesktop.Notifications");
}

// One pass over the input, so the "&" of an entity just written is not escaped a second time.
QString escapedMarkup(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

QString freshUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

DBusCallNotifier::DBusCallNotifier() : DBusCallNotifier(QDBusConnection::sessionBus(), Options{}) {}

DBusCallNotifier::DBusCallNotifier(QDBusConnection connection, Options options)
    : bus_(std::move(connection)), options_(std::move(options))
{
}

DBusCallNotifier::~DBusCallNotifier() = default;

bool DBusCallNotifier::applicationActive() const
{
    if (options_.applicationActive)
        return options_.applicationActive();
    // A plain QCoreApplication has no window state; the cast fails, it counts as inactive and the
    // call is shown.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
           && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void DBusCallNotifier::setUp()
{
    if (setUp_ || !bus_.isConnected())
        return;
    // Set only once the bus is connected, so an attempt without a bus can be repeated; after a
    // success the guard keeps the signals from being connected twice.
    setUp_ = true;
    // From any sender: the handlers compare the sender with the server that issued the id,
    // which is stricter than a match on the service name.
    bus_.connect(QString(), path(), interfaceName(), QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(QDBusMessage)));
    bus_.connect(QString(), path(), interfaceName(), QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(QDBusMessage)));
    watcher_ = new QDBusServiceWatcher(service(), bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &DBusCallNotifier::onServerChanged);
    requestCapabilities();
}

void DBusCallNotifier::showIncoming(const QString& title, const QString& number, const QString& subtitle)
{
    if (!setUp_)
        return;
    if (applicationActive()) {
        // The user sees the call in the window; an older caller's notification goes away.
        removeIncoming();
        return;
    }
    // The flag and the new generation are in place before post runs, because send and received
    // compare the post with both.
    incomingWanted_ = true;
    post({Kind::incoming, title, number, subtitle, ++incomingGeneration_});
}

void DBusCallNotifier::removeIncoming()
{
    if (!setUp_)
        return;
    incomingWanted_ = false;
    ++incomingGeneration_; // a Notify still on its way is closed when its id arrives
    if (incomingId_) {
        close(incomingId_);
        incomingId_ = 0;
    }
    incomingReplacing_ = 0;
}

void DBusCallNotifier::showMissed(const QString& title, const QString& number, const QString& body)
{
    if (setUp_)
        post({Kind::missed, title, number, body});
}

void DBusCallNotifier::showMessage(const QString& title, const QString& number, const QString& body)
{
    if (setUp_)
        post({Kind::message, title, number, body});
}

void DBusCallNotifier::post(Post post)
{
    if (capabilities_) {
        send(post);
        return;
    }
    // Posts keep their order here. If an earlier question failed, the next line asks again; while
    // one is under way it does nothing.
    waiting_.push_back(std::move(post));
    requestCapabilities();
}

void DBusCallNotifier::requestCapabilities()
{
    if (capabilitiesAsked_ || capabilities_)
        return;
    capabilitiesAsked_ = true;
    QDBusMessage call
        = QDBusMessage::createMethodCall(service(), path(), interfaceName(), QStringLiteral("GetCapabilities"));
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // Cleared before the error check, since otherwise one failed question would block every
        // later one and the queue would never be sent.
        capabilitiesAsked_ = false;
        QDBusPendingReply<QStringList> reply = *w;
        std::vector<Post> waiting;
        // The swap empties the member whether the reply is good or an error.
        waiting.swap(waiting_);
        if (reply.isError())
            return; // no server: what waited is dropped, the next post asks again
        capabilities_ = reply.value();
        for (const Post& p : waiting)
            send(p);
    });
}

void DBusCallNotifier::send(const Post& post)
{
    // Example: two showIncoming calls during the wait leave generations 1 and 2 in waiting_; the
    // counter stands at 2, so only the second is sent.
    if (post.kind == Kind::incoming && (!incomingWanted_ || post.generation != incomingGeneration_))
        return; // removed or replaced while it waited for the capabilities

    QString identifier;
    QString category;
    QStringList buttons;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), options_.desktopId);
    // -1 leaves the display time to the server; the incoming call sets 0, which means that it does
    // not expire by itself.
    int expiry = -1;
    uint replaces = 0;
    switch (post.kind) {
    case Kind::incoming:
        identifier = incomingIdentifier();
        category = incomingCategory();
        buttons = {QStringLiteral("ANSWER"), QStringLiteral("Annehmen"), QStringLiteral("DECLINE"), QStringLiteral("Ablehnen")};
        hints.insert(QStringLiteral("category"), QStringLiteral("call.incoming"));
        // The protocol wants urgency as a byte; a plain int would travel as another D-Bus type.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(2));
        // The program rings itself.
        hints.insert(QStringLiteral("suppress-sound"), true);
        expiry = 0;
        // A known id makes the server exchange that notification in place, 0 asks for a new one.
        // It is also 0 while the reply for an earlier call is still out; received then closes the
        // earlier one.
        replaces = incomingId_;
        incomingReplacing_ = replaces;
        break;
    case Kind::missed:
        identifier = missedIdentifierPrefix() + freshUuid();
        category = missedCategory();
        buttons = {QStringLiteral("CALLBACK"), QStringLiteral("Zurückrufen")};
        hints.insert(QStringLiteral("category"), QStringLiteral("call.unanswered"));
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
        break;
    case Kind::message:
        identifier = messageIdentifierPrefix() + freshUuid();
        category = messageCategory();
        buttons = {QStringLiteral("LISTEN"), QStringLiteral("Anhören"), QStringLiteral("CALLBACK"), QStringLiteral("Zurückrufen")};
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
        break;
    }
    QStringList actions;
    // The list alternates key and label. "default" stands for a click on the notification itself,
    // which actionFor resolves by category.
    if (capabilities_->contains(QLatin1String("actions")))
        actions = QStringList{QStringLiteral("default"), QStringLiteral("Öffnen")} + buttons;
    const QString body = capabilities_->contains(QLatin1String("body-markup")) ? escapedMarkup(post.body) : post.body;

    QDBusMessage call = QDBusMessage::createMethodCall(service(), path(), interfaceName(), QStringLiteral("Notify"));
    // Order and C++ types together form the signature of Notify, so replaces has to stay a uint
    // and expiry an int.
    call << options_.applicationName << replaces << options_.desktopId << post.title << body << actions << hints << expiry;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // Captured by value, since the reply arrives after send has returned. A post whose Notify
    // fails is dropped, not repeated.
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, post, identifier, category](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!w->isError())
            received(post, identifier, category, w->reply());
    });
}

void DBusCallNotifier::received(const Post& post, const QString& identifier, const QString& category,
                                const QDBusMessage& reply)
{
    if (reply.arguments().isEmpty())
        return;
    const uint id = reply.arguments().constFirst().toUInt();
    if (id == 0)
        return;
    if (post.kind == Kind::incoming) {
        if (!incomingWanted_ || post.generation != incomingGeneration_) {
            // Removed, or replaced by a newer call, before the server answered: take it off
            // the screen now, unless the newer Notify replaces this very notification.
            const bool ownedByNewer = incomingWanted_ && (id == incomingReplacing_ || id == incomingId_);
            // Example: call 2 is sent with replaces 0 while the reply for call 1 is out; that
            // reply brings id 5, which matches neither field, so 5 is closed. If calls 2 and 3
            // both replace id 7, the late reply for call 2 brings 7 and the notification stays for
            // call 3.
            if (!ownedByNewer) {
                posted_.remove(id);
                close(id);
            }
            return;
        }
        incomingId_ = id;
    }
    // The reply carries the server's unique bus name, not the well-known one that was called, so
    // it can be compared with the sender of later signals.
    posted_.insert(id, {identifier, category, post.number, reply.service()});
}

void DBusCallNotifier::close(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service(), path(), interfaceName(), QStringLiteral("CloseNotification"));
    call << id;
    bus_.asyncCall(call); // the answer is of no interest: gone is gone
    // Taken out now instead of when NotificationClosed arrives, so a click that crosses with the
    // close has no effect.
    posted_.remove(id);
}

void DBusCallNotifier::onActionInvoked(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    const uint id = args[0].toUInt();
    const auto it = posted_.constFind(id);
    if (it == posted_.constEnd() || it->server != message.service())
        return;
    // The entry stays in the table after a click; it goes when the notification is closed.
    deliver(actionFor(args[1].toString(), it->category, it->number));
}

void DBusCallNotifier::onNotificationClosed(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.isEmpty())
        return;
    const uint id = args[0].toUInt();
    const auto it = posted_.constFind(id);
    if (it == posted_.constEnd() || it->server != message.service())
        return;
    posted_.erase(it);
    // Without this the next call would ask to replace a notification that is gone.
    if (id == incomingId_)
        incomingId_ = 0;
}

void DBusCallNotifier::onServerChanged()
{
    forgetServer();
}

void DBusCallNotifier::forgetServer()
{
    // A new server (or none) knows nothing of the old one's ids and may offer other
    // capabilities.
    capabilities_.reset();
    // waiting_ is left alone: when GetCapabilities itself starts the server, the owner changes
    // before the answer comes, and the posts held back still go out with that answer.
    posted_.clear();
    incomingId_ = 0;
    incomingReplacing_ = 0;
}

} // namespace rz
