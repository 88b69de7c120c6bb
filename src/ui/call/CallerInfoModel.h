#pragma once

#include "store/contacts/Contact.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <optional>

namespace rz {

class CurrentCall;
class PhoneStore;

// CallerInfo for QML, of the current call: its number and the contact the call found for it;
// follows the call, the history and the contacts (through the call).
//   calls: [{id, symbol, missed, text, callbackOpen, memo}]
class CallerInfoModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(QVariantList calls READ calls NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    explicit CallerInfoModel(QObject* parent = nullptr);
    CallerInfoModel(PhoneStore* store, CurrentCall* call, QObject* parent = nullptr);

    QString notes() const { return notes_; }
    QVariantList calls() const { return calls_; }
    bool empty() const { return notes_.isEmpty() && calls_.isEmpty(); }

signals:
    void changed();

private:
    void followCall();
    void refresh();

    QPointer<PhoneStore> store_;
    QPointer<CurrentCall> call_;
    // The call's party as last shown.
    QString number_;
    std::optional<Contact> contact_;
    QString notes_;
    QVariantList calls_;
};

} // namespace rz
