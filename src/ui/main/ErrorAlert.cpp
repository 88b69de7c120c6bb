/*
 * Merges three error sources into one message. Each source's change signal leads to
 * sourcesChanged(), which works the message out anew and notifies the view only when the text
 * differs from the one last announced.
 */
#include "ErrorAlert.h"

#include "ui/shared/SharedObjects.h"

namespace rz {

ErrorAlert::ErrorAlert(QObject* parent)
    : QObject(parent)
{
    setSources(SharedObjects::get().phone, SharedObjects::get().store);
}

void ErrorAlert::setSources(PhoneController* phone, PhoneStore* store)
{
    // The old connections go first, or a replaced source would go on triggering updates.
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    phone_ = phone;
    store_ = store;
    if (phone)
        connections_.append(connect(phone, &PhoneController::lastErrorChanged, this, &ErrorAlert::sourcesChanged));
    if (store) {
        connections_.append(
            connect(store->contactBook(), &ContactBook::contactsErrorChanged, this, &ErrorAlert::sourcesChanged));
        connections_.append(connect(store, &PhoneStore::errorChanged, this, &ErrorAlert::sourcesChanged));
    }
    sourcesChanged();
}

QString ErrorAlert::message() const
{
    if (phone_ && phone_->lastError())
        return *phone_->lastError();
    if (store_ && store_->contactsError())
        return *store_->contactsError();
    return store_ ? store_->error() : QString();
}

void ErrorAlert::dismiss()
{
    // Worked out before anything is cleared: afterwards the first two sources would look empty,
    // and a store message hidden behind a controller error would be cleared unseen.
    const bool storeMessageShown = (!phone_ || !phone_->lastError()) && (!store_ || !store_->contactsError());
    // The texts are cleared one after the other; the view hears of the outcome once.
    dismissing_ = true;
    if (phone_)
        phone_->setLastErrorText(QString());
    if (store_) {
        store_->contactBook()->clearContactsError();
        if (storeMessageShown)
            store_->clearError();
    }
    dismissing_ = false;
    // Catches up on the signals ignored meanwhile; a store message that was waiting appears now.
    sourcesChanged();
}

void ErrorAlert::sourcesChanged()
{
    if (dismissing_)
        return;
    const QString now = message();
    if (now == shown_)
        return;
    shown_ = now;
    emit messageChanged();
}

} // namespace rz
