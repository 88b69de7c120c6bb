/*
 * Builds the router rows of the history page from the router's call list. A change of that list,
 * of the contact names, of the own history's rows or of the search text leads to update(), which
 * filters the calls, groups them by day and compares the result with shown_. The model is reset
 * only when the calls differ; otherwise refreshDerived() is called for texts that may have
 * changed. Names, times and day titles are not kept but worked out in data() at each request, so
 * shown_ holds nothing but plain calls.
 */
#include "ui/main/BoxHistoryRows.h"

#include "router/BoxListModel.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/contacts/ContactBook.h"
#include "store/settings/CallFilterSettings.h"
#include "ui/main/HistoryTexts.h"
#include "ui/shared/SharedObjects.h"

#include <algorithm>
#include <numeric>

namespace rz {

namespace {

QHash<int, QByteArray> boxRowRoles()
{
    return {
        {BoxHistoryRows::IdRole, "id"},
        {BoxHistoryRows::NumberRole, "number"},
        {BoxHistoryRows::TitleRole, "title"},
        {BoxHistoryRows::DetailRole, "detail"},
        {BoxHistoryRows::SymbolRole, "symbol"},
        {BoxHistoryRows::IsMissedRole, "isMissed"},
        {BoxHistoryRows::IsAnonymousRole, "isAnonymous"},
        {BoxHistoryRows::HasContactRole, "hasContact"},
        {BoxHistoryRows::TimeTextRole, "timeText"},
        {BoxHistoryRows::DurationShownRole, "durationShown"},
        {BoxHistoryRows::SectionRole, "section"},
    };
}

template <typename T>
T& shared(T* object, const char* what)
{
    // qFatal ends the program, so the reference below is never made from null. The default
    // constructor therefore needs store and router sync set in SharedObjects beforehand.
    if (!object)
        qFatal("BoxHistoryRows: no shared %s", what);
    return *object;
}

} // namespace

// The clock looks the store up in SharedObjects at each call instead of keeping a pointer to it.
BoxHistoryRows::BoxHistoryRows(QObject* parent)
    : BoxHistoryRows(shared(SharedObjects::get().store, "store"), shared(SharedObjects::get().fritzBox, "router sync"),
                     HistoryCalendar([] { return SharedObjects::get().store->now(); }), parent)
{
}

BoxHistoryRows::BoxHistoryRows(PhoneStore& store, FritzBoxSync& router, HistoryCalendar calendar, QObject* parent)
    : RecordListModel(boxRowRoles(), parent)
    , store_(store)
    , router_(&router)
    , calendar_(std::move(calendar))
{
    // The router's list is short (a few hundred calls): every change works it out afresh.
    BoxListModel* calls = router.callsModel();
    // Filter and day order depend on the whole list, so the signals' row ranges are ignored and
    // each one triggers the same rebuild.
    connect(calls, &QAbstractItemModel::modelReset, this, &BoxHistoryRows::update);
    connect(calls, &QAbstractItemModel::dataChanged, this, &BoxHistoryRows::update);
    connect(calls, &QAbstractItemModel::rowsInserted, this, &BoxHistoryRows::update);
    connect(calls, &QAbstractItemModel::rowsRemoved, this, &BoxHistoryRows::update);
    // Names found by number, and the day titles at midnight, follow the own history's rows.
    connect(store.history()->callsModel(), &QAbstractItemModel::dataChanged, this, &BoxHistoryRows::update);
    connect(store.contactBook(), &ContactBook::namesChanged, this, &BoxHistoryRows::update);
    // The signals only report later changes; this first run fills the rows, unfiltered because
    // search_ is still empty.
    update();
}

void BoxHistoryRows::setSearch(const QString& text)
{
    // Writing the same text again, as a QML binding may do, costs no rebuild.
    if (text == search_)
        return;
    search_ = text;
    emit searchChanged();
    update();
}

std::optional<QString> BoxHistoryRows::contactName(const QString& number) const
{
    return store_.contactBook()->nameFor(number);
}

void BoxHistoryRows::update()
{
    QList<BoxCall> kept;
    QList<qint64> days;
    // The pointer turns null when the router sync is destroyed; the next update then ends with an
    // empty list.
    if (router_) {
        for (const BoxCall& call : router_->calls()) {
            // The contact lookup comes last, so it runs only for calls whose title and number both
            // miss the search.
            if (!search_.isEmpty() && !call.title().contains(search_, Qt::CaseInsensitive)
                && !call.number.contains(search_)) {
                const std::optional<QString> name = contactName(call.number);
                if (!name || !name->contains(search_, Qt::CaseInsensitive))
                    continue;
            }
            kept.append(call);
            // days runs parallel to kept: days[i] is the day of kept[i]. A call without a valid
            // day gets the smallest number and so sorts behind all dated ones.
            const QDate day = calendar_.dayOf(call.date);
            days.append(day.isValid() ? day.toJulianDay() : std::numeric_limits<qint64>::min());
        }
    }
    QList<int> order(kept.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indexes, not calls, by day alone; being stable, it leaves calls of one day in the
    // router's order. Days 10, 12, 10 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return days[a] > days[b]; });
    QList<BoxCall> shown;
    shown.reserve(kept.size());
    for (int i : order)
        shown.append(kept.at(i));

    const qsizetype oldCount = shown_.size();
    // A reset makes views rebuild their rows, so it is avoided while the calls are the same. A
    // name or a day title may still differ, hence the refresh.
    if (shown == shown_) {
        refreshDerived();
        return;
    }
    beginResetModel();
    shown_ = std::move(shown);
    endResetModel();
    // Sent after the reset has ended, so a reader of the count already gets the new one.
    if (oldCount != shown_.size())
        emit countChanged();
}

int BoxHistoryRows::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant BoxHistoryRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= shown_.size())
        return {};
    const BoxCall& c = shown_.at(index.row());
    switch (role) {
    case IdRole:
        return c.id;
    case NumberRole:
        return c.number;
    case TitleRole:
        return HistoryTexts::routerRowTitle(c, contactName(c.number));
    case DetailRole:
        return HistoryTexts::routerRowDetail(c);
    case SymbolRole:
        return HistoryTexts::routerRowSymbol(c);
    case IsMissedRole:
        return c.direction == CallDirection::missed;
    case IsAnonymousRole:
        return CallFilterSettings::isAnonymous(c.number);
    case HasContactRole:
        return contactName(c.number).has_value();
    case TimeTextRole:
        return calendar_.timeText(c.date);
    case DurationShownRole:
        return HistoryTexts::durationShown(c.duration);
    // The ISO date, a bar, then the title to show. The date keeps the sections of two days apart
    // whatever their titles are.
    case SectionRole: {
        const QDate day = calendar_.dayOf(c.date);
        return day.toString(Qt::ISODate) + u'|' + calendar_.dayTitle(day);
    }
    }
    return {};
}

QString BoxHistoryRows::idAt(int row) const
{
    // Unlike call(), which needs a valid row, this takes any number and answers an empty string
    // outside the list.
    return row >= 0 && row < shown_.size() ? shown_.at(row).id : QString();
}

QList<CallRecord> BoxHistoryRows::records() const
{
    // Built from shown_, so the export follows the current search and day order.
    QList<CallRecord> list;
    list.reserve(shown_.size());
    for (const BoxCall& call : shown_)
        list.append(HistoryTexts::exportRecord(call));
    return list;
}

} // namespace rz
