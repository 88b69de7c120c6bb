#pragma once

#include "platform/desktop/MailDraft.h"

namespace rz {

// Opens a new e-mail in the user's mail program. Returns at once.
class MailComposer {
public:
    enum class Result {
        opened,                   // with the attachment
        openedWithoutAttachment,  // the attachment must be added by hand
        unavailable,              // no mail program: nothing happened
    };
    virtual ~MailComposer() = default;
    virtual Result compose(const MailDraft& draft) = 0;
};

} // namespace rz
