/*
 * Composes the status line of the contacts page from the contact book's counts. Nothing is cached:
 * text() reads the book at each call, and the book's change signals are passed on as textChanged
 * so that QML reads it again. The wording sits in the static overload, which needs no store.
 */
#include "ContactsFooter.h"

#include "ui/shared/SharedObjects.h"

namespace rz {

ContactsFooter::ContactsFooter(QObject* parent)
    : QObject(parent)
{
    setStore(SharedObjects::get().store);
}

void ContactsFooter::setStore(PhoneStore* store)
{
    if (store == store_)
        return;
    // Connections to the previous book go first, or its changes would still be announced here.
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    store_ = store;
    if (store) {
        const ContactBook* book = store->contactBook();
        // One signal for each value that text() reads from the book.
        for (auto changed : {&ContactBook::contactsChanged, &ContactBook::appleContactsChanged, &ContactBook::boxContactsChanged,
                             &ContactBook::showAppleContactsChanged, &ContactBook::appleContactsLoadingChanged})
            connections_.append(connect(book, changed, this, &ContactsFooter::textChanged));
    }
    emit textChanged();
}

QString ContactsFooter::text() const
{
    if (!store_)
        return {};
    const ContactBook& book = *store_->contactBook();
    return text({.own = book.own().size(),
                 .showSystemContacts = book.showAppleContacts(),
                 .systemContactsLoading = book.appleContactsLoading(),
                 .systemNumbers = book.apple().size(),
                 .routerEntries = book.box().size()});
}

QString ContactsFooter::text(const Counts& counts)
{
    // 12 own contacts, 30 shown system numbers and no router entries give "12 eigene · 30 Nummern
    // aus Systemkontakte · Doppelklick zum Bearbeiten".
    QString line = QString::number(counts.own) + QStringLiteral(" eigene");
    if (counts.showSystemContacts) {
        if (counts.systemContactsLoading)
            line += QStringLiteral(" · Systemkontakte werden geladen …");
        else
            line += QStringLiteral(" · ") + QString::number(counts.systemNumbers) + QStringLiteral(" Nummern aus Systemkontakte");
    }
    if (counts.routerEntries > 0)
        line += QStringLiteral(" · ") + QString::number(counts.routerEntries) + QStringLiteral(" aus der FRITZ!Box");
    return line + QStringLiteral(" · Doppelklick zum Bearbeiten");
}

} // namespace rz
