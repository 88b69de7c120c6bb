// The typed settings objects QML edits: refused values with their messages, one field
// announced per write, the quick-action page's operations, and the account's password.
#include "StoreFixture.h"

#include "store/files/JsonFields.h"

#include <QSignalSpy>

#include <functional>

namespace rz {
namespace settings_objects_test {

using test::StoreTest;

// One row of the refusal table: writing value to property on the object that target finds must
// fail with exactly message as the store's error. name only labels the row in test output.
struct Refused {
    const char* name;
    // A function rather than a pointer, because the table is built before main runs, when no store
    // exists. The test calls it with the settings of the store that SetUp made.
    std::function<QObject*(StoreSettings&)> target;
    // Looked up by name through Qt's meta-object system, so a typo compiles and only shows when
    // the test runs. The property also needs a notify signal, which the test spies on.
    const char* property;
    QVariant value;
    QString message;
};

// These three helpers serve targets used by several rows; targets used once are written as lambdas
// in the table. Returning the base class QObject lets a single function type cover every kind of
// settings object.
QObject* announcements(StoreSettings& s)
{
    return s.announcementsObject();
}

QObject* quickActions(StoreSettings& s)
{
    return s.quickActionsObject();
}

QObject* account(StoreSettings& s)
{
    return s.accountObject();
}

// The texts must match the store's messages character for character, since they are compared for
// equality. They stand above the table because objects in one source file are initialised from top
// to bottom and the rows copy them.
const QString ringing = QStringLiteral("Die Klingeldauer muss zwischen 5 und 90 Sekunden liegen.");
const QString recording = QStringLiteral("Eine Nachricht darf zwischen 1 Sekunde und 5 Minuten lang sein.");
const QString pause = QStringLiteral("Die Pause muss zwischen 0 und 60 Sekunden liegen.");
const QString time = QStringLiteral("Die Uhrzeit muss zwischen 00:00 und 23:59 liegen.");
const QString buttons = QStringLiteral("Ein Abschnitt kann 1 bis 60 Knöpfe haben.");
const QString port = QStringLiteral("Der Port muss eine Zahl zwischen 1 und 65535 sein.");

// Numeric rows sit mostly just outside the allowed range: 4 and 91 for 5 to 90 seconds, 301 for
// five minutes (300 seconds), 65536 for ports up to 65535. Times are minutes since midnight, so
// 23:59 is 1439 and 1440 is the first refused value. The "greeting gone" row uses a fresh random
// UUID, which is well formed but belongs to no greeting. The "unknown kind" row needs the first
// section of the initial settings to hold at least one button.
const Refused refusedValues[] = {
    {"ringing too short", announcements, "noAnswerSeconds", 4, ringing},
    {"ringing negative", announcements, "noAnswerSeconds", -5, ringing},
    {"ringing too long", announcements, "noAnswerSeconds", 91, ringing},
    {"no recording", announcements, "maxRecordingSeconds", 0, recording},
    {"recording too long", announcements, "maxRecordingSeconds", 301, recording},
    {"negative pause", announcements, "holdPauseSeconds", -1, pause},
    {"pause too long", announcements, "holdPauseSeconds", 61, pause},
    {"no uuid", announcements, "holdGreetingID", "x", QStringLiteral("„x“ bezeichnet keine Ansage.")},
    {"greeting gone", announcements, "holdGreetingID", JsonFields::uuidText(QUuid::createUuid()),
     QStringLiteral("Diese Ansage gibt es nicht mehr.")},
    {"unknown action", [](StoreSettings& s) -> QObject* { return s.announcementsObject()->busy(); }, "action", "beep",
     QStringLiteral("Unbekannte Aktion „beep“.")},
    {"action in another case", [](StoreSettings& s) -> QObject* { return s.announcementsObject()->immediate(); }, "action",
     "Record", QStringLiteral("Unbekannte Aktion „Record“.")},
    {"midnight as closing time", [](StoreSettings& s) -> QObject* { return s.businessHoursObject()->day(2); }, "to", 1440, time},
    {"negative opening time", [](StoreSettings& s) -> QObject* { return s.businessHoursObject()->day(0); }, "from", -1, time},
    {"empty action", [](StoreSettings& s) -> QObject* { return s.businessHoursObject()->closedRule(); }, "action", "",
     QStringLiteral("Unbekannte Aktion „“.")},
    {"no date", [](StoreSettings& s) -> QObject* { return s.vacationObject(); }, "from", QDateTime(),
     QStringLiteral("Bitte ein gültiges Datum wählen.")},
    {"unknown block action", [](StoreSettings& s) -> QObject* { return s.callFilterObject(); }, "action", "block",
     QStringLiteral("Unbekannte Aktion „block“.")},
    {"unknown side", quickActions, "side", "top", QStringLiteral("Unbekannte Seite „top“.")},
    {"no buttons", quickActions, "maxPerSection", 0, buttons},
    {"too many buttons", quickActions, "maxPerSection", 61, buttons},
    {"unknown kind",
     [](StoreSettings& s) -> QObject* { return s.quickActionsObject()->sectionObjects()[0]->actionObjects()[0]; }, "kind",
     "dance", QStringLiteral("Unbekannte Art von Knopf „dance“.")},
    {"port zero", account, "port", 0, port},
    {"port too high", account, "port", 65536, port},
    {"line break in user name", account, "username", "110\r\nVia: x",
     QStringLiteral("„Benutzername“ darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten.")},
    {"quote in registrar", account, "registrar", "fritz\"box",
     QStringLiteral("„Registrar“ darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten.")},
    {"control in authentication name", account, "authName", QStringLiteral("a\x01"),
     QStringLiteral("„Authentifizierungsname“ darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten.")},
    {"line break in display name", account, "displayName", "Büro\nX",
     QStringLiteral("„Anzeigename“ darf keine Zeilenumbrüche oder Steuerzeichen enthalten.")},
    // User name, registrar and authentication name are single words in SIP URIs and headers.
    {"blank inside the user name", account, "username", "max muster", QStringLiteral("„Benutzername“ darf keine Leerzeichen enthalten.")},
    {"blank inside the registrar", account, "registrar", " fritz box ", QStringLiteral("„Registrar“ darf keine Leerzeichen enthalten.")},
    {"no-break space in the authentication name", account, "authName", QStringLiteral("a\u00A0b"),
     QStringLiteral("„Authentifizierungsname“ darf keine Leerzeichen enthalten.")},
    {"registrar of 2 kB", account, "registrar", QString(2048, u'a'), QStringLiteral("„Registrar“ ist zu lang (höchstens 253 Zeichen).")},
    {"user name of 2 kB", account, "username", QString(2048, u'1'), QStringLiteral("„Benutzername“ ist zu lang (höchstens 256 Zeichen).")},
};

// GoogleTest builds a new fixture object for every test, so each one starts with its own store and
// no edits carry over through it.
class SettingsObjects : public StoreTest {
protected:
    void SetUp() override
    {
        store = makeStore();
        // Every record written once, so that the file holds each of them.
        StoreSettings& s = *store->settings();
        // Each setter gets back the value just read, so the settings stay as they were while the
        // file gains the record. Without this, comparing the file before and after a refused write
        // would cover only the records that happened to be there.
        s.setAccount(s.account());
        s.setAnnouncementSettings(s.announcementSettings());
        s.setBusinessHours(s.businessHours());
        s.setVacation(s.vacation());
        s.setCallFilter(s.callFilter());
        s.setQuickActions(s.quickActions());
    }

    // Returns the raw bytes on disk, so the tests see what was really written and not what the
    // store holds in memory.
    QByteArray preferenceFile() { return test::readFile(preferences().filePath()); }

    // The password tests destroy this store and build another with their own keychain functions,
    // so they fetch the account object only afterwards.
    std::unique_ptr<PhoneStore> store;
};

TEST_F(SettingsObjects, AWrongValueIsRefusedWithItsMessageAndChangesNothing)
{
    for (const Refused& c : refusedValues) {
        // Adds the row's name to any failure inside the loop, since all rows share the same
        // assertions.
        SCOPED_TRACE(c.name);
        QObject* target = c.target(*store->settings());
        // File content and shown value are both taken before the write, so the row needs no
        // knowledge of the defaults.
        QByteArray before = preferenceFile();
        QVariant shown = target->property(c.property);
        // The notify signal is taken from the property's meta data, because its name and class
        // differ from row to row and no member pointer could be written here.
        QMetaProperty meta = target->metaObject()->property(target->metaObject()->indexOfProperty(c.property));
        QSignalSpy restored(target, meta.notifySignal());

        // True only means that the property exists and the value could be converted to its type.
        // The refusal itself shows in the unchanged value, the unchanged file and the error.
        EXPECT_TRUE(target->setProperty(c.property, c.value));
        EXPECT_EQ(target->property(c.property), shown);
        EXPECT_EQ(store->error(), c.message);
        EXPECT_EQ(preferenceFile(), before);
        // The field's own signal lets a control that shows the refused value show the stored one.
        EXPECT_EQ(restored.count(), 1);
        // Neighbouring rows often expect the same message, so an error left over from one row
        // could make the next pass without any refusal.
        store->clearError();
    }
}

TEST_F(SettingsObjects, AWriteIsStoredAtOnceAndAnnouncesOnlyItsField)
{
    BusinessHoursObject* hours = store->settings()->businessHoursObject();
    // Days count from Monday as 0, so index 2 is Wednesday, both here and in the stored "days"
    // array.
    DayScheduleObject* wednesday = hours->day(2);
    QSignalSpy from(wednesday, &DayScheduleObject::fromChanged);
    QSignalSpy to(wednesday, &DayScheduleObject::toChanged);
    // The spies on Monday and on the enabled switch watch for a write to one day spilling over to
    // its neighbours or its parent.
    QSignalSpy monday(hours->day(0), &DayScheduleObject::fromChanged);
    QSignalSpy enabled(hours, &BusinessHoursObject::enabledChanged);
    QSignalSpy record(store->settings(), &StoreSettings::businessHoursChanged);

    // 600 minutes after midnight is 10:00.
    wednesday->setProperty("from", 600);
    EXPECT_EQ(from.count(), 1);
    // Counts can't be negative, so a sum of 0 proves that each of the three is 0.
    EXPECT_EQ(to.count() + monday.count() + enabled.count(), 0);
    EXPECT_EQ(record.count(), 1);
    EXPECT_EQ(reloadedPreferences().objectValue(QStringLiteral("businessHours"))->value("days").toArray()[2].toObject()["from"],
              600);

    // A whole record from C++ announces its fields the same way.
    BusinessHours next = store->businessHours();
    // The copy was taken after the Wednesday write and still holds 600 for that day. Only Monday
    // differs, now 420 or 07:00, which is why Wednesday's count stays at 1 below.
    next.days[0].from = 420;
    store->setBusinessHours(next);
    EXPECT_EQ(monday.count(), 1);
    EXPECT_EQ(from.count(), 1);
    // An equal value is written again but announces nothing.
    store->setBusinessHours(next);
    // Two in total: one for the Wednesday edit and one for the first whole record. The repeated
    // record adds none.
    EXPECT_EQ(record.count(), 2);
    EXPECT_TRUE(store->error().isEmpty());
}

TEST_F(SettingsObjects, RulesKnowWhetherTheirGreetingStillExists)
{
    Greeting welcome;
    welcome.name = QStringLiteral("Willkommen");
    welcome.fileName = QStringLiteral("ansage-1.wav");
    // The greeting has to be in the store first, because hasGreeting depends on the id being found
    // among the stored greetings.
    store->setGreetings({welcome});
    AnnouncementRuleObject* closed = store->settings()->businessHoursObject()->closedRule();
    QSignalSpy has(closed, &AnnouncementRuleObject::hasGreetingChanged);
    closed->setGreetingID(JsonFields::uuidText(welcome.id));
    EXPECT_TRUE(closed->hasGreeting());
    EXPECT_EQ(store->businessHours().closedRule.greetingID, welcome.id);
    // An empty text clears the id; it isn't refused as a malformed one.
    closed->setGreetingID(QString());
    EXPECT_FALSE(store->businessHours().closedRule.greetingID);
    closed->setGreetingID(JsonFields::uuidText(welcome.id));

    // Deleting a greeting leaves the business hours' id in place; the rule finds none.
    store->setGreetings({});
    // Nothing was written to the rule here. Its answer changes because the list of greetings did,
    // so the rule has to follow that list too.
    EXPECT_FALSE(closed->hasGreeting());
    // The four changes are set, cleared, set again and greeting deleted, so the answer goes true,
    // false, true, false.
    EXPECT_EQ(has.count(), 4);
    EXPECT_EQ(store->businessHours().closedRule.greetingID, welcome.id);
}

TEST_F(SettingsObjects, TheQuickActionPageEditsSectionsAndButtons)
{
    QuickActionSettings start;
    // The numbers below rest on the starter set: two sections, with three buttons in the first.
    start.sections = QuickActionSettings::starterSections();
    store->setQuickActions(start);
    QuickActionSettingsObject* quick = store->settings()->quickActionsObject();
    QuickActionSectionObject* first = quick->sectionObjects()[0];
    // Sections are addressed by id because their positions change during the test.
    QString firstId = first->id();
    QSignalSpy sections(quick, &QuickActionSettingsObject::sectionsChanged);

    // Names count the sections there are.
    QString third = quick->addSection();
    EXPECT_EQ(store->quickActions().sections.last().name, QStringLiteral("Abschnitt 3"));
    // This removes the second starter section, leaving the first and the new one. With two
    // sections left, the next one is again called "Abschnitt 3", so names may repeat and only ids
    // tell sections apart.
    quick->removeSection(quick->sectionObjects()[1]->id());
    quick->addSection();
    EXPECT_EQ(store->quickActions().sections.last().name, QStringLiteral("Abschnitt 3"));
    EXPECT_EQ(sections.count(), 3);
    // The first section kept its object through all of it.
    EXPECT_EQ(quick->sectionObjects()[0], first);

    // Moving past the top must do nothing. If it wrapped around or changed the order, the
    // positions checked after the next move would be wrong.
    quick->moveSection(firstId, -1);  // already first
    quick->moveSection(firstId, 1);
    EXPECT_EQ(quick->sectionObjects()[1], first);
    EXPECT_EQ(quick->sectionObjects()[0]->id(), third);

    // A name is cut to 30 characters as typed.
    first->setName(QStringLiteral("  Kunden mit einem sehr langen Namen  "));
    // The two leading blanks count towards the 30 characters, so the cut falls right after
    // "langen". Blanks are kept because trimming during typing would swallow the space between two
    // words.
    EXPECT_EQ(store->quickActions().sections[1].name, QStringLiteral("  Kunden mit einem sehr langen"));

    QString button = first->actionObjects()[0]->id();
    quick->moveAction(firstId, button, 1);
    EXPECT_EQ(first->actionObjects()[1]->id(), button);
    // The button leaves the first section, which drops from three to two, and becomes the only one
    // in the section that was empty.
    quick->moveActionToSection(button, firstId, third);
    EXPECT_EQ(store->quickActions().sections[0].actions.size(), 1);
    EXPECT_EQ(first->actionObjects().size(), 2);

    // The editor's button: trimmed and cut caption, added at the end, replaced by its id.
    QVariantMap draft = quick->newAction();
    draft["alias"] = QStringLiteral("  Weiter an die Zentrale, bitte sofort  ");
    draft["kind"] = QStringLiteral("forward");
    draft["forwardNumber"] = QStringLiteral("1-2");
    // A number field that isn't empty can still count as missing: "1-2" is not accepted as a
    // number to forward to.
    EXPECT_EQ(quick->missing(draft), QStringLiteral("Bitte die Nummer eingeben, an die weitergeleitet wird."));
    draft["forwardNumber"] = QStringLiteral(" 030 / 123 ");
    EXPECT_EQ(quick->missing(draft), QString());
    EXPECT_TRUE(quick->saveAction(firstId, draft));
    const QuickAction& saved = store->quickActions().sections[1].actions.last();
    // Trimming comes before cutting. The 30 characters are counted from "Weiter", and the last of
    // them is the blank after "bitte", which therefore stays.
    EXPECT_EQ(saved.alias, QStringLiteral("Weiter an die Zentrale, bitte "));
    // Only the outer blanks go; the blanks and the slash inside the number are kept as typed.
    EXPECT_EQ(saved.forwardNumber, QStringLiteral("030 / 123"));
    EXPECT_EQ(JsonFields::uuidText(saved.id), draft["id"].toString());
    draft["kind"] = QStringLiteral("teleport");
    EXPECT_FALSE(quick->saveAction(firstId, draft));
    EXPECT_EQ(store->error(), QStringLiteral("Unbekannte Art von Knopf „teleport“."));

    // A full section takes no further button, neither moved nor saved.
    quick->setMaxPerSection(1);
    // Drops the message about the unknown kind, so that the error checked below can only come from
    // the refused move.
    store->clearError();
    EXPECT_FALSE(quick->moveActionToSection(first->actionObjects()[0]->id(), firstId, third));
    EXPECT_EQ(store->quickActions().sections[0].actions.size(), 1);
    EXPECT_EQ(store->error(), QStringLiteral("In „Abschnitt 3“ ist kein Platz mehr: höchstens 1 Knopf je Abschnitt."));
    EXPECT_FALSE(quick->saveAction(third, quick->newAction()));
    EXPECT_EQ(store->quickActions().sections[0].actions.size(), 1);

    // The last section stays.
    quick->removeSection(third);
    quick->removeSection(firstId);
    EXPECT_EQ(store->quickActions().sections.size(), 1);
}

TEST_F(SettingsObjects, TheAccountKeepsItsPasswordInTheVaultOnly)
{
    // Plays the keychain: each save appends an entry, so the size tells how often the store saved
    // and the last entry is the current password.
    QStringList vault;
    PhoneStore::Environment environment;
    environment.directory = PhoneStore::directory(false);
    environment.preferences = &preferences();
    environment.now = [this] { return clock; };
    environment.passwords = {[&] { return vault.isEmpty() ? QString() : vault.last(); },
                             [&](const QString& password) {
                                 vault.append(password);
                                 return Keychain::SaveResult{true, {}};
                             }};
    // The old store goes first. Otherwise the new one would be constructed while the old one still
    // existed, both working on the same preferences.
    store.reset();
    store = std::make_unique<PhoneStore>(std::move(environment));
    SIPAccountObject* account = store->settings()->accountObject();
    QSignalSpy complete(account, &SIPAccountObject::isCompleteChanged);

    account->setUsername(QStringLiteral("620"));
    account->setPassword(QStringLiteral("geheim"));
    EXPECT_TRUE(account->isComplete());
    EXPECT_EQ(complete.count(), 1);
    // Exactly one entry: setting the user name saved nothing to the keychain, and setting the
    // password saved once.
    EXPECT_EQ(vault, QStringList{QStringLiteral("geheim")});
    // Searches the whole file as bytes, so the password would be found under any key.
    EXPECT_FALSE(preferenceFile().contains("geheim"));
    EXPECT_EQ(reloadedPreferences().objectValue(QStringLiteral("sipAccount"))->value("username"), QStringLiteral("620"));
    // Another field leaves the keychain alone.
    account->setPort(5070);
    EXPECT_EQ(vault.size(), 1);
    EXPECT_TRUE(store->settings()->passwordInKeychain());
}

TEST_F(SettingsObjects, APasswordTheKeychainRefusesIsKeptForTheRunAndTheStoreSaysWhy)
{
    const QString why = QStringLiteral("Das SIP-Passwort konnte nicht im Schlüsselbund gespeichert werden – Kein Schlüsselbund verfügbar.");
    // The save function captures this by reference, so the test can make the same keychain start
    // working halfway through.
    bool works = false;
    PhoneStore::Environment environment;
    environment.directory = PhoneStore::directory(false);
    environment.preferences = &preferences();
    environment.now = [this] { return clock; };
    environment.passwords = {[] { return QString(); },
                             [&](const QString&) { return works ? Keychain::SaveResult{true, {}} : Keychain::SaveResult{false, why}; }};
    store.reset();
    store = std::make_unique<PhoneStore>(std::move(environment));
    SIPAccountObject* account = store->settings()->accountObject();

    account->setPassword(QStringLiteral("geheim"));
    EXPECT_EQ(account->password(), QStringLiteral("geheim")) << "the line can still connect in this run";
    // The store passes on the text from the failed SaveResult unchanged.
    EXPECT_EQ(store->error(), why);
    EXPECT_FALSE(store->settings()->passwordInKeychain());
    EXPECT_FALSE(preferenceFile().contains("geheim"));

    works = true;
    // The next successful save is enough to recover: passwordInKeychain follows the latest
    // attempt, without a new store.
    account->setPassword(QStringLiteral("geheim2"));
    EXPECT_TRUE(store->settings()->passwordInKeychain());
}

} // namespace settings_objects_test
} // namespace rz
