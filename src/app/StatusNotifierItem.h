#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

namespace rz {

// The program's own StatusNotifierItem on the session bus, for a tray host that appears
// after the program started: Qt decides once, at its first look, whether the desktop has
// such a host and never offers its own item after that. It registers with the host's
// watcher when asked (again after the watcher restarted), shows the icon it is given as
// pixels, reports a click with where it happened, and asks for the context menu there. It
// has no exported menu ("/NO_DBUSMENU"): hosts then call ContextMenu.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")

public:
    // One picture of the icon: width, height and ARGB32 pixels in network byte order.
    struct Pixmap {
        int width = 0;
        int height = 0;
        QByteArray pixels;
    };
    struct ToolTip {
        QString iconName;
        QList<Pixmap> icon;
        QString title;
        QString text;
    };

private:
    Q_PROPERTY(QString Category READ category CONSTANT)
    Q_PROPERTY(QString Id READ id CONSTANT)
    Q_PROPERTY(QString Title READ title CONSTANT)
    Q_PROPERTY(QString Status READ status CONSTANT)
    Q_PROPERTY(int WindowId READ windowId CONSTANT)
    Q_PROPERTY(QString IconName READ iconName CONSTANT)
    Q_PROPERTY(QList<rz::StatusNotifierItem::Pixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(rz::StatusNotifierItem::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu CONSTANT)
    Q_PROPERTY(QDBusObjectPath Menu READ menu CONSTANT)

public:
    // The item's name and object on `bus`; nothing registers until registerWithWatcher().
    StatusNotifierItem(QDBusConnection bus, QString title, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Whether the bus took the item's name and object.
    bool isExported() const { return exported_; }
    const QString& serviceName() const { return serviceName_; }
    // Asks the watcher to show the item; `registered` tells whether it took it.
    void registerWithWatcher();
    void setIcon(const QList<QImage>& sizes);
    // The line a host shows on hovering (the title until set).
    void setToolTip(const QString& text);

    QString category() const { return QStringLiteral("Communications"); }
    QString id() const { return QStringLiteral("reziziriza"); }
    QString title() const { return title_; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return QString(); }
    QList<Pixmap> iconPixmap() const { return icon_; }
    ToolTip toolTip() const { return {QString(), {}, toolTip_, QString()}; }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    void registered(bool accepted);
    void activated(QPoint at);
    void contextMenuRequested(QPoint at);

    // Of the D-Bus interface (the only signals it exports): the host reads the new values.
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString& status);

private:
    QDBusConnection bus_;
    QString title_;
    QString toolTip_;
    QString serviceName_;
    QList<Pixmap> icon_;
    bool exported_ = false;
};

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::Pixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::Pixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::ToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::ToolTip& tip);

} // namespace rz

Q_DECLARE_METATYPE(rz::StatusNotifierItem::Pixmap)
Q_DECLARE_METATYPE(rz::StatusNotifierItem::ToolTip)
