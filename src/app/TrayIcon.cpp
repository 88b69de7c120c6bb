#include "app/TrayIcon.h"

#include "app/AppIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace rz {

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
{
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::trayExists()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setWanted(bool wanted)
{
    if (wanted == wanted_)
        return;
    wanted_ = wanted;
    update();
}

QString TrayIcon::toolTipFor(int count)
{
    if (count < 1)
        return QStringLiteral("ReziziRiza");
    return QStringLiteral("ReziziRiza – ") + QString::number(count)
           + (count == 1 ? QStringLiteral(" neues Ereignis") : QStringLiteral(" neue Ereignisse"));
}

void TrayIcon::setCount(int count)
{
    if (count == count_)
        return;
    count_ = count;
    if (icon_) {
        icon_->setIcon(AppIcon::icon(count_, stateSymbol_));
        icon_->setToolTip(toolTip());
    }
}

void TrayIcon::setStateSymbol(const QString& symbol)
{
    if (symbol == stateSymbol_)
        return;
    stateSymbol_ = symbol;
    if (icon_)
        icon_->setIcon(AppIcon::icon(count_, stateSymbol_));
}

QRect TrayIcon::geometry() const
{
    return icon_ ? icon_->geometry() : QRect();
}

void TrayIcon::update()
{
    const bool show = wanted_ && trayExists();
    if (show && !icon_) {
        menu_ = std::make_unique<QMenu>();
        connect(menu_->addAction(QStringLiteral("ReziziRiza öffnen")), &QAction::triggered, this, &TrayIcon::openRequested);
        menu_->addSeparator();
        connect(menu_->addAction(QStringLiteral("Beenden")), &QAction::triggered, this, &TrayIcon::quitRequested);
        icon_ = std::make_unique<QSystemTrayIcon>(AppIcon::icon(count_, stateSymbol_));
        icon_->setToolTip(toolTip());
        icon_->setContextMenu(menu_.get());
        connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit activated();
        });
    }
    if (icon_)
        icon_->setVisible(show);
    if (show != shown_) {
        shown_ = show;
        emit shownChanged();
    }
}

} // namespace rz
