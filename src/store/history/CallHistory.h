#pragma once

#include "store/history/CallRecord.h"
#include "store/history/HistoryFilterModel.h"
#include "store/models/RecordList.h"
#include "store/records/TimePoint.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace rz {

class BlockList;
class ContactBook;
class StoreContext;

// The call history ("calls.json", newest first), the open callbacks, the count of missed
// calls the user has not seen, and the history as CSV text.
//
// QML reaches it as Store.history: the list models `calls` (every row, with the name found
// now, the day it belongs to and its title) and `openCallbacks`, the history page's
// `filtered` list (a filter and a search), the counts, and the operations on rows by id.
class CallHistory : public QObject {
    Q_OBJECT
    Q_PROPERTY(rz::RecordListModel* calls READ callsModel CONSTANT)
    Q_PROPERTY(rz::RecordListModel* openCallbacks READ openCallbacksModel CONSTANT)
    Q_PROPERTY(rz::HistoryFilterModel* filtered READ filtered CONSTANT)
    Q_PROPERTY(int unseenMissedCount READ unseenMissedCount NOTIFY unseenMissedCountChanged)
    Q_PROPERTY(int openCallbackCount READ openCallbackCount NOTIFY openCallbackCountChanged)
    Q_PROPERTY(QDateTime historySeenAt READ historySeenAtDateTime WRITE setHistorySeenAtDateTime NOTIFY historySeenAtChanged)
    Q_PROPERTY(bool autoCallbackForMissed READ autoCallbackForMissed WRITE setAutoCallbackForMissed NOTIFY
                   autoCallbackForMissedChanged)

public:
    // The rows show the names the contacts give their numbers and mark blocked numbers.
    CallHistory(StoreContext& context, const ContactBook& contacts, const BlockList& blocking, QObject* parent);

    // Starts reading the file in the background, the longest of the store (at start).
    void preload();
    // Reads the file and the preferences (at start, before any view exists).
    void load();

    const QList<CallRecord>& calls() const { return calls_->rows(); }
    void setCalls(const QList<CallRecord>& list);
    // The row of a finished call, at the front.
    void insertCall(const CallRecord& record);
    TimePoint historySeenAt() const { return historySeenAt_; }
    void setHistorySeenAt(TimePoint moment);
    bool autoCallbackForMissed() const { return autoCallbackForMissed_; }
    void setAutoCallbackForMissed(bool on);

    // Missed calls later than historySeenAt.
    int unseenMissedCount() const { return unseenMissedCount_; }
    // The newest row of each number that still needs a callback.
    QList<CallRecord> openCallbacks() const;
    int openCallbackCount() const { return int(openCallbacks_->size()); }
    // Marks every wanted callback of the row's number done, or open again.
    void setCallbackDone(const CallRecord& row, bool done);
    // The memo (trimmed; none when empty) and whether a callback is wanted.
    void updateCall(const QUuid& id, const std::optional<QString>& memo, bool callbackNeeded);
    // After a connected call: the open callbacks of that number are done.
    void completeCallbacks(const QString& number);
    // The newest rows of a number; nothing for fewer than three digits.
    QList<CallRecord> previousCalls(const QString& number, int limit) const;
    // The rows as CSV text for a spreadsheet, in the order given.
    QString csv(const QList<CallRecord>& rows) const;

    // The name a row shows: the contact found now, else the name known when the row was
    // written, else the number.
    QString nameOf(const CallRecord& row) const;
    // The display name of the contact found now for a number, or nothing.
    std::optional<QString> contactName(const QString& number) const;
    // A day's heading: "Heute", "Gestern", the weekday within the last week, else the date.
    QString dayTitle(const QDate& day) const;

    // --- For QML: the same operations with ids as text.
    Q_INVOKABLE void setCallbackDone(const QString& callId, bool done);
    Q_INVOKABLE void updateCall(const QString& callId, const QString& memo, bool callbackNeeded);
    Q_INVOKABLE void deleteCall(const QString& callId);
    // Empties the own history.
    Q_INVOKABLE void clear();
    Q_INVOKABLE QString csvForCalls(const QStringList& callIds) const;
    Q_INVOKABLE void markHistorySeen();

    RecordListModel* callsModel() const { return calls_; }
    RecordListModel* openCallbacksModel() const { return openCallbacks_; }
    HistoryFilterModel* filtered() const { return filtered_; }
    QDateTime historySeenAtDateTime() const { return historySeenAt_.toDateTime(); }
    void setHistorySeenAtDateTime(const QDateTime& moment) { setHistorySeenAt(TimePoint::fromDateTime(moment)); }

    // Names found by number, the block list or the call filter changed: the derived roles.
    void refreshDerived();

signals:
    void callsChanged();
    void historySeenAtChanged();
    void autoCallbackForMissedChanged();
    void unseenMissedCountChanged();
    void openCallbackCountChanged();

private:
    // countsMayChange: whether a row came or went, or changed its direction or time.
    void saveAndPublish(bool changed, bool countsMayChange = true);
    void updateCounts();
    void rebuildWanted();
    void setWanted(qsizetype row, bool wanted);
    QList<qsizetype> wantedRows() const;
    void scheduleDayChange();

    StoreContext& context_;
    const ContactBook& contacts_;
    RecordList<CallRecord>* calls_;
    RecordList<CallRecord>* openCallbacks_;
    HistoryFilterModel* filtered_;
    // The rows that want a callback, done or not: the only rows the open callbacks and the
    // callback marks look at, so that an edit does not walk the whole history. Each is kept
    // by its place counted from the end of the list (a new row at the front leaves those
    // places as they are), in ascending order, with its number's normalised form.
    struct Wanted {
        qsizetype fromEnd;
        QString key;
    };
    QList<Wanted> wanted_;
    TimePoint historySeenAt_;
    bool autoCallbackForMissed_ = true;
    int unseenMissedCount_ = 0;
    // Day titles move on at midnight.
    QTimer dayChange_;
};

} // namespace rz
