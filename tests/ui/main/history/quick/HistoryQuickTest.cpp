// The history page on the test instances of the shared objects, with the application shell
// (the singleton App) made around them as the program makes it. Harness adds what the
// page's tests set up: history rows with every field, the router's call list and sync state,
// the save dialog's answer, folders without write rights, and the program's active state.
#include "../FritzBoxSyncTestPeer.h"
#include "app/ReziziRizaApp.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/records/RawEnum.h"
#include "store/showcase/Showcase.h"
#include "platform/desktop/Preferences.h"
#include "support/qt/EnforcedFilePermissions.h"
#include "support/ui/SharedObjectsSetup.h"
#include "ui/main/ApplicationActivity.h"
#include "ui/main/ExportFileChooser.h"
#include "ui/main/HistoryExport.h"
#include "ui/shared/AppPalette.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QtQuickTest>

namespace rz::test {

namespace {

// The save dialog's answer, set by the test: a path, or cancel.
class AnsweringChooser : public ExportFileChooser {
public:
    std::optional<QString> answer;
    QStringList offered;

    std::optional<QString> chooseSaveLocation(const QString& suggestedName, const QString&) override
    {
        offered.append(suggestedName);
        return answer;
    }
};

CallDirection directionOf(const QVariant& value)
{
    return fromRawValue<CallDirection>(value.toString()).value_or(CallDirection::incoming);
}

} // namespace

class HistoryPageSetup : public SharedObjectsSetup {
    Q_OBJECT
public:
    ~HistoryPageSetup() override
    {
        HistoryExport::setChooser(nullptr);
        app_.reset();
    }

    // A preference of the whole program (Showcase::defaults()); null removes it.
    Q_INVOKABLE void setPreference(const QString& key, const QVariant& value)
    {
        if (value.isNull())
            Showcase::defaults().remove(key);
        else
            Showcase::defaults().setValue(key, QJsonValue::fromVariant(value));
    }

    // The own history, newest first: each map may give number, name, direction, minutesAgo
    // (from the store's clock), duration, note, memo, callbackNeeded, callbackDone. Returns
    // the rows' ids in order.
    Q_INVOKABLE QStringList setCalls(const QVariantList& rows)
    {
        QList<CallRecord> calls;
        QStringList ids;
        for (const QVariant& entry : rows) {
            const QVariantMap f = entry.toMap();
            CallRecord r;
            r.number = f.value(QStringLiteral("number")).toString();
            if (f.contains(QStringLiteral("name")))
                r.contactName = f.value(QStringLiteral("name")).toString();
            r.direction = directionOf(f.value(QStringLiteral("direction"), QStringLiteral("incoming")));
            r.startedAt = store().now() - 60 * f.value(QStringLiteral("minutesAgo"), 1).toDouble();
            r.duration = f.value(QStringLiteral("duration")).toDouble();
            if (f.contains(QStringLiteral("note")))
                r.note = f.value(QStringLiteral("note")).toString();
            if (f.contains(QStringLiteral("memo")))
                r.memo = f.value(QStringLiteral("memo")).toString();
            if (f.contains(QStringLiteral("callbackNeeded")))
                r.callbackNeeded = f.value(QStringLiteral("callbackNeeded")).toBool();
            if (f.contains(QStringLiteral("callbackDone")))
                r.callbackDone = f.value(QStringLiteral("callbackDone")).toBool();
            calls.append(r);
            ids.append(JsonFields::uuidText(r.id));
        }
        store().setCalls(calls);
        return ids;
    }
    // A stored row by id: memo (null for none), callbackNeeded, callbackDone (null for none).
    Q_INVOKABLE QVariantMap storedCall(const QString& id) const
    {
        for (const CallRecord& r : const_cast<HistoryPageSetup*>(this)->store().calls()) {
            if (JsonFields::uuidText(r.id).compare(id, Qt::CaseInsensitive) != 0)
                continue;
            return {
                {QStringLiteral("memo"), r.memo ? QVariant(*r.memo) : QVariant()},
                {QStringLiteral("callbackNeeded"), r.callbackNeeded ? QVariant(*r.callbackNeeded) : QVariant()},
                {QStringLiteral("callbackDone"), r.callbackDone ? QVariant(*r.callbackDone) : QVariant()},
            };
        }
        return {};
    }
    Q_INVOKABLE void addContact(const QString& first, const QString& last, const QString& phone)
    {
        Contact c;
        c.firstName = first;
        c.lastName = last;
        c.phone = phone;
        QList<Contact> list = store().contacts();
        list.append(c);
        store().setContacts(list);
    }
    Q_INVOKABLE void clearContacts() { store().setContacts({}); }
    Q_INVOKABLE QStringList blockedNumbers()
    {
        QStringList numbers;
        for (const BlockedNumber& b : store().blockedNumbers())
            numbers.append(b.number + u'|' + b.label);
        return numbers;
    }
    Q_INVOKABLE void clearBlockedNumbers() { store().setBlockedNumbers({}); }
    Q_INVOKABLE double historySeenAt() { return store().historySeenAt().sinceUnixEpoch(); }
    Q_INVOKABLE double now() { return store().now().sinceUnixEpoch(); }
    Q_INVOKABLE void setHistorySeenMinutesAgo(double minutes) { store().setHistorySeenAt(store().now() - 60 * minutes); }
    // A missed call at the front, as the phone controller writes one.
    Q_INVOKABLE void insertMissedCall(const QString& number)
    {
        CallRecord r;
        r.number = number;
        r.direction = CallDirection::missed;
        r.startedAt = store().now();
        store().insertCall(r);
    }

    // The router's call list: maps with id, number, name, direction, rejected, device,
    // minutesAgo, duration.
    Q_INVOKABLE void setRouterCalls(const QVariantList& rows)
    {
        QList<BoxCall> calls;
        for (const QVariant& entry : rows) {
            const QVariantMap f = entry.toMap();
            BoxCall c;
            c.id = f.value(QStringLiteral("id")).toString();
            c.number = f.value(QStringLiteral("number")).toString();
            c.name = f.value(QStringLiteral("name")).toString();
            c.direction = directionOf(f.value(QStringLiteral("direction"), QStringLiteral("incoming")));
            c.rejected = f.value(QStringLiteral("rejected")).toBool();
            c.device = f.value(QStringLiteral("device")).toString();
            c.date = store().now() - 60 * f.value(QStringLiteral("minutesAgo"), 1).toDouble();
            c.duration = f.value(QStringLiteral("duration")).toDouble();
            calls.append(c);
        }
        FritzBoxSyncTestPeer::setCalls(fritzBox(), calls);
    }
    Q_INVOKABLE void setRouterSyncing(bool on) { FritzBoxSyncTestPeer::setSyncing(fritzBox(), on); }
    Q_INVOKABLE void setRouterError(const QString& text)
    {
        FritzBoxSyncTestPeer::setLastError(fritzBox(), text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    }

    // The save dialog answers with this path; an empty one cancels.
    Q_INVOKABLE void answerSaveDialog(const QString& path)
    {
        chooser_->answer = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
    Q_INVOKABLE QStringList savesOffered() const { return chooser_->offered; }
    // A fresh folder of this test run.
    Q_INVOKABLE QString makeFolder(const QString& name)
    {
        const QString path = QDir(dataFolder()).filePath(QStringLiteral("export/") + name);
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }
    // Takes the write rights of a folder away (also from root) until unlockFolder().
    Q_INVOKABLE void lockFolder(const QString& path)
    {
        enforced_ = std::make_unique<EnforcedFilePermissions>();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        locked_ = path;
    }
    Q_INVOKABLE void unlockFolder()
    {
        if (!locked_.isEmpty())
            QFile::setPermissions(locked_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        locked_.clear();
        enforced_.reset();
    }
    Q_INVOKABLE QStringList folderEntries(const QString& path) const
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // A file's bytes as text, with the byte-order mark as "<BOM>" and CR LF as "\n".
    Q_INVOKABLE QString fileText(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<nicht lesbar>");
        QByteArray bytes = file.readAll();
        QString text;
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            text = QStringLiteral("<BOM>");
            bytes.remove(0, 3);
        }
        return text + QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    // The program is the active application, or not; null follows the application again.
    Q_INVOKABLE void setApplicationActive(const QVariant& active)
    {
        ApplicationActivity::instance()->setOverride(active.isNull() ? std::nullopt : std::optional<bool>(active.toBool()));
    }

protected:
    void sharedObjectsMade() override
    {
        app_ = std::make_unique<ReziziRizaApp>(ReziziRizaApp::Objects{&store(), &phone(), &fritzBox(), &theme()},
                                               QDBusConnection(QStringLiteral("none")),
                                               [](bool dark, const QColor& accent) {
                                                   return dark ? AppPalette::dark(accent) : AppPalette::light(accent);
                                               });
        HistoryExport::setChooser(chooser_);
    }

private:
    std::unique_ptr<ReziziRizaApp> app_;
    std::shared_ptr<AnsweringChooser> chooser_ = std::make_shared<AnsweringChooser>();
    std::unique_ptr<EnforcedFilePermissions> enforced_;
    QString locked_;
};

} // namespace rz::test

QUICK_TEST_MAIN_WITH_SETUP(ui_history, rz::test::HistoryPageSetup)

#include "HistoryQuickTest.moc"
