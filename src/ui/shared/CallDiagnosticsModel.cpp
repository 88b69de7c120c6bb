/*
 * Pulls a snapshot from source_ and turns it into the lists that QML reads. Timer ticks, the
 * controller's change signals, setSource(), setPhone() and setRunning(true) all lead to refresh(),
 * which asks source_ and hands the result to show(). setPhone() replaces or clears source_, so a
 * source given to setSource() lasts until the controller changes.
 */
#include "CallDiagnosticsModel.h"

#include "calls/PhoneController.h"

#include <QDateTime>
#include <QVariantMap>

namespace rz {

CallDiagnosticsModel::CallDiagnosticsModel(QObject* parent)
    : QObject(parent)
{
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, &CallDiagnosticsModel::refresh);
}

void CallDiagnosticsModel::setSource(Source source)
{
    source_ = std::move(source);
    refresh();
}

CallDiagnosticsModel::Snapshot CallDiagnosticsModel::read(PhoneController& phone)
{
    Snapshot snapshot;
    snapshot.diagnostics = phone.diagnostics();
    snapshot.call = {phone.registration(), phone.state(),    phone.remoteRinging(),
                     phone.holdPending(),  phone.isHeld(),   phone.remoteHeld()};
    // show() ignores the log when there are no diagnostics, so the copy is made only when it will
    // be used.
    if (snapshot.diagnostics)
        snapshot.log = phone.sip().logEntries();
    return snapshot;
}

void CallDiagnosticsModel::setPhone(PhoneController* phone)
{
    if (phone == phone_)
        return;
    // Cuts the old controller's connections one by one through their handles; otherwise its
    // changes would go on triggering refreshes here.
    for (const QMetaObject::Connection& connection : std::as_const(phoneConnections_))
        disconnect(connection);
    phoneConnections_.clear();
    phone_ = phone;
    if (phone) {
        for (auto changed : std::initializer_list<void (PhoneController::*)()>{&PhoneController::registrationChanged, &PhoneController::stateChanged,
                             &PhoneController::remoteRingingChanged, &PhoneController::holdPendingChanged,
                             &PhoneController::isHeldChanged, &PhoneController::remoteHeldChanged, &PhoneController::modeChanged})
            phoneConnections_.append(connect(phone, changed, this, &CallDiagnosticsModel::refresh));
        // Goes through the QPointer on each call instead of capturing the raw pointer, so a
        // controller destroyed in the meantime gives an empty snapshot.
        source_ = [this]() { return phone_ ? read(*phone_) : Snapshot{}; };
    } else {
        source_ = {};
    }
    emit phoneChanged();
    refresh();
}

void CallDiagnosticsModel::setRunning(bool running)
{
    // The timer itself is the running flag, so there is no second state to keep in step.
    if (running == timer_.isActive())
        return;
    if (running) {
        timer_.start();
        // Fills the view at once instead of after the first 500 ms. Stopping leaves the last lines
        // in place.
        refresh();
    } else {
        timer_.stop();
    }
    emit runningChanged();
}

QString CallDiagnosticsModel::timeOfDay(std::chrono::system_clock::time_point date)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss"));
}

void CallDiagnosticsModel::refresh()
{
    // Calling an empty std::function throws, so having no source counts as an empty snapshot,
    // which clears the lists.
    show(source_ ? source_() : Snapshot{});
}

void CallDiagnosticsModel::show(const Snapshot& snapshot)
{
    hasData_ = snapshot.diagnostics.has_value();
    rows_.clear();
    logLines_.clear();
    if (snapshot.diagnostics) {
        for (const DiagnosticsRow& row : diagnosticsRows(*snapshot.diagnostics, snapshot.call))
            rows_.append(QVariantMap{{QStringLiteral("label"), row.label},
                                     {QStringLiteral("value"), row.value},
                                     {QStringLiteral("ok"), row.ok}});
        for (const SIPLogEntry& entry : lastLogEntries(snapshot.log))
            logLines_.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(entry.id)},
                                         {QStringLiteral("outgoing"), entry.outgoing},
                                         {QStringLiteral("summary"), QString::fromStdString(entry.summary)},
                                         {QStringLiteral("time"), timeOfDay(entry.date)}});
    }
    // Sent after all three results are set, so a handler never sees new rows beside old log lines.
    // It is sent even when nothing has changed.
    emit refreshed();
}

} // namespace rz
