#pragma once

// The main window's views on the test instances of the shared objects, with the application
// shell (the singleton App) made around them as the program makes it, and system contacts
// that record every write. Harness.phone puts the controller into any state.
#include "RecordingSystemContacts.h"
#include "app/ReziziRizaApp.h"
#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/showcase/Showcase.h"
#include "support/ui/SharedObjectsSetup.h"
#include "ui/shared/AppPalette.h"

#include <QDBusConnection>

namespace rz::test {

class MainWindowSetup : public SharedObjectsSetup {
    Q_OBJECT
public:
    ~MainWindowSetup() override { app_.reset(); }

    // A preference of the whole program (Showcase::defaults()); null removes it.
    Q_INVOKABLE void setPreference(const QString& key, const QVariant& value)
    {
        if (value.isNull())
            Showcase::defaults().remove(key);
        else
            Showcase::defaults().setValue(key, QJsonValue::fromVariant(value));
    }
    Q_INVOKABLE QVariant preference(const QString& key) const
    {
        return Showcase::defaults().value(key).toVariant();
    }
    Q_INVOKABLE void reportStoreError(const QString& message) { store().reportError(message); }
    // Missed calls after the last look at the history, and new voice messages recorded here.
    Q_INVOKABLE void setUnseen(int missedCalls, int newMessages)
    {
        const TimePoint now = store().now();
        store().setHistorySeenAt(now - 3600);
        QList<CallRecord> calls;
        for (int i = 0; i < missedCalls; ++i) {
            CallRecord row;
            row.number = QStringLiteral("030 55500%1").arg(i);
            row.direction = CallDirection::missed;
            row.startedAt = now - 60 * (i + 1);
            calls.append(row);
        }
        store().setCalls(calls);
        QList<VoiceMessage> messages;
        for (int i = 0; i < newMessages; ++i) {
            VoiceMessage message;
            message.number = QStringLiteral("030 55501%1").arg(i);
            message.date = now - 120;
            message.isNew = true;
            messages.append(message);
        }
        store().setVoiceMessages(messages);
    }
    // The own contacts as the store holds them, each as a map of its fields.
    Q_INVOKABLE QVariantList ownContacts()
    {
        QVariantList list;
        for (const Contact& c : store().contacts()) {
            QVariantMap fields;
            fields[QStringLiteral("id")] = JsonFields::uuidText(c.id);
            fields[QStringLiteral("firstName")] = c.firstName;
            fields[QStringLiteral("lastName")] = c.lastName;
            fields[QStringLiteral("phone")] = c.phone;
            fields[QStringLiteral("email")] = c.email;
            fields[QStringLiteral("notes")] = c.notes;
            fields[QStringLiteral("favorite")] = c.favorite;
            fields[QStringLiteral("vip")] = c.vip ? QVariant(*c.vip) : QVariant();
            fields[QStringLiteral("linked")] = c.linkedAppleIdentifier.value_or(QString());
            list.append(fields);
        }
        return list;
    }
    Q_INVOKABLE void setOwnContacts(const QVariantList& list)
    {
        QList<Contact> contacts;
        for (const QVariant& entry : list) {
            const QVariantMap fields = entry.toMap();
            Contact c;
            c.firstName = fields.value(QStringLiteral("firstName")).toString();
            c.lastName = fields.value(QStringLiteral("lastName")).toString();
            c.phone = fields.value(QStringLiteral("phone")).toString();
            c.favorite = fields.value(QStringLiteral("favorite")).toBool();
            if (fields.value(QStringLiteral("vip")).toBool())
                c.vip = true;
            if (fields.contains(QStringLiteral("linked")))
                c.linkedAppleIdentifier = fields.value(QStringLiteral("linked")).toString();
            contacts.append(c);
        }
        store().setContacts(contacts);
    }
    // What the system contacts were asked to write: the number before the edit of each, "-"
    // for none.
    Q_INVOKABLE QStringList systemContactWrites() const
    {
        QStringList previous;
        for (const RecordingSystemContacts::Write& write : systemContacts_->writes())
            previous.append(write.previousPhone.value_or(QStringLiteral("-")));
        return previous;
    }
    Q_INVOKABLE void failSystemContactWrites(const QString& failure) { systemContacts_->setFailure(failure); }

protected:
    std::function<std::shared_ptr<AppleContacts>(const QString&)> systemContacts() override
    {
        return [this](const QString&) { return systemContacts_; };
    }
    void sharedObjectsMade() override
    {
        app_ = std::make_unique<ReziziRizaApp>(ReziziRizaApp::Objects{&store(), &phone(), &fritzBox(), &theme()},
                                               QDBusConnection(QStringLiteral("none")),
                                               [](bool dark, const QColor& accent) {
                                                   return dark ? AppPalette::dark(accent) : AppPalette::light(accent);
                                               });
    }

private:
    std::shared_ptr<RecordingSystemContacts> systemContacts_ = std::make_shared<RecordingSystemContacts>();
    std::unique_ptr<ReziziRizaApp> app_;
};

} // namespace rz::test
