#pragma once

#include "calls/PhoneController.h"
#include "sip/SIPLogEntry.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqml.h>

#include <functional>
#include <vector>

namespace rz {

// The SIP message log as SIPLogView lists it: newest first, read from the SIP client once a
// second while the view runs it. A refresh that only adds new messages and drops the oldest
// changes just those rows, so rows the user opened stay open.
class SIPLogModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The controller whose SIP client's log is listed (reading it makes the client when the
    // controller has none yet).
    Q_PROPERTY(rz::PhoneController* phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, OutgoingRole, SummaryRole, TimeRole, TextRole };

    // Reading the log (a copy taken under the client's log lock), clearing it, and the whole
    // log as the text that "Kopieren" puts on the clipboard.
    struct Source {
        std::function<std::vector<SIPLogEntry>()> read;
        std::function<void()> clear;
        std::function<QString()> text;
    };

    explicit SIPLogModel(QObject* parent = nullptr);

    void setSource(Source source);
    PhoneController* phone() const { return phone_; }
    void setPhone(PhoneController* phone);

    bool running() const { return timer_.isActive(); }
    void setRunning(bool running);
    int count() const { return int(entries_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void refresh();
    // Empties the client's log and shows the empty log at once; the client goes on logging.
    Q_INVOKABLE void clear();
    // The whole log, oldest first, as text on the clipboard (no password, no digest response).
    Q_INVOKABLE void copy();

    void show(std::vector<SIPLogEntry> log);

signals:
    void phoneChanged();
    void runningChanged();
    void countChanged();

private:
    QPointer<PhoneController> phone_;
    Source source_;
    QTimer timer_;
    std::vector<SIPLogEntry> entries_;  // oldest first, as the client keeps them
};

} // namespace rz
