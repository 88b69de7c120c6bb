/*
 * Polls a replaceable source for audio statistics and publishes them as a LevelMeter. Each timer
 * tick, and each change of source, goes through tick() to show(), which signals only when the
 * meter differs from the last one. Stopping the timer leaves the last reading in place.
 */
#include "MicMeterModel.h"

namespace rz {

MicMeterModel::MicMeterModel(QObject* parent)
    : QObject(parent)
{
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &MicMeterModel::tick);
}

void MicMeterModel::setSource(Source source)
{
    source_ = std::move(source);
    tick();
}

std::optional<AudioIO::Stats> MicMeterModel::read(const PhoneController& phone)
{
    if (const std::shared_ptr<AudioIO>& test = phone.testAudio())
        return test->stats();
    if (std::optional<CallDiagnostics> diagnostics = phone.diagnostics())
        return diagnostics->audio;
    return std::nullopt;
}

void MicMeterModel::setPhone(PhoneController* phone)
{
    if (phone == phone_)
        return;
    // Set before setSource(), which reads at once through phone_. The QPointer turns null when the
    // controller is destroyed, so the lambda then yields no statistics.
    phone_ = phone;
    if (phone)
        setSource([this]() -> std::optional<AudioIO::Stats> { return phone_ ? read(*phone_) : std::nullopt; });
    else
        setSource({});
    emit phoneChanged();
}

void MicMeterModel::setRunning(bool running)
{
    if (running == timer_.isActive())
        return;
    if (running) {
        timer_.start();
        // The first reading comes now instead of 100 ms later.
        tick();
    } else {
        timer_.stop();
    }
    emit runningChanged();
}

QString MicMeterModel::tint() const
{
    switch (meter_.tint) {
    case LevelMeter::Tint::red: return QStringLiteral("red");
    case LevelMeter::Tint::orange: return QStringLiteral("orange");
    case LevelMeter::Tint::green: return QStringLiteral("green");
    }
    return QStringLiteral("green");
}

void MicMeterModel::tick()
{
    show(source_ ? source_() : std::nullopt);
}

void MicMeterModel::show(const std::optional<AudioIO::Stats>& statistics)
{
    LevelMeter next = LevelMeter::reading(statistics);
    if (next == meter_)
        return;
    meter_ = std::move(next);
    emit ticked();
}

} // namespace rz
