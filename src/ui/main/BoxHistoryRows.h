#pragma once

#include "router/BoxCall.h"
#include "store/history/CallRecord.h"
#include "store/models/RecordListModel.h"
#include "ui/main/HistoryCalendar.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

class FritzBoxSync;
class PhoneStore;

// The router rows of the history page: the router's call list under the page's search, in
// day order (days newest first, calls of a day in the router's order), each with its day as
// the section and the texts its row shows. A call is kept when its title contains the search
// ignoring case, its number contains it exactly, or the contact found for its number has a
// name that contains it ignoring case.
// The base is named with its namespace, so that QML's type registration finds it.
class BoxHistoryRows : public rz::RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NumberRole,
        TitleRole,
        DetailRole,
        SymbolRole,
        IsMissedRole,
        IsAnonymousRole,
        HasContactRole,
        TimeTextRole,
        DurationShownRole,
        SectionRole,
    };

    // On the shared store and router sync, with the store's clock and the system's time zone.
    explicit BoxHistoryRows(QObject* parent = nullptr);
    BoxHistoryRows(PhoneStore& store, FritzBoxSync& router, HistoryCalendar calendar, QObject* parent = nullptr);

    const QString& search() const { return search_; }
    void setSearch(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QString idAt(int row) const override;

    const BoxCall& call(int row) const { return shown_.at(row); }
    // The calls shown as rows of the export, in their order.
    QList<CallRecord> records() const;

signals:
    void searchChanged();

private:
    void update();
    std::optional<QString> contactName(const QString& number) const;

    PhoneStore& store_;
    QPointer<FritzBoxSync> router_;
    HistoryCalendar calendar_;
    QString search_;
    QList<BoxCall> shown_;
};

} // namespace rz
