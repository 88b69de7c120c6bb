#include "media/resample/SampleRateConverter.h"

#include "media/MediaTexts.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rz {

namespace {

bool differ(double a, double b)
{
    return !(std::abs(a - b) < 1);
}

bool usableRate(double rate)
{
    return std::isfinite(rate) && rate >= 1 && rate <= std::numeric_limits<int>::max();
}

SwrContext* makeConverter(int inputRate, int outputRate)
{
    SwrContext* context = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_FLT, outputRate, &mono, AV_SAMPLE_FMT_FLT, inputRate, 0,
                            nullptr)
        < 0)
        return nullptr;
    SampleRateConverter::chooseFilter(context);
    if (swr_init(context) < 0) {
        swr_free(&context);
        return nullptr;
    }
    return context;
}

} // namespace

void SampleRateConverter::chooseFilter(SwrContext* context)
{
    // A long windowed-sinc filter: flat to 3.4 kHz and more than 90 dB down above 4.5 kHz
    // for a telephone call (images and aliases of tones up to 3.4 kHz), yet only about 4 ms
    // of delay. libswresample's default filter is half as long and leaves a tone just above
    // the band edge folded back only some 20 dB down. (The SoX engine filters no better for
    // speech here and holds back 35 to 130 ms of the microphone.)
    av_opt_set_int(context, "filter_size", 64, 0);
    av_opt_set_int(context, "phase_shift", 10, 0);
}

SampleRateConverter::SampleRateConverter(double inputRate, double outputRate)
    : inputRate_(inputRate), outputRate_(outputRate), fallback_(inputRate, outputRate)
{
    if (!differ(inputRate, outputRate) || !usableRate(inputRate) || !usableRate(outputRate))
        return;
    const int in = static_cast<int>(std::lround(inputRate));
    const int out = static_cast<int>(std::lround(outputRate));
    converter_ = makeConverter(in, out);
}

SampleRateConverter::~SampleRateConverter()
{
    if (converter_)
        swr_free(&converter_);
}

std::vector<float> SampleRateConverter::process(std::span<const float> samples)
{
    // One bad value from a device would otherwise stick in every filter state for good.
    std::vector<float> clean(samples.begin(), samples.end());
    for (float& x : clean)
        if (!std::isfinite(x))
            x = 0;
    if (!differ(inputRate_, outputRate_) || clean.empty())
        return clean;

    if (converter_ && clean.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
        const int count = static_cast<int>(clean.size());
        const double expected = std::floor(outputRate_ * count / inputRate_) + 64;
        const int capacity = std::max(static_cast<int>(std::min(expected, 1e9)), swr_get_out_samples(converter_, count));
        if (capacity > 0) {
            std::vector<float> out(static_cast<std::size_t>(capacity));
            auto* outData = reinterpret_cast<std::uint8_t*>(out.data());
            const auto* inData = reinterpret_cast<const std::uint8_t*>(clean.data());
            // Whatever does not fit stays inside the converter for the next block.
            const int produced = swr_convert(converter_, &outData, capacity, &inData, count);
            if (produced >= 0) {
                out.resize(static_cast<std::size_t>(produced));
                return out;
            }
        }
    }
    return fallback_.process(clean);
}

std::string SampleRateConverter::name() const
{
    if (differ(inputRate_, outputRate_))
        return std::string(converter_ ? MediaTexts::converterHighQuality : MediaTexts::converterFallback);
    return MediaTexts::noConversion(int(std::trunc(outputRate_ / 1000)));
}

} // namespace rz
