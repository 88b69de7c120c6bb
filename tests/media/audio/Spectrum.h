#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <span>
#include <stdexcept>
#include <vector>

namespace rz::test {

// The magnitude spectrum of a stretch of audio, for telling a tone from the images and
// aliases a rate change leaves: a radix-2 FFT over the largest power of two of samples from
// the middle of the stretch, under a 4-term Blackman-Harris window (side lobes 92 dB down),
// so that components 60 dB and more apart are still told apart.
class Spectrum {
public:
    // `scale` is the value of full scale: 1 for float samples, 32768 for 16-bit ones.
    template <typename T>
    Spectrum(std::span<const T> samples, double rate, double scale) : rate_(rate)
    {
        std::size_t n = 1;
        while (n * 2 <= samples.size())
            n *= 2;
        const std::size_t offset = (samples.size() - n) / 2;
        std::vector<std::complex<double>> x(n);
        double windowSum = 0;
        double windowSquares = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = 2 * std::numbers::pi * double(i) / double(n);
            const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
            windowSum += w;
            windowSquares += w * w;
            x[i] = w * double(samples[offset + i]) / scale;
        }
        noiseBandwidth_ = double(n) * windowSquares / (windowSum * windowSum);
        transform(x);
        magnitudes_.resize(n / 2);
        for (std::size_t k = 0; k < n / 2; ++k)
            magnitudes_[k] = 2 * std::abs(x[k]) / windowSum; // a full-scale sine reads 1
        size_ = n;
    }

    // The level of `frequency` in dB relative to a full-scale sine: the power of the
    // window's main lobe around it, so that a tone between two bins reads true too.
    double level(double frequency) const
    {
        if (!(frequency >= 0 && frequency < rate_ / 2))
            throw std::out_of_range("no such frequency in this spectrum");
        const double binWidth = rate_ / double(size_);
        const auto centre = std::size_t(std::lround(frequency / binWidth));
        const std::size_t from = centre >= 4 ? centre - 4 : 0;
        const std::size_t to = std::min(centre + 4, magnitudes_.size() - 1);
        double power = 0;
        for (std::size_t k = from; k <= to; ++k)
            power += magnitudes_[k] * magnitudes_[k];
        return 10 * std::log10(std::max(power / noiseBandwidth_, 1e-24));
    }

private:
    static void transform(std::vector<std::complex<double>>& x)
    {
        const std::size_t n = x.size();
        for (std::size_t i = 1, j = 0; i < n; ++i) {
            std::size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap(x[i], x[j]);
        }
        for (std::size_t length = 2; length <= n; length <<= 1) {
            const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / double(length));
            for (std::size_t start = 0; start < n; start += length) {
                std::complex<double> w = 1;
                for (std::size_t k = 0; k < length / 2; ++k) {
                    const std::complex<double> even = x[start + k];
                    const std::complex<double> odd = w * x[start + k + length / 2];
                    x[start + k] = even + odd;
                    x[start + k + length / 2] = even - odd;
                    w *= step;
                }
            }
        }
    }

    double rate_;
    std::size_t size_ = 0;
    double noiseBandwidth_ = 1; // in bins
    std::vector<double> magnitudes_;
};

} // namespace rz::test
