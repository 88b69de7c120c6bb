/*
 * Records a PulseAudio source into a raw file through an outside program, then reads the samples
 * back and measures their level.
 */
#include "support/MonitorRecording.h"

#include <cmath>

namespace rz::test {

using namespace std::chrono_literals;

MonitorRecording::MonitorRecording(const PulseAudioServer& pulse, const TempDir& dir, const std::string& source)
    : file_(dir / ("recording-" + source + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".raw"))
{
    process_ = PeerProcess::start(pulse.recordCommand(source, file_), file_.string() + ".log");
    // 16000 samples of two bytes make 32000 bytes a second, so 1600 bytes are 50 ms of sound.
    running_ = process_ && waitUntil([this] { return size() > 1600; }, 5s);
}

std::vector<std::int16_t> MonitorRecording::stop()
{
    // The recorder has to end first, so that the file is no longer growing when it is read.
    if (process_)
        process_->stop();
    return PulseAudioServer::recorded(file_);
}

std::vector<double> MonitorRecording::levels(const std::vector<std::int16_t>& samples, std::size_t window)
{
    std::vector<double> out;
    // An incomplete last window is dropped: 5000 samples in windows of 1600 give three levels. A
    // window of 0 gives none.
    for (std::size_t at = 0; window > 0 && at + window <= samples.size(); at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i)
            sum += double(samples[i]) * samples[i];
        // A constant 16384 gives 0.5, about -6 dBFS. Silence is handled apart because log10(0) is
        // minus infinity.
        const double rms = std::sqrt(sum / double(window)) / 32768;
        out.push_back(rms > 0 ? 20 * std::log10(rms) : -120);
    }
    return out;
}

std::uintmax_t MonitorRecording::size() const
{
    std::error_code ignored;
    return std::filesystem::exists(file_) ? std::filesystem::file_size(file_, ignored) : 0;
}

} // namespace rz::test
