#pragma once

#include "router/BoxMessage.h"
#include "store/messages/VoiceMessage.h"

#include <QString>

#include <functional>
#include <optional>

namespace rz {

// The messages page's search over both lists. An empty search keeps everything; otherwise a
// voice message is kept when its title or transcript contains the search ignoring case, or
// its number contains it as typed; a router message when its title contains it ignoring
// case, its number as typed, or — asked only when both fail — the name of the contact its
// number finds.
struct MessageSearch {
    using ContactName = std::function<std::optional<QString>(const QString& number)>;

    static bool matches(const VoiceMessage& message, const QString& search);
    static bool matches(const BoxMessage& message, const QString& search, const ContactName& contactName);
};

} // namespace rz
