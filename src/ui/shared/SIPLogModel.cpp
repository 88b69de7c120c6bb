/*
 * Shows the SIP log as a list with the newest message first, while entries_ keeps it oldest first.
 * A timer, a new source and clear() all lead through refresh() to show(), which compares the fresh
 * copy with the old one and turns the difference into row removals and insertions, or a reset.
 * Reading, clearing and copying go through the three functions of the source, each of which may be
 * empty.
 */
#include "SIPLogModel.h"

#include "CallDiagnosticsModel.h"
#include "calls/PhoneController.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace rz {

SIPLogModel::SIPLogModel(QObject* parent)
    : QAbstractListModel(parent)
{
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &SIPLogModel::refresh);
}

void SIPLogModel::setSource(Source source)
{
    source_ = std::move(source);
    refresh();
}

void SIPLogModel::setPhone(PhoneController* phone)
{
    if (phone == phone_)
        return;
    // Set before setSource(), which reads immediately. The lambdas check the QPointer on each
    // call, so a destroyed controller gives an empty log.
    phone_ = phone;
    if (phone) {
        setSource({[this] { return phone_ ? phone_->sip().logEntries() : std::vector<SIPLogEntry>{}; },
                   [this] {
                       if (phone_)
                           phone_->sip().setLogEntries({});
                   },
                   [this] { return phone_ ? phone_->sipLogText() : QString(); }});
    } else {
        setSource({});
    }
    emit phoneChanged();
}

void SIPLogModel::setRunning(bool running)
{
    if (running == timer_.isActive())
        return;
    if (running) {
        timer_.start();
        refresh();
    } else {
        timer_.stop();
    }
    emit runningChanged();
}

int SIPLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant SIPLogModel::data(const QModelIndex& index, int role) const
{
    // With five entries, row 0 is entry 4 and row 4 is entry 0.
    if (!index.isValid() || index.row() >= int(entries_.size()))
        return {};
    // Row 0 is the newest message.
    const SIPLogEntry& entry = entries_[entries_.size() - 1 - std::size_t(index.row())];
    switch (role) {
    case IdRole: return QString::fromStdString(entry.id);
    case OutgoingRole: return entry.outgoing;
    case SummaryRole: return QString::fromStdString(entry.summary);
    case TimeRole: return CallDiagnosticsModel::timeOfDay(entry.date);
    case TextRole: return QString::fromStdString(entry.text);
    }
    return {};
}

QHash<int, QByteArray> SIPLogModel::roleNames() const
{
    // The first role is "entryId" because "id" has a meaning of its own in QML.
    return {{IdRole, "entryId"}, {OutgoingRole, "outgoing"}, {SummaryRole, "summary"}, {TimeRole, "time"}, {TextRole, "text"}};
}

void SIPLogModel::refresh()
{
    show(source_.read ? source_.read() : std::vector<SIPLogEntry>{});
}

void SIPLogModel::clear()
{
    if (source_.clear)
        source_.clear();
    // Reads the log back at once, so the rows follow without waiting for the timer.
    refresh();
}

void SIPLogModel::copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Takes the source's own text, not the rows, so it may be newer than what is shown.
    clipboard->setText(source_.text ? source_.text() : QString());
}

// Example: a b c d followed by c d e gives dropped 2, kept 2 and added 1, so rows 2 to 3 go and
// one row appears at 0.
void SIPLogModel::show(std::vector<SIPLogEntry> log)
{
    const int before = count();
    // The client keeps a window of the newest messages: usually the new copy is the old one
    // with the oldest few gone and a few new ones behind. Rows are newest first, so the
    // dropped ones are at the bottom and the new ones at the top.
    std::size_t dropped = entries_.size();
    if (!entries_.empty() && !log.empty()) {
        const auto first = std::find_if(entries_.begin(), entries_.end(),
                                         [&](const SIPLogEntry& e) { return e.id == log.front().id; });
        dropped = std::size_t(first - entries_.begin());
    }
    const std::size_t kept = entries_.size() - dropped;
    // The length check must come first, since std::equal reads as many log entries as were kept.
    // Only ids are compared, so an entry must not change its content under the same id.
    const bool window = kept > 0 && kept <= log.size()
                        && std::equal(entries_.begin() + std::ptrdiff_t(dropped), entries_.end(), log.begin(),
                                      [](const SIPLogEntry& a, const SIPLogEntry& b) { return a.id == b.id; });
    if (!window) {
        // Nothing in common, or one side empty: start over, except when both are empty.
        if (entries_ != log) {
            beginResetModel();
            entries_ = std::move(log);
            endResetModel();
        }
    } else {
        if (dropped > 0) {
            // Row numbers refer to the list before the erase: the oldest entries are the last
            // rows.
            beginRemoveRows({}, int(entries_.size() - dropped), int(entries_.size()) - 1);
            entries_.erase(entries_.begin(), entries_.begin() + std::ptrdiff_t(dropped));
            endRemoveRows();
        }
        const std::size_t added = log.size() - kept;
        if (added > 0) {
            // Appended to the vector, yet inserted as the top rows.
            beginInsertRows({}, 0, int(added) - 1);
            entries_.insert(entries_.end(), log.begin() + std::ptrdiff_t(kept), log.end());
            endInsertRows();
        }
    }
    // One entry dropped and one added leaves the count unchanged, so no signal.
    if (count() != before)
        emit countChanged();
}

} // namespace rz
