#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace rz {

class PhoneStore;

// CallerInfo for QML, for the number it is given; follows the history and the contacts.
//   calls: [{id, symbol, missed, text, callbackOpen, memo}]
class CallerInfoModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY numberChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(QVariantList calls READ calls NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    explicit CallerInfoModel(QObject* parent = nullptr);
    explicit CallerInfoModel(PhoneStore* store, QObject* parent = nullptr);

    QString number() const { return number_; }
    void setNumber(const QString& number);
    QString notes() const { return notes_; }
    QVariantList calls() const { return calls_; }
    bool empty() const { return notes_.isEmpty() && calls_.isEmpty(); }

signals:
    void numberChanged();
    void changed();

private:
    void refresh();

    QPointer<PhoneStore> store_;
    QString number_;
    QString notes_;
    QVariantList calls_;
};

} // namespace rz
