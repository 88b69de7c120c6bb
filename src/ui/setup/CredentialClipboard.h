#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqml.h>

namespace rz {

// Copies a credential value to the clipboard as plain text, and takes it off again a minute
// later when the clipboard still holds it (as password managers do): a password copied into
// the router's page should not wait there for whatever is pasted next. Something the user
// copied since stays.
//   CredentialClipboard.copy(value)
class CredentialClipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // How long a copied value stays, in milliseconds (60,000; tests shorten it).
    Q_PROPERTY(int clearAfter READ clearAfter WRITE setClearAfter NOTIFY clearAfterChanged)

public:
    explicit CredentialClipboard(QObject* parent = nullptr);

    int clearAfter() const { return timer_.interval(); }
    void setClearAfter(int milliseconds);

    Q_INVOKABLE void copy(const QString& value);

signals:
    void clearAfterChanged();

private:
    void clearIfStillOurs();

    QTimer timer_;
    QString copied_;
};

} // namespace rz
