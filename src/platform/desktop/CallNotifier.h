#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace rz {

// The desktop notifications for calls and messages: an incoming call with "Annehmen" and
// "Ablehnen", a missed call with "Zurückrufen", a message with "Anhören" and "Zurückrufen".
// The phone controller composes the texts and decides what an action does; the notifier only
// shows, takes away and reports what the user clicked. All of it runs on the main thread.
// Without a desktop that shows notifications every operation silently does nothing.
class CallNotifier {
public:
    // What the user asked for by clicking a notification or one of its buttons.
    struct Action {
        enum class Kind { callBack, answer, decline, openHistory, openMessages, openApp };
        Kind kind = Kind::openApp;
        QString number; // callBack: the notification's number, possibly empty

        friend bool operator==(const Action&, const Action&) = default;
    };
    using ActionHandler = std::function<void(const Action&)>;

    // Identifiers of the three kinds; the missed-call and message ones get a fresh UUID
    // appended for each notification.
    static QString incomingIdentifier() { return QStringLiteral("reziziriza.incoming"); }
    static QString missedIdentifierPrefix() { return QStringLiteral("reziziriza.missed."); }
    static QString messageIdentifierPrefix() { return QStringLiteral("reziziriza.message."); }
    static QString incomingCategory() { return QStringLiteral("RVQ_INCOMING"); }
    static QString missedCategory() { return QStringLiteral("RVQ_MISSED"); }
    static QString messageCategory() { return QStringLiteral("RVQ_MESSAGE"); }

    virtual ~CallNotifier() = default;

    // Receives every action, on the main thread, in the order the user gave them; an action
    // that arrives while it is empty is dropped.
    void setOnAction(ActionHandler handler) { onAction_ = std::move(handler); }
    const ActionHandler& onAction() const { return onAction_; }

    // Gets ready to show notifications and to hear the user's reactions; called once.
    virtual void setUp() = 0;
    // The ringing call, with `subtitle` as the body text. A newer one replaces it on screen.
    virtual void showIncoming(const QString& title, const QString& number, const QString& subtitle) = 0;
    // Takes the incoming-call notification away, also one that is still on its way.
    virtual void removeIncoming() = 0;
    virtual void showMissed(const QString& title, const QString& number, const QString& body) = 0;
    virtual void showMessage(const QString& title, const QString& number, const QString& body) = 0;

    // What a click means: a button by its identifier ("ANSWER", "DECLINE", "CALLBACK",
    // "LISTEN"), anything else (a click on the notification itself) by the category.
    static Action actionFor(const QString& button, const QString& category, const QString& number);

protected:
    // Hands the action to the current handler from the event loop, never from inside the
    // caller, so the handler may change the notifier (or end it) freely.
    void deliver(const Action& action);

private:
    ActionHandler onAction_;
    QObject deliveries_; // queued deliveries die with the notifier
};

} // namespace rz
