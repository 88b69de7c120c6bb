#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqml.h>

namespace rz {

// The history page's filter bar: which filters are offered ("all", "missed" and "callbacks"
// always, "box" only while the router integration and its call list are both on) and their
// segment titles ("Rückrufe (n)" while n numbers wait for a callback).
class HistoryFilters : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool routerEnabled READ routerEnabled WRITE setRouterEnabled NOTIFY changed)
    Q_PROPERTY(bool routerCallList READ routerCallList WRITE setRouterCallList NOTIFY changed)
    // The open callbacks, one per number, before any search.
    Q_PROPERTY(int openCallbacks READ openCallbacks WRITE setOpenCallbacks NOTIFY changed)
    Q_PROPERTY(QStringList keys READ keys NOTIFY changed)
    Q_PROPERTY(QStringList titles READ titles NOTIFY changed)

public:
    using QObject::QObject;

    static QStringList offered(bool routerEnabled, bool routerCallList);
    static QString title(const QString& filter, int openCallbacks);
    static bool isFilter(const QString& key);

    bool routerEnabled() const { return routerEnabled_; }
    void setRouterEnabled(bool on);
    bool routerCallList() const { return routerCallList_; }
    void setRouterCallList(bool on);
    int openCallbacks() const { return openCallbacks_; }
    void setOpenCallbacks(int count);
    QStringList keys() const { return offered(routerEnabled_, routerCallList_); }
    QStringList titles() const;

signals:
    void changed();

private:
    bool routerEnabled_ = false;
    bool routerCallList_ = false;
    int openCallbacks_ = 0;
};

} // namespace rz
