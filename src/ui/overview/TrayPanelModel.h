#pragma once

#include "calls/PhoneController.h"
#include "store/PhoneStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace rz {

// What the tray's panel (MenuBarView) lists and does: the first six own favourites, the five
// newest history rows with the name found now, the notices of unseen missed calls and new
// messages, and the panel's actions in their order — the main window comes forward before a
// call is answered or a waiting one accepted, before a row or the quick dial dials and before
// a section is asked for. Nothing dials while a call exists, nor the number "Unbekannt".
class TrayPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{id, title, subtitle, number}]
    Q_PROPERTY(QVariantList favorites READ favorites NOTIFY favoritesChanged)
    // [{id, title, subtitle, number, missed, dialable}]
    Q_PROPERTY(QVariantList recentCalls READ recentCalls NOTIFY recentCallsChanged)
    // "Anklopfen: " and "Gehalten: " with the party's name, else its number; "" for none.
    Q_PROPERTY(QString waitingTitle READ waitingTitle NOTIFY partiesChanged)
    Q_PROPERTY(QString heldTitle READ heldTitle NOTIFY partiesChanged)
    // "2 verpasste Anrufe", "1 neue Nachricht"; "" for none (the router's messages not counted).
    Q_PROPERTY(QString missedNotice READ missedNotice NOTIFY noticesChanged)
    Q_PROPERTY(QString messagesNotice READ messagesNotice NOTIFY noticesChanged)

public:
    // On the shared objects (SharedObjects) when they are set; C++ may give others.
    explicit TrayPanelModel(QObject* parent = nullptr);

    PhoneStore* store() const { return store_; }
    void setStore(PhoneStore* store);
    PhoneController* phone() const { return phone_; }
    void setPhone(PhoneController* phone);

    const QVariantList& favorites() const { return favorites_; }
    const QVariantList& recentCalls() const { return recentCalls_; }
    QString waitingTitle() const;
    QString heldTitle() const;
    const QString& missedNotice() const { return missedNotice_; }
    const QString& messagesNotice() const { return messagesNotice_; }

    // "Annehmen"/"Übernehmen" while ringing and "Annehmen" of a waiting call: the main
    // window first.
    Q_INVOKABLE void answer();
    Q_INVOKABLE void acceptWaiting();
    // A favourite or history row.
    Q_INVOKABLE void dialRow(const QString& number);
    // The panel's quick dial takes a number only; true when it dialled (the field empties).
    Q_INVOKABLE bool dialQuick(const QString& text);
    // The notices and "Einstellungen": the main window, then the section ("history",
    // "messages", "settings").
    Q_INVOKABLE void openSection(const QString& section);
    Q_INVOKABLE void showWindow();

    // A row can be dialled: a number that is not "Unbekannt".
    static bool dialable(const QString& number);

signals:
    void partiesChanged();
    void favoritesChanged();
    void recentCallsChanged();
    void noticesChanged();

private:
    void follow();
    void followPhone();
    void refreshFavorites();
    void refreshRecent();
    void refreshNotices();
    bool idle() const;

    QPointer<PhoneStore> store_;
    QPointer<PhoneController> phone_;
    QList<QMetaObject::Connection> connections_;
    QList<QMetaObject::Connection> phoneConnections_;
    QVariantList favorites_;
    QVariantList recentCalls_;
    QString missedNotice_;
    QString messagesNotice_;
};

} // namespace rz
