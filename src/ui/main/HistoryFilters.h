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
    // The chosen filter; it stays chosen when it is no longer offered.
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY changed)
    Q_PROPERTY(QStringList keys READ keys NOTIFY changed)
    // The chosen filter's segment, -1 while it is not offered.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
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
    const QString& current() const { return current_; }
    void setCurrent(const QString& key);
    int currentIndex() const { return int(keys().indexOf(current_)); }
    // The key of a segment.
    Q_INVOKABLE QString keyAt(int index) const { return keys().value(index); }

signals:
    void changed();

private:
    bool routerEnabled_ = false;
    bool routerCallList_ = false;
    int openCallbacks_ = 0;
    QString current_ = QStringLiteral("all");
};

} // namespace rz
