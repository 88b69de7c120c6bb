// The system contacts: a real vCard folder read into mirror rows and written back, and the
// store's side of it (switches, access states, newest load only, pictures, messages).
#include "platform/desktop/VCardFolder.h"
#include "store/contacts/AppleContacts.h"
#include "store/contacts/VCardContacts.h"
#include "support/qt/EnforcedFilePermissions.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/ProcessEventsUntil.h"
#include "RecordBuilders.h"
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <set>

namespace rz {
namespace apple_contacts_test {

using Kind = AppleContacts::SaveOutcome::Kind;
using test::person;
using test::processEventsUntil;

const QString desktopData = QStringLiteral(RZ_SOURCE_DIR "/tests/platform/desktop/data/");

// Works on real vCard files in a contacts folder below the test's own data home, which is also
// where the store looks for them.
class ContactsFolderTest : public test::StoreTest {
protected:
    QString folder() const { return xdg.dataHome() + "/contacts"; }

    void copyFixture(const char* name)
    {
        QDir().mkpath(folder());
        ASSERT_TRUE(QFile::copy(desktopData + name, folder() + u'/' + QString::fromLatin1(name)));
        // A copy takes over the permissions of its source, so a read-only source tree would give
        // cards that cannot be written back.
        QFile::setPermissions(folder() + u'/' + QString::fromLatin1(name), QFile::ReadOwner | QFile::WriteOwner);
    }

    void writeCard(const QString& fileName, const QByteArray& text) { test::writeFile(folder() + u'/' + fileName, text); }

    QByteArray readCard(const QString& fileName) const { return test::readFile(folder() + u'/' + fileName, "<missing>"); }

    VCard onlyCard(const QString& fileName) const
    {
        QList<VCard> cards = VCard::parseAll(readCard(fileName), fileName);
        // With no card or several, an empty card is returned, so the caller's field checks fail
        // instead of an index running out of range.
        return cards.size() == 1 ? cards[0] : VCard();
    }

    std::unique_ptr<PhoneStore> shownStore()
    {
        // Set before the store is built, so that it starts its first load by itself.
        preferences().setBool("showAppleContacts", true);
        auto store = makeStore();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(processEventsUntil([&] { return !store->appleContactsLoading(); }));
        return store;
    }
};

TEST_F(ContactsFolderTest, ReadsARowPerNumberWithLabelsAndPicturesOnlyOfCardsWithNumbers)
{
    copyFixture("contacts-mixed.vcf");
    copyFixture("contacts-legacy.vcf");
    copyFixture("contacts-extra.vcf");
    // Standard output is captured around the load, since reading these cards must print nothing.
    testing::internal::CaptureStdout();
    AppleContacts::Loaded loaded = VCardContacts(folder()).loadAll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    ASSERT_EQ(loaded.contacts.size(), 10);
    // One card gives a row for each of its numbers, and these rows share the card's identifier, so
    // they are grouped by it before checking.
    QHash<QString, QList<Contact>> byCard;
    for (const Contact& row : loaded.contacts) {
        ASSERT_TRUE(row.appleIdentifier);
        byCard[*row.appleIdentifier].append(row);
        EXPECT_TRUE(row.notes.isEmpty());
        // A row read from a card must carry none of the marks that belong to own contacts or
        // router contacts.
        EXPECT_FALSE(row.linkedAppleIdentifier || row.vip || row.boxIdentifier || row.favorite);
    }
    QList<Contact> hans = byCard.value("3B7F0C2E-1111-4A4A-9C9C-ABCDEF012345");
    ASSERT_EQ(hans.size(), 4);
    // Rows of the same card still need ids of their own, though name and address are repeated in
    // each.
    EXPECT_NE(hans[0].id, hans[1].id);
    EXPECT_EQ(hans[1].firstName, "Hans-Jürgen");
    EXPECT_EQ(hans[1].email, "hans@example.org");
    EXPECT_EQ(hans[2].phoneLabel, "Fax privat");

    // Here the file name itself serves as identifier; further down, a card in a file of several is
    // found by the file name with "#2".
    QList<Contact> company = byCard.value("contacts-extra.vcf");
    ASSERT_EQ(company.size(), 1) << "the blank number gives no row";
    EXPECT_EQ(company[0].firstName, "Stadtwerke Nord");
    EXPECT_EQ(company[0].lastName, "");
    EXPECT_EQ(byCard.value("contacts-legacy.vcf#2").value(0).phoneLabel, std::nullopt);

    // Compared as sets, because a hash has no fixed order of keys.
    EXPECT_EQ(QSet<QString>(loaded.thumbnails.keyBegin(), loaded.thumbnails.keyEnd()),
              QSet<QString>({"3B7F0C2E-1111-4A4A-9C9C-ABCDEF012345", "urn:uuid:5a1c0d3e-2222-4b4b-8d8d-0123456789ab"}))
        << "the card without numbers has a picture but no entry";
    // In the order of family names, an organisation by its name.
    auto position = [&](const QString& name) {
        for (qsizetype i = 0; i < loaded.contacts.size(); ++i) {
            // An organisation has its name in firstName and an empty lastName, so both fields are
            // tried.
            if (loaded.contacts[i].lastName == name || loaded.contacts[i].firstName == name)
                return i;
        }
        return qsizetype(-1);
    };
    EXPECT_LT(position("Müller"), position("Schröder-Weißenbach"));
    EXPECT_LT(position("Schröder-Weißenbach"), position("Stadtwerke Nord"));
}

TEST_F(ContactsFolderTest, SavingCreatesUpdatesOrLinksTheCard)
{
    QDir().mkpath(folder());
    VCardContacts contacts(folder());

    Contact erika = person("Erika", "Muster", " 0151 1234567 ", "erika@example.org");
    // The second argument is the card the contact is linked to, the third the number it had before
    // the edit; a new contact has neither.
    AppleContacts::SaveResult created = contacts.save(erika, std::nullopt, std::nullopt);
    ASSERT_TRUE(created.outcome) << created.failure.toStdString();
    EXPECT_EQ(created.outcome->kind, Kind::created);
    // The new card's file is named after the identifier that save() returns, which is also the UID
    // inside it.
    QString file = created.outcome->identifier + ".vcf";
    VCard card = onlyCard(file);
    EXPECT_EQ(card.uid(), created.outcome->identifier);
    EXPECT_EQ(card.givenName(), "Erika");
    ASSERT_EQ(card.phones().size(), 1);
    EXPECT_EQ(card.phones()[0].number, "0151 1234567") << "written as typed, trimmed";
    EXPECT_EQ(card.phones()[0].label, "Mobil");

    // The same number in another form leaves the numbers alone; a known address in other
    // letters is not added again.
    erika.phone = "+49 151 1234567";
    erika.email = "ERIKA@example.org";
    erika.lastName = "Muster-Neu";
    // The contact now says +49 151 1234567 and the card 0151 1234567. Both are the same number, so
    // only the name may change and the card keeps one number.
    AppleContacts::SaveResult updated = contacts.save(erika, created.outcome->identifier, "0151 1234567");
    ASSERT_TRUE(updated.outcome);
    EXPECT_EQ(updated.outcome->kind, Kind::updated);
    card = onlyCard(file);
    EXPECT_EQ(card.familyName(), "Muster-Neu");
    EXPECT_EQ(card.formattedName(), "Erika Muster-Neu");
    EXPECT_EQ(card.phones().size(), 1);
    EXPECT_EQ(card.emails().size(), 1);

    // A changed number replaces the previous one and keeps its label.
    erika.phone = "0160 7654321";
    // The previous number is given in its international form though the card holds the national
    // one; it must still be found, or the new number would be added beside it.
    contacts.save(erika, created.outcome->identifier, "+49 151 1234567");
    card = onlyCard(file);
    ASSERT_EQ(card.phones().size(), 1);
    EXPECT_EQ(card.phones()[0].number, "0160 7654321");
    EXPECT_EQ(card.phones()[0].label, "Mobil");

    // A number the card never had is added with its label.
    erika.phone = "030 5550123";
    // 0170 0000000 is not on the card, so there is nothing to replace: 0160 7654321 stays first
    // and 030 5550123 becomes the second number.
    contacts.save(erika, created.outcome->identifier, "0170 0000000");
    card = onlyCard(file);
    ASSERT_EQ(card.phones().size(), 2);
    EXPECT_EQ(card.phones()[1].label, "Privat");

    // A link to a card that is gone, for a number another card has: linked, nothing written.
    QByteArray before = readCard(file);
    // +49 30 5550123 is the 030 5550123 that the step before added to Erika's card, so the result
    // names her card although the contact has another name.
    AppleContacts::SaveResult linked = contacts.save(person("Jemand", "Anders", "+49 30 5550123"), "GONE", std::nullopt);
    ASSERT_TRUE(linked.outcome);
    EXPECT_EQ(linked.outcome->kind, Kind::linkedExisting);
    EXPECT_EQ(linked.outcome->identifier, created.outcome->identifier);
    // The whole file is compared byte by byte, so even a rewrite with equal fields but another
    // layout would be noticed.
    EXPECT_EQ(readCard(file), before);

    // Names only.
    AppleContacts::SaveResult bare = contacts.save(person("Nur", "Name", ""), std::nullopt, std::nullopt);
    ASSERT_TRUE(bare.outcome);
    VCard names = onlyCard(bare.outcome->identifier + ".vcf");
    EXPECT_EQ(names.formattedName(), "Nur Name");
    EXPECT_TRUE(names.phones().isEmpty());
    EXPECT_TRUE(names.emails().isEmpty());
}

TEST_F(ContactsFolderTest, AnOrganisationCardKeepsItsFormAndMissingAccessIsNamed)
{
    copyFixture("contacts-extra.vcf");
    VCardContacts contacts(folder());
    // A contact without a name must not empty the organisation's name or turn the card into a
    // person's.
    AppleContacts::SaveResult same = contacts.save(person("", "", "040 5550004"), "contacts-extra.vcf", std::nullopt);
    ASSERT_TRUE(same.outcome);
    QList<VCard> cards = VCard::parseAll(readCard("contacts-extra.vcf"), "x");
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].organization(), "Stadtwerke Nord");
    EXPECT_EQ(cards[0].givenName(), "");
    EXPECT_EQ(cards[1].formattedName(), "Nummer Ohne") << "the other card of the file stays";

    // First and last name are joined into the organisation's name, "Stadtwerke" and "Süd" giving
    // "Stadtwerke Süd".
    contacts.save(person("Stadtwerke", "Süd", "040 5550004"), "contacts-extra.vcf", std::nullopt);
    cards = VCard::parseAll(readCard("contacts-extra.vcf"), "x");
    EXPECT_EQ(cards[0].organization(), "Stadtwerke Süd");
    EXPECT_EQ(cards[0].formattedName(), "Stadtwerke Süd");

    // Saving into a folder that does not exist is refused with the text for missing access and
    // gives no outcome.
    AppleContacts::SaveResult refused = VCardContacts(folder() + "/fehlt").save(person("A", "B", "030 1"), {}, {});
    EXPECT_FALSE(refused.outcome);
    EXPECT_EQ(refused.failure, AppleContacts::notAuthorizedText());
}

TEST_F(ContactsFolderTest, TheMirrorFollowsTheSwitchAndChangesInTheFolder)
{
    copyFixture("contacts-mixed.vcf");
    auto store = shownStore();
    EXPECT_EQ(store->appleContactsStatus(), "erlaubt");
    EXPECT_EQ(store->appleContacts().size(), 6);
    ASSERT_TRUE(store->contact("0171 9876543"));
    EXPECT_EQ(store->contact("0171 9876543")->lastName, "Ångström");

    // Nothing asks the store to reload here: it has to notice the new file in its folder by
    // itself.
    writeCard("neu.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Neu Hinzu\r\nN:Hinzu;Neu;;;\r\nTEL:0511 5550999\r\nEND:VCARD\r\n");
    EXPECT_TRUE(processEventsUntil([&] { return store->contact("0511 5550999").has_value(); }))
        << "the change was not seen";

    // An edit in place is seen too.
    writeCard("neu.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Neu Hinzu\r\nN:Hinzu;Neu;;;\r\nTEL:0511 5550888\r\nEND:VCARD\r\n");
    EXPECT_TRUE(processEventsUntil([&] { return store->contact("0511 5550888").has_value(); }));

    store->setShowAppleContacts(false);
    EXPECT_TRUE(store->appleContacts().isEmpty());
    EXPECT_FALSE(store->contact("0171 9876543"));
    // The generation counts the loads started, so an unchanged value proves that the reload was
    // ignored and not just slow.
    int generation = store->loadGeneration();
    store->reloadAppleContacts();
    EXPECT_EQ(store->loadGeneration(), generation) << "no load while the switch is off";

    store->setShowAppleContacts(true);
    // Checked before any event is processed: the load begins within the call that turns the switch
    // on.
    EXPECT_TRUE(store->appleContactsLoading());
    // Seven rows are the six of the copied file and the one of neu.vcf, which was written while
    // the mirror was on.
    EXPECT_TRUE(
        processEventsUntil([&] { return store->appleContacts().size() == 7 && !store->appleContactsLoading(); }));
}

TEST_F(ContactsFolderTest, AMissingFolderIsMadeWhenAskedAndAFolderWithoutRightsEmptiesTheMirror)
{
    auto store = makeStore();
    EXPECT_EQ(store->appleContactsStatus(), "noch nicht gefragt");
    EXPECT_FALSE(QFileInfo::exists(folder())) << "nothing is made before the user switches";

    store->setShowAppleContacts(true);
    // Access is granted and the first load started once the folder has been made, which needs the
    // event loop to run.
    EXPECT_TRUE(processEventsUntil(
        [&] { return store->appleContactsStatus() == "erlaubt" && store->loadGeneration() == 1; }));
    copyFixture("contacts-legacy.vcf");
    EXPECT_TRUE(processEventsUntil([&] { return store->appleContacts().size() == 3; }));

    // The folder can still be read and entered but not written to, and that alone must count as
    // refused access.
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner);
    {
        test::EnforcedFilePermissions enforced;
        int generation = store->loadGeneration();
        store->reloadAppleContacts();
        // Status and mirror are checked straight after the call, with no events processed: a
        // refusal takes effect at once and starts no load.
        EXPECT_EQ(store->appleContactsStatus(), "VERWEIGERT");
        EXPECT_TRUE(store->appleContacts().isEmpty());
        EXPECT_EQ(store->loadGeneration(), generation);

        store->syncToApple(person("Max", "Beispiel", "0151 1"), std::nullopt);
        EXPECT_EQ(store->appleSyncMessage(), AppleContacts::notAuthorizedText());
        EXPECT_EQ(store->contactsError(), AppleContacts::notAuthorizedText());
    }
    // The write permission is given back because files in a folder without it cannot be deleted.
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ContactsFolderTest, WritingBackPublishesTheOutcomeAndLinksTheOwnContact)
{
    copyFixture("contacts-extra.vcf");
    // The switch for saving is set without the one for showing, as writing back must not depend on
    // the mirror being shown.
    preferences().setBool("saveToAppleContacts", true);
    auto store = makeStore();

    QString id = store->contactBook()->saveContact({{"firstName", "Erika"}, {"lastName", "Muster"}, {"phone", "0151 2223334"}});
    // The card is written after saveContact() has returned, so the message has to be waited for.
    ASSERT_TRUE(processEventsUntil([&] { return store->appleSyncMessage().has_value(); }));
    EXPECT_EQ(store->appleSyncMessage(), "Erika Muster: In „Systemkontakte“ neu angelegt.");
    std::optional<QString> link = store->contacts().last().linkedAppleIdentifier;
    ASSERT_TRUE(link);
    // A link held in memory alone would be lost on the next start, and a later save could not find
    // its card by it.
    EXPECT_TRUE(readData("contacts.json").contains(link->toUtf8())) << "the link is kept";
    EXPECT_EQ(onlyCard(*link + ".vcf").phones().value(0).number, "0151 2223334");

    // Just the id and the new number are passed; the message still says "Erika Muster", so fields
    // left out keep their values.
    store->contactBook()->saveContact({{"id", id}, {"phone", "0151 9998887"}});
    ASSERT_TRUE(processEventsUntil(
        [&] { return store->appleSyncMessage() == "Erika Muster: In „Systemkontakte“ aktualisiert."; }));
    EXPECT_EQ(onlyCard(*link + ".vcf").phones().value(0).number, "0151 9998887");

    store->contactBook()->saveContact({{"firstName", "Stadt"}, {"lastName", "Werke"}, {"phone", "040 5550004"}});
    // The message of the previous save is still set, so waiting for any message would end at once;
    // the name at its start tells the new one apart.
    ASSERT_TRUE(processEventsUntil([&] { return store->appleSyncMessage()->startsWith("Stadt Werke: "); }));
    EXPECT_EQ(store->appleSyncMessage(), "Stadt Werke: Nummer gab es in „Systemkontakte“ schon – dort nichts verändert.");
    // The own contact is linked to the card that already had the number, though that card belongs
    // to an organisation with another name.
    EXPECT_EQ(store->contacts().last().linkedAppleIdentifier, "contacts-extra.vcf");
    EXPECT_FALSE(store->contactsError());
}

TEST_F(ContactsFolderTest, PicturesComeFromTheLinkedCardOrTheFirstRowWithTheNumber)
{
    copyFixture("contacts-mixed.vcf");
    auto store = shownStore();

    Contact linked = person("Eigen", "Verknüpft", "0999 1");
    // The link names the card directly, so the picture does not depend on the contact's number.
    linked.linkedAppleIdentifier = "urn:uuid:5a1c0d3e-2222-4b4b-8d8d-0123456789ab";
    ASSERT_TRUE(store->photo(linked));
    // These are the first bytes of a PNG file; in base64 the PNG signature begins with
    // iVBORw0KGgo, which the data URL below must show.
    EXPECT_TRUE(store->photo(linked)->startsWith("\x89PNG"));
    EXPECT_TRUE(store->contactBook()->photoSource(linked).startsWith("data:image/png;base64,iVBORw0KGgo"));

    // This contact has no link, so its number, written with 0049, must be matched with a card's
    // number regardless of the form.
    Contact byNumber = person("Eigen", "Nummer", "0049 30 1234567");
    ASSERT_TRUE(store->photo(byNumber));
    // A JPEG file starts with these two bytes, so this is a different picture from the linked
    // card's.
    EXPECT_TRUE(store->photo(byNumber)->startsWith("\xFF\xD8"));
    EXPECT_FALSE(store->photo(person("Kurz", "", "03")));

    store->setShowAppleContacts(false);
    EXPECT_FALSE(store->photo(linked));
    EXPECT_EQ(store->contactBook()->photoSource(linked), "");
}

// System contacts whose loads wait until the test lets each one finish, and whose access
// answer the test chooses.
class ControlledContacts : public AppleContacts {
public:
    Status status() const override { return current; }
    void requestAccess(QObject* context, std::function<void(bool)> completion) const override
    {
        ++asked;
        // Copied now, so that a test changing grant afterwards does not alter an answer already on
        // its way.
        bool granted = grant;
        if (granted)
            current = Status::authorized;
        // The answer comes from the event loop and not within the call, and Qt drops it if the
        // context object is destroyed first.
        QTimer::singleShot(0, context, [completion, granted] { completion(granted); });
    }
    Loaded loadAll() const override
    {
        // Waiting on the condition gives the mutex up, so several loads can be held here at once
        // while the test calls release().
        std::unique_lock lock(mutex);
        // Loads are numbered from 0 in the order they start, so load 0 belongs to the store's
        // generation 1.
        int load = started++;
        changed.notify_all();
        // Released numbers stay in the set, so a release that comes before its load has started is
        // not lost.
        changed.wait(lock, [&] { return released.count(load) > 0; });
        Loaded loaded;
        // The row tells which load it came from: load 1 gives the last name "1" and the number 030
        // 5550001.
        Contact row = person("Ladung", QString::number(load), "030 555000" + QString::number(load));
        row.appleIdentifier = QString::number(load);
        loaded.contacts.append(row);
        return loaded;
    }
    SaveResult save(const Contact&, const std::optional<QString>&, const std::optional<QString>&) const override
    {
        return {std::nullopt, QStringLiteral("Platte voll.")};
    }

    void release(int load)
    {
        std::lock_guard lock(mutex);
        released.insert(load);
        changed.notify_all();
    }
    // Returns as soon as that many loads have started in all, or false after five seconds, so a
    // load that does not start fails the test instead of hanging it.
    bool waitStarted(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return started >= count; });
    }

    mutable std::atomic<Status> current{Status::authorized};
    std::atomic<bool> grant{true};
    mutable std::atomic<int> asked{0};

private:
    // Guards started and released, which the loading threads and the test's thread both use.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable int started = 0;
    std::set<int> released;
};

class ControlledContactsTest : public test::StoreTest {
protected:
    std::unique_ptr<PhoneStore> storeWith(bool shown)
    {
        preferences().setBool("showAppleContacts", shown);
        PhoneStore::Environment environment;
        environment.directory = PhoneStore::directory(false);
        environment.preferences = &preferences();
        environment.now = [this] { return clock; };
        // The store gets the same object the test holds, whatever folder it asks for, so the test
        // can steer loads that are already running.
        environment.appleContacts = [this](const QString&) { return contacts; };
        return std::make_unique<PhoneStore>(std::move(environment));
    }

    void TearDown() override
    {
        // A load still held would keep its pool thread waiting for good. Eight is more than the
        // tests here start, and releasing a number that was not used does no harm.
        for (int load = 0; load < 8; ++load)
            contacts->release(load);
        QThreadPool::globalInstance()->waitForDone(5000);
    }

    std::shared_ptr<ControlledContacts> contacts = std::make_shared<ControlledContacts>();
};

TEST_F(ControlledContactsTest, OnlyTheNewestLoadIsAppliedWhicheverFinishesFirst)
{
    // Each load is let start before the next, so that loads are numbered as generations.
    auto store = storeWith(true);
    ASSERT_TRUE(contacts->waitStarted(1));
    store->reloadAppleContacts();
    ASSERT_TRUE(contacts->waitStarted(2));
    ASSERT_EQ(store->loadGeneration(), 2);

    // The older load ends first: dropped, still loading.
    contacts->release(0);
    // Its task has ended, and with it handed its result to the main thread.
    ASSERT_TRUE(processEventsUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 1; }));
    // Delivers the result of the older load, so that the empty mirror below means it was dropped
    // and not that it is still on its way.
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->appleContacts().isEmpty());
    EXPECT_TRUE(store->appleContactsLoading());
    contacts->release(1);
    ASSERT_TRUE(processEventsUntil([&] { return !store->appleContactsLoading(); }));
    ASSERT_EQ(store->appleContacts().size(), 1);
    // The last name "1" shows that the row comes from the second load.
    EXPECT_EQ(store->appleContacts()[0].lastName, "1");

    // The newer load ends first: applied; the older one arriving later changes nothing.
    store->reloadAppleContacts();
    ASSERT_TRUE(contacts->waitStarted(3));
    store->reloadAppleContacts();
    ASSERT_TRUE(contacts->waitStarted(4));
    // Load 3 is the newest and is let go while load 2 is still held, the reverse of the order
    // above.
    contacts->release(3);
    ASSERT_TRUE(processEventsUntil([&] { return !store->appleContactsLoading(); }));
    EXPECT_EQ(store->appleContacts()[0].lastName, "3");
    contacts->release(2);
    // The older load must have ended before the events are processed, or its late result would not
    // be put to the test.
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->appleContacts()[0].lastName, "3");
    EXPECT_FALSE(store->appleContactsLoading());
}

TEST_F(ControlledContactsTest, AccessNotYetAskedIsAskedOnceAndARefusalIsNamed)
{
    contacts->current = AppleContacts::Status::notDetermined;
    contacts->grant = false;
    auto store = storeWith(false);
    EXPECT_EQ(store->appleContactsStatus(), "noch nicht gefragt");
    // Building the store must not ask for access; the question waits for something that needs it.
    EXPECT_EQ(contacts->asked, 0);

    store->syncToApple(person("Max", "Beispiel", "0151 1"), std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return store->appleSyncMessage().has_value(); }));
    EXPECT_EQ(store->appleSyncMessage(), "Nicht in „Systemkontakte“ gespeichert – Zugriff wurde nicht erlaubt.");
    // A refusal is told in the sync message alone, unlike a failed write, which also sets the
    // contacts error.
    EXPECT_FALSE(store->contactsError());

    // Granted on asking: the mirror loads.
    contacts->grant = true;
    // The refusal left the status at notDetermined, so turning the switch on asks again and this
    // time gets a yes.
    store->setShowAppleContacts(true);
    ASSERT_TRUE(processEventsUntil(
        [&] { return store->appleContactsStatus() == "erlaubt" && store->loadGeneration() == 1; }));
    // The load has been held so far, so the status and generation above were reached without its
    // result.
    contacts->release(0);
    EXPECT_TRUE(processEventsUntil([&] { return store->appleContacts().size() == 1; }));
}

TEST_F(ControlledContactsTest, AFailedWriteIsNamedInBothMessagesAndChangesNoContact)
{
    auto store = storeWith(false);
    QList<Contact> before = store->contacts();
    store->syncToApple(store->contacts()[0], std::nullopt);
    // The error is waited for because the write ends after syncToApple() has returned.
    ASSERT_TRUE(processEventsUntil([&] { return store->contactsError().has_value(); }));
    QString expected = store->contacts()[0].displayName() + " konnte nicht in „Systemkontakte“ gespeichert werden: Platte voll.";
    EXPECT_EQ(store->contactsError(), expected);
    EXPECT_EQ(store->appleSyncMessage(), expected);
    // No card was written, so no link may be set on the contact either; the whole list is compared
    // to catch that.
    EXPECT_EQ(store->contacts(), before);
}

} // namespace apple_contacts_test
} // namespace rz
