/*
 * Holds an editable copy of one history row's memo and callback wish. start() takes the copy and
 * begins watching the history, the setters change only the copy, and save() writes it back through
 * the store. row_ stays as it was at the start, which lets save() tell whether a callback was open
 * then.
 */
#include "ui/main/CallNoteDraft.h"

#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/history/CallHistory.h"
#include "ui/main/HistoryCalendar.h"
#include "ui/main/HistoryTexts.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

CallNoteDraft::CallNoteDraft(QObject* parent)
    : QObject(parent)
    , store_(SharedObjects::get().store)
{
}

bool CallNoteDraft::start(const QString& callId)
{
    const std::optional<QUuid> id = JsonFields::parseUuid(callId);
    // Without a store or a readable id the loop runs over an empty list and falls through to the
    // reset below.
    for (const CallRecord& row : store_ && id ? store_->history()->calls() : QList<CallRecord>()) {
        if (row.id == *id) {
            start(row);
            return true;
        }
    }
    // Clears what an earlier row left behind; with row_ empty, save() writes nothing.
    row_.reset();
    subtitle_.clear();
    setMemo(QString());
    setCallback(false);
    emit startedChanged();
    return false;
}

void CallNoteDraft::start(const CallRecord& row)
{
    row_ = row;
    setRowGone(false);
    // Connected once and kept for later rows, since the check compares with whatever row_ holds at
    // that time.
    if (store_ && !historyWatch_)
        historyWatch_ = connect(store_->history(), &CallHistory::callsChanged, this, &CallNoteDraft::checkRowStillThere);
    PhoneStore* store = store_;
    const HistoryCalendar calendar([store] { return store->now(); });
    subtitle_ = HistoryTexts::rowName(row, store->history()->contactName(row.number)) + QStringLiteral(" · ")
        + calendar.dateTimeText(row.startedAt);
    setMemo(row.memo.value_or(QString()));
    setCallback(row.needsCallback());
    emit startedChanged();
}

void CallNoteDraft::checkRowStillThere()
{
    // Once gone, a row stays gone until start() is called with a row again.
    if (!row_ || rowGone_)
        return;
    for (const CallRecord& r : store_->history()->calls()) {
        if (r.id == row_->id)
            return;
    }
    setRowGone(true);
}

void CallNoteDraft::setRowGone(bool gone)
{
    if (gone == rowGone_)
        return;
    rowGone_ = gone;
    emit rowGoneChanged();
}

void CallNoteDraft::save()
{
    if (!store_ || !row_ || rowGone_)
        return;
    CallHistory& history = *store_->history();
    history.updateCall(row_->id, memo_, callback_);
    // The row as it was opened asked for a callback: switching it off is the callback made.
    if (!callback_ && row_->needsCallback())
        history.setCallbackDone(*row_, true);
}

QString CallNoteDraft::callId() const
{
    return row_ ? JsonFields::uuidText(row_->id) : QString();
}

void CallNoteDraft::setMemo(const QString& memo)
{
    if (memo == memo_)
        return;
    memo_ = memo;
    emit memoChanged();
}

void CallNoteDraft::setCallback(bool on)
{
    if (on == callback_)
        return;
    callback_ = on;
    emit callbackChanged();
}

} // namespace rz
