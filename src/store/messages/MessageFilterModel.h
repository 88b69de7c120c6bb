#pragma once

#include "store/messages/VoiceMessage.h"
#include "store/models/RecordFilterModel.h"
#include "store/models/RecordList.h"

namespace rz {

// The messages page's list: messages whose title or transcript contains the search
// ignoring case, or whose number contains it as typed; in stored order.
class MessageFilterModel : public RecordFilterModel {
    Q_OBJECT
public:
    explicit MessageFilterModel(RecordList<VoiceMessage>* messages, QObject* parent = nullptr);

protected:
    bool accepts(int sourceRow) const override;

private:
    RecordList<VoiceMessage>* messages_;
};

} // namespace rz
