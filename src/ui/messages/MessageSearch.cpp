/*
 * Decides whether a message passes the page's search, with one overload for each kind of message.
 */
#include "ui/messages/MessageSearch.h"

namespace rz {

bool MessageSearch::matches(const VoiceMessage& message, const QString& search)
{
    if (search.isEmpty())
        return true;
    return message.title().contains(search, Qt::CaseInsensitive) || message.number.contains(search)
        || (message.transcript && message.transcript->contains(search, Qt::CaseInsensitive));
}

bool MessageSearch::matches(const BoxMessage& message, const QString& search, const ContactName& contactName)
{
    if (search.isEmpty())
        return true;
    if (message.title().contains(search, Qt::CaseInsensitive) || message.number.contains(search))
        return true;
    // Calling an empty std::function throws, so without a lookup the search ends here and the
    // message is dropped.
    if (!contactName)
        return false;
    std::optional<QString> name = contactName(message.number);
    return name && name->contains(search, Qt::CaseInsensitive);
}

} // namespace rz
