#pragma once

#include "FritzBoxSyncTestPeer.h"
#include "store/RecordBuilders.h"
#include "store/StoreFixture.h"
#include "ui/main/HistoryCalendar.h"

#include <QLocale>
#include <QTimeZone>

namespace rz::test {

// A real store on temporary folders, a router sync that never reaches a router, and the
// calendar of Berlin on the test's clock (the program's own local time is Berlin's too, set
// for the whole test program, since the store's CSV writes local time).
class HistoryTest : public StoreTest {
protected:
    // The user's locale for times and dates: German, whatever the machine's.
    HistoryTest() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~HistoryTest() override { QLocale::setDefault(QLocale::c()); }

    static QTimeZone berlin() { return QTimeZone("Europe/Berlin"); }

    // A moment of Berlin's wall clock.
    static TimePoint berlinTime(int year, int month, int day, int hour, int minute, int second = 0)
    {
        return TimePoint::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second), berlin()));
    }

    HistoryCalendar calendar()
    {
        return HistoryCalendar([this] { return clock; }, berlin());
    }

    PhoneStore& store()
    {
        if (!store_)
            store_ = makeStore();
        return *store_;
    }

    FritzBoxSync& router()
    {
        if (!router_) {
            FritzBoxSync::Environment environment;
            environment.preferences = &store().preferences();
            environment.dataFolder = store().dataFolder();
            environment.loadPassword = [] { return QString(); };
            environment.savePassword = [](const QString&) {};
            environment.now = [this] { return clock; };
            router_ = std::make_unique<FritzBoxSync>(std::move(environment));
        }
        return *router_;
    }

    void addContact(const QString& first, const QString& last, const QString& phone)
    {
        Contact c;
        c.firstName = first;
        c.lastName = last;
        c.phone = phone;
        QList<Contact> list = store().contacts();
        list.append(c);
        store().setContacts(list);
    }

    std::unique_ptr<PhoneStore> store_;
    std::unique_ptr<FritzBoxSync> router_;
};

} // namespace rz::test
