// Each stored record reads by its own rule (strict, a default per missing key, or a
// fallback per key) and writes back every field it read.
#include "store/settings/AnnouncementSettings.h"
#include "store/blocking/BlockedNumber.h"
#include "store/settings/BusinessHours.h"
#include "store/settings/CallFilterSettings.h"
#include "store/history/CallRecord.h"
#include "store/contacts/Contact.h"
#include "store/greetings/Greeting.h"
#include "store/files/JsonWriter.h"
#include "store/settings/QuickActionSettings.h"
#include "store/account/SIPAccount.h"
#include "store/settings/VacationSettings.h"
#include "store/messages/VoiceMessage.h"

#include "RecordJson.h"

#include <QJsonArray>

namespace rz {
namespace records_test {

using test::expectRoundTrip;
using test::json;
using test::ReadCase;
using test::runReadCases;

const QUuid greetingA = QUuid::fromString(QStringLiteral("6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"));

TEST(ContactJson, ReadsStrictly)
{
    // Strict here means that a missing required key or a wrong type refuses the whole record.
    // Optional keys may be missing or null, but a wrong type is no better there than in a required
    // one: vip given as 1 is refused. Unknown keys are passed over.
    runReadCases<Contact>(
        {
            {"all keys",
             R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","firstName":"Ida","lastName":"Berg","phone":"030 1234",
                 "email":"ida@example.org","notes":"","favorite":true,"vip":true,"boxIdentifier":"7"})",
             true,
             [](const Contact& c) {
                 EXPECT_EQ(c.firstName, "Ida");
                 EXPECT_TRUE(c.isVip());
                 EXPECT_EQ(c.boxIdentifier, QStringLiteral("7"));
                 // A key that is not there leaves the optional unset, not set to an empty text.
                 EXPECT_FALSE(c.appleIdentifier.has_value());
             }},
            {"lower-case id, null optional, unknown key",
             R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","firstName":"","lastName":"","phone":"","email":"",
                 "notes":"","favorite":false,"vip":null,"extra":1})",
             true,
             [](const Contact& c) {
                 EXPECT_FALSE(c.vip.has_value());
                 // The id is read in either case but written in capitals, so a file with
                 // lower-case ids changes its text when it is saved.
                 EXPECT_EQ(c.toJson().value("id").toString(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
             }},
            {"missing email",
             R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","firstName":"","lastName":"","phone":"","notes":"",
                 "favorite":false})",
             false},
            {"favorite as string",
             R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","firstName":"","lastName":"","phone":"","email":"",
                 "notes":"","favorite":"yes"})",
             false},
            {"vip as number",
             R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","firstName":"","lastName":"","phone":"","email":"",
                 "notes":"","favorite":false,"vip":1})",
             false},
            {"id in braces",
             R"({"id":"{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}","firstName":"","lastName":"","phone":"","email":"",
                 "notes":"","favorite":false})",
             false},
            {"id not a uuid",
             R"({"id":"contact-1","firstName":"","lastName":"","phone":"","email":"","notes":"","favorite":false})",
             false},
        },
        [](const QJsonValue& v) { return Contact::fromJson(v); });
}

TEST(CallRecordJson, ReadsStrictly)
{
    // Directions are matched letter by letter, so Missed is refused although missed is read. Times
    // are numbers, and a date as text is refused instead of parsed.
    runReadCases<CallRecord>(
        {
            {"minimal row",
             R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"030 1","direction":"missed",
                 "startedAt":700000000.25,"duration":0,"memo":null})",
             true,
             [](const CallRecord& r) {
                 EXPECT_EQ(r.direction, CallDirection::missed);
                 // A quarter has an exact binary form, so the doubles can be compared without a
                 // tolerance.
                 EXPECT_EQ(r.startedAt.sinceReference(), 700000000.25);
                 EXPECT_FALSE(r.memo.has_value());
                 // Being missed does not by itself ask for a callback; the row has no callback
                 // key.
                 EXPECT_FALSE(r.needsCallback());
             }},
            {"unknown direction",
             R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"1","direction":"rejected","startedAt":1,
                 "duration":0})",
             false},
            {"direction in other case",
             R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"1","direction":"Missed","startedAt":1,
                 "duration":0})",
             false},
            {"missing duration",
             R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"1","direction":"incoming","startedAt":1})",
             false},
            {"startedAt as text",
             R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"1","direction":"incoming",
                 "startedAt":"2024-01-01","duration":0})",
             false},
        },
        [](const QJsonValue& v) { return CallRecord::fromJson(v); });
}

TEST(SIPAccountJson, ReadsWithADefaultPerMissingKey)
{
    // A missing key takes its default and an out-of-range port does too, but a wrong type refuses
    // the whole account: 70000 gives 5060, the text "5060" gives nothing. The former default name
    // is replaced only when it matches exactly; with one blank more it is kept as it stands.
    runReadCases<SIPAccount>(
        {
            {"empty object is the default account", "{}", true,
             [](const SIPAccount& a) { EXPECT_TRUE(a == SIPAccount()); }},
            {"former default name", R"({"displayName":"Ravel Quinte"})", true,
             [](const SIPAccount& a) { EXPECT_EQ(a.displayName, "ReziziRiza"); }},
            {"former name with a trailing blank stays", R"({"displayName":"Ravel Quinte "})", true,
             [](const SIPAccount& a) { EXPECT_EQ(a.displayName, "Ravel Quinte "); }},
            {"a stored password is ignored", R"({"username":"620","password":"secret"})", true,
             [](const SIPAccount& a) {
                 // The password in the row reaches neither the record nor what toJson writes, so
                 // it cannot come back to the file that way.
                 EXPECT_EQ(a.password, "");
                 EXPECT_FALSE(a.toJson().contains("password"));
             }},
            {"port outside the range is refused", R"({"username":"620","port":70000})", true,
             [](const SIPAccount& a) {
                 EXPECT_EQ(a.port, 5060);
                 EXPECT_EQ(a.username, "620");
             }},
            {"port 0 is refused", R"({"port":0})", true, [](const SIPAccount& a) { EXPECT_EQ(a.port, 5060); }},
            {"port 65535 is taken", R"({"port":65535})", true, [](const SIPAccount& a) { EXPECT_EQ(a.port, 65535); }},
            {"port as text", R"({"port":"5060"})", false},
            {"port with a fraction", R"({"port":5060.5})", false},
            {"autoConnect as number", R"({"autoConnect":1})", false},
        },
        [](const QJsonValue& v) { return SIPAccount::fromJson(v); });
}

TEST(SIPAccount, CompletenessTrimsNamesButNotThePassword)
{
    SIPAccount account;
    account.username = QStringLiteral("   ");
    account.password = QStringLiteral("x");
    EXPECT_FALSE(account.isComplete());
    account.username = QStringLiteral("620");
    // A single blank is a password and is not trimmed. The account is complete now although no
    // registrar was set, so the default one is not blank.
    account.password = QStringLiteral(" ");
    EXPECT_TRUE(account.isComplete());
    // A tab and a blank trim to nothing, which makes the complete account incomplete again.
    account.registrar = QStringLiteral("\t ");
    EXPECT_FALSE(account.isComplete());
    // portProblem returns a problem or nothing, so having a value means that the port is refused.
    EXPECT_TRUE(SIPAccount::portProblem(0).has_value());
    EXPECT_FALSE(SIPAccount::portProblem(5060).has_value());
}

TEST(AnnouncementJson, RulesAreStrictAndSettingsTakeDefaults)
{
    // A rule has no default for its action: without one, or with an unknown one, it is refused.
    // The greeting may be missing or null, but a text that is no uuid refuses the rule.
    runReadCases<AnnouncementRule>(
        {
            {"greeting null", R"({"enabled":true,"greetingID":null,"action":"hangUp"})", true,
             [](const AnnouncementRule& r) {
                 EXPECT_FALSE(r.greetingID.has_value());
                 EXPECT_EQ(r.action, AnnouncementAction::hangUp);
             }},
            {"missing action", R"({"enabled":true})", false},
            {"unknown action", R"({"enabled":true,"action":"beep"})", false},
            {"greeting not a uuid", R"({"enabled":true,"action":"record","greetingID":"ansage"})", false},
            {"enabled as text", R"({"enabled":"true","action":"record"})", false},
        },
        [](const QJsonValue& v) { return AnnouncementRule::fromJson(v); });

    // Settings fill in what is missing, but a rule inside them stays strict: busy without an
    // action refuses all of them, the valid noAnswerSeconds included. Seconds are not limited when
    // read, so -3 stays -3.
    runReadCases<AnnouncementSettings>(
        {
            {"empty object", "{}", true,
             [](const AnnouncementSettings& s) {
                 // A new value and one read from {} differ in one field: the hold pause is 7 in
                 // the first and 0 in the second. Setting it to 0 before comparing shows that the
                 // two agree otherwise.
                 AnnouncementSettings fresh;
                 EXPECT_EQ(s.holdPauseSeconds, 0);
                 EXPECT_EQ(fresh.holdPauseSeconds, 7);
                 fresh.holdPauseSeconds = 0;
                 EXPECT_TRUE(s == fresh);
                 EXPECT_EQ(s.immediate.action, AnnouncementAction::ringThrough);
             }},
            {"negative seconds read as they are", R"({"noAnswerSeconds":-3})", true,
             [](const AnnouncementSettings& s) { EXPECT_EQ(s.noAnswerSeconds, -3); }},
            {"busy rule without action fails all", R"({"busy":{"enabled":true},"noAnswerSeconds":30})", false},
            {"seconds as text", R"({"noAnswerSeconds":"20"})", false},
            {"hold greeting broken", R"({"holdGreetingID":42})", false},
        },
        [](const QJsonValue& v) { return AnnouncementSettings::fromJson(v); });
}

TEST(GreetingAndMessageJson, ReadStrictly)
{
    // The text of a greeting is optional, as the round trip below without one shows; the file name
    // is not. The source is matched against known words, and tts is not one of them.
    runReadCases<Greeting>(
        {
            {"spoken greeting",
             R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"Büro","fileName":"ansage-1.wav",
                 "source":"speech","created":1.5,"text":"Hallo","duration":6})",
             true, [](const Greeting& g) { EXPECT_EQ(g.source, Greeting::Source::speech); }},
            {"unknown source",
             R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"","fileName":"a","source":"tts","created":1,
                 "duration":6})",
             false},
            {"missing fileName",
             R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"","source":"recorded","created":1,"duration":6})",
             false},
        },
        [](const QJsonValue& v) { return Greeting::fromJson(v); });

    // title() takes the name whenever there is one, even an empty one, so the second row gives ""
    // and not 030. With neither a name nor a number it gives Unbekannt. The transcribing flag may
    // be missing, but text in its place refuses the message.
    runReadCases<VoiceMessage>(
        {
            {"message without name",
             R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"","date":3,"duration":9,"fileName":"n.wav",
                 "isNew":true,"whileBusy":false})",
             true, [](const VoiceMessage& m) { EXPECT_EQ(m.title(), "Unbekannt"); }},
            {"empty name is still the title",
             R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"030","name":"","date":3,"duration":9,
                 "fileName":"n.wav","isNew":true,"whileBusy":false})",
             true, [](const VoiceMessage& m) { EXPECT_EQ(m.title(), ""); }},
            {"missing whileBusy",
             R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"","date":3,"duration":9,"fileName":"n.wav",
                 "isNew":true})",
             false},
            {"transcribing as text",
             R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"","date":3,"duration":9,"fileName":"n.wav",
                 "isNew":true,"whileBusy":false,"transcribing":"no"})",
             false},
        },
        [](const QJsonValue& v) { return VoiceMessage::fromJson(v); });
}

TEST(QuickActionJson, EveryKeyFallsBackOnItsOwn)
{
    // The tolerant counterpart to the strict records: a key that cannot be read costs only its own
    // value, and what is refused here is a value that is no object.
    runReadCases<QuickAction>(
        {
            {"unknown kind becomes reject",
             R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","alias":"Weg","kind":"dance","forwardNumber":"030",
                 "showRinging":false,"showWaiting":true,"showInCall":false})",
             true,
             [](const QuickAction& a) {
                 EXPECT_EQ(a.kind, QuickActionKind::reject);
                 EXPECT_EQ(a.alias, "Weg");
                 EXPECT_FALSE(a.showRinging);
                 EXPECT_FALSE(a.showInCall);
                 EXPECT_EQ(a.forwardNumber, "030");
             }},
            {"broken id and alias", R"({"id":"x","alias":5,"greetingID":"y"})", true,
             [](const QuickAction& a) {
                 // An unreadable id is replaced with a new one, since buttons are addressed by id
                 // and several null ones could not be told apart.
                 EXPECT_FALSE(a.id.isNull());
                 EXPECT_EQ(a.alias, "");
                 EXPECT_FALSE(a.greetingID.has_value());
             }},
            {"not an object", "[]", false},
        },
        [](const QJsonValue& v) { return QuickAction::fromJson(v); });

    // Reading a section this way is all or nothing for its buttons. QuickActionsEditor::fromStored
    // keeps the valid ones beside a bad element instead, so the two give different results for the
    // same damage.
    runReadCases<QuickActionSection>(
        {
            {"one element no object drops all buttons", R"({"name":"A","actions":[{"alias":"x"},3]})", true,
             [](const QuickActionSection& s) {
                 EXPECT_TRUE(s.actions.isEmpty());
                 EXPECT_EQ(s.name, "A");
             }},
            {"button without id gets one", R"({"actions":[{"alias":"x","kind":"record"}]})", true,
             [](const QuickActionSection& s) {
                 ASSERT_EQ(s.actions.size(), 1);
                 EXPECT_FALSE(s.actions[0].id.isNull());
             }},
        },
        [](const QJsonValue& v) { return QuickActionSection::fromJson(v); });

    // maxPerSection is brought into 1 to 60: 0 and -5 become 1, 61 becomes 60. The text "7" is no
    // number and gives the default of 20, not 7. A missing or unreadable section list gives the
    // starter sections, while an empty array is a valid list and stays empty.
    runReadCases<QuickActionSettings>(
        {
            {"empty object", "{}", true,
             [](const QuickActionSettings& s) {
                 EXPECT_FALSE(s.enabled);
                 EXPECT_TRUE(s.startVisible);
                 EXPECT_EQ(s.side, QuickPanelSide::right);
                 EXPECT_EQ(s.maxPerSection, 20);
                 ASSERT_EQ(s.sections.size(), 2);
                 EXPECT_EQ(s.sections[0].actions.size(), 3);
                 EXPECT_EQ(s.sections[0].actions[0].alias, QStringLiteral("Rückruf – bitte Nachricht"));
             }},
            {"zero per section", R"({"maxPerSection":0})", true,
             [](const QuickActionSettings& s) { EXPECT_EQ(s.maxPerSection, 1); }},
            {"61 per section", R"({"maxPerSection":61})", true,
             [](const QuickActionSettings& s) { EXPECT_EQ(s.maxPerSection, 60); }},
            {"negative per section", R"({"maxPerSection":-5})", true,
             [](const QuickActionSettings& s) { EXPECT_EQ(s.maxPerSection, 1); }},
            {"per section as text", R"({"maxPerSection":"7"})", true,
             [](const QuickActionSettings& s) { EXPECT_EQ(s.maxPerSection, 20); }},
            {"sections as text", R"({"sections":"none","side":"top"})", true,
             [](const QuickActionSettings& s) {
                 EXPECT_EQ(s.sections.size(), 2);
                 EXPECT_EQ(s.side, QuickPanelSide::right);
             }},
            {"no sections at all", R"({"sections":[]})", true,
             [](const QuickActionSettings& s) { EXPECT_TRUE(s.sections.isEmpty()); }},
        },
        [](const QJsonValue& v) { return QuickActionSettings::fromJson(v); });
}

TEST(FilterAndBlockListJson, FilterToleratesMissingKeysBlockListIsStrict)
{
    // A missing key takes its default, but an action or switch that is there and wrong refuses the
    // settings.
    runReadCases<CallFilterSettings>(
        {
            {"only the switch", R"({"blockAnonymous":true})", true,
             [](const CallFilterSettings& f) {
                 EXPECT_TRUE(f.blockAnonymous);
                 EXPECT_EQ(f.action, BlockAction::silentReject);
                 EXPECT_FALSE(f.greetingID.has_value());
             }},
            {"unknown action", R"({"action":"shout"})", false},
            {"switch as text", R"({"blockAnonymous":"yes"})", false},
        },
        [](const QJsonValue& v) { return CallFilterSettings::fromJson(v); });

    // No defaults here: an empty label is fine, a missing one refuses the entry. The first row has
    // no check and only tests that it reads.
    runReadCases<BlockedNumber>(
        {
            {"entry", R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"030 1","label":"","added":5})", true},
            {"missing label", R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"030 1","added":5})", false},
            {"added as text", R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"1","label":"","added":"x"})",
             false},
        },
        [](const QJsonValue& v) { return BlockedNumber::fromJson(v); });
}

TEST(ScheduleJson, BusinessHoursAndVacationStartFromTheirDefaults)
{
    // Days are taken as a whole week or not at all. Six entries leave the default week in place
    // without an error, whereas seven entries with one broken, here without its "to", refuse
    // everything.
    runReadCases<BusinessHours>(
        {
            {"empty object", "{}", true, [](const BusinessHours& h) { EXPECT_TRUE(h == BusinessHours()); }},
            {"six days keep the default week",
             R"({"enabled":true,"days":[{"open":true,"from":1,"to":2},{"open":true,"from":1,"to":2},
                 {"open":true,"from":1,"to":2},{"open":true,"from":1,"to":2},{"open":true,"from":1,"to":2},
                 {"open":true,"from":1,"to":2}]})",
             true,
             [](const BusinessHours& h) {
                 EXPECT_TRUE(h.enabled);
                 EXPECT_EQ(h.days, BusinessHours::defaultDays());
             }},
            {"a day without to",
             R"({"days":[{"open":true,"from":1},{"open":true,"from":1,"to":2},{"open":true,"from":1,"to":2},
                 {"open":true,"from":1,"to":2},{"open":true,"from":1,"to":2},{"open":true,"from":1,"to":2},
                 {"open":true,"from":1,"to":2}]})",
             false},
            {"closed rule without action", R"({"closedRule":{"enabled":true}})", false},
        },
        [](const QJsonValue& v) { return BusinessHours::fromJson(v); });

    // The defaults that the rows above fall back to. The default rule names its action, which a
    // rule read from a file has to do itself.
    BusinessHours fresh;
    EXPECT_TRUE(fresh.closedRule.enabled);
    EXPECT_EQ(fresh.closedRule.action, AnnouncementAction::record);
    EXPECT_TRUE(fresh.days[4].open);
    EXPECT_FALSE(fresh.days[5].open);
    EXPECT_EQ(fresh.days[6].from, 480);

    // 2024-07-10 15:30 local time (the tests run in central European time).
    TimePoint now = TimePoint::fromDateTime(QDateTime(QDate(2024, 7, 10), QTime(15, 30)));
    runReadCases<VacationSettings>(
        {
            {"empty object", "{}", true,
             [&](const VacationSettings& v) {
                 EXPECT_FALSE(v.enabled);
                 // The default start is the beginning of the current day and the default end lies
                 // seven days later: 10 July 15:30 gives 10 July 0:00 and 17 July 0:00.
                 EXPECT_EQ(v.from.toDateTime(), QDateTime(QDate(2024, 7, 10), QTime(0, 0)));
                 EXPECT_EQ(v.to.toDateTime(), QDateTime(QDate(2024, 7, 17), QTime(0, 0)));
                 EXPECT_TRUE(v.rule.enabled);
             }},
            {"dates and switch", R"({"enabled":true,"useDates":true,"from":1000,"to":2000})", true,
             [](const VacationSettings& v) {
                 EXPECT_TRUE(v.useDates);
                 EXPECT_EQ(v.to.sinceReference(), 2000);
             }},
            {"useDates as text", R"({"useDates":"x"})", false},
            {"broken rule", R"({"rule":{"action":"record"}})", false},
        },
        [&](const QJsonValue& v) { return VacationSettings::fromJson(v, now); });
}

TEST(RecordJson, RoundTripsKeepEveryField)
{
    const auto contact = [](const QJsonValue& v) { return Contact::fromJson(v); };
    // vip is false here and has to be written as false; leaving it out would turn it into not set.
    // The line break in the last name has to survive as well.
    expectRoundTrip<Contact>(
        R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","firstName":"Émile","lastName":"Zola\n","phone":"+49 30 1",
            "email":"e@example.org","notes":"a;b","favorite":true,"appleIdentifier":"A1","phoneLabel":"Mobil",
            "linkedAppleIdentifier":"A0","vip":false,"boxIdentifier":"3"})",
        contact);
    // Fails if a writer adds an unset optional, even as null, because the compact texts then
    // differ.
    expectRoundTrip<Contact>(
        R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","firstName":"","lastName":"","phone":"","email":"","notes":"",
            "favorite":false})",
        contact);
    // startedAt has more digits than a double holds. Both sides go through the same double, so
    // what counts is that no further digits are lost.
    expectRoundTrip<CallRecord>(
        R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"030","contactName":"Ida","direction":"outgoing",
            "startedAt":741234567.123456789,"duration":75.5,"note":"Ansage","memo":"m","callbackNeeded":true,
            "callbackDone":false})",
        [](const QJsonValue& v) { return CallRecord::fromJson(v); });
    expectRoundTrip<SIPAccount>(
        R"({"displayName":"Büro","username":"620","registrar":"192.168.178.1","port":5070,"autoConnect":false,
            "authName":"a"})",
        [](const QJsonValue& v) { return SIPAccount::fromJson(v); });
    // noAnswer has no greeting and must not gain a key for one. The 0 in noAnswerSeconds is a
    // stored value and must not be replaced with a default.
    expectRoundTrip<AnnouncementSettings>(
        R"({"immediate":{"enabled":true,"greetingID":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","action":"hangUp"},
            "noAnswer":{"enabled":false,"action":"record"},"noAnswerSeconds":0,"busy":{"enabled":true,"action":"ringThrough"},
            "maxRecordingSeconds":30,"beepBeforeRecording":false,"holdMusicEnabled":true,
            "holdGreetingID":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","holdPauseSeconds":3})",
        [](const QJsonValue& v) { return AnnouncementSettings::fromJson(v); });
    expectRoundTrip<Greeting>(
        R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"B","fileName":"f.wav","source":"imported","created":2.5,
            "duration":1.25})",
        [](const QJsonValue& v) { return Greeting::fromJson(v); });
    expectRoundTrip<VoiceMessage>(
        R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"0","name":"N","date":9.75,"duration":3,"fileName":"n",
            "isNew":false,"whileBusy":true,"transcript":"T","transcribing":false})",
        [](const QJsonValue& v) { return VoiceMessage::fromJson(v); });
    expectRoundTrip<QuickActionSettings>(
        R"({"enabled":true,"startVisible":false,"side":"bottom","showOnWaiting":false,"showInCall":true,"maxPerSection":99,
            "sections":[{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","name":"S","collapsed":true,"actions":[
              {"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","alias":"a","kind":"forward","forwardNumber":"1",
               "showRinging":true,"showWaiting":false,"showInCall":true,
               "greetingID":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"}]}]})",
        [](const QJsonValue& v) {
            // maxPerSection is clamped when read, so the stored 99 comes back as 60.
            std::optional<QuickActionSettings> s = QuickActionSettings::fromJson(v);
            // Putting 99 back lets the text comparison cover the other fields. It happens on the
            // second read too, so the two values are equal; a value other than 60 stays and fails
            // the comparison.
            if (s && s->maxPerSection == 60)
                s->maxPerSection = 99;
            return s;
        });
    expectRoundTrip<CallFilterSettings>(
        R"({"blockAnonymous":true,"action":"announcement","greetingID":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"})",
        [](const QJsonValue& v) { return CallFilterSettings::fromJson(v); });
    // The number keeps its leading blank and its slash, so nothing is normalised on reading or
    // writing.
    expectRoundTrip<BlockedNumber>(R"({"id":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":" 030 / 1","label":"L","added":0.5})",
                                   [](const QJsonValue& v) { return BlockedNumber::fromJson(v); });
    // Seven days, as fewer would be replaced by the default week. The first runs from 1320 to 120:
    // the start may be greater than the end, and the pair is neither swapped nor refused.
    expectRoundTrip<BusinessHours>(
        R"({"enabled":true,"closedOnHolidays":false,"closedRule":{"enabled":false,"action":"hangUp"},"days":[
            {"open":true,"from":1320,"to":120},{"open":false,"from":0,"to":0},{"open":true,"from":480,"to":1020},
            {"open":true,"from":480,"to":1020},{"open":true,"from":480,"to":1020},{"open":false,"from":480,"to":1020},
            {"open":true,"from":600,"to":840}]})",
        [](const QJsonValue& v) { return BusinessHours::fromJson(v); });
    expectRoundTrip<VacationSettings>(
        R"({"enabled":true,"useDates":true,"from":100.5,"to":200.25,
            "rule":{"enabled":true,"greetingID":"6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","action":"ringThrough"}})",
        [](const QJsonValue& v) { return VacationSettings::fromJson(v, TimePoint(0)); });
}

TEST(RecordJson, OptionalKeysAreWrittenOnlyWhenSet)
{
    Contact contact;
    QJsonObject written = contact.toJson();
    // QJsonObject gives its keys in alphabetical order, so the list is sorted and not in the order
    // of the fields. It names just the required keys.
    EXPECT_EQ(written.keys(),
              QStringList({"email", "favorite", "firstName", "id", "lastName", "notes", "phone"}));
    EXPECT_EQ(written.value("id").toString(), written.value("id").toString().toUpper());

    CallRecord row;
    EXPECT_EQ(row.toJson().keys(), QStringList({"direction", "duration", "id", "number", "startedAt"}));

    AnnouncementSettings settings;
    EXPECT_FALSE(settings.toJson().contains("holdGreetingID"));
    // The rules inside follow the same pattern as the settings around them.
    EXPECT_FALSE(settings.toJson().value("busy").toObject().contains("greetingID"));
    settings.holdGreetingID = greetingA;
    EXPECT_EQ(settings.toJson().value("holdGreetingID").toString(), "6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
}

TEST(RecordJson, TheFileFormReadsBackToTheSameRecords)
{
    QList<CallRecord> rows;
    // Numbers that easily lose digits or a sign: a long fraction, very small, very large,
    // negative, zero, and one just above 2 to the power of 53, which has no exact double and is
    // already 9007199254740992 in this array.
    const double times[] = {741234567.123456789, 1e-7, 1e300, -0.5, 0, 9007199254740993.0};
    // Texts that need escaping or UTF-8: quotes and backslashes, line breaks and tabs, control
    // characters, letters beyond ASCII with an emoji, and nothing at all.
    const char* texts[] = {"plain", "quote \" and \\ backslash", "line\nbreak\r\ttab", "\u0001\u001f control",
                           "é ß 😀", ""};
    for (int i = 0; i < 6; ++i) {
        CallRecord r;
        r.number = QString::fromUtf8(texts[i]);
        // Counting from the other end pairs each text with another one, so each is tried both as
        // number and as name; the durations do the same with the times. Row 0 has the number
        // "plain" and an empty name.
        r.contactName = QString::fromUtf8(texts[5 - i]);
        r.startedAt = TimePoint(times[i]);
        r.duration = times[5 - i];
        r.direction = CallDirection::outgoing;
        // Odd rows store an explicit false and even ones leave the flag unset; both must come back
        // as they were.
        if (i % 2)
            r.callbackNeeded = false;
        rows.append(r);
    }
    QByteArray bytes = JsonWriter::array(rows);
    QJsonParseError error{};
    // Qt's own parser reads what JsonWriter wrote, so an error shared by the project's writer and
    // reader would still show.
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    std::optional<QList<CallRecord>> back = JsonFields::readArray<CallRecord>(document.array());
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == rows);
    // The same content as the object form.
    EXPECT_EQ(document.array().at(1).toObject(), rows[1].toJson());

    // JSON has no form for NaN. The row must still be valid JSON and readable, so the duration
    // comes back as 0 and the list is not lost.
    CallRecord broken;
    broken.duration = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(JsonFields::readArray<CallRecord>(QJsonDocument::fromJson(JsonWriter::array(QList<CallRecord>{broken})).array())
                  ->at(0)
                  .duration,
              0.0);
}

} // namespace records_test
} // namespace rz
