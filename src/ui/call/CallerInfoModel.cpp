#include "ui/call/CallerInfoModel.h"

#include "store/PhoneStore.h"
#include "ui/call/CallerInfo.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

CallerInfoModel::CallerInfoModel(QObject* parent)
    : CallerInfoModel(SharedObjects::get().store, parent)
{
}

CallerInfoModel::CallerInfoModel(PhoneStore* store, QObject* parent)
    : QObject(parent)
    , store_(store)
{
    if (store) {
        connect(store->history(), &CallHistory::callsChanged, this, &CallerInfoModel::refresh);
        connect(store->contactBook(), &ContactBook::contactsChanged, this, &CallerInfoModel::refresh);
    }
}

void CallerInfoModel::setNumber(const QString& number)
{
    if (number == number_)
        return;
    number_ = number;
    emit numberChanged();
    refresh();
}

void CallerInfoModel::refresh()
{
    const CallerInfo info = store_ ? CallerInfo::of(*store_, number_) : CallerInfo();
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
