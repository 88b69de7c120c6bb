#pragma once

#include "store/blocking/BlockedNumber.h"
#include "store/models/RecordList.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace rz {

class StoreContext;
class StoreSettings;

// The block list ("blocked.json", in the order entries were added) and the block test that
// every incoming call passes first, together with the call filter's anonymous switch.
//
// QML reaches it as Store.blocking: the list model `numbers` and the operations.
class BlockList : public QObject {
    Q_OBJECT
    Q_PROPERTY(rz::RecordListModel* numbers READ numbersModel CONSTANT)
public:
    // The call filter (settings) says whether anonymous callers count as blocked.
    BlockList(StoreContext& context, const StoreSettings& settings, QObject* parent);

    void load();

    const QList<BlockedNumber>& numbers() const { return numbers_->rows(); }
    void setNumbers(const QList<BlockedNumber>& list);

    // Anonymous callers while the call filter blocks them; else a number of at least three
    // digits whose normalised form an entry has.
    Q_INVOKABLE bool isBlocked(const QString& number) const;
    // Trims number and label; nothing for fewer than three digits or a number already listed.
    Q_INVOKABLE void addBlocked(const QString& number, const QString& label);
    // Removes every entry of that normalised number.
    Q_INVOKABLE void unblock(const QString& number);
    void removeBlocked(const BlockedNumber& entry);
    Q_INVOKABLE void removeBlocked(const QString& entryId);

    RecordListModel* numbersModel() const { return numbers_; }

signals:
    void numbersChanged();

private:
    void reindex();
    void stored(bool changed);

    StoreContext& context_;
    const StoreSettings& settings_;
    RecordList<BlockedNumber>* numbers_;
    // The normalised numbers of the entries.
    QSet<QString> keys_;
};

} // namespace rz
