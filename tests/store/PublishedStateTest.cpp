// What QML binds to: list models with their derived roles and change reports, property
// notifications, and settings written back field by field.
#include "RecordBuilders.h"
#include "StoreFixture.h"

#include "store/files/JsonFields.h"
#include "store/models/RecordListModel.h"

#include <QAbstractListModel>
#include <QJsonArray>

namespace rz {
namespace published_state_test {

using test::missedCall;
using test::StoreTest;

// Finds the role by its name, as a QML delegate does, and reads it in the first column. An unknown
// name gives -1, which fails the test but does not stop it, so the call still returns a value.
QVariant roleValue(QAbstractListModel* model, int row, const char* role)
{
    int key = model->roleNames().key(QByteArray(role), -1);
    EXPECT_GE(key, 0) << role;
    return model->data(model->index(row), key);
}

TEST_F(StoreTest, HistoryRowsShowTheNameFoundNowAndFollowContactAndBlockChanges)
{
    auto store = makeStore();
    // The sample contacts are removed so that no title can come from a contact before Ida is
    // added.
    store->setContacts({});
    CallRecord old = missedCall(QStringLiteral("030 1234"), clock);
    old.contactName = QStringLiteral("Alter Name");
    store->setCalls({old, missedCall(QStringLiteral("anonymous"), clock), missedCall(QStringLiteral("040 9"), clock)});
    QAbstractListModel* calls = store->history()->callsModel();
    EXPECT_EQ(calls->rowCount(), 3);
    // Without a matching contact the title is the name stored with the call, then "Unbekannt" for
    // an anonymous caller, and otherwise the number itself.
    EXPECT_EQ(roleValue(calls, 0, "title").toString(), "Alter Name");
    EXPECT_EQ(roleValue(calls, 1, "title").toString(), "Unbekannt");
    EXPECT_EQ(roleValue(calls, 2, "title").toString(), "040 9");
    EXPECT_EQ(roleValue(calls, 0, "direction").toString(), "missed");
    EXPECT_FALSE(roleValue(calls, 0, "hasMemo").toBool());

    int changes = 0;
    QObject::connect(calls, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    Contact ida;
    ida.firstName = QStringLiteral("Ida");
    ida.phone = QStringLiteral("+49 30 1234");
    // "+49 30 1234" and "030 1234" are the same number once normalised. The contact found now wins
    // over the stored "Alter Name", and the calls model must announce it although no call changed.
    store->upsert(ida);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(roleValue(calls, 0, "title").toString(), "Ida");

    changes = 0;
    // Blocked without the space, the number still has to match the row "040 9".
    store->addBlocked(QStringLiteral("0409"), QString());
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(roleValue(calls, 2, "isBlocked").toBool());
}

// A view can keep its position and delegates on an insert or remove, but a reset makes it start
// over. So the model must report the exact row.
TEST_F(StoreTest, ANewHistoryRowIsReportedAsOneInsertedRow)
{
    auto store = makeStore();
    store->setCalls({missedCall(QStringLiteral("1"), clock), missedCall(QStringLiteral("2"), clock)});
    QAbstractListModel* calls = store->history()->callsModel();
    int inserted = -1;
    int resets = 0;
    QObject::connect(calls, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int) { inserted = first; });
    QObject::connect(calls, &QAbstractItemModel::modelReset, [&] { ++resets; });
    int countChanges = 0;
    QObject::connect(qobject_cast<RecordListModel*>(calls), &RecordListModel::countChanged, [&] { ++countChanges; });

    store->insertCall(missedCall(QStringLiteral("3"), clock));
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(countChanges, 1);
    EXPECT_EQ(roleValue(calls, 0, "number").toString(), "3");
    EXPECT_EQ(calls->property("count").toInt(), 3);

    int removed = -1;
    QObject::connect(calls, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int) { removed = first; });
    QList<CallRecord> rows = store->calls();
    // The rows are 3, 1, 2, and the copy loses its middle one. The store receives a whole new
    // list, yet the model has to work out that only row 1 went away.
    rows.removeAt(1);
    store->setCalls(rows);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(resets, 0);
}

TEST_F(StoreTest, PropertiesNotifyOnlyWhenTheValueChanges)
{
    auto store = makeStore();
    int switches = 0;
    int settings = 0;
    int any = 0;
    QObject::connect(store->mailbox(), &VoiceMailbox::transcribeMessagesChanged, [&] { ++switches; });
    QObject::connect(store->settings(), &StoreSettings::announcementSettingsChanged, [&] { ++settings; });
    QObject::connect(store.get(), &PhoneStore::storeChanged, [&] { ++any; });

    // Reached through the property as QML does it, so the binding path is tested along with the
    // setter.
    QObject* messages = store->property("messages").value<QObject*>();
    messages->setProperty("transcribeMessages", true);  // already on
    EXPECT_EQ(switches, 0);
    messages->setProperty("transcribeMessages", false);
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(reloadedPreferences().boolValue(QStringLiteral("transcribeMessages")), false);

    store->setAnnouncementSettings(AnnouncementSettings());
    EXPECT_EQ(settings, 0);
    // An equal value is still written, as every assignment is.
    EXPECT_TRUE(reloadedPreferences().objectValue(QStringLiteral("announcementSettings")).has_value());
    // Only the real switch change counts. Neither the repeated true nor the equal settings
    // announce anything, although the latter are written.
    EXPECT_EQ(any, 1);
}

TEST_F(StoreTest, QmlOperationsTakeIdsAsText)
{
    auto store = makeStore();
    Contact box;
    box.firstName = QStringLiteral("Box");
    box.phone = QStringLiteral("040 123");
    box.boxIdentifier = QStringLiteral("7");
    store->setBoxContacts({box});
    ContactBook* contacts = store->contactBook();
    // The import returns the id of the new app contact, which is appended behind the three
    // samples.
    QString id = contacts->importToApp(JsonFields::uuidText(box.id), true);
    EXPECT_EQ(store->contacts().size(), 4);
    EXPECT_EQ(JsonFields::uuidText(store->contacts().last().id), id);

    // A known id edits that contact instead of adding one, so the same id comes back and the row
    // stays last.
    QString saved = contacts->saveContact({{"id", id}, {"notes", "Kunde"}, {"isVip", true}});
    EXPECT_EQ(saved, id);
    EXPECT_EQ(store->contacts().last().notes, "Kunde");
    EXPECT_TRUE(store->contacts().last().isVip());
    EXPECT_EQ(contacts->vipsModel()->rowCount(), 1);
    EXPECT_EQ(contacts->lookup(QStringLiteral("+49 40 123")).value("displayName").toString(), "Box");
    // "12" is part of the number but finds nothing, so the lookup does not accept just any
    // fragment.
    EXPECT_TRUE(contacts->lookup(QStringLiteral("12")).isEmpty());

    // Text that is no id is ignored, while the lower-case form of a real one is accepted. Falling
    // from 4 to 3 shows that exactly one call deleted something.
    contacts->deleteContact(QStringLiteral("not an id"));
    contacts->deleteContact(id.toLower());
    EXPECT_EQ(store->contacts().size(), 3);

    store->setCalls({missedCall(QStringLiteral("030 1"), clock)});
    QString callId = JsonFields::uuidText(store->calls()[0].id);
    CallHistory* history = store->history();
    // The flag asks for a callback and puts the call on the open list; marking it done takes it
    // off again.
    history->updateCall(callId, QStringLiteral("Notiz"), true);
    EXPECT_EQ(history->openCallbacksModel()->rowCount(), 1);
    history->setCallbackDone(callId, true);
    EXPECT_EQ(history->openCallbacksModel()->rowCount(), 0);
    // The unknown id is passed over, and the known call still gets its row, ended by CR and LF.
    EXPECT_TRUE(history->csvForCalls({callId, QStringLiteral("unknown")}).contains(QStringLiteral(";Notiz;erledigt\r\n")));
}

TEST_F(StoreTest, TheAnonymousNumberTestIsCallableByName)
{
    // QML reaches an invokable through the meta-object by its name, as here.
    auto store = makeStore();
    for (const auto& [number, anonymous] : {std::pair{"  Unbekannt ", true}, std::pair{"*#", true}, std::pair{"030 1", false}}) {
        // Starting from the opposite answer makes the check fail if the call never writes its
        // result.
        bool result = !anonymous;
        ASSERT_TRUE(QMetaObject::invokeMethod(store.get(), "isAnonymous", Q_RETURN_ARG(bool, result),
                                              Q_ARG(QString, QString::fromUtf8(number))));
        EXPECT_EQ(result, anonymous) << number;
    }
}

} // namespace published_state_test
} // namespace rz
