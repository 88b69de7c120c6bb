#pragma once

#include "LevelMeter.h"
#include "calls/PhoneController.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>

namespace rz {

// What MicMeterView shows, read ten times a second while it runs: the statistics of the
// microphone test's engine, else those of the running call, else none (LevelMeter).
class MicMeterModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rz::PhoneController* phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double bar READ bar NOTIFY ticked)
    // "green", "orange" or "red"
    Q_PROPERTY(QString tint READ tint NOTIFY ticked)
    Q_PROPERTY(bool hasStatistics READ hasStatistics NOTIFY ticked)
    Q_PROPERTY(QString levelLine READ levelLine NOTIFY ticked)
    Q_PROPERTY(QString deviceLine READ deviceLine NOTIFY ticked)

public:
    using Source = std::function<std::optional<AudioIO::Stats>()>;

    explicit MicMeterModel(QObject* parent = nullptr);

    void setSource(Source source);
    PhoneController* phone() const { return phone_; }
    // Reads the controller's microphone test, else its call.
    void setPhone(PhoneController* phone);
    static std::optional<AudioIO::Stats> read(const PhoneController& phone);

    bool running() const { return timer_.isActive(); }
    void setRunning(bool running);
    double bar() const { return meter_.bar; }
    QString tint() const;
    bool hasStatistics() const { return meter_.hasStatistics; }
    const QString& levelLine() const { return meter_.levelLine; }
    const QString& deviceLine() const { return meter_.deviceLine; }
    const LevelMeter& meter() const { return meter_; }

    Q_INVOKABLE void tick();
    void show(const std::optional<AudioIO::Stats>& statistics);

signals:
    void phoneChanged();
    void runningChanged();
    void ticked();

private:
    QPointer<PhoneController> phone_;
    Source source_;
    QTimer timer_;
    LevelMeter meter_ = LevelMeter::reading(std::nullopt);
};

} // namespace rz
