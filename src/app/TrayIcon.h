#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;

namespace rz {

class StatusNotifierItem;

// The program's item in the desktop's tray (a StatusNotifierItem where the desktop has a
// watcher for them, else the older embedded tray): the icon with the count of missed calls
// and new messages, a click that opens the small status window, and a context menu to
// open the main window or quit. It shows while it is wanted ("showMenuBarIcon") and a tray
// exists; removing it from the tray leaves the preference alone.
//
// Qt looks for a tray host once: when the desktop's watcher starts after the program (a
// session that starts its panel late, a panel that crashed and came back), Qt never offers
// its item. Then our own StatusNotifierItem registers as soon as the watcher's name appears
// on the session bus, and again whenever the watcher starts anew.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~TrayIcon() override;

    static bool trayExists();
    // "ReziziRiza", with the count when there is one: "ReziziRiza – 3 neue Ereignisse".
    static QString toolTipFor(int count);
    QString toolTip() const { return toolTipFor(count_); }

    void setWanted(bool wanted);
    void setCount(int count);
    int count() const { return count_; }
    // The line's state symbol on the icon (TrayStateSymbol); "" for none.
    void setStateSymbol(const QString& symbol);
    const QString& stateSymbol() const { return stateSymbol_; }
    bool isShown() const { return shown_; }
    // Where the desktop shows the item, when it says (an empty rectangle otherwise); for our
    // own item, the point of the last click.
    QRect geometry() const;

signals:
    void shownChanged();
    void activated();
    void openRequested();
    void quitRequested();

private:
    void update();
    void updateIcon();
    void makeMenu();
    // The watcher's name appeared (anew) on the bus or went.
    void watcherAppeared();
    void watcherGone();
    void registerOwnItem();

private slots:
    // Asks the watcher whether a host shows its items.
    void hostMayHaveChanged();

private:

    QDBusConnection bus_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<StatusNotifierItem> item_;
    std::unique_ptr<QMenu> menu_;
    bool wanted_ = false;
    bool shown_ = false;
    // Our own item: the watcher took it and a host shows the watcher's items.
    bool itemRegistered_ = false;
    bool hostRegistered_ = false;
    QPoint lastClick_{-1, -1};
    int count_ = 0;
    QString stateSymbol_;
};

} // namespace rz
