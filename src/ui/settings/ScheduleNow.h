#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

class PhoneStore;
class ScheduleStatus;

// The business-hours page's view of the moment: whether the business hours are open now,
// whether the vacation is in force now, and the footer with the next three public holidays,
// all on the store's clock and following the schedule settings.
class ScheduleNow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* store READ storeObject WRITE setStoreObject NOTIFY storeChanged)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    Q_PROPERTY(bool vacationActive READ vacationActive NOTIFY changed)
    Q_PROPERTY(QString holidayFooter READ holidayFooter NOTIFY changed)
    // The store's business hours and vacation (Store.settings.businessHours, .vacation), which
    // the page edits in place.
    Q_PROPERTY(QObject* hours READ hours NOTIFY storeChanged)
    Q_PROPERTY(QObject* vacation READ vacation NOTIFY storeChanged)
public:
    using QObject::QObject;

    QObject* storeObject() const;
    void setStoreObject(QObject* store);
    bool open() const;
    bool vacationActive() const;
    QString holidayFooter() const;
    QObject* hours() const;
    QObject* vacation() const;

    // Reads the clock again (the page does when it is shown).
    Q_INVOKABLE void refresh();

signals:
    void storeChanged();
    void changed();

private:
    QPointer<PhoneStore> store_;
    ScheduleStatus* status_ = nullptr;
};

} // namespace rz
