#pragma once

#include "platform/desktop/CallNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QDBusServiceWatcher;

namespace rz {

// The call notifier over the desktop's notification server (org.freedesktop.Notifications
// on the session bus). Every call to the server is asynchronous, so a slow or hanging server
// never holds up the main thread.
//
// The server knows our notifications only by the ids it hands out; which of our kinds, whose
// number and which server each id belongs to lives in a table here. The server's signals are
// broadcast to every client, so an action is taken only for an id in that table and only
// when the signal comes from the very server that issued the id.
//
// Buttons are offered only when the server lists "actions"; bodies are sent as markup with
// "&", "<" and ">" escaped when it lists "body-markup" (names, transcripts and router names
// are outside input), and as they are otherwise. Without a bus or a server, everything is a
// silent no-op.
class DBusCallNotifier : public QObject, public CallNotifier {
    Q_OBJECT
public:
    struct Options {
        QString desktopId = QStringLiteral("de.local.ReziziRiza");
        QString applicationName = QStringLiteral("ReziziRiza");
        // Whether the application is the active one (then a ringing call needs no
        // notification). Empty: the state of the QGuiApplication, if there is one.
        std::function<bool()> applicationActive;
    };

    static QString service() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString path() { return QStringLiteral("/org/freedesktop/Notifications"); }

    // On the session bus.
    DBusCallNotifier();
    DBusCallNotifier(QDBusConnection connection, Options options);
    ~DBusCallNotifier() override;

    void setUp() override;
    void showIncoming(const QString& title, const QString& number, const QString& subtitle) override;
    void removeIncoming() override;
    void showMissed(const QString& title, const QString& number, const QString& body) override;
    void showMessage(const QString& title, const QString& number, const QString& body) override;

private slots:
    void onActionInvoked(const QDBusMessage& message);
    void onNotificationClosed(const QDBusMessage& message);
    void onServerChanged();

private:
    enum class Kind { incoming, missed, message };
    struct Post {
        Kind kind;
        QString title;
        QString number;
        QString body;
        quint64 generation = 0; // incoming only: which showIncoming it came from
    };
    // What the table keeps of each notification on screen.
    struct Posted {
        QString identifier;
        QString category;
        QString number;
        QString server; // the unique bus name that issued the id
    };

    bool applicationActive() const;
    void post(Post post);
    void requestCapabilities();
    void send(const Post& post);
    void received(const Post& post, const QString& identifier, const QString& category, const QDBusMessage& reply);
    void close(uint id);
    void forgetServer();

    QDBusConnection bus_;
    Options options_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool setUp_ = false;

    std::optional<QStringList> capabilities_; // of the present server, once it has told them
    bool capabilitiesAsked_ = false;
    std::vector<Post> waiting_; // posts held back until the capabilities are known

    QHash<uint, Posted> posted_;

    // The incoming-call notification. Each showIncoming starts a generation; a Notify reply
    // of an older one (or one that arrives after removeIncoming) is closed at once, unless a
    // newer Notify replaces that very id.
    quint64 incomingGeneration_ = 0;
    bool incomingWanted_ = false;
    uint incomingId_ = 0;        // the one on screen, 0 when none is known
    uint incomingReplacing_ = 0; // the id the newest Notify replaces
};

} // namespace rz
