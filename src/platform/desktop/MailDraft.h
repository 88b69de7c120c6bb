#pragma once

#include <QString>

namespace rz {

// An e-mail for the user's mail program to open: recipient (may be empty: the user fills it
// in), subject, body and one attachment (a local file).
struct MailDraft {
    QString recipient;
    QString subject;
    QString body;
    QString attachment;
};

} // namespace rz
