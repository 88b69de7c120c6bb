#pragma once

#include "sounds/RingtoneSynth.h"
#include "support/TempDir.h"

#include <QString>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

namespace rz::test {

// A data folder of its own with a freedesktop sound theme in it, for SystemSound to find:
// `folder()` goes where XDG_DATA_DIRS would lead.
class ThemeFolder {
public:
    ThemeFolder() { std::filesystem::create_directories(stereo()); }

    QString folder() const { return QString::fromStdString(dir_.path().string()); }
    std::filesystem::path stereo() const { return dir_ / "sounds/freedesktop/stereo"; }

    // `name` (with its extension) as a WAV file of a sine tone at 22050 Hz.
    std::filesystem::path addTone(const std::string& name, double frequency, double seconds, float amplitude = 0.5f)
    {
        RingtoneSynth::Buffer buffer(std::size_t(RingtoneSynth::samples(seconds)));
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = amplitude * float(std::sin(2 * std::numbers::pi * frequency * double(i) / 22050.0));
        const auto wav = RingtoneSynth::makeWAV(buffer);
        return add(name, std::string(wav.begin(), wav.end()));
    }

    std::filesystem::path add(const std::string& name, const std::string& bytes)
    {
        const auto file = stereo() / name;
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }

private:
    TempDir dir_{"rz-theme"};
};

} // namespace rz::test
