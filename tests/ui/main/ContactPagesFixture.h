#pragma once

#include "platform/desktop/Preferences.h"
#include "SystemCardFile.h"
#include "platform/desktop/VCardFolder.h"
#include "store/PhoneStore.h"
#include "support/TempDir.h"
#include "support/calls/TestPhone.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/XdgSandbox.h"
#include "ui/main/Dialler.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace rz::test {

// The contact pages' logic on a real store whose system contacts are a real vCard folder in
// the temporary data home, beside a phone controller in virtual time. What the pages dial is
// recorded in `dialled`.
class ContactPagesTest : public ::testing::Test {
protected:
    ContactPagesTest()
    {
        Dialler::setRecorder([this](const QString& number) { dialled.append(number); });
    }
    ~ContactPagesTest() override
    {
        Dialler::setRecorder({});
        QThreadPool::globalInstance()->waitForDone(5000);
    }

    static Contact person(const QString& first, const QString& last, const QString& phone)
    {
        Contact c;
        c.firstName = first;
        c.lastName = last;
        c.phone = phone;
        return c;
    }
    static Contact routerRow(Contact c)
    {
        c.boxIdentifier = QStringLiteral("fb-") + c.phone;
        return c;
    }

    QString cardFolder() const { return VCardFolder::defaultPath(); }

    // A card file in the system contacts' folder: a UID, a name and numbers (label "Arbeit").
    void writeCard(const QString& fileName, const QString& uid, const QString& first, const QString& last,
                   const QStringList& phones)
    {
        ASSERT_TRUE(SystemCardFile::write(fileName, uid, first, last, phones));
    }

    // Shows the system contacts and waits until the mirror has read the folder.
    void showSystemContacts()
    {
        ContactBook& book = *store->contactBook();
        book.setShowAppleContacts(true);
        ASSERT_TRUE(processEventsUntil([&] { return !book.appleContactsLoading(); }));
    }

    XdgSandbox xdg;
    TempDir temporary{"rz-contact-pages"};
    Preferences preferences{Preferences::domainPath(Preferences::standardDomain())};
    std::unique_ptr<PhoneStore> store = [this] {
        PhoneStore::Environment environment;
        environment.directory = PhoneStore::directory(false);
        environment.preferences = &preferences;
        environment.temporaryFolder = QString::fromStdString(temporary.path().string());
        return std::make_unique<PhoneStore>(std::move(environment));
    }();
    TestPhone testPhone{preferences, [] { return TimePoint::fromDateTime(QDateTime(QDate(2024, 3, 14), QTime(10, 0))); }};
    PhoneController& phone = testPhone.controller();
    QStringList dialled;
};

} // namespace rz::test
