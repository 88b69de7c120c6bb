// Telephone samples as numbers: loudness, tones, the hold melody and the WAV form. Decoding
// other files lives in TelephoneAudioDecode.cpp.
#include "media/sound/TelephoneAudio.h"

#include "media/MediaTexts.h"
#include "media/base/SIPError.h"
#include "media/sound/LocalFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace rz::TelephoneAudio {

namespace {

// Rounds and limits before the cast, since converting an out-of-range double to int16_t is
// undefined; 40000.0 becomes 32767.
std::int16_t clamped(double value)
{
    // std::round rounds halves away from zero.
    double rounded = std::round(value);
    return static_cast<std::int16_t>(std::clamp(rounded, -32768.0, 32767.0));
}

// Writes the low byte first whatever the host's byte order: 8000 is 0x1F40 and is stored as 40 1F.
void putLE16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void putLE32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint16_t readLE16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t readLE32(const std::uint8_t* at)
{
    // Each byte is widened to unsigned before the shift; promoted to a signed int, a top byte of
    // 0x80 or more would be shifted into the sign bit.
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16)
           | (std::uint32_t(at[3]) << 24);
}

std::string displayName(const std::filesystem::path& file)
{
    return file.filename().string();
}

// The reason of a failed file operation, for a sentence shown to the user.
std::string reason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return std::string(MediaTexts::diskFull);
    case EACCES:
    case EPERM:
    case EROFS:
        return std::string(MediaTexts::noWritePermission);
    case ENOENT:
    case ENOTDIR:
        return std::string(MediaTexts::folderMissing);
    default:
        return std::strerror(error);
    }
}

[[noreturn]] void throwWriteError(const std::filesystem::path& file, int error)
{
    throw SIPError(MediaTexts::notSaved(displayName(file), reason(error)));
}

// Loops because write may take only part of the data, and repeats a call interrupted by a signal.
// On false, errno still holds the cause for the caller.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

// Raises quiet audio towards a peak of 23000 and never lowers loud audio. A peak of 10000 gets
// gain 2.3 and reaches 23000; a peak of 2000 would need 11.5, is held to 4 and reaches 8000; a
// peak of 22000 needs about 1.045 and stays unchanged. A peak of 300 or less is left alone, which
// also rules out a division by zero.
Samples normalized(std::span<const std::int16_t> samples)
{
    Samples result(samples.begin(), samples.end());
    if (samples.empty())
        return result;
    int peak = 0;
    // The magnitude is taken as int, because 32768, the magnitude of the lowest sample, does not
    // fit into int16_t.
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    if (peak <= 300)
        return result;
    float gain = 23000.0f / float(peak);
    if (gain >= 4.0f)
        gain = 4.0f;
    if (gain <= 1.05f)
        return result;
    for (std::int16_t& s : result) {
        float scaled = std::round(float(s) * gain);
        s = static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
    }
    return result;
}

Samples tone(double frequency, double seconds, double amplitude)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
    if (!(seconds > 0) || !std::isfinite(seconds) || !std::isfinite(frequency) || !std::isfinite(amplitude))
        return {};
    // Bounded so that an absurd length cannot overflow the sample count.
    const double count = std::min(std::trunc(seconds * sampleRate), double(std::numeric_limits<std::int32_t>::max()));
    const auto n = static_cast<std::int64_t>(count);
    if (n == 0)
        return {};
    // Fades in and out over a quarter of the tone each, at most 240 samples (30 ms at 8 kHz), to
    // avoid clicks at the edges. Below four samples the ramp is 0; then neither ramp condition in
    // the loop holds, and nothing is divided by it.
    const std::int64_t ramp = std::min<std::int64_t>(n / 4, 240);
    Samples result(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        double envelope = i < ramp ? amplitude * double(i) / double(ramp) : amplitude;
        if (i > n - ramp)
            envelope *= double(n - i) / double(ramp);
        double value = std::sin(2.0 * std::numbers::pi * frequency * double(i) / sampleRate) * envelope * 32767.0;
        result[static_cast<std::size_t>(i)] = clamped(value);
    }
    return result;
}

const Samples& builtInHoldMelody()
{
    // Synthesised once, on first use. A note starts every 4800 samples (0.6 s) and sounds for
    // 12800 (1.6 s), so up to three overlap. The last one starts at 72000 and ends at 84800, which
    // leaves 4000 silent samples before the end.
    static const Samples melody = [] {
        constexpr std::size_t length = 88800;
        constexpr std::size_t noteStep = 4800;
        constexpr std::size_t noteLength = 12800;
        constexpr double notes[16] = {261.63, 329.63, 392.0,  523.25, 220.0, 261.63, 329.63, 440.0,
                                      174.61, 220.0,  261.63, 349.23, 196.0, 246.94, 293.66, 392.0};
        std::vector<float> buffer(length, 0.0f);
        for (std::size_t n = 0; n < 16; ++n) {
            const double f = notes[n];
            const std::size_t start = n * noteStep;
            for (std::size_t k = 0; k < noteLength && start + k < length; ++k) {
                const double t = double(k) / sampleRate;
                double value = std::sin(2 * std::numbers::pi * f * t) + 0.35 * std::sin(4 * std::numbers::pi * f * t);
                // A 10 ms linear attack, then an exponential decay to about 1.6 percent by the end
                // of the note, so cutting it off there is hardly audible.
                value *= std::min(t / 0.01, 1.0) * std::exp(-2.6 * t) * 0.22;
                buffer[start + k] += static_cast<float>(value);
            }
        }
        // Overlapping notes add up, so the level is set only after mixing: the loudest sample
        // lands at 0.6 of full scale, about 19660. The small starting value keeps the divisor
        // above zero.
        float peak = 0.001f;
        for (float v : buffer)
            peak = std::max(peak, std::abs(v));
        Samples result(length);
        for (std::size_t i = 0; i < length; ++i)
            result[i] = clamped(double(buffer[i]) * 0.6 / double(peak) * 32767.0);
        return result;
    }();
    return melody;
}

std::optional<std::array<std::uint8_t, wavHeaderSize>> wavHeader(std::uint64_t sampleCount)
{
    // Checked before the byte count is narrowed to 32 bits, where a larger count could wrap and
    // state a wrong length.
    if (sampleCount > maxWAVSamples)
        return std::nullopt;
    const auto dataBytes = static_cast<std::uint32_t>(2 * sampleCount);
    std::array<std::uint8_t, wavHeaderSize> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own first eight bytes: 8000 samples make 16000 data bytes and a
    // stated size of 16036.
    putLE32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVE", 4);
    std::memcpy(h.data() + 12, "fmt ", 4);
    putLE32(h.data() + 16, 16);
    // PCM, one channel, the sample rate, bytes per second, bytes per sample frame and bits per
    // sample; parseWAV checks all of these but the bytes per second.
    putLE16(h.data() + 20, 1);
    putLE16(h.data() + 22, 1);
    putLE32(h.data() + 24, sampleRate);
    putLE32(h.data() + 28, sampleRate * 2);
    putLE16(h.data() + 32, 2);
    putLE16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    putLE32(h.data() + 40, dataBytes);
    return h;
}

void writeWAV(std::span<const std::int16_t> samples, const std::filesystem::path& file)
{
    std::optional<std::array<std::uint8_t, wavHeaderSize>> header = wavHeader(samples.size());
    if (!header)
        throw SIPError(MediaTexts::notSaved(displayName(file), MediaTexts::tooLongForWAV));
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(wavHeaderSize + 2 * samples.size());
    } catch (const std::bad_alloc&) {
        throwWriteError(file, ENOMEM);
    }
    std::memcpy(bytes.data(), header->data(), wavHeaderSize);
    std::uint8_t* out = bytes.data() + wavHeaderSize;
    for (std::int16_t s : samples) {
        putLE16(out, static_cast<std::uint16_t>(s));
        out += 2;
    }

    // Written beside the target and renamed over it, so a reader sees the old file or the
    // whole new one, never a torn one.
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    // The temporary file shares the target's folder because rename cannot move a file across file
    // systems.
    std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    std::vector<char> temp(pattern.begin(), pattern.end());
    // mkostemp needs a terminated, writable buffer: it replaces the X characters in place, and
    // rename and unlink below use the resulting name.
    temp.push_back('\0');
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throwWriteError(file, errno);
    // Synced before the rename, so that the new name does not come to stand for data that has not
    // reached the disk.
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved at once, because close may overwrite errno; it has a meaning only when ok is false.
    int error = errno;
    // A failing close counts as a failed write, but does not replace an earlier error.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.data(), file.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.data());
        throwWriteError(file, error);
    }
}

std::optional<Samples> parseWAV(std::span<const std::uint8_t> bytes, int rate)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    bool haveFormat = false;
    std::size_t at = 12;
    // at never exceeds bytes.size(), so the subtraction cannot wrap: it starts at 12 after the
    // length check and moves on only by what is available.
    while (bytes.size() - at >= 8) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = readLE32(chunk + 4);
        const std::size_t bodyStart = at + 8;
        const std::size_t available = bytes.size() - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Both the stated size and the bytes really present must cover the fields read below.
            if (size < 16 || available < 16)
                return std::nullopt;
            const std::uint8_t* f = chunk + 8;
            std::uint16_t tag = readLE16(f);
            // WAVE_FORMAT_EXTENSIBLE names its real format in the first two bytes of the
            // sub-format GUID.
            if (tag == 0xFFFE) {
                if (size < 40 || available < 40)
                    return std::nullopt;
                tag = readLE16(f + 24);
            }
            if (tag != 1 || readLE16(f + 2) != 1 || readLE32(f + 4) != std::uint32_t(rate) || readLE16(f + 14) != 16
                || readLE16(f + 12) != 2)
                return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return std::nullopt;
            // A data chunk that states more than is present yields what is there, and an odd last
            // byte is dropped: stated 1001 with 701 present gives 700 bytes, or 350 samples.
            std::size_t length = std::min<std::size_t>(size, available) & ~std::size_t(1);
            Samples samples(length / 2);
            const std::uint8_t* in = bytes.data() + bodyStart;
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::int16_t>(readLE16(in + 2 * i));
            return samples;
        }
        // Chunks are padded to an even length.
        const std::size_t advance = std::size_t(size) + (size & 1);
        // A chunk of 5 bytes advances by 6. One that runs past the end stops the search, and the
        // input is refused since no data chunk was found.
        if (advance > available)
            break;
        at = bodyStart + advance;
    }
    return std::nullopt;
}

Samples readWAV(const std::filesystem::path& file)
{
    const std::string notWAV = MediaTexts::notTelephoneWAV(displayName(file));
    LocalFile local;
    local.open(file);
    // A telephone WAV file of the largest size its header can state, and a little more for
    // other chunks; anything bigger is not one.
    constexpr std::uint64_t largest = 0xFFFFFFFFull + 8;
    if (local.size > largest)
        throw SIPError(notWAV);
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(local.size));
    } catch (const std::bad_alloc&) {
        throw SIPError(std::string(MediaTexts::outOfMemory));
    }
    // Read may return less than asked, so the loop goes on until the size noted at opening is
    // reached. A file that has shrunk since then ends it early, and the buffer is cut to what
    // arrived.
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = ::read(local.fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw SIPError(MediaTexts::fileNotRead(displayName(file)));
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    std::optional<Samples> samples = parseWAV(bytes);
    if (!samples)
        throw SIPError(notWAV);
    // Moved explicitly, because returning the content of an optional would otherwise copy all the
    // samples.
    return std::move(*samples);
}

} // namespace rz::TelephoneAudio
