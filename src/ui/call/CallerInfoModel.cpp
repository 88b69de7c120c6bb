#include "ui/call/CallerInfoModel.h"

#include "calls/CurrentCall.h"
#include "calls/PhoneController.h"
#include "store/PhoneStore.h"
#include "ui/call/CallerInfo.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

CallerInfoModel::CallerInfoModel(QObject* parent)
    : CallerInfoModel(SharedObjects::get().store, SharedObjects::get().phone ? SharedObjects::get().phone->call() : nullptr,
                      parent)
{
}

CallerInfoModel::CallerInfoModel(PhoneStore* store, CurrentCall* call, QObject* parent)
    : QObject(parent)
    , store_(store)
    , call_(call)
{
    if (store)
        connect(store->history(), &CallHistory::callsChanged, this, &CallerInfoModel::refresh);
    // The controller finds the call's contact anew when the contacts change.
    if (call) {
        number_ = call->value().number;
        contact_ = call->value().contact;
        connect(call, &CurrentCall::changed, this, &CallerInfoModel::followCall);
    }
    refresh();
}

// Most changes of a call (mute, hold, the timer's start) leave the caller as they were: the
// history is asked only for another number or contact.
void CallerInfoModel::followCall()
{
    const Call& call = call_->value();
    if (call.number == number_ && call.contact == contact_)
        return;
    number_ = call.number;
    contact_ = call.contact;
    refresh();
}

void CallerInfoModel::refresh()
{
    const CallerInfo info = store_ ? CallerInfo::of(*store_, contact_, number_) : CallerInfo();
    QVariantList calls;
    for (const CallerInfo::Call& c : info.calls)
        calls.append(QVariantMap{{QStringLiteral("id"), c.id},
                                 {QStringLiteral("symbol"), c.symbol},
                                 {QStringLiteral("missed"), c.missed},
                                 {QStringLiteral("text"), c.text},
                                 {QStringLiteral("callbackOpen"), c.callbackOpen},
                                 {QStringLiteral("memo"), c.memo}});
    if (info.notes == notes_ && calls == calls_)
        return;
    notes_ = info.notes;
    calls_ = calls;
    emit changed();
}

} // namespace rz
