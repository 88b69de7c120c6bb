#pragma once

#include "platform/desktop/CallNotifier.h"

#include <QList>

#include <optional>

namespace rz {

// The call notifier in memory, for tests of its callers: it keeps what was shown, which
// incoming-call notification is on screen, and plays the user's clicks.
class FakeCallNotifier : public CallNotifier {
public:
    enum class Kind { incoming, missed, message };
    struct Shown {
        Kind kind;
        QString title;
        QString number;
        QString body;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    void setUp() override { ++setUpCalls_; }
    void showIncoming(const QString& title, const QString& number, const QString& subtitle) override;
    void removeIncoming() override;
    void showMissed(const QString& title, const QString& number, const QString& body) override;
    void showMessage(const QString& title, const QString& number, const QString& body) override;

    int setUpCalls() const { return setUpCalls_; }
    // Everything shown so far, oldest first.
    const QList<Shown>& shown() const { return shown_; }
    // The incoming-call notification on screen (the latest, until removed).
    const std::optional<Shown>& incoming() const { return incoming_; }
    int removeIncomingCalls() const { return removeIncomingCalls_; }

    // The user clicks `button` ("ANSWER", "DECLINE", "CALLBACK", "LISTEN", or anything else
    // for the notification itself) on the notification shown()[index]. The action arrives
    // later, from the event loop, as it would from the desktop.
    void click(int index, const QString& button);

private:
    int setUpCalls_ = 0;
    int removeIncomingCalls_ = 0;
    QList<Shown> shown_;
    std::optional<Shown> incoming_;
};

} // namespace rz
