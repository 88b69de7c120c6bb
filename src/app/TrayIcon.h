#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace rz {

// The program's item in the desktop's tray (a StatusNotifierItem where the desktop has a
// watcher for them, else the older embedded tray): the icon with the count of missed calls
// and new messages, a click that opens the small status window, and a context menu to
// open the main window or quit. It shows while it is wanted ("showMenuBarIcon") and a tray
// exists; removing it from the tray leaves the preference alone.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);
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
    // Where the desktop shows the item, when it says (an empty rectangle otherwise).
    QRect geometry() const;

signals:
    void shownChanged();
    void activated();
    void openRequested();
    void quitRequested();

private:
    void update();

    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<QMenu> menu_;
    bool wanted_ = false;
    bool shown_ = false;
    int count_ = 0;
    QString stateSymbol_;
};

} // namespace rz
