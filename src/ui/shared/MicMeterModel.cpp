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

void MicMeterModel::setRunning(bool running)
{
    if (running == timer_.isActive())
        return;
    if (running) {
        timer_.start();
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
