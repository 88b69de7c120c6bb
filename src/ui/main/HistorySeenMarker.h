#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

namespace rz {

class PhoneStore;

// The history page's look at the missed calls: each time the page comes on screen (`shown`
// turns true) the store's historySeenAt becomes now; while it stays shown, a change of the
// number of history rows sets it again, but only while the program is the active
// application — a call missed while the user works elsewhere still counts as unseen.
class HistorySeenMarker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    // On the shared store, unless a test hands another.
    explicit HistorySeenMarker(QObject* parent = nullptr);
    void setStore(PhoneStore* store);

    bool shown() const { return shown_; }
    void setShown(bool shown);

signals:
    void shownChanged();

private:
    void rowCountChanged();

    QPointer<PhoneStore> store_;
    QMetaObject::Connection rows_;
    bool shown_ = false;
};

} // namespace rz
