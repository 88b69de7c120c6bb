// The synthesiser against its specification: every ringtone's size, ends and peak, its bytes
// pinned by a hash, and outside readers (soxi, ffprobe) agreeing on the files; then the
// building blocks on small hand-made scores.
#include "sounds/RingtoneSynth.h"
#include "store/records/RawEnum.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <span>

namespace rz {
namespace ringtone_synth_test {

using namespace RingtoneSynth;
using Bytes = std::vector<std::uint8_t>;

// One row per synthesised tone. `seconds` goes through samples() to give the expected sample
// count, and `sha256` is the lower-case hex digest of the whole WAV file, header included, so a
// changed header byte breaks it as surely as a changed sample.
struct ToneCase {
    Ringtone tone;
    double seconds;
    const char* sha256;
};

// The bytes of each ringtone as this synthesiser writes them; a change to any of them is a
// change of the sound the user chose.
const ToneCase tones[] = {
    {Ringtone::softBell, 5.5, "83923cfebc5df28ed2f9573cd9a57e6b9bff9d25125406adc287be926aca3d0b"},
    {Ringtone::marimba, 6.0, "e4b51f733a45a44a748d71cc8c1e9e0e593f23a6e74f658b276d81be9e4bd404"},
    {Ringtone::harp, 6.0, "e871dea224bbef2e4b71ffd7cf8267fa967cdb692a291c9573f7fabf930a6fc6"},
    {Ringtone::deepGong, 6.0, "e79e396bdac48549522af292c9ac484ea34db668a59b7c161043b400ee60f6bb"},
    {Ringtone::warmRing, 5.0, "de89495de1647a8a1606b0ddbe256e791a9ebc2109ec6c38b33cd8026d30d9e7"},
    {Ringtone::dream, 7.0, "c80f554cbb15706d01ed6b2fc32dd321926e3002aa9014e118cbfa41e28aade8"},
    {Ringtone::eveningBells, 6.5, "101f362b2976e652f8a120e2f2f620a9d5e3c6d6d3664e0ba0bb5b1edfb250b3"},
    {Ringtone::windChimes, 7.0, "540c0d013c463ba4318604b3ceb3721d8c56b0bf85b9123bb26dfeccfb9c9aa1"},
    {Ringtone::singingBowl, 7.0, "1c2eadc79a286a6d0a893e9110865474be16d4120e74c96d41e8973db276561e"},
    {Ringtone::celesta, 5.5, "56093a2147d9b83ad58ba22c53daf747c46d249de3d28b98f3fed0c6c9a5db4e"},
    {Ringtone::vibraphone, 6.0, "6174c0cd96ddeaeff76a9239513a6fae815a5c7f83f2b2a7f0c9530e665894f2"},
    {Ringtone::kalimba, 6.0, "46a40f712368a76fc71f37a6c1a4267946329991fb175481345c8375ab07085f"},
    {Ringtone::guitar, 6.0, "7cebffcf2ae03d0c3d67e185ef236ca20b5e4d04ae6f00166df6c91e1bb631b5"},
    {Ringtone::softPiano, 6.0, "e82553a0a8fc019d4388944651d85eace7db600e3680d2d7cc758b54f5b87929"},
    {Ringtone::woodDrum, 5.0, "f74beb76dfa4f7ef588b0808faeaf9dcceb26f709bc82380b8a541c1d266e615"},
    {Ringtone::morning, 7.0, "df269d681c648839ab3d4b984fc2abd816634f1c0c5c3f1373b931efc0a1613c"},
    {Ringtone::harborBell, 7.0, "37d321b5d4934c8246c16c741a0d01112409f84a174688cb854f41f9f3945dde"},
    {Ringtone::musicBox, 6.0, "b33b702052e2c586bccd1f7363d847cfa1b8780f98a920c36140a15d85e5a709"},
    {Ringtone::softPulse, 5.0, "db6696933ed2494884b33a99dbd788eb015c613cb9a04d874f6a44420ffc7c65"},
    {Ringtone::organ, 6.5, "7c9d0d7e3265bf1f16fabeb75695bb2fced75a84f22c128b308794c8f15e00fa"},
    {Ringtone::oldPhone, 5.0, "179d812cf6c77a8885eff2d25f0b0f17f2d25c446602d89361b83f90fded5996"},
};

// Skips the 44-byte header and joins each little-endian byte pair, so 0x98 0x79 becomes 0x7998 =
// 31128. The input must hold at least those 44 bytes: the subtraction is unsigned and would wrap
// to a huge count.
std::vector<std::int16_t> samplesOf(const Bytes& wav)
{
    std::vector<std::int16_t> out((wav.size() - 44) / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::int16_t(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
    return out;
}

std::uint32_t le32(const Bytes& b, std::size_t at)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16
           | std::uint32_t(b[at + 3]) << 24;
}

std::string sha256(const Bytes& bytes)
{
    // The view hashes the vector's bytes without copying them, and toHex() writes lower-case
    // digits, as the table does.
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// What a program printed, standard output and error together.
QString outputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // With the channels merged, a tool's error message ends up in the checked text and is printed
    // when an expectation fails.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // False also when the program could not be started. The text returned then matches none of the
    // expected output, so the calling test fails and shows it.
    if (!process.waitForFinished(20000)) {
        process.kill();
        // Gives the killed process time to be collected before the QProcess is destroyed.
        process.waitForFinished(2000);
        return QStringLiteral("(did not finish)");
    }
    return QString::fromUtf8(process.readAll());
}

// The strongest frequency between `from` and `to` Hz (1 Hz steps), by a plain DFT.
double strongestFrequency(std::span<const std::int16_t> samples, int from, int to)
{
    // With a strict comparison against 0, silent or empty input returns 0 Hz, and of two equally
    // strong frequencies the lower one wins.
    double best = 0;
    int bestFrequency = 0;
    for (int f = from; f <= to; ++f) {
        double re = 0, im = 0;
        // The angle a wave of f Hz advances per sample: about 0.112 rad for 392 Hz at 22050
        // samples per second.
        const double w = 2 * std::numbers::pi * f / sampleRate;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            re += samples[i] * std::cos(w * double(i));
            im += samples[i] * std::sin(w * double(i));
        }
        // The squared magnitude ranks like the magnitude itself and ignores the phase at which the
        // wave starts.
        if (re * re + im * im > best) {
            best = re * re + im * im;
            bestFrequency = f;
        }
    }
    return bestFrequency;
}

class EveryRingtone : public testing::TestWithParam<ToneCase> {};

TEST_P(EveryRingtone, IsAWAVFileOfItsLengthThatStartsSilentEndsFadedAndPeaksAtTheSameLevel)
{
    const ToneCase c = GetParam();
    const std::optional<Bytes> wav = wavData(c.tone);
    ASSERT_TRUE(wav);
    const std::size_t count = std::size_t(samples(c.seconds));
    // Has to hold before the fixed offsets below are read. For 5.5 s that is 44 + 2 · 121275 =
    // 242594 bytes.
    ASSERT_EQ(wav->size(), 44 + 2 * count);
    EXPECT_EQ(std::string(wav->begin(), wav->begin() + 4), "RIFF");
    // The RIFF size leaves out its own 8 leading bytes: 44 − 8 = 36 header bytes plus the samples.
    EXPECT_EQ(le32(*wav, 4), 36 + 2 * count);
    EXPECT_EQ(std::string(wav->begin() + 8, wav->begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(*wav, 16), 16u);
    // Two neighbouring 16-bit fields are read as one number, the first in the low half; the same
    // goes for offset 32.
    EXPECT_EQ(le32(*wav, 20), 1u | 1u << 16); // PCM, mono
    EXPECT_EQ(le32(*wav, 24), 22050u);
    // Bytes per second: 22050 samples of 2 bytes.
    EXPECT_EQ(le32(*wav, 28), 44100u);
    EXPECT_EQ(le32(*wav, 32), 2u | 16u << 16); // block align, bits
    EXPECT_EQ(std::string(wav->begin() + 36, wav->begin() + 40), "data");
    EXPECT_EQ(le32(*wav, 40), 2 * count);

    const auto s = samplesOf(*wav);
    EXPECT_EQ(s.front(), 0);
    // Integer division gives 148. The fade-out ends on 1/220 of the level, not on zero, so the
    // last sample may still be slightly off silence.
    EXPECT_LE(std::abs(int(s.back())), 32767 / 220);
    int loudest = 0;
    for (std::int16_t v : s)
        loudest = std::max(loudest, std::abs(int(v)));
    // 0.95 · 32767 = 31128.65, truncated.
    EXPECT_EQ(loudest, 31128);

    // Catches a render that depends on an earlier one or on noise that is not repeatable.
    EXPECT_EQ(wavData(c.tone), wav) << "two renders differ";
    EXPECT_EQ(sha256(*wav), c.sha256);
}

TEST_P(EveryRingtone, ReadsAs22050HzMono16BitOfItsLengthInSoxAndFFmpeg)
{
    test::requireTools({"soxi", "ffprobe"});
    const ToneCase c = GetParam();
    test::TempDir dir("rz-ringtone");
    const auto file = dir / (rawValue(c.tone).toStdString() + ".wav");
    {
        // The inner block closes the stream, so the file is completely written before soxi and
        // ffprobe open it.
        const Bytes wav = *wavData(c.tone);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    }
    const QString path = QString::fromStdString(file.string());
    const QString count = QString::number(samples(c.seconds));

    const QString sox = outputOf(QStringLiteral("soxi"), {path});
    // The newline after the value keeps a longer number that merely begins with the same digits
    // from matching.
    EXPECT_TRUE(sox.contains(QRegularExpression(QStringLiteral("Channels\\s*: 1\\n")))) << sox.toStdString();
    EXPECT_TRUE(sox.contains(QRegularExpression(QStringLiteral("Sample Rate\\s*: 22050\\n")))) << sox.toStdString();
    EXPECT_TRUE(sox.contains(QRegularExpression(QStringLiteral("Precision\\s*: 16-bit\\n")))) << sox.toStdString();
    // The "= " in front keeps a longer count that ends in the same digits from matching.
    EXPECT_TRUE(sox.contains(QStringLiteral("= ") + count + QStringLiteral(" samples"))) << sox.toStdString();

    // Only errors are logged and the section wrappers are switched off, which leaves just the
    // requested key=value lines.
    const QString probe = outputOf(QStringLiteral("ffprobe"),
                                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                    QStringLiteral("stream=codec_name,sample_rate,channels,duration_ts"),
                                    QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path});
    // The whole list is compared, so an additional error line fails too. duration_ts counts in
    // ticks of 1/22050 s here and therefore equals the sample count.
    EXPECT_EQ(probe.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({QStringLiteral("codec_name=pcm_s16le"), QStringLiteral("sample_rate=22050"),
                           QStringLiteral("channels=1"), QStringLiteral("duration_ts=") + count}))
        << probe.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Synthesiser, EveryRingtone, testing::ValuesIn(tones),
                         [](const testing::TestParamInfo<ToneCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique; the raw values meet both.
                             return rawValue(info.param.tone).toStdString();
                         });

TEST(Synthesiser, TheSystemToneIsNoSynthesisedSound)
{
    EXPECT_FALSE(wavData(Ringtone::system));
}

TEST(Synthesiser, AllTwentyOneOtherTonesAreSynthesised)
{
    // The one subtracted is Ringtone::system. A tone added to the enum without a row in the table
    // fails here.
    EXPECT_EQ(std::size(tones), std::size_t(allCases<Ringtone>().size() - 1));
}

TEST(Synthesiser, SecondsBecomeSamplesByTruncation)
{
    // 2.8 has no exact double, so the product lands just below 61740 and loses a whole sample; 1.4
    // does the same below 30870. Rounding instead would move note starts and lengths and thereby
    // the pinned bytes.
    EXPECT_EQ(samples(2.8), 61739);
    EXPECT_EQ(samples(1.4), 30869);
    EXPECT_EQ(samples(0.95), 20947);
    EXPECT_EQ(samples(5.5), 121275);
}

TEST(Synthesiser, SoftBellBeginsWithG4)
{
    const auto s = samplesOf(*wavData(Ringtone::softBell));
    // The first note sounds alone for 0.45 s.
    const std::span<const std::int16_t> firstNote(s.data() + 441, std::size_t(samples(0.4)));
    // The window runs from 0.02 s (441 samples) to 0.42 s, inside the first note. A stretch of 0.4
    // s separates frequencies about 2.5 Hz apart, hence the tolerance of 3.
    EXPECT_NEAR(strongestFrequency(firstNote, 100, 1200), 392, 3);
}

// A plain test note: only start, pitch and length vary between calls, everything else is fixed.
NoteEvent sine(double time, double frequency, double length)
{
    return NoteEvent{time, frequency, 1.0f, length, 10.0, {{1, 1}}, 0, 0, 0};
}

TEST(Synthesiser, NotesAndPlucksPastTheEndAreCut)
{
    // Starts at 0.25 s and would last until 1.5 s, far past the 0.5 s buffer.
    const NoteEvent crossing = sine(0.25, 440, 1.25);
    const PluckEvent crossingPluck{0.25, 220, 1.0f, 1.25, 0.99f};
    const auto cut = render(0.5, {crossing}, {crossingPluck}, {}, 1.0f);
    ASSERT_EQ(cut.size(), std::size_t(samples(0.5)));
    // The note starts at sample 5512 (5512.5 truncated), so index 5511 is the last one before it.
    EXPECT_EQ(cut[std::size_t(samples(0.25)) - 1], 0.0f) << "nothing before the note";
    // Still at full strength where the buffer ends: cut off, not released.
    float tail = 0;
    // These 180 samples hold more than three cycles of 440 Hz, so a peak is surely among them. The
    // final 220 are left out because the closing fade lowers them.
    for (std::size_t i = cut.size() - 400; i < cut.size() - 220; ++i)
        tail = std::max(tail, std::abs(cut[i]));
    EXPECT_GT(tail, 0.5f);
    // A note and a pluck that would start after the end add nothing.
    EXPECT_EQ(render(0.5, {crossing, sine(0.75, 440, 0.5)}, {crossingPluck, PluckEvent{0.75, 220, 1.0f, 0.5, 0.99f}},
                     {}, 1.0f),
              cut);
}

TEST(Synthesiser, APluckAboveHalfTheSampleRateStillSounds)
{
    // One period is 22050 / 15000 = 1.47 samples, shorter than the two slots the string's delay
    // line keeps.
    const auto buffer = render(0.1, {}, {PluckEvent{0, 15000, 1.0f, 0.1, 0.99f}}, {}, 1.0f);
    float peak = 0;
    for (float x : buffer)
        peak = std::max(peak, std::abs(x));
    // A two-slot line loses a little on every sample, so the pluck has faded during the fade-in.
    EXPECT_GT(peak, 0.1f);
}

TEST(Synthesiser, FinishLeavesSilenceSilentWithoutFades)
{
    // With a peak of 0, normalising must not divide by it: a NaN would fail the exact comparison
    // below.
    Buffer silent(1000, 0.0f);
    finish(silent, 2.0f);
    EXPECT_EQ(silent, Buffer(1000, 0.0f));
    // An empty buffer has neither a peak nor a first or last sample to fade.
    Buffer none;
    finish(none, 2.0f);
    EXPECT_TRUE(none.empty());
}

TEST(Synthesiser, FinishNormalisesToNinetyFivePercentAndFadesBothEnds)
{
    Buffer buffer(1000, 0.5f);
    // The peak is negative, so it has to be found by magnitude. Dividing by 2 turns the other
    // samples from 0.5 into 0.25.
    buffer[500] = -2.0f;
    finish(buffer, 1.5f);
    // −2 becomes −1, and tanh(−1.5) / tanh(1.5) is again −1, so the loudest sample ends at exactly
    // 0.95 whatever the drive.
    EXPECT_FLOAT_EQ(buffer[500], -0.95f);
    EXPECT_EQ(buffer[0], 0.0f);
    // Halfway through the 220-sample fade-in the gain is 110 / 220. Without the fade the value
    // would be about 0.376, here it is about 0.188.
    EXPECT_FLOAT_EQ(buffer[110], 0.5f * std::tanh(0.25f * 1.5f) / std::tanh(1.5f) * 0.95f);
    EXPECT_FLOAT_EQ(buffer[999], std::tanh(0.25f * 1.5f) / std::tanh(1.5f) * 0.95f / 220.0f);
}

TEST(Synthesiser, MakeWAVClampsScalesAndTruncatesTowardZero)
{
    // Both signs clamp to 32767 in magnitude, so −32768 does not occur. 0.5 gives 16383.5 and is
    // cut to 16383; rounding down would turn −0.5 into −16384.
    const Bytes wav = makeWAV({0.0f, 1.5f, -1.5f, 0.5f, -0.5f, 0.99999f});
    const auto s = samplesOf(wav);
    EXPECT_EQ(s, (std::vector<std::int16_t>{0, 32767, -32767, 16383, -16383, 32766}));
}

TEST(Synthesiser, LowPassFollowsAStepWithItsTimeConstant)
{
    // One second of ones is a step only because the filter starts from zero.
    Buffer step(22050, 1.0f);
    lowPass(step, 100);
    // One time constant (1/(2π·100) s, about 35 samples) in, a first-order filter is at 1 − 1/e.
    EXPECT_NEAR(step[35], 1 - std::exp(-1.0), 0.02);
    // After some 628 time constants the output has settled, which shows that a constant level
    // passes unchanged.
    EXPECT_NEAR(step.back(), 1.0f, 1e-5);
}

} // namespace ringtone_synth_test
} // namespace rz
