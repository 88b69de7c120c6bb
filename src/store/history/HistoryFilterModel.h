#pragma once

#include "store/history/CallRecord.h"
#include "store/models/RecordFilterModel.h"
#include "store/models/RecordList.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

class CallHistory;

// The history page's list: all rows, the missed ones, or the open callbacks (one per
// number), kept when the row's name contains the search ignoring case, its number contains
// it as typed, or its memo contains it ignoring case. Rows stay in history order.
class HistoryFilterModel : public RecordFilterModel {
    Q_OBJECT
    // "all", "missed" or "callbacks"; another value is refused.
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
public:
    HistoryFilterModel(const CallHistory& history, RecordList<CallRecord>* calls, QObject* parent = nullptr);

    const QString& filter() const { return filter_; }
    void setFilter(const QString& filter);

signals:
    void filterChanged();

protected:
    void prepare() const override;
    bool accepts(int sourceRow) const override;

private:
    const CallHistory& history_;
    RecordList<CallRecord>* calls_;
    QString filter_ = QStringLiteral("all");
    mutable QSet<QUuid> openCallbacks_;
    // Names found during one pass, by number: a history repeats its callers.
    mutable QHash<QString, std::optional<QString>> names_;
};

} // namespace rz
