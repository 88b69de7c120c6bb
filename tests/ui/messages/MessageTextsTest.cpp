// The messages page's logic as tables: both searches, the forwarded mail's subject, body and
// recipient.
#include "store/messages/MessageFilterModel.h"
#include "ui/messages/MessageSearch.h"
#include "ui/messages/VoiceMessageMail.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace rz {
namespace message_texts_test {

// Runs tables of cases through the search and mail functions and compares whole results, without a
// page or a router. Each search is tried on one fixed voice message and one fixed router message,
// and the voice result is checked against both MessageSearch and the store's filter model, so the
// two cannot drift apart. The mail cases take their date and length from this helper: 14:05 on
// 16.12.2026, and 83 seconds, which appear as "1:23". Changing these values changes every expected
// mail body.
VoiceMessage voice(QString number, std::optional<QString> name, std::optional<QString> transcript = std::nullopt)
{
    VoiceMessage m;
    m.number = std::move(number);
    m.name = std::move(name);
    m.transcript = std::move(transcript);
    m.date = TimePoint::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(14, 5)));
    m.duration = 83;
    return m;
}

BoxMessage box(QString number, QString name)
{
    BoxMessage m;
    m.number = std::move(number);
    m.name = std::move(name);
    return m;
}

// The expected values hold only for the two messages named below; askedContact tells whether the
// router search had to fall back on the contact's name.
struct SearchCase {
    const char* name;
    QString search;
    bool voiceKept;   // of voice("030 1234", "Anna Müller", "Bitte um Rückruf")
    bool boxKept;     // of box("030 1234", "Praxis") whose number finds "Dr. Berger"
    bool askedContact;
};

// "0 12" lies within "030 1234" as written, but "0301234" does not because of the blank; the
// router search then asks for the contact, and "Dr. Berger" does not match either. A single blank
// is found in "Anna Müller" and in the router message's number, so no contact is needed.
const SearchCase searches[] = {
    {"empty keeps all", "", true, true, false},
    {"one blank is a search", " ", true, true, false},
    {"title ignoring case", "müller", true, false, true},
    {"router title ignoring case", "PRAXIS", false, true, false},
    {"number substring as typed", "0 12", true, true, false},
    {"number not normalised", "0301234", false, false, true},
    {"transcript for voice only", "rückruf", true, false, true},
    {"contact name for router only", "berger", false, true, true},
    {"nothing", "xyz", false, false, true},
};

TEST(MessageSearchTest, BothListsFilterAsTheRulesSay)
{
    const VoiceMessage v = voice(QStringLiteral("030 1234"), QStringLiteral("Anna Müller"), QStringLiteral("Bitte um Rückruf"));
    const BoxMessage b = box(QStringLiteral("030 1234"), QStringLiteral("Praxis"));
    RecordList<VoiceMessage> list({});
    list.assign({v});
    MessageFilterModel model(&list);
    for (const SearchCase& c : searches) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageSearch::matches(v, c.search), c.voiceKept);
        // The same model serves all cases, so a row hidden by "PRAXIS" has to come back for "0
        // 12".
        model.setSearch(c.search);
        EXPECT_EQ(model.rowCount(), c.voiceKept ? 1 : 0) << "the store's filtered list";
        // Must start as false for each case, or an earlier lookup would count for a later one.
        bool asked = false;
        EXPECT_EQ(MessageSearch::matches(b, c.search,
                                         [&](const QString& number) -> std::optional<QString> {
                                             asked = true;
                                             EXPECT_EQ(number, b.number);
                                             return QStringLiteral("Dr. Berger");
                                         }),
                  c.boxKept);
        EXPECT_EQ(asked, c.askedContact) << "the contact is looked up only when title and number fail";
    }
    // A blank keeps only what holds one.
    EXPECT_FALSE(MessageSearch::matches(voice(QStringLiteral("0301234"), QStringLiteral("Anna")), QStringLiteral(" ")));
}

struct MailCase {
    const char* name;
    VoiceMessage message;
    QString subject;
    QString body;
};

// The moment set in voice(), as the mail writes it. QDateTime made from a date and a time alone is
// in local time.
const QString when = QStringLiteral("16.12.2026, 14:05");

TEST(VoiceMessageMailTest, SubjectAndBodyCarryNamesAndTranscriptsAsData)
{
    // A number that already stands as the sender gets no line of its own, while a message with
    // neither name nor number keeps an empty number line. Line breaks, quotes and signs such as &
    // and % are expected unchanged in the draft. The transcript section appears only if there is a
    // transcript.
    const MailCase cases[] = {
        {"name and number", voice(QStringLiteral("030 1234"), QStringLiteral("Anna Müller")),
         "Nachricht von Anna Müller – " + when,
         "Neue Nachricht auf dem Anrufbeantworter\n\nVon: Anna Müller\nNummer: 030 1234\nZeit: " + when
             + "\nLänge: 1:23\n\nDie Aufnahme ist angehängt."},
        {"number only: no number line", voice(QStringLiteral("030 1234"), std::nullopt),
         "Nachricht von 030 1234 – " + when,
         "Neue Nachricht auf dem Anrufbeantworter\n\nVon: 030 1234\nZeit: " + when
             + "\nLänge: 1:23\n\nDie Aufnahme ist angehängt."},
        {"neither: Unbekannt and an empty number", voice(QString(), std::nullopt), "Nachricht von Unbekannt – " + when,
         "Neue Nachricht auf dem Anrufbeantworter\n\nVon: Unbekannt\nNummer: \nZeit: " + when
             + "\nLänge: 1:23\n\nDie Aufnahme ist angehängt."},
        {"awkward characters and a transcript",
         voice(QStringLiteral("0171"), QStringLiteral("A&B? #1 100% „X“\nBcc: y@z.de"), QStringLiteral("Ruf an & frag „nach“\nÖl")),
         "Nachricht von A&B? #1 100% „X“\nBcc: y@z.de – " + when,
         "Neue Nachricht auf dem Anrufbeantworter\n\nVon: A&B? #1 100% „X“\nBcc: y@z.de\nNummer: 0171\nZeit: " + when
             + "\nLänge: 1:23\n\nText (automatisch erkannt):\n„Ruf an & frag „nach“\nÖl“\n\nDie Aufnahme ist angehängt."},
    };
    for (const MailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty second argument is the forwarding address, which has its own table below.
        VoiceMessageMail mail = VoiceMessageMail::of(c.message, QString(), QStringLiteral("/daten/a.wav"));
        EXPECT_EQ(mail.draft.subject, c.subject);
        EXPECT_EQ(mail.draft.body, c.body);
        EXPECT_EQ(mail.draft.attachment, QStringLiteral("/daten/a.wav"));
    }
}

struct RecipientCase {
    QString forwardEmail;
    QString recipient;
    bool refused;
};

TEST(VoiceMessageMailTest, TheForwardingAddressIsTheOnlyRecipientOrRefused)
{
    const RecipientCase cases[] = {
        {"", "", false},
        {"  \t ", "", false},
        {"a@b.de", "a@b.de", false},
        {" \ta@b.de  ", "a@b.de", false},
        {"a@b.de?bcc=x@y.de", "", true},
        {"a@b.de, c@d.de", "", true},
        {"-x@y.de", "", true},
        {"a@b.de&body=x", "", true},
        {"a@b.de\nBcc: x@y.de", "", true},
    };
    for (const RecipientCase& c : cases) {
        SCOPED_TRACE(c.forwardEmail.toStdString());
        VoiceMessageMail mail = VoiceMessageMail::of(voice(QStringLiteral("1"), std::nullopt), c.forwardEmail, QString());
        EXPECT_EQ(mail.draft.recipient, c.recipient);
        // The recipient is empty both without an address and after a refusal; only
        // refusedRecipient tells the two apart.
        EXPECT_EQ(!mail.refusedRecipient.isEmpty(), c.refused);
    }
    EXPECT_EQ(VoiceMessageMail::refusal(QStringLiteral("a@b.de, c@d.de")),
              QStringLiteral("Die Weiterleitungsadresse „a@b.de, c@d.de“ enthält unzulässige Zeichen und wurde weggelassen."));
}

} // namespace message_texts_test
} // namespace rz
