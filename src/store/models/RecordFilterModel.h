#pragma once

#include "store/models/RecordListModel.h"

#include <QList>
#include <QString>

namespace rz {

// A filtered and sorted view of a record list for a page that searches or filters: the
// source's roles, a search text, and the rows a subclass accepts in the order it gives.
// The rows are worked out when a view asks for them, so a proxy no page shows costs
// nothing; a change that leaves the shown rows in place, or adds or removes one of them, is
// reported as such, anything else as a reset.
// The base is named with its namespace, so that QML's type registration finds it.
class RecordFilterModel : public rz::RecordListModel {
    Q_OBJECT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
public:
    explicit RecordFilterModel(RecordListModel* source, QObject* parent = nullptr);

    const QString& search() const { return search_; }
    // Taken as typed: blanks are search text too.
    void setSearch(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QString idAt(int row) const override;
    // The source row shown at a row of this model.
    int sourceRow(int row) const;
    RecordListModel* source() const { return source_; }

signals:
    void searchChanged();

protected:
    // Called once before the rows are worked out: the moment to prepare the search.
    virtual void prepare() const {}
    // Whether a source row is shown under the current search and filters.
    virtual bool accepts(int sourceRow) const = 0;
    // The source rows in the order they are shown; the source's order by default.
    virtual QList<int> order() const;
    // The source changed: whatever a subclass keeps about its rows is stale.
    virtual void sourceRowsChanged() {}
    // The search or a filter of a subclass changed.
    void refilter();

private:
    const QList<int>& rows() const;
    QList<int> computeRows() const;
    void sourceChanged(int insertedAt, int removedAt);
    // Works the rows out again and reports how they changed.
    void update(int insertedAt, int removedAt);

    RecordListModel* source_;
    QString search_;
    mutable QList<int> rows_;
    mutable bool current_ = false;
};

} // namespace rz
