// The call window's views on the test instances of the shared objects. Harness.phone puts the
// controller into any state; the helpers here set the store's quick-action buttons, earlier
// calls and contacts.
#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/showcase/Showcase.h"
#include "support/ui/SharedObjectsSetup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtQuickTest>

namespace rz::test {

// Turns the plain maps and lists that QML test cases pass in into the store's records, and reads
// parts of the store back as plain values, so the call views can be tested against real shared
// objects. The setters replace a whole list or settings record; addGreeting(), setHoldMusic() and
// setPreference() instead change one thing and leave the rest. State lives in the shared store and
// preferences and outlasts a single case, so a case that needs a clean start calls clearStore(),
// which empties contacts and calls but leaves greetings, quick actions and preferences alone. A
// greeting has to be added before setQuickActions() for a button to refer to it.
class CallWindowSetup : public SharedObjectsSetup {
    Q_OBJECT
public:
    // The quick-action settings: {enabled, startVisible, side, showOnWaiting, showInCall,
    // sections: [{name, collapsed, actions: [{alias, kind, ringing, waiting, inCall, greeting}]}]};
    // a button with "greeting": true gets the store's first greeting.
    Q_INVOKABLE void setQuickActions(const QVariantMap& fields)
    {
        // Missing keys take the fallbacks written here, so an empty map gives an enabled,
        // initially visible panel on the right with no sections.
        QuickActionSettings settings;
        settings.enabled = fields.value(QStringLiteral("enabled"), true).toBool();
        settings.startVisible = fields.value(QStringLiteral("startVisible"), true).toBool();
        // An unknown side falls back to right just as a missing one does, so a misspelt value in a
        // test does not fail here.
        settings.side = fromRawValue<QuickPanelSide>(fields.value(QStringLiteral("side"), QStringLiteral("right")).toString())
                            .value_or(QuickPanelSide::right);
        settings.showOnWaiting = fields.value(QStringLiteral("showOnWaiting"), true).toBool();
        settings.showInCall = fields.value(QStringLiteral("showInCall"), true).toBool();
        // Leaves only the sections named in the map, whatever a fresh QuickActionSettings starts
        // with.
        settings.sections.clear();
        // Looked up once, at the time of the call: a greeting added later does not reach buttons
        // already set. With no greetings the id stays empty, even for a button with "greeting":
        // true.
        const std::optional<QUuid> greeting
            = store().greetings().isEmpty() ? std::nullopt : std::optional<QUuid>(store().greetings().first().id);
        for (const QVariant& s : fields.value(QStringLiteral("sections")).toList()) {
            const QVariantMap sectionFields = s.toMap();
            QuickActionSection section;
            section.name = sectionFields.value(QStringLiteral("name")).toString();
            section.collapsed = sectionFields.value(QStringLiteral("collapsed")).toBool();
            for (const QVariant& a : sectionFields.value(QStringLiteral("actions")).toList()) {
                const QVariantMap actionFields = a.toMap();
                QuickAction action;
                action.alias = actionFields.value(QStringLiteral("alias")).toString();
                // A missing or unknown kind becomes reject, so a test that needs another kind has
                // to spell its raw value exactly.
                action.kind = fromRawValue<QuickActionKind>(actionFields.value(QStringLiteral("kind"), QStringLiteral("reject")).toString())
                                  .value_or(QuickActionKind::reject);
                action.showRinging = actionFields.value(QStringLiteral("ringing"), true).toBool();
                action.showWaiting = actionFields.value(QStringLiteral("waiting"), true).toBool();
                action.showInCall = actionFields.value(QStringLiteral("inCall"), true).toBool();
                // The key "forward" holds the number for a forwarding button; without it the
                // number is empty.
                action.forwardNumber = actionFields.value(QStringLiteral("forward")).toString();
                if (actionFields.value(QStringLiteral("greeting")).toBool())
                    action.greetingID = greeting;
                section.actions.append(action);
            }
            settings.sections.append(section);
        }
        store().setQuickActions(settings);
    }
    // A greeting the buttons can play (only its record: no button here plays it).
    Q_INVOKABLE void addGreeting(const QString& name)
    {
        // The new greeting goes to the end of the list, so setQuickActions() keeps using the one
        // that was added first.
        Greeting greeting;
        greeting.name = name;
        greeting.fileName = QStringLiteral("ansage.caf");
        greeting.created = store().now();
        QList<Greeting> list = store().greetings();
        list.append(greeting);
        store().setGreetings(list);
    }
    Q_INVOKABLE bool sectionCollapsed(int index) const
    {
        // The const_cast is needed because store() is not const; nothing is changed through it. An
        // index outside the list yields a default section instead of a crash.
        return const_cast<CallWindowSetup*>(this)->store().quickActions().sections.value(index).collapsed;
    }
    // Earlier calls with the number: [{direction, minutesAgo, memo, callback}], newest first.
    Q_INVOKABLE void setCalls(const QString& number, const QVariantList& rows)
    {
        // The rows keep the order they are given in and are not sorted here, so the caller must
        // put the newest first; newestCall() simply takes the first.
        QList<CallRecord> calls;
        for (const QVariant& r : rows) {
            const QVariantMap fields = r.toMap();
            CallRecord row;
            row.number = number;
            row.direction = fromRawValue<CallDirection>(fields.value(QStringLiteral("direction")).toString())
                                .value_or(CallDirection::incoming);
            // The offset is in seconds from the store's clock: minutesAgo 5 gives a start 300 s
            // before now(). Call setNow() first if the times matter.
            row.startedAt = store().now() - 60.0 * fields.value(QStringLiteral("minutesAgo")).toInt();
            // Without the key the memo stays unset, which differs from a memo that is present but
            // empty.
            if (fields.contains(QStringLiteral("memo")))
                row.memo = fields.value(QStringLiteral("memo")).toString();
            if (fields.value(QStringLiteral("callback")).toBool())
                row.callbackNeeded = true;
            calls.append(row);
        }
        store().setCalls(calls);
    }
    // One own contact with the number, notes, VIP flag and, when asked, a photo.
    Q_INVOKABLE void setContact(const QString& first, const QString& last, const QString& phone, const QString& notes,
                                bool vip = false)
    {
        // The contact becomes the only one in the store; earlier ones are dropped.
        Contact c;
        c.firstName = first;
        c.lastName = last;
        c.phone = phone;
        c.notes = notes;
        if (vip)
            c.vip = true;
        store().setContacts({c});
    }
    Q_INVOKABLE void clearStore()
    {
        store().setContacts({});
        store().setCalls({});
    }
    // The newest history row: {number, direction, duration, memo, callback}.
    Q_INVOKABLE QVariantMap newestCall()
    {
        // With no calls the map is empty, so a field read from it in QML is undefined.
        if (store().calls().isEmpty())
            return {};
        const CallRecord& r = store().calls().first();
        // An unset memo reads as "" and an unset callback flag as false, so a test cannot tell
        // unset from empty or false here.
        return {{QStringLiteral("number"), r.number},
                {QStringLiteral("direction"), rawValue(r.direction)},
                {QStringLiteral("duration"), r.duration},
                {QStringLiteral("memo"), r.memo.value_or(QString())},
                {QStringLiteral("callback"), r.callbackNeeded.value_or(false)}};
    }
    Q_INVOKABLE int historySize() { return store().calls().size(); }
    Q_INVOKABLE QVariant preference(const QString& key) const { return Showcase::defaults().value(key).toVariant(); }
    Q_INVOKABLE void setPreference(const QString& key, const QVariant& value)
    {
        // A null or undefined value from QML removes the key, so the program meets an unset
        // preference and not a stored JSON null.
        if (value.isNull())
            Showcase::defaults().remove(key);
        else
            Showcase::defaults().setValue(key, QJsonValue::fromVariant(value));
    }
    Q_INVOKABLE void setHoldMusic(bool on)
    {
        // Reads, changes and writes back the whole record, so the other announcement settings
        // survive.
        AnnouncementSettings settings = store().announcementSettings();
        settings.holdMusicEnabled = on;
        store().setAnnouncementSettings(settings);
    }
};

} // namespace rz::test

// The macro stands outside the namespace and so needs the qualified class name. As the Q_OBJECT
// class is defined in this source file, its moc output has to be included after it.
QUICK_TEST_MAIN_WITH_SETUP(ui_call, rz::test::CallWindowSetup)

#include "CallQuickTest.moc"
