/*
 * Decides row by row which messages a search leaves visible.
 */
#include "store/messages/MessageFilterModel.h"

namespace rz {

MessageFilterModel::MessageFilterModel(RecordList<VoiceMessage>* messages, QObject* parent)
    : RecordFilterModel(messages, parent)
    , messages_(messages)
{
}

bool MessageFilterModel::accepts(int sourceRow) const
{
    const QString& search = this->search();
    // With no search text the row is kept without reading its record.
    if (search.isEmpty())
        return true;
    const VoiceMessage& message = messages_->at(sourceRow);
    // The transcript is optional, so its presence is tested before it is read.
    return message.title().contains(search, Qt::CaseInsensitive) || message.number.contains(search)
        || (message.transcript && message.transcript->contains(search, Qt::CaseInsensitive));
}

} // namespace rz
