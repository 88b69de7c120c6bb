// The alert's texts: the controller's error before the system contacts' error before the
// store's message, and what dismissing clears.
#include "ui/main/ErrorAlert.h"

#include "RecordingSystemContacts.h"
#include "support/calls/TestPhone.h"
#include "support/qt/ProcessEventsUntil.h"

#include "platform/desktop/Preferences.h"
#include "support/TempDir.h"
#include "support/qt/QStringPrinting.h"
#include "support/qt/XdgSandbox.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace rz {
namespace error_alert_test {

// The contacts error is only ever set by a failed write to the system contacts; the test
// reaches it through the store's own path for that.
class ErrorAlertTest : public ::testing::Test {
protected:
    test::XdgSandbox xdg;
    test::TempDir temporary{"rz-alert"};
    std::shared_ptr<test::RecordingSystemContacts> systemContacts = std::make_shared<test::RecordingSystemContacts>();
    Preferences preferences{Preferences::domainPath(Preferences::standardDomain())};
    std::unique_ptr<PhoneStore> store = [this] {
        PhoneStore::Environment environment;
        environment.directory = PhoneStore::directory(false);
        environment.preferences = &preferences;
        environment.temporaryFolder = QString::fromStdString(temporary.path().string());
        environment.appleContacts = [this](const QString&) { return systemContacts; };
        return std::make_unique<PhoneStore>(std::move(environment));
    }();
    test::TestPhone testPhone{preferences, [] { return TimePoint::fromDateTime(QDateTime(QDate(2024, 3, 14), QTime(10, 0))); }};
    PhoneController& phone = testPhone.controller();

    // A write to the system contacts that fails, as the store reports it.
    void failContactWrite()
    {
        systemContacts->setFailure(QStringLiteral("Platte voll."));
        Contact contact;
        contact.phone = QStringLiteral("0301");
        store->syncToApple(contact, std::nullopt);
        ASSERT_TRUE(test::processEventsUntil([&] { return store->contactsError().has_value(); }));
    }
};

TEST_F(ErrorAlertTest, ShowsOneTextAtATimeAndDismissingLosesNoneNotYetShown)
{
    ErrorAlert alert;
    alert.setSources(&phone, store.get());
    QSignalSpy changed(&alert, &ErrorAlert::messageChanged);
    EXPECT_EQ(alert.message(), QString());

    store->reportError(QStringLiteral("Datei beschädigt."));
    EXPECT_EQ(alert.message(), QStringLiteral("Datei beschädigt."));
    phone.setLastErrorText(QStringLiteral("Es läuft bereits ein Anruf."));
    EXPECT_EQ(alert.message(), QStringLiteral("Es läuft bereits ein Anruf."));
    EXPECT_EQ(changed.count(), 2);

    // The controller's text goes; the store's message, never shown, comes next.
    alert.dismiss();
    EXPECT_EQ(phone.lastErrorText(), QString());
    EXPECT_EQ(alert.message(), QStringLiteral("Datei beschädigt."));
    EXPECT_EQ(changed.count(), 3);
    alert.dismiss();
    EXPECT_EQ(store->error(), QString());
    EXPECT_EQ(alert.message(), QString());
    EXPECT_EQ(changed.count(), 4);
    alert.dismiss();  // nothing to clear
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(ErrorAlertTest, TheControllersErrorComesBeforeTheContactsErrorAndDismissingClearsBoth)
{
    ErrorAlert alert;
    alert.setSources(&phone, store.get());
    failContactWrite();
    const QString contactsError = *store->contactsError();
    EXPECT_TRUE(contactsError.endsWith(QStringLiteral("Platte voll."))) << contactsError.toStdString();
    EXPECT_EQ(alert.message(), contactsError);
    phone.setLastErrorText(QStringLiteral("Kein Kontakt mit dem Namen „Xaver“ gefunden."));
    EXPECT_EQ(alert.message(), QStringLiteral("Kein Kontakt mit dem Namen „Xaver“ gefunden."));
    store->reportError(QStringLiteral("Datei beschädigt."));
    QSignalSpy changed(&alert, &ErrorAlert::messageChanged);
    alert.dismiss();
    EXPECT_EQ(phone.lastErrorText(), QString());
    EXPECT_FALSE(store->contactsError().has_value());
    EXPECT_EQ(alert.message(), QStringLiteral("Datei beschädigt."));
    EXPECT_EQ(changed.count(), 1);  // straight to the next text, no step between
}

TEST_F(ErrorAlertTest, WithoutSourcesThereIsNothingToShow)
{
    ErrorAlert alert;
    alert.setSources(nullptr, nullptr);
    EXPECT_EQ(alert.message(), QString());
    alert.dismiss();
}

} // namespace error_alert_test
} // namespace rz
