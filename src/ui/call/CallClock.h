#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QtQml/qqml.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace rz {

// The one second tick of the call window's running timers (the call, the held call): a
// single timer for all of them that runs only while some ElapsedTime is running. Its clock is
// the store's, so tests move it with the store's clock; `tick()` lets a test tick by hand.
// QML: the singleton CallClock.
class CallClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    static CallClock& shared();
    static CallClock* create(QQmlEngine*, QJSEngine*);

    // The clock the timers read; the store's, else the system's, when empty.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    QDateTime now() const;
    bool running() const { return users_ > 0; }

    // One more or one fewer running timer; the tick runs while there is one.
    void subscribe();
    void unsubscribe();
    // Tells every running timer to read the clock again.
    Q_INVOKABLE void tick();

    // "0:07", "12:34", "1:02:03"; negative counts as 0.
    static QString elapsedText(qint64 seconds);

signals:
    void ticked();
    void runningChanged();

private:
    CallClock();

    std::function<QDateTime()> clock_;
    QTimer timer_;
    int users_ = 0;
};

} // namespace rz
