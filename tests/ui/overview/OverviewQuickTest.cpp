// The overview page and the tray panel on the test instances of the shared objects, with
// helpers that fill the store and a log of what the panel's actions did in which order: the
// main window brought forward ("Fenster"), the call's state, the parties and the requested
// section, as the controller published them.
#include "app/AppIcon.h"
#include "calls/PhoneController.h"
#include "platform/desktop/FakeWindowActivation.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "support/calls/TestPhone.h"
#include "support/ui/SharedObjectsSetup.h"

#include "support/qt/quick/ScreenshotFolder.h"

#include <QPainter>
#include <QtQuickTest>

namespace rz::test {

class OverviewSetup : public SharedObjectsSetup {
    Q_OBJECT
public:
    // Rows of the own history, newest first: {number, direction ("missed", …), minutesAgo,
    // callback, name, memo}.
    Q_INVOKABLE void setCalls(const QVariantList& rows)
    {
        QList<CallRecord> calls;
        for (const QVariant& value : rows) {
            const QVariantMap row = value.toMap();
            CallRecord call;
            call.number = row.value(QStringLiteral("number")).toString();
            const QString direction = row.value(QStringLiteral("direction"), QStringLiteral("incoming")).toString();
            call.direction = direction == QStringLiteral("missed")     ? CallDirection::missed
                             : direction == QStringLiteral("outgoing") ? CallDirection::outgoing
                                                                       : CallDirection::incoming;
            call.startedAt = store().now() - 60.0 * row.value(QStringLiteral("minutesAgo"), 1).toInt();
            if (row.value(QStringLiteral("callback")).toBool())
                call.callbackNeeded = true;
            if (row.contains(QStringLiteral("name")))
                call.contactName = row.value(QStringLiteral("name")).toString();
            if (row.contains(QStringLiteral("memo")))
                call.memo = row.value(QStringLiteral("memo")).toString();
            calls.append(call);
        }
        store().setCalls(calls);
    }
    Q_INVOKABLE QVariantList callbackFlags(const QString& number)
    {
        QVariantList flags;
        for (const CallRecord& call : store().calls())
            if (call.number == number)
                flags.append(call.needsCallback());
        return flags;
    }
    // Own contacts {first, last, phone, favorite}; `router` makes them the router's phonebook.
    Q_INVOKABLE void setContacts(const QVariantList& rows, bool router = false)
    {
        QList<Contact> contacts;
        for (const QVariant& value : rows) {
            const QVariantMap row = value.toMap();
            Contact contact;
            contact.firstName = row.value(QStringLiteral("first")).toString();
            contact.lastName = row.value(QStringLiteral("last")).toString();
            contact.phone = row.value(QStringLiteral("phone")).toString();
            contact.favorite = row.value(QStringLiteral("favorite")).toBool();
            if (router)
                contact.boxIdentifier = QStringLiteral("box-") + contact.phone;
            contacts.append(contact);
        }
        if (router)
            store().setBoxContacts(contacts);
        else
            store().setContacts(contacts);
    }
    // New messages recorded here and new ones on the router's answering machine.
    Q_INVOKABLE void setNewMessages(int own, int router)
    {
        QList<VoiceMessage> messages;
        for (int n = 0; n < own; ++n) {
            VoiceMessage message;
            message.number = QStringLiteral("030 4440%1").arg(n);
            message.date = store().now() - 300.0 * (n + 1);
            message.duration = 30 + n;
            messages.append(message);
        }
        store().setVoiceMessages(messages);
        store().setBoxNewMessageCount(router);
    }
    Q_INVOKABLE void markHistorySeen(int minutesAgo) { store().setHistorySeenAt(store().now() - 60.0 * minutesAgo); }

    // The tray icon of each state (telephone, call, ringing, line down) at 22, 32 and 64
    // pixels, without and with a count, on a light and a dark bar: "tray-symbole-light/-dark".
    Q_INVOKABLE bool shootTrayIcons() const
    {
        const test::ScreenshotFolder folder = test::ScreenshotFolder::fromEnvironment();
        if (!folder.isOn())
            return false;
        const QStringList symbols = {QStringLiteral("phone"), QStringLiteral("phone.fill"),
                                     QStringLiteral("phone.arrow.down.left"), QStringLiteral("phone.down")};
        const int sizes[] = {22, 32, 64};
        const int counts[] = {0, 3, 12};
        const int cell = 80;
        bool saved = true;
        for (const bool dark : {false, true}) {
            QImage sheet(cell * 9, cell * int(symbols.size()), QImage::Format_ARGB32);
            sheet.fill(dark ? QColor(0x2b, 0x2b, 0x2e) : QColor(0xec, 0xec, 0xee));
            QPainter painter(&sheet);
            for (qsizetype row = 0; row < symbols.size(); ++row) {
                int column = 0;
                for (const int count : counts) {
                    for (const int size : sizes) {
                        const QImage icon = AppIcon::render(size, count, symbols[row]);
                        painter.drawImage(column * cell + (cell - size) / 2, int(row) * cell + (cell - size) / 2, icon);
                        ++column;
                    }
                }
            }
            painter.end();
            saved &= folder.save(sheet, dark ? QStringLiteral("tray-symbole-dark") : QStringLiteral("tray-symbole-light"));
        }
        return saved;
    }

    // What the panel's actions did, in order; cleared by clearLog().
    Q_INVOKABLE QStringList log() const { return log_; }
    Q_INVOKABLE void clearLog()
    {
        log_.clear();
        phone().setRequestedSection(std::nullopt);
    }

protected:
    void sharedObjectsMade() override
    {
        PhoneController& controller = phone();
        testPhone().windows().onRaise = [this] { log_ << QStringLiteral("Fenster"); };
        QObject::connect(&controller, &PhoneController::stateChanged, this, [this, &controller] {
            static const char* const names[] = {"idle", "calling", "ringing", "connected"};
            log_ << QStringLiteral("Zustand ") + QLatin1String(names[int(controller.stateKind())]);
        });
        QObject::connect(&controller, &PhoneController::requestedSectionChanged, this, [this, &controller] {
            if (controller.requestedSection())
                log_ << QStringLiteral("Bereich ") + controller.requestedSectionText();
        });
    }

private:
    QStringList log_;
};

} // namespace rz::test

QUICK_TEST_MAIN_WITH_SETUP(ui_overview, rz::test::OverviewSetup)

#include "OverviewQuickTest.moc"
