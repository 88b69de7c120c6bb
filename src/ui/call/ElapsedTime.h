#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// A running timer's text since a moment, on the shared CallClock: it counts while `running`
// and `since` is valid, and changes its text once a second.
//   ElapsedTime { id: timer; since: Phone.startedAt; running: view.visible }   timer.text
class ElapsedTime : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime since READ since WRITE setSince NOTIFY sinceChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit ElapsedTime(QObject* parent = nullptr);
    ~ElapsedTime() override;

    QDateTime since() const { return since_; }
    void setSince(const QDateTime& since);
    bool running() const { return running_; }
    void setRunning(bool running);
    QString text() const { return text_; }

signals:
    void sinceChanged();
    void runningChanged();
    void textChanged();

private:
    void update();
    void follow();

    QDateTime since_;
    bool running_ = true;
    bool subscribed_ = false;
    QString text_;
};

} // namespace rz
