#pragma once

#include <QObject>
#include <QtQml/qqml.h>

#include <optional>

namespace rz {

// Whether the program is the active application (one of its windows has the focus), read
// from this one place (singleton ApplicationActivity in QML). It follows the application's
// state; tests set it.
class ApplicationActivity : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit ApplicationActivity(QObject* parent = nullptr);

    static ApplicationActivity* instance();
    static ApplicationActivity* create(QQmlEngine*, QJSEngine*);

    bool active() const;
    // Tests: the state to report instead of the application's; nothing follows it again.
    void setOverride(std::optional<bool> active);

signals:
    void activeChanged();

private:
    std::optional<bool> override_;
};

} // namespace rz
