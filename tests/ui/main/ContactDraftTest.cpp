// The contact editor's draft on a real store, with system contacts that record every write.
#include "ui/main/ContactDraft.h"

#include "RecordingSystemContacts.h"
#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "support/TempDir.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/QStringPrinting.h"
#include "support/qt/XdgSandbox.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace rz {
namespace contact_draft_test {

// Drives a ContactDraft through start, edit and save against a real PhoneStore, then compares the
// store's contacts and the recorded system writes with the draft's own contact. The store, the
// preferences and the recorder belong to the fixture, and makeStore can open another store on the
// same directory. A save changes the store at once, but the write to the system contacts arrives
// later, so the tests run the event loop before they look at the recorder. Contacts are set before
// a draft starts, because startEditing looks up its id in the store.
class ContactDraftTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so jobs still in the global pool get up to
    // five seconds to finish while the store and the temporary folder exist.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(5000); }

    std::unique_ptr<PhoneStore> makeStore()
    {
        if (store)
            store->flush();
        PhoneStore::Environment environment;
        environment.directory = PhoneStore::directory(false);
        environment.preferences = &preferences;
        environment.temporaryFolder = QString::fromStdString(temporary.path().string());
        // The lambda ignores its argument and hands out the same shared recorder, so a store made
        // later in a test records into the same list.
        environment.appleContacts = [this](const QString&) { return systemContacts; };
        return std::make_unique<PhoneStore>(std::move(environment));
    }

    static Contact contact(const QString& first, const QString& last, const QString& phone)
    {
        Contact c;
        c.firstName = first;
        c.lastName = last;
        c.phone = phone;
        return c;
    }

    // Members are built from top to bottom: the sandbox stands before the preferences path and the
    // store directory are worked out, and the store comes last because makeStore uses the folder,
    // the preferences and the recorder. Destruction runs the other way, so the store goes while
    // the preferences it points to still exist. Keep this order.
    test::XdgSandbox xdg;
    test::TempDir temporary{"rz-draft"};
    Preferences preferences{Preferences::domainPath(Preferences::standardDomain())};
    std::shared_ptr<test::RecordingSystemContacts> systemContacts = std::make_shared<test::RecordingSystemContacts>();
    std::unique_ptr<PhoneStore> store = makeStore();
};

// The editor's cases, each from a store holding Anna (VIP none) and Bernd (VIP, linked to a
// card): how the draft starts, what the user does, and what the store and the system
// contacts hold afterwards.
TEST_F(ContactDraftTest, EditorCases)
{
    const Contact anna = contact("Anna", "Alt", "030 111");
    Contact bernd = contact("Bernd", "Brandt", "030 222");
    bernd.vip = true;
    // This identifier alone decides which hint Bernd's case expects: the text for a linked contact
    // instead of the one for a contact that will be added.
    bernd.linkedAppleIdentifier = QStringLiteral("karte-bernd");
    bernd.phoneLabel = QStringLiteral("Arbeit");

    struct Case {
        const char* name;
        bool saveToSystem;
        std::optional<Contact> editing;  // none: a new contact
        // Read only when `editing` is none. The editing case that passes "ignored" therefore never
        // hands that text to the draft.
        QString requestNumber;
        std::function<void(ContactDraft&)> edit;
        // Expected both from canSave() before saving and from save() itself, so a refused save
        // must also report false.
        bool canSave;
        QString hint;
        // What the own contacts hold afterwards, when it was saved; none: unchanged.
        std::function<QList<Contact>(const ContactDraft&)> expected;
        // The system contacts' write: none when nothing was written; else the number before.
        std::optional<std::optional<QString>> previousPhone;
    };
    const QString added = QStringLiteral("Wird auch in den Systemkontakten gespeichert");
    const QString linked = QStringLiteral("Mit den Systemkontakten verknüpft – Änderungen werden übernommen");
    // An empty function, which tests as false in the loop below and so selects the comparison with
    // the untouched pair of Anna and Bernd.
    auto unchanged = std::function<QList<Contact>(const ContactDraft&)>();
    // These builders take the draft because a new contact's id is known only there. They also fix
    // the row: a new contact goes to the end, an edited one stays where it was.
    auto appended = [&](const ContactDraft& draft) { return QList<Contact>{anna, bernd, draft.contact()}; };
    auto replacedAnna = [&](const ContactDraft& draft) { return QList<Contact>{draft.contact(), bernd}; };
    auto replacedBernd = [&](const ContactDraft& draft) { return QList<Contact>{anna, draft.contact()}; };

    // In the last column std::nullopt leaves the outer optional empty, so no write may happen.
    // std::optional<QString>() fills the outer one with an empty inner one: a write is expected,
    // but without a previous number. The case that changes "030 111" to "030 112" expects "030
    // 111" there.
    const Case cases[] = {
        {"a new contact without a number cannot be saved", false, std::nullopt, "", nullptr, false, "", unchanged,
         std::nullopt},
        {"any character makes it savable", false, std::nullopt, "", [](ContactDraft& d) { d.setPhone("x"); }, true, "",
         appended, std::nullopt},
        {"blanks and tabs only are no number", false, std::nullopt, "", [](ContactDraft& d) { d.setPhone(" \t  "); },
         false, "", unchanged, std::nullopt},
        {"a number with blanks around is stored with them", false, std::nullopt, " 030 999 ", nullptr, true, "",
         appended, std::nullopt},
        {"no name is needed", false, std::nullopt, "0151 5", nullptr, true, "", appended, std::nullopt},
        {"editing keeps the id and the place", false, anna, "ignored",
         [](ContactDraft& d) { d.setLastName("Neu"); }, true, "", replacedAnna, std::nullopt},
        {"VIP none stays none when untouched", false, anna, "", [](ContactDraft& d) { d.setFirstName("Anne"); }, true,
         "", replacedAnna, std::nullopt},
        {"VIP on and off again stays none", false, anna, "",
         [](ContactDraft& d) {
             d.setVip(true);
             d.setVip(false);
         },
         true, "", replacedAnna, std::nullopt},
        {"VIP off stores none, never false", false, bernd, "", [](ContactDraft& d) { d.setVip(false); }, true, "",
         replacedBernd, std::nullopt},
        {"a new contact goes to the system contacts without a number before", true, std::nullopt, "040 1", nullptr,
         true, added, appended, std::optional<QString>()},
        {"a changed number goes there with the number before the edit", true, anna, "",
         [](ContactDraft& d) { d.setPhone("030 112"); }, true, added, replacedAnna, std::optional<QString>("030 111")},
        {"a linked contact says so", true, bernd, "", nullptr, true, linked, replacedBernd,
         std::optional<QString>("030 222")},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->setContacts({anna, bernd});
        store->setSaveToAppleContacts(c.saveToSystem);
        // The recorder keeps its writes across the cases, so each case compares with the count at
        // its start instead of with zero.
        const size_t writesBefore = systemContacts->writes().size();

        ContactDraft draft;
        draft.setStore(store.get());
        if (c.editing) {
            ASSERT_TRUE(draft.startEditing(JsonFields::uuidText(c.editing->id)));
            EXPECT_FALSE(draft.isNew());
            EXPECT_EQ(draft.title(), "Kontakt bearbeiten");
            EXPECT_EQ(draft.contact(), *c.editing);
        } else {
            draft.startNew(c.requestNumber);
            EXPECT_TRUE(draft.isNew());
            EXPECT_EQ(draft.title(), "Neuer Kontakt");
            EXPECT_EQ(draft.phone(), c.requestNumber);
            // vip() answers a plain false even though the contact holds no value at all. The next
            // line checks that difference, since the getter alone cannot show it.
            EXPECT_FALSE(draft.vip());
            EXPECT_FALSE(draft.contact().vip.has_value());
        }
        if (c.edit)
            c.edit(draft);
        EXPECT_EQ(draft.canSave(), c.canSave);
        EXPECT_EQ(draft.systemContactsHint(), c.hint);

        EXPECT_EQ(draft.save(), c.canSave);
        if (c.expected) {
            // Built after save(), so it reflects the draft's final contact.
            const QList<Contact> expected = c.expected(draft);
            EXPECT_EQ(store->contacts().size(), expected.size());
            // A wrong size does not stop the test, so the smaller of both sizes keeps the index
            // inside both lists.
            for (qsizetype i = 0; i < std::min(expected.size(), store->contacts().size()); ++i) {
                // The system contacts' answer may have linked the saved contact meanwhile.
                Contact stored = store->contacts()[i];
                if (c.saveToSystem && stored.id == draft.contact().id)
                    stored.linkedAppleIdentifier = draft.contact().linkedAppleIdentifier;
                EXPECT_EQ(stored, expected[i]) << "row " << i;
            }
            // The expected rows come from the draft itself, so a false held by both the draft and
            // the store would pass the comparison above. This loop catches it: VIP may be true or
            // absent, but not false.
            for (const Contact& stored : store->contacts())
                EXPECT_NE(stored.vip, std::optional<bool>(false));
        } else {
            EXPECT_EQ(store->contacts(), (QList<Contact>{anna, bernd}));
        }
        if (c.previousPhone) {
            // Must be an assertion: without a new write, back() would give an earlier case's write
            // or read an empty list.
            ASSERT_TRUE(test::processEventsUntil([&] { return systemContacts->writes().size() > writesBefore; }));
            const test::RecordingSystemContacts::Write write = systemContacts->writes().back();
            EXPECT_EQ(write.contact, draft.contact());
            EXPECT_EQ(write.previousPhone, *c.previousPhone);
            EXPECT_EQ(write.linkedIdentifier, draft.contact().linkedAppleIdentifier);
            // The store links the contact to the card it got.
            ASSERT_TRUE(test::processEventsUntil([&] { return store->appleSyncMessage().has_value(); }));
        } else {
            // There is no event to wait for when nothing should happen. The pool is drained first
            // and then the posted events are handled, so a write started by mistake has had its
            // chance to be recorded.
            QThreadPool::globalInstance()->waitForDone(2000);
            QCoreApplication::processEvents();
            EXPECT_EQ(systemContacts->writes().size(), writesBefore);
        }
        // Turns the switch off so that the next case's setContacts runs without it.
        store->setSaveToAppleContacts(false);
    }
}

TEST_F(ContactDraftTest, TheHintFollowsTheSwitchAndAnUnknownIdStartsANewContact)
{
    ContactDraft draft;
    draft.setStore(store.get());
    // Two ways to miss: a well-formed id that no contact has, and a text that is no id at all.
    // Both return false and leave the draft as a new contact.
    EXPECT_FALSE(draft.startEditing(QStringLiteral("00000000-0000-0000-0000-000000000001")));
    EXPECT_FALSE(draft.startEditing(QStringLiteral("kein Schlüssel")));
    EXPECT_TRUE(draft.isNew());
    EXPECT_EQ(draft.systemContactsHint(), "");
    // The draft is not started again between these calls, so the hint has to follow the store's
    // current switch and not a value kept from the start.
    store->setSaveToAppleContacts(true);
    EXPECT_EQ(draft.systemContactsHint(), "Wird auch in den Systemkontakten gespeichert");
    store->setSaveToAppleContacts(false);
    EXPECT_EQ(draft.systemContactsHint(), "");
}

TEST_F(ContactDraftTest, AnyTextIsStoredAndReadBackIntact)
{
    QString control;
    // Appends U+0001 to U+001F, which makes 31 characters. Zero is left out.
    for (char16_t c = 1; c < 0x20; ++c)
        control.append(QChar(c));
    // The repeated phrase is longer than needed and is then cut to exactly 102400 UTF-16 units.
    const QString notes = QString(QStringLiteral("Zeile mit \"Anführung\" und ‚Bindestrich‘ – ")).repeated(3000).left(100 * 1024);
    ContactDraft draft;
    draft.setStore(store.get());
    draft.startNew(QStringLiteral("+49 (30) 123-4 \u200E#31#"));
    draft.setFirstName(QStringLiteral("\"Zitat\" 'einfach' \\ / <b>fett</b>"));
    draft.setLastName(QStringLiteral("👍🏽 🇩🇪 é é"));  // composed and decomposed é
    draft.setEmail(QStringLiteral("שלום@example.org \u202Eabc"));
    draft.setNotes(control + notes);
    // Expects 31 + 102400 = 102431 units. Without this check, notes shortened by the setter would
    // still match after reading, because `typed` would be short as well.
    ASSERT_EQ(draft.notes().size(), control.size() + 100 * 1024);
    const Contact typed = draft.contact();
    ASSERT_TRUE(draft.save());

    // The right side runs first: makeStore flushes the old store and builds the new one while the
    // old still exists, and only then does the assignment destroy the old one. Without the flush
    // the new store could read a file that lacks the contact.
    store = makeStore();  // a fresh start reads the file
    const auto found = std::find_if(store->contacts().begin(), store->contacts().end(),
                                    [&](const Contact& c) { return c.id == typed.id; });
    ASSERT_NE(found, store->contacts().end());
    EXPECT_EQ(*found, typed);
}

} // namespace contact_draft_test
} // namespace rz
