/*
 * Works out the segments of the history page's filter bar from two router switches, a count and
 * the chosen key. Keys, titles and the current index are computed anew on each read, so a setter
 * only stores its value and emits the one shared changed signal.
 */
#include "ui/main/HistoryFilters.h"

namespace rz {

QStringList HistoryFilters::offered(bool routerEnabled, bool routerCallList)
{
    QStringList keys = {QStringLiteral("all"), QStringLiteral("missed"), QStringLiteral("callbacks")};
    if (routerEnabled && routerCallList)
        keys.append(QStringLiteral("box"));
    return keys;
}

QString HistoryFilters::title(const QString& filter, int openCallbacks)
{
    if (filter == u"all")
        return QStringLiteral("Alle");
    if (filter == u"missed")
        return QStringLiteral("Verpasst");
    // A count of 3 gives "Rückrufe (3)"; 0 gives the bare word.
    if (filter == u"callbacks")
        return openCallbacks > 0 ? QStringLiteral("Rückrufe (%1)").arg(openCallbacks) : QStringLiteral("Rückrufe");
    if (filter == u"box")
        return QStringLiteral("FRITZ!Box");
    return {};
}

bool HistoryFilters::isFilter(const QString& key)
{
    // Asks with both switches on, so "box" passes even while the bar does not offer it.
    return offered(true, true).contains(key);
}

void HistoryFilters::setRouterEnabled(bool on)
{
    if (on == routerEnabled_)
        return;
    routerEnabled_ = on;
    emit changed();
}

void HistoryFilters::setRouterCallList(bool on)
{
    if (on == routerCallList_)
        return;
    routerCallList_ = on;
    emit changed();
}

void HistoryFilters::setOpenCallbacks(int count)
{
    if (count == openCallbacks_)
        return;
    openCallbacks_ = count;
    emit changed();
}

void HistoryFilters::setCurrent(const QString& key)
{
    if (key == current_)
        return;
    current_ = key;
    emit changed();
}

QStringList HistoryFilters::titles() const
{
    QStringList list;
    // Walks keys() in order, so a title's position is also the index keyAt() takes.
    for (const QString& key : keys())
        list.append(title(key, openCallbacks_));
    return list;
}

} // namespace rz
