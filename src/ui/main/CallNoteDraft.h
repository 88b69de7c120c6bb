#pragma once

#include "store/history/CallRecord.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

namespace rz {

class PhoneStore;

// What the call note editor edits: the memo and the "Rückruf nötig" switch of one history
// row, as the row was when the editor opened (it never reads the row again). Saving writes
// both through the store in one go: the memo (trimmed by the store; none when nothing is
// left) and the callback wish; when an open callback was switched off, every open callback
// of the same number is marked done as well, so the number leaves the list. A row that leaves
// the history while the editor is open (deleted, or the history emptied) is gone for good:
// `rowGone` tells the editor to close, and saving writes nothing, so that a switched-off
// callback never marks the rows of that number that came after it.
class CallNoteDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString callId READ callId NOTIFY startedChanged)
    // The caller's name, " · ", the date and time of the call.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY startedChanged)
    Q_PROPERTY(QString memo READ memo WRITE setMemo NOTIFY memoChanged)
    Q_PROPERTY(bool callback READ callback WRITE setCallback NOTIFY callbackChanged)
    Q_PROPERTY(bool rowGone READ rowGone NOTIFY rowGoneChanged)

public:
    // Saves into the shared store, unless a test hands another.
    explicit CallNoteDraft(QObject* parent = nullptr);
    void setStore(PhoneStore* store) { store_ = store; }

    // Starts from the row with this id; false (and nothing to save) when there is none.
    Q_INVOKABLE bool start(const QString& callId);
    void start(const CallRecord& row);
    // Writes the memo and the callback wish.
    Q_INVOKABLE void save();

    QString callId() const;
    const QString& subtitle() const { return subtitle_; }
    const QString& memo() const { return memo_; }
    void setMemo(const QString& memo);
    bool callback() const { return callback_; }
    void setCallback(bool on);
    bool rowGone() const { return rowGone_; }

signals:
    void startedChanged();
    void memoChanged();
    void callbackChanged();
    void rowGoneChanged();

private:
    void setRowGone(bool gone);
    void checkRowStillThere();

    PhoneStore* store_;
    QMetaObject::Connection historyWatch_;
    bool rowGone_ = false;
    std::optional<CallRecord> row_;
    QString subtitle_;
    QString memo_;
    bool callback_ = false;
};

} // namespace rz
