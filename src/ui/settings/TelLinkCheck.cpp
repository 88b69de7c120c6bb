/*
 * Asks the desktop who handles tel links, compares the answer with this program's desktop id and
 * remembers the result. The constructor stores the first answer silently; each later check() emits
 * only when the answer has changed.
 */
#include "ui/settings/TelLinkCheck.h"

#include "platform/desktop/XdgPhoneHandoff.h"

#include <QGuiApplication>

namespace rz {

TelLinkCheck::TelLinkCheck(QObject* parent) : QObject(parent)
{
    isDefault_ = isDefaultHandler(XdgPhoneHandoff::ownDesktopId());
    // Without a GUI application the cast gives null, and only explicit calls of check() update the
    // answer.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                check();
        });
    }
}

bool TelLinkCheck::isDefaultHandler(const QString& ownDesktopId)
{
    // Nothing is skipped: the question is who takes the link, whoever it is.
    const QString handler = XdgPhoneHandoff(QString()).defaultHandler(QStringLiteral("x-scheme-handler/tel"));
    // An empty handler and an empty own id would compare equal, so emptiness is ruled out first.
    return !handler.isEmpty() && !ownDesktopId.isEmpty() && handler == ownDesktopId;
}

void TelLinkCheck::check()
{
    const bool now = isDefaultHandler(XdgPhoneHandoff::ownDesktopId());
    if (now == isDefault_)
        return;
    isDefault_ = now;
    emit isDefaultChanged();
}

} // namespace rz
