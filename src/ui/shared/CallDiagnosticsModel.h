#pragma once

#include "calls/PhoneController.h"
#include "DiagnosticsRows.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>
#include <vector>

namespace rz {

// What CallDiagnosticsView shows, worked out on the main thread twice a second while the view
// runs it (`running`): the lines of the current call's diagnostics and the last eight SIP
// messages. Nothing is kept between refreshes but the result.
class CallDiagnosticsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The controller whose call is shown; its published changes refresh at once.
    Q_PROPERTY(rz::PhoneController* phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // False outside SIP mode, while idle and before the call has a media stream: the view
    // then shows only "Noch keine Daten.".
    Q_PROPERTY(bool hasData READ hasData NOTIFY refreshed)
    // [{label, value, ok}] in the panel's order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY refreshed)
    // [{id, outgoing, summary, time}], oldest first, at most eight.
    Q_PROPERTY(QVariantList logLines READ logLines NOTIFY refreshed)

public:
    // Everything one refresh reads, copied at that moment.
    struct Snapshot {
        std::optional<CallDiagnostics> diagnostics;
        DiagnosticsCallState call;
        std::vector<SIPLogEntry> log;
    };
    using Source = std::function<Snapshot()>;

    explicit CallDiagnosticsModel(QObject* parent = nullptr);

    // Where refresh() reads from; setPhone() reads the controller.
    void setSource(Source source);
    PhoneController* phone() const { return phone_; }
    void setPhone(PhoneController* phone);
    // What the panel reads of a controller: the snapshot of its call's media, its states, and
    // only with a snapshot a copy of the SIP log.
    static Snapshot read(PhoneController& phone);

    bool running() const { return timer_.isActive(); }
    void setRunning(bool running);
    bool hasData() const { return hasData_; }
    const QVariantList& rows() const { return rows_; }
    const QVariantList& logLines() const { return logLines_; }

    // Reads the source and rebuilds the lines.
    Q_INVOKABLE void refresh();
    void show(const Snapshot& snapshot);

    // "14:03:07": a log entry's time of day, local time.
    static QString timeOfDay(std::chrono::system_clock::time_point date);

signals:
    void phoneChanged();
    void runningChanged();
    void refreshed();

private:
    QPointer<PhoneController> phone_;
    QList<QMetaObject::Connection> phoneConnections_;
    Source source_;
    QTimer timer_;
    bool hasData_ = false;
    QVariantList rows_;
    QVariantList logLines_;
};

} // namespace rz
