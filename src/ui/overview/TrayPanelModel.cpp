/*
 * Supplies the tray panel with favourites, recent calls, notices and the titles of waiting and
 * held calls, and passes its actions on to the phone controller. The store and the phone are
 * followed separately, each with its own list of connections. Lists and notices are cached and
 * signalled when they differ, while the call titles are worked out on every read. Actions that
 * reach the controller bring up the main window first and do nothing without a phone.
 */
#include "ui/overview/TrayPanelModel.h"

#include "calls/CallTexts.h"
#include "calls/PhoneController.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/history/CallDirectionTexts.h"
#include "ui/overview/OverviewFigures.h"
#include "ui/overview/QuickDial.h"
#include "ui/shared/SharedObjects.h"

#include <QLocale>

namespace rz {

TrayPanelModel::TrayPanelModel(QObject* parent)
    : QObject(parent)
{
    const SharedObjects::Instances& shared = SharedObjects::get();
    store_ = shared.store;
    phone_ = shared.phone;
    follow();
    followPhone();
}

void TrayPanelModel::setStore(PhoneStore* store)
{
    if (store == store_)
        return;
    store_ = store;
    follow();
}

void TrayPanelModel::setPhone(PhoneController* phone)
{
    if (phone == phone_)
        return;
    phone_ = phone;
    followPhone();
}

void TrayPanelModel::followPhone()
{
    // Only the phone's connections are dropped here, so a new phone leaves those to the store
    // alone.
    for (const QMetaObject::Connection& connection : std::as_const(phoneConnections_))
        disconnect(connection);
    phoneConnections_.clear();
    if (phone_) {
        phoneConnections_ << connect(phone_->call(), &CurrentCall::waitingChanged, this, &TrayPanelModel::partiesChanged);
        phoneConnections_ << connect(phone_->call(), &CurrentCall::heldChanged, this, &TrayPanelModel::partiesChanged);
    }
    // Emitted even when the phone is null: the titles are not cached, so readers have to ask again
    // to see the new phone's calls or the empty text.
    emit partiesChanged();
}

QString TrayPanelModel::waitingTitle() const
{
    // The waiting call is optional, so it is tested before it is dereferenced; without one the
    // title is empty.
    if (!phone_ || !phone_->call()->waiting())
        return {};
    return CallTexts::waitingTitle(*phone_->call()->waiting());
}

QString TrayPanelModel::heldTitle() const
{
    if (!phone_ || !phone_->call()->held())
        return {};
    return CallTexts::heldTitle(*phone_->call()->held());
}

void TrayPanelModel::follow()
{
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    if (store_) {
        connections_ << connect(store_->history(), &CallHistory::callsChanged, this, &TrayPanelModel::refreshRecent);
        connections_ << connect(store_->contactBook(), &ContactBook::namesChanged, this, &TrayPanelModel::refreshRecent);
        connections_ << connect(store_->contactBook(), &ContactBook::contactsChanged, this, &TrayPanelModel::refreshFavorites);
        connections_ << connect(store_->history(), &CallHistory::unseenMissedCountChanged, this, &TrayPanelModel::refreshNotices);
        connections_ << connect(store_->mailbox(), &VoiceMailbox::newMessageCountChanged, this, &TrayPanelModel::refreshNotices);
    }
    // All three parts are read once, because the signals connected above tell of later changes
    // only. With a null store they return early and keep their last values.
    refreshFavorites();
    refreshRecent();
    refreshNotices();
}

void TrayPanelModel::refreshFavorites()
{
    if (!store_)
        return;
    QVariantList rows;
    for (const Contact& contact : OverviewFigures::favorites(store_->contacts(), 6))
        rows.append(QVariantMap{{QStringLiteral("id"), JsonFields::uuidText(contact.id)},
                                {QStringLiteral("title"), contact.displayName()},
                                {QStringLiteral("subtitle"), contact.phone},
                                {QStringLiteral("number"), contact.phone}});
    // The signal is held back when the rows are equal, since contactsChanged may concern a contact
    // that is not among the six shown.
    if (rows != favorites_) {
        favorites_ = rows;
        emit favoritesChanged();
    }
}

void TrayPanelModel::refreshRecent()
{
    if (!store_)
        return;
    const QLocale locale;
    QVariantList rows;
    const QList<CallRecord>& calls = store_->calls();
    // The first five records are taken in the store's order and without merging, so two calls with
    // the same number fill two rows.
    for (qsizetype n = 0; n < calls.size() && n < 5; ++n) {
        const CallRecord& call = calls[n];
        rows.append(QVariantMap{
            {QStringLiteral("id"), JsonFields::uuidText(call.id)},
            {QStringLiteral("title"), store_->history()->nameOf(call)},
            {QStringLiteral("subtitle"), CallDirectionTexts::word(call.direction) + QStringLiteral(" · ")
                                             + locale.toString(call.startedAt.toDateTime().time(), QLocale::ShortFormat)},
            {QStringLiteral("number"), call.number},
            {QStringLiteral("missed"), call.direction == CallDirection::missed},
            {QStringLiteral("dialable"), dialable(call.number)}});
    }
    if (rows != recentCalls_) {
        recentCalls_ = rows;
        emit recentCallsChanged();
    }
}

void TrayPanelModel::refreshNotices()
{
    if (!store_)
        return;
    const QString missed = OverviewFigures::missedNotice(store_->unseenMissedCount());
    const QString messages = OverviewFigures::messagesNotice(store_->newMessageCount());
    // Both texts share one signal, so it is skipped only when neither has changed. The texts are
    // compared, not the counts: going from 0 to 1 gives a new text.
    if (missed == missedNotice_ && messages == messagesNotice_)
        return;
    missedNotice_ = missed;
    messagesNotice_ = messages;
    emit noticesChanged();
}

// Without a phone this is false, so neither a row nor the quick-dial field can dial.
bool TrayPanelModel::idle() const
{
    return phone_ && phone_->call()->value().isIdle();
}

bool TrayPanelModel::dialable(const QString& number)
{
    // The comparison is exact, so just this one spelling marks a row that cannot be dialled. The
    // same test sets the row's `dialable` entry and guards dialRow(), which keeps the two in step.
    return number != QStringLiteral("Unbekannt");
}

void TrayPanelModel::answer()
{
    if (!phone_)
        return;
    phone_->showMainWindow();
    phone_->answer();
}

void TrayPanelModel::acceptWaiting()
{
    if (!phone_)
        return;
    phone_->showMainWindow();
    phone_->acceptWaiting();
}

void TrayPanelModel::dialRow(const QString& number)
{
    // Checked again at the moment of the click, because a call may have begun since the rows were
    // built.
    if (!phone_ || !idle() || !dialable(number))
        return;
    phone_->showMainWindow();
    phone_->dial(number);
}

bool TrayPanelModel::dialQuick(const QString& text)
{
    if (!phone_)
        return false;
    // With no contacts and `byName` false nothing is looked up, so a text with letters is dialled
    // as typed and `noMatch` cannot occur. That is also why no store is needed here.
    const QuickDial::Outcome outcome = QuickDial::resolve(text, idle(), {}, false);
    // A blank text or an existing call ends here, before the window is brought up.
    if (outcome.kind != QuickDial::Kind::dial)
        return false;
    phone_->showMainWindow();
    phone_->dial(outcome.number);
    return true;
}

void TrayPanelModel::openSection(const QString& section)
{
    if (!phone_)
        return;
    // The section is handed over as text, after the window has been asked for.
    phone_->showMainWindow();
    phone_->setRequestedSectionText(section);
}

void TrayPanelModel::showWindow()
{
    if (phone_)
        phone_->showMainWindow();
}

} // namespace rz
