#pragma once

#include "platform/desktop/FileReveal.h"
#include "platform/desktop/MailComposer.h"

#include <QStringList>

namespace rz {

// On a freedesktop.org desktop: xdg-email with the draft as arguments (never a shell), which
// attaches the file; without it, a mailto: link with every value percent-encoded through
// xdg-open, and the attachment shown in the file manager for the user to add. Programs are
// found on PATH at each call.
class XdgMailComposer : public MailComposer {
public:
    explicit XdgMailComposer(FileReveal& files);

    Result compose(const MailDraft& draft) override;

    // xdg-email's arguments for the draft: an empty recipient is left out.
    static QStringList xdgEmailArguments(const MailDraft& draft);
    // "mailto:" + the recipient + "?subject=…&body=…", each value percent-encoded.
    static QString mailtoLink(const MailDraft& draft);

private:
    FileReveal& files_;
};

} // namespace rz
