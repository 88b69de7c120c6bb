#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// Whether this program is the desktop's default application for "tel" links: the handler
// the MIME-applications rules give for "x-scheme-handler/tel" is this program's desktop
// entry (the question "xdg-mime query default x-scheme-handler/tel" answers). Asked when the
// object is made, again by check() (the row calls it when it appears) and each time the
// application becomes active, so that a default changed in the desktop's settings shows on
// switching back. A pure query: nothing is written.
class TelLinkCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isDefault READ isDefault NOTIFY isDefaultChanged)

public:
    explicit TelLinkCheck(QObject* parent = nullptr);

    // The check itself: true only when a handler is found and it is `ownDesktopId`.
    static bool isDefaultHandler(const QString& ownDesktopId);

    bool isDefault() const { return isDefault_; }
    Q_INVOKABLE void check();

signals:
    void isDefaultChanged();

private:
    bool isDefault_ = false;
};

} // namespace rz
