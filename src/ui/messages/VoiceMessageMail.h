#pragma once

#include "platform/desktop/MailDraft.h"
#include "store/messages/VoiceMessage.h"

#include <QString>

namespace rz {

// A voice message as an e-mail to forward: subject, body, the forwarding address as the one
// recipient and the recording as attachment. Names and transcripts are data in the texts
// only; the recipient is refused when it could add a header, a second recipient or an
// option ("?", "&", ",", a control character, a leading "-"): the mail then goes out
// without it and `refusedRecipient` names it for the alert.
struct VoiceMessageMail {
    MailDraft draft;
    QString refusedRecipient;

    static VoiceMessageMail of(const VoiceMessage& message, const QString& forwardEmail, const QString& recording);

    // The date and time of a message as its row shows them.
    static QString when(const TimePoint& date);
    static QString subject(const VoiceMessage& message);
    static QString body(const VoiceMessage& message);
    // The trimmed address, or empty when there is none or it is refused.
    static QString recipient(const QString& forwardEmail, bool* refused = nullptr);
    // The alert's text for a refused address.
    static QString refusal(const QString& address);
    // The alert's text when the mail program could not take the attachment.
    static QString attachByHand();
};

} // namespace rz
