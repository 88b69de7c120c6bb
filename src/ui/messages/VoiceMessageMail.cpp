/*
 * Builds the mail draft that forwards a voice message, with German subject and body, recipient and
 * recording. of() puts it together from the other functions. A forwarding address that fails the
 * check does not prevent the draft: the recipient stays empty and the address goes into
 * refusedRecipient, so that the page can tell the user.
 */
#include "ui/messages/VoiceMessageMail.h"

#include "store/records/FormatDuration.h"

#include <QDateTime>

namespace rz {

namespace {

// Removes spaces and tabs only: "\tabc " has start 1 and end 4 and gives "abc". A line break at
// either end stays, and unsafeAddress() then refuses it as a control character.
QString trimmedOfBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool unsafeAddress(const QString& address)
{
    // A program started with the address as an argument could take a leading dash for an option.
    if (address.startsWith(u'-'))
        return true;
    for (QChar c : address) {
        // In a mailto link "?" begins the header fields, "&" separates them and a comma adds
        // another recipient.
        if (c == u'?' || c == u'&' || c == u',' || c.category() == QChar::Other_Control || c == QChar(0x7f))
            return true;
    }
    return false;
}

} // namespace

QString VoiceMessageMail::when(const TimePoint& date)
{
    // Gives, for example, "05.03.2024, 14:07".
    return date.toDateTime().toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
}

QString VoiceMessageMail::subject(const VoiceMessage& message)
{
    return QStringLiteral("Nachricht von ") + message.title() + QStringLiteral(" – ") + when(message.date);
}

QString VoiceMessageMail::body(const VoiceMessage& message)
{
    const QString title = message.title();
    QString body = QStringLiteral("Neue Nachricht auf dem Anrufbeantworter\n\n");
    body += QStringLiteral("Von: ") + title + u'\n';
    // Left out when the title is the number itself, which would otherwise appear twice.
    if (message.number != title)
        body += QStringLiteral("Nummer: ") + message.number + u'\n';
    body += QStringLiteral("Zeit: ") + when(message.date) + QStringLiteral("\nLänge: ") + formatDuration(message.duration)
        + u'\n';
    if (message.transcript)
        body += QStringLiteral("\nText (automatisch erkannt):\n„") + *message.transcript + QStringLiteral("“\n");
    body += QStringLiteral("\nDie Aufnahme ist angehängt.");
    return body;
}

QString VoiceMessageMail::recipient(const QString& forwardEmail, bool* refused)
{
    QString address = trimmedOfBlanks(forwardEmail);
    // A blank setting is not a refusal: the draft simply has no recipient.
    bool bad = !address.isEmpty() && unsafeAddress(address);
    if (refused)
        *refused = bad;
    return bad ? QString() : address;
}

QString VoiceMessageMail::refusal(const QString& address)
{
    return QStringLiteral("Die Weiterleitungsadresse „") + address
        + QStringLiteral("“ enthält unzulässige Zeichen und wurde weggelassen.");
}

QString VoiceMessageMail::attachByHand()
{
    return QStringLiteral("Die Aufnahme bitte aus dem geöffneten Ordner an die E-Mail anhängen.");
}

VoiceMessageMail VoiceMessageMail::of(const VoiceMessage& message, const QString& forwardEmail, const QString& recording)
{
    VoiceMessageMail mail;
    bool refused = false;
    mail.draft.recipient = recipient(forwardEmail, &refused);
    // Trimmed again from the setting, as recipient() returns an empty text for a refused address.
    if (refused)
        mail.refusedRecipient = trimmedOfBlanks(forwardEmail);
    mail.draft.subject = subject(message);
    mail.draft.body = body(message);
    mail.draft.attachment = recording;
    return mail;
}

} // namespace rz
