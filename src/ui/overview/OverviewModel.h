#pragma once

#include "calls/PhoneController.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace rz {

// What the overview page shows, worked out in C++ from the shared objects (OverviewFigures,
// QuickDial): the greeting and the date, today's calls, the open callbacks, the new messages,
// the favourites and the reachability lines. Each part is worked out again when its sources
// publish a change, and the parts that depend on the time at every whole minute of the
// store's clock, so that a page left open past midnight or past closing time is never stale.
// Its actions keep the page's rules: nothing is dialled while a call exists, nor an
// anonymous number.
class OverviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString greeting READ greeting NOTIFY clockChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY clockChanged)
    Q_PROPERTY(int callsToday READ callsToday NOTIFY todayChanged)
    Q_PROPERTY(int missedToday READ missedToday NOTIFY todayChanged)
    // "Zuletzt verpasst: Anna Berg, 09:12", or "" without a missed call today.
    Q_PROPERTY(QString lastMissedLine READ lastMissedLine NOTIFY todayChanged)
    Q_PROPERTY(int openCallbackCount READ openCallbackCount NOTIFY callbacksChanged)
    // The first four: [{id, name, detail, number, initials, photo, anonymous}].
    Q_PROPERTY(QVariantList callbackRows READ callbackRows NOTIFY callbacksChanged)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messagesChanged)
    // The first three own new messages: [{id, title, detail}].
    Q_PROPERTY(QVariantList messageRows READ messageRows NOTIFY messagesChanged)
    Q_PROPERTY(QString routerMessageLine READ routerMessageLine NOTIFY messagesChanged)
    // The first eight own favourites: [{id, caption, displayName, phone, initials, photo}].
    Q_PROPERTY(QVariantList favorites READ favorites NOTIFY favoritesChanged)
    // [{text, symbol, tint}], tint "orange", "green" or "" for the default colour.
    Q_PROPERTY(QVariantList statusLines READ statusLines NOTIFY statusChanged)

public:
    // On the shared objects (SharedObjects) when they are set; C++ may give others.
    explicit OverviewModel(QObject* parent = nullptr);

    PhoneStore* store() const { return store_; }
    void setStore(PhoneStore* store);
    PhoneController* phone() const { return phone_; }
    void setPhone(PhoneController* phone);
    FritzBoxSync* fritzBox() const { return fritzBox_; }
    void setFritzBox(FritzBoxSync* sync);

    const QString& greeting() const { return greeting_; }
    const QString& dateText() const { return dateText_; }
    int callsToday() const { return callsToday_; }
    int missedToday() const { return missedToday_; }
    const QString& lastMissedLine() const { return lastMissedLine_; }
    int openCallbackCount() const { return openCallbackCount_; }
    const QVariantList& callbackRows() const { return callbackRows_; }
    int messageCount() const { return messageCount_; }
    const QVariantList& messageRows() const { return messageRows_; }
    const QString& routerMessageLine() const { return routerMessageLine_; }
    const QVariantList& favorites() const { return favorites_; }
    const QVariantList& statusLines() const { return statusLines_; }

    // Return in the field or "Anrufen": true when the text was handed to dial() and the field
    // is to be emptied; an unknown name goes to the controller's lastError.
    Q_INVOKABLE bool dialQuick(const QString& text);
    // A callback row's "Zurückrufen" and a favourite tile: only while idle, never an
    // anonymous number.
    Q_INVOKABLE void dial(const QString& number);
    // "Erledigt": every wanted callback of that row's number is done.
    Q_INVOKABLE void markDone(const QString& callId);
    // Everything again (the minute timer's work; tests after moving the clock).
    Q_INVOKABLE void refresh();

signals:
    void clockChanged();
    void todayChanged();
    void callbacksChanged();
    void messagesChanged();
    void favoritesChanged();
    void statusChanged();

private:
    void follow();
    void refreshClock();
    void refreshToday();
    void refreshCallbacks();
    void refreshMessages();
    void refreshFavorites();
    void refreshStatus();
    void armMinuteTimer();
    bool idle() const;

    QPointer<PhoneStore> store_;
    QPointer<PhoneController> phone_;
    QPointer<FritzBoxSync> fritzBox_;
    QList<QMetaObject::Connection> connections_;
    QTimer minuteTimer_;
    QString greeting_;
    QString dateText_;
    int callsToday_ = 0;
    int missedToday_ = 0;
    QString lastMissedLine_;
    int openCallbackCount_ = 0;
    QVariantList callbackRows_;
    int messageCount_ = 0;
    QVariantList messageRows_;
    QString routerMessageLine_;
    QVariantList favorites_;
    QVariantList statusLines_;
};

} // namespace rz
