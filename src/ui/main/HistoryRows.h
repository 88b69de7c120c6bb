#pragma once

#include "store/history/CallRecord.h"
#include "store/models/RecordFilterModel.h"
#include "ui/main/HistoryCalendar.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtQml/qqml.h>

#include <optional>

namespace rz {

class PhoneStore;

// The own rows of the history page: the store's history under the page's filter ("all",
// "missed", "callbacks"; "box" shows none, the router's list stands in) and search, in day
// order (days newest first, rows of a day in history order), each row with its day as the
// section and every text it shows. The page lists it as it is: nothing is filtered, sorted
// or grouped in QML.
//
// A row is kept by the search when its name (the contact found now, else the stored name,
// else the number) contains the text ignoring case, its number contains it exactly, or its
// memo contains it ignoring case. The text is taken as typed.
// The base is named with its namespace, so that QML's type registration finds it.
class HistoryRows : public rz::RecordFilterModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)

public:
    enum ExtraRole {
        SectionRole = Qt::UserRole + 1000,
        NameRole,
        DetailRole,
        TimeTextRole,
        DurationShownRole,
        SymbolRole,
        HasContactRole,
        IsMissedRole,
    };

    // On the shared store, with its clock and the system's time zone.
    explicit HistoryRows(QObject* parent = nullptr);
    HistoryRows(PhoneStore& store, HistoryCalendar calendar, QObject* parent = nullptr);

    const QString& filter() const { return filter_; }
    // Another text than the four filters changes nothing.
    void setFilter(const QString& filter);

    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The record shown at a row.
    const CallRecord& record(int row) const;
    // The records shown, in their order (what the export writes).
    QList<CallRecord> records() const;
    const HistoryCalendar& calendar() const { return calendar_; }

signals:
    void filterChanged();

protected:
    void prepare() const override;
    bool accepts(int sourceRow) const override;
    QList<int> order() const override;
    void sourceRowsChanged() override;

private:
    const QList<CallRecord>& calls() const;
    const std::optional<QString>& contactName(const QString& number) const;
    QString section(const CallRecord& row) const;

    PhoneStore& store_;
    HistoryCalendar calendar_;
    QString filter_ = QStringLiteral("all");
    mutable QSet<QUuid> openCallbacks_;
    // Names found by number until the history or a name changes: a history repeats its
    // callers, and every keystroke of a search asks again.
    mutable QHash<QString, std::optional<QString>> names_;
    // What the search looks at in each history row, case-folded once until the history or
    // a name changes, so that a keystroke compares plain text: the name and the memo.
    struct Searchable {
        QString name;
        QString memo;
    };
    const QList<Searchable>& searchable() const;
    mutable QList<Searchable> searchable_;
    mutable bool searchableCurrent_ = false;
    mutable QString foldedSearch_;
    // The history's rows in day order, until the history changes.
    mutable QList<int> order_;
    mutable bool orderCurrent_ = false;
};

} // namespace rz
