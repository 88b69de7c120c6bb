/*
 * Turns telephone links into a requested number and section, each announced by a signal only when
 * its value changes, and answers the registrar from the controller's account or the default.
 */
#include "app/PhoneControllerStandIn.h"

#include "calls/PhoneController.h"
#include "store/account/SIPAccount.h"

#include <QRegularExpression>

namespace rz {

PhoneControllerStandIn::PhoneControllerStandIn(QObject* parent)
    : RouterPhone(parent)
{
}

QString PhoneControllerStandIn::registrar() const
{
    // A plain pointer, so the controller has to outlive its use here.
    return controller_ ? controller_->account().registrar : SIPAccount::defaultRegistrar();
}

void PhoneControllerStandIn::setRequestedSection(const QString& section)
{
    if (section == requestedSection_)
        return;
    requestedSection_ = section;
    emit requestedSectionChanged();
}

void PhoneControllerStandIn::setRequestedDialNumber(const QString& number)
{
    if (number == requestedDialNumber_)
        return;
    requestedDialNumber_ = number;
    emit requestedDialNumberChanged();
}

void PhoneControllerStandIn::handleOpenURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != u"tel" && scheme != u"callto")
        return;
    // "tel:+49%2030;ext=1" becomes "+49%2030;ext=1", then "+49 30;ext=1" once decoded, "+49 30"
    // after the cut and "+4930" after the filter. Cutting comes before filtering, or the
    // extension's 1 would join the number.
    QString text = url.toString(QUrl::FullyEncoded);
    text = text.mid(text.indexOf(u':') + 1);
    text = QUrl::fromPercentEncoding(text.toUtf8());
    while (text.startsWith(u'/'))
        text.remove(0, 1);
    const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[;?]")));
    if (cut >= 0)
        text.truncate(cut);
    QString number;
    for (QChar c : text) {
        if (c.isNumber() || c == u'+' || c == u'*' || c == u'#')
            number.append(c);
    }
    if (number.isEmpty())
        return;
    showMainWindow();
    // The number is set before the section, so whoever reacts to the section change already finds
    // it.
    setRequestedDialNumber(number);
    setRequestedSection(QStringLiteral("dial"));
}

void PhoneControllerStandIn::showMainWindow()
{
    if (openMainWindow_)
        openMainWindow_();
}

} // namespace rz
