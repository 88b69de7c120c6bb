/*
 * Tells the store that the missed calls were seen, from two triggers: the page coming on screen,
 * and a changed row count while it is shown. Only the second asks whether the application is
 * active.
 */
#include "ui/main/HistorySeenMarker.h"

#include "store/PhoneStore.h"
#include "store/history/CallHistory.h"
#include "store/models/RecordListModel.h"
#include "ui/main/ApplicationActivity.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

HistorySeenMarker::HistorySeenMarker(QObject* parent)
    : QObject(parent)
{
    setStore(SharedObjects::get().store);
}

void HistorySeenMarker::setStore(PhoneStore* store)
{
    // Cuts the old store's connection first, so that its row changes no longer reach this marker.
    disconnect(rows_);
    store_ = store;
    if (store_)
        rows_ = connect(store_->history()->callsModel(), &RecordListModel::countChanged, this,
                        &HistorySeenMarker::rowCountChanged);
}

void HistorySeenMarker::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    emit shownChanged();
    if (shown_ && store_)
        store_->history()->markHistorySeen();
}

void HistorySeenMarker::rowCountChanged()
{
    if (shown_ && store_ && ApplicationActivity::instance()->active())
        store_->history()->markHistorySeen();
}

} // namespace rz
