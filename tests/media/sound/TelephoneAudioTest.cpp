/*
 * Checks the path from audio files to telephone samples (mono, 16 bit, 8 kHz) and back to WAV. The
 * file tests share one temporary folder that is filled by external tools before the first of them
 * runs, so sox, soxi and ffmpeg must be installed. Results are judged by measurement, namely
 * length, peak, frequency from zero crossings and spectrum, because lossy formats and resampling
 * do not give predictable samples. WAV headers, the loudness rule and generated tones are exact
 * and are compared byte by byte or with worked-out values. The tests that need no files build
 * their input in memory.
 */
#include "media/audio/Spectrum.h"
#include "media/base/SIPError.h"
#include "media/sound/AudioFileDecoder.h"
#include "media/sound/TelephoneAudio.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace rz {
namespace telephone_audio_test {

using Samples = TelephoneAudio::Samples;
using Bytes = std::vector<std::uint8_t>;

// Widens each sample to int before taking the absolute value, so -32768 counts as 32768. An empty
// vector gives 0.
int peakOf(const Samples& s)
{
    int peak = 0;
    for (std::int16_t v : s)
        peak = std::max(peak, std::abs(int(v)));
    return peak;
}

// The tone's frequency from its rising zero crossings between the first and the last one;
// a crossing counts only after the wave went below a quarter of the peak, so that the low
// noise of lossy codecs around the silent edges does not add crossings.
double frequencyOf(const Samples& s)
{
    // For a peak of 23000 the wave must fall below -5750 before the next crossing counts. For pure
    // silence the threshold is 0, no sample lies below it, and the result is 0 Hz.
    const int threshold = peakOf(s) / 4;
    std::vector<std::size_t> crossings;
    bool armed = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] < -threshold)
            armed = true;
        else if (armed && s[i] >= 0) {
            crossings.push_back(i);
            armed = false;
        }
    }
    // One crossing spans no period, and dividing by the distance between first and last would
    // divide by zero.
    if (crossings.size() < 2)
        return 0;
    // n crossings enclose n - 1 periods: 11 crossings over 80 samples are 10 periods in 10 ms,
    // thus 1000 Hz.
    return double(crossings.size() - 1) * TelephoneAudio::sampleRate / double(crossings.back() - crossings.front());
}

// A file that cannot be opened gives an empty vector, so callers notice it by comparing size or
// content.
Bytes readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Catches SIPError only; an exception of another type escapes and fails the test. The text
// returned when nothing is thrown equals none of the expected messages.
std::string errorOf(const std::filesystem::path& file)
{
    try {
        TelephoneAudio::telephoneSamples(file);
    } catch (const SIPError& e) {
        return e.message();
    }
    return "(kein Fehler)";
}

// Real files made by sox and ffmpeg once for all tests of this file.
class TelephoneAudioFiles : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. A failed ASSERT inside the lambda leaves only
    // the lambda, so the remaining files are still made and the tests that need the failed one
    // report errors of their own.
    static void SetUpTestSuite()
    {
        folder_ = new test::TempDir("rz-telephone-audio");
        auto make = [](std::vector<std::string> argv) {
            std::string error;
            auto tool = test::PeerProcess::start(argv, folder_->path() / "tools.log", &error);
            ASSERT_TRUE(tool) << error;
            // An empty optional is unequal to 0 as well, so a tool that delivers no exit code
            // fails like one that reports an error.
            std::optional<int> code = tool->waitForExit(60s);
            ASSERT_EQ(code, 0) << argv[0] << ": " << tool->log();
        };
        // -D: no dither, so that silence stays exactly zero.
        // 1 kHz at half of full scale in both channels of a 44.1 kHz file.
        make({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path("stereo44.wav"), "synth", "3", "sine", "1000",
              "gain", "-6.0206"});
        make({"sox", "-D", "-n", "-r", "44100", "-c", "1", path("tone.mp3"), "synth", "2", "sine", "440", "gain", "-12"});
        make({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=frequency=800:sample_rate=48000:duration=2",
              "-c:a", "aac", path("tone.m4a")});
        // Three minutes of stereo 44.1 kHz, FLAC to keep the fixture small.
        make({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path("long.flac"), "synth", "180", "sine", "300", "gain", "-9"});
        // Trimming the null input to two seconds gives pure silence; the same trim with length 0
        // further down gives a valid WAV header without a single sample.
        make({"sox", "-D", "-n", "-r", "44100", "-c", "1", "-b", "16", path("silent.wav"), "trim", "0", "2"});
        // 1 kHz in one channel, 4.2 kHz (just above what 8 kHz carries) in the other.
        make({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path("edge.wav"), "synth", "2", "sine", "1000", "sine", "4200",
              "gain", "-6.0206"});
        make({"sox", "-D", "-n", "-r", "8000", "-c", "1", "-b", "16", path("noframes.wav"), "trim", "0", "0"});
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "Dies ist keine Audiodatei.\n";
        // Both files hold the same bytes, so the pair shows whether the file name alone changes
        // the outcome.
        writeBytes(path("brief.txt"), Bytes(text.begin(), text.end()));
        writeBytes(path("brief.mp3"), Bytes(text.begin(), text.end()));
        writeBytes(path("leer.m4a"), {});
        // A playlist and a concat list that point at a real audio file beside them.
        std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\nstereo44.wav\n#EXT-X-ENDLIST\n";
        // The file named in the lists exists and can be decoded. An error for a list therefore
        // comes from the list itself, not from a missing target.
        writeBytes(path("liste.m3u8"), Bytes(playlist.begin(), playlist.end()));
        std::string concat = "ffconcat version 1.0\nfile 'stereo44.wav'\n";
        writeBytes(path("liste.ffconcat"), Bytes(concat.begin(), concat.end()));
    }

    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    // Usable only between SetUpTestSuite and TearDownTestSuite, since it dereferences folder_.
    static std::string path(const std::string& name) { return (folder_->path() / name).string(); }

    // Static because GoogleTest creates a new fixture object for each test, while the files are
    // made only once.
    static test::TempDir* folder_;
};

test::TempDir* TelephoneAudioFiles::folder_ = nullptr;

TEST_F(TelephoneAudioFiles, RealFilesBecomeTelephoneAudioOfTheRightLengthLevelAndFrequency)
{
    struct Case {
        std::string file;
        double seconds;       // the audio's length
        double slackSeconds;  // encoder padding of lossy formats
        double hertz;
    };
    for (const Case& c : std::vector<Case>{
             {"stereo44.wav", 3, 0.001, 1000},
             {"tone.mp3", 2, 0.08, 440},
             {"tone.m4a", 2, 0.08, 800},
         }) {
        SCOPED_TRACE(c.file);
        Samples s = TelephoneAudio::telephoneSamples(path(c.file));
        // For the 3 second file this allows 23998 to 24010 samples; the lossy formats may be up to
        // 640 samples longer.
        EXPECT_GE(double(s.size()), c.seconds * 8000 - 2);
        EXPECT_LE(double(s.size()), (c.seconds + c.slackSeconds) * 8000 + 2);
        // Every file is brought to the same peak, whatever its own level.
        EXPECT_NEAR(peakOf(s), 23000, 60);
        EXPECT_NEAR(frequencyOf(s), c.hertz, c.hertz * 0.005);
        EXPECT_NEAR(TelephoneAudio::duration(path(c.file)), c.seconds, c.slackSeconds + 0.001);
    }
}

TEST_F(TelephoneAudioFiles, ATonePastTheBandEdgeDoesNotFoldBackIntoIt)
{
    // Sampled at 8 kHz, 4200 Hz would appear at 8000 - 4200 = 3800 Hz. That level must lie 60 dB
    // below the 1 kHz tone, a thousandth of its amplitude.
    const Samples s = TelephoneAudio::telephoneSamples(path("edge.wav"));
    const test::Spectrum spectrum(std::span<const std::int16_t>(s), 8000, 32768);
    EXPECT_LE(spectrum.level(3800), spectrum.level(1000) - 60);
}

TEST_F(TelephoneAudioFiles, OnlyTheFirstTwoMinutesOfALongFileAreUsed)
{
    Samples s = TelephoneAudio::telephoneSamples(path("long.flac"));
    // 120 s × 8000 = 960000 samples.
    EXPECT_NEAR(double(s.size()), 960000, 4);
    EXPECT_NEAR(frequencyOf(s), 300, 1.5);
    // The level holds to the end of the kept part.
    Samples tail(s.end() - 8000, s.end() - 100);
    EXPECT_NEAR(peakOf(tail), 23000, 60);
    // The duration is that of the whole file, not of the two minutes that are kept.
    EXPECT_NEAR(TelephoneAudio::duration(path("long.flac")), 180, 0.001);
}

// Piece by piece, as a player reads a long recording: the pieces in order are exactly what
// decoding the whole file at that rate gives, past the two minutes of telephone audio, and
// the file states its length beforehand.
TEST_F(TelephoneAudioFiles, ADecoderGivesTheWholeFileInPiecesAtItsOwnRateWithinTheRange)
{
    struct Case {
        std::string file;
        int lowest, highest;
        int rate;
        double seconds;
    };
    // A file's own rate is kept if it lies within the range. The M4A file has 48000 Hz, above the
    // limit of 16000 given here, so it comes out at 16000.
    for (const Case& c : std::vector<Case>{
             {"stereo44.wav", 8000, 48000, 44100, 3},
             {"tone.mp3", 8000, 48000, 44100, 2},
             {"tone.m4a", 8000, 16000, 16000, 2},
             {"long.flac", 8000, 48000, 44100, 180},
         }) {
        SCOPED_TRACE(c.file);
        AudioFileDecoder decoder(path(c.file), c.lowest, c.highest);
        EXPECT_EQ(decoder.rate(), c.rate);
        EXPECT_NEAR(decoder.statedDuration(), c.seconds, 0.05);
        Samples pieces;
        int reads = 0;
        // read() appends to the vector. True promises at least 1000 new samples; the call that
        // returns false may still add a shorter rest, which the comparison below needs.
        for (bool more = true; more; ++reads) {
            const std::size_t before = pieces.size();
            more = decoder.read(pieces, 1000);
            if (more) {
                EXPECT_GE(pieces.size() - before, 1000u);
            }
            // Stops a decoder that never reports its end. The longest file has 180 × 44100 =
            // 7938000 samples, so at most 7938 reads can return true.
            ASSERT_LT(reads, 100000);
        }
        // Reading past the end stays false and must add nothing, or the comparison that follows
        // would fail.
        EXPECT_FALSE(decoder.read(pieces, 1000));
        EXPECT_EQ(pieces, TelephoneAudio::monoSamples(path(c.file), c.rate, 3600));
    }

    Samples nothing;
    // For the decoder a file without samples is no error: it opens and ends at once.
    // telephoneSamples() refuses the same file as empty.
    EXPECT_FALSE(AudioFileDecoder(path("noframes.wav"), 8000, 48000).read(nothing, 1000));
    EXPECT_TRUE(nothing.empty());
    // These fail on construction already, before anything is read.
    for (const char* bad : {"brief.mp3", "leer.m4a", "fehlt.wav", "liste.m3u8"})
        EXPECT_THROW(AudioFileDecoder(path(bad), 8000, 48000), SIPError) << bad;
}

TEST_F(TelephoneAudioFiles, SilenceStaysSilence)
{
    Samples s = TelephoneAudio::telephoneSamples(path("silent.wav"));
    EXPECT_EQ(s.size(), 16000u);
    EXPECT_EQ(peakOf(s), 0);
}

TEST_F(TelephoneAudioFiles, BadFilesGiveTheirGermanMessage)
{
    const std::string notConvertible = "Dieses Audioformat kann nicht umgewandelt werden.";
    const std::map<std::string, std::string> expected = {
        {"brief.txt", notConvertible},
        // A text named like an MP3 file is not decoded as noise.
        {"brief.mp3", notConvertible},
        {"leer.m4a", "Die Audiodatei ist leer."},
        {"noframes.wav", "Die Audiodatei ist leer."},
        {"fehlt.wav", "Die Audiodatei „fehlt.wav“ konnte nicht geöffnet werden."},
        // Lists are never followed to the files they name.
        {"liste.m3u8", notConvertible},
        {"liste.ffconcat", notConvertible},
    };
    for (const auto& [file, message] : expected) {
        EXPECT_EQ(errorOf(path(file)), message) << file;
        // The length query does not throw for the files whose conversion does; it answers 0.
        EXPECT_EQ(TelephoneAudio::duration(path(file)), 0) << file;
    }
    // A folder given instead of a file gets the same message as a missing file, with the folder's
    // own name.
    EXPECT_EQ(errorOf(folder_->path()), "Die Audiodatei „" + folder_->path().filename().string() + "“ konnte nicht geöffnet werden.");
}

TEST_F(TelephoneAudioFiles, WrittenFilesHaveTheExactHeaderAndSoxAcceptsThem)
{
    Samples samples(8000);
    // Sweeps the 16-bit range several times in steps of 37, starting at -32768: sample 1771 is
    // 32759 and sample 1772 wraps to -32740. Mistakes in sign or byte order thus show up.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t((i * 37) % 65536 - 32768);
    std::filesystem::path file = path("written.wav");
    TelephoneAudio::writeWAV(samples, file);

    Bytes bytes = readBytes(file);
    // 44 header bytes + 8000 samples × 2 bytes.
    ASSERT_EQ(bytes.size(), 16044u);
    // 0x1F40 is the rate of 8000. 0x3E80 = 16000 appears twice: as bytes per second and, since the
    // audio lasts exactly one second, as the size of the data.
    const Bytes header = {'R', 'I', 'F', 'F', 0xA4, 0x3E, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                          0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 0x80, 0x3E, 0, 0};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 44), header);  // 16036 and 16000 at offsets 4 and 40
    EXPECT_EQ(bytes[44], 0x00);
    EXPECT_EQ(bytes[45], 0x80);  // -32768, little-endian
    EXPECT_EQ(TelephoneAudio::readWAV(file), samples);
    EXPECT_DOUBLE_EQ(TelephoneAudio::duration(file), 1.0);

    const std::map<std::string, std::string> soxi = {
        {"-t", "wav"}, {"-r", "8000"}, {"-c", "1"}, {"-s", "8000"}, {"-b", "16"}, {"-e", "Signed Integer PCM"},
    };
    for (const auto& [option, value] : soxi) {
        std::filesystem::path log = folder_->path() / ("soxi" + option + ".log");
        auto tool = test::PeerProcess::start({"soxi", option, file.string()}, log);
        ASSERT_TRUE(tool);
        ASSERT_EQ(tool->waitForExit(30s), 0) << tool->log();
        std::string out = tool->log();
        // If the output is nothing but newlines, find_last_not_of gives npos, and npos + 1 is 0,
        // so the whole string is erased.
        out.erase(out.find_last_not_of("\n") + 1);
        EXPECT_EQ(out, value) << "soxi " << option;
    }
    // sox reads the same samples back.
    std::filesystem::path raw = folder_->path() / "written.raw";
    // Without format options sox keeps the input's encoding, so on a little-endian machine the raw
    // file must equal everything after the 44-byte header.
    auto sox = test::PeerProcess::start({"sox", file.string(), "-t", "raw", raw.string()});
    ASSERT_TRUE(sox);
    ASSERT_EQ(sox->waitForExit(30s), 0);
    Bytes rawBytes = readBytes(raw);
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.end()), rawBytes);
}

TEST_F(TelephoneAudioFiles, WritingReplacesTheWholeFileOrReportsWhyNot)
{
    std::filesystem::path file = path("replaced.wav");
    TelephoneAudio::writeWAV(Samples(16000, 7), file);
    // The second file is much shorter than the first, so leftovers of the old content would show
    // in the size: 44 + 3 × 2 = 50 bytes.
    TelephoneAudio::writeWAV(Samples(3, -2), file);
    EXPECT_EQ(TelephoneAudio::readWAV(file), Samples(3, -2));
    EXPECT_EQ(std::filesystem::file_size(file), 50u);
    // No half-written file is left beside it.
    int entries = 0;
    // Looks for the name anywhere in an entry, so a temporary file with an added prefix or suffix
    // is counted too.
    for (const auto& entry : std::filesystem::directory_iterator(folder_->path()))
        entries += entry.path().filename().string().find("replaced.wav") != std::string::npos;
    EXPECT_EQ(entries, 1);

    try {
        TelephoneAudio::writeWAV(Samples(10), folder_->path() / "fehlt" / "x.wav");
        FAIL() << "written into a missing folder";
    } catch (const SIPError& e) {
        // The message names the file without its folder path.
        EXPECT_EQ(e.message(), "„x.wav“ konnte nicht gespeichert werden: Der Ordner fehlt.");
    }
}

TEST(TelephoneAudio, WAVHeaderRefusesCountsItsSizeFieldsCannotHold)
{
    // 36 + 2 × count must fit 32 bits; one more sample would wrap the size fields.
    auto last = TelephoneAudio::wavHeader(TelephoneAudio::maxWAVSamples);
    ASSERT_TRUE(last);
    // 36 + 2 × 2147483629 = 4294967294, and two bytes more would wrap to 0. The top byte is cast
    // before the shift because 0xFF << 24 does not fit a signed int.
    EXPECT_EQ((*last)[4] | ((*last)[5] << 8) | ((*last)[6] << 16) | (std::uint32_t((*last)[7]) << 24), 0xFFFFFFFEu);
    EXPECT_FALSE(TelephoneAudio::wavHeader(TelephoneAudio::maxWAVSamples + 1));
    // Narrowed to 32 bits this count would be 0 and pass for an empty recording.
    EXPECT_FALSE(TelephoneAudio::wavHeader(std::uint64_t(1) << 32));
}

TEST(TelephoneAudio, ReadsTelephoneWAVFilesAndNothingElse)
{
    // Builds a WAV file from its format fields, with the chunks in "before" placed ahead of the
    // format. The RIFF size stays 0, so the accepted cases also show that the parser does not rely
    // on it.
    auto wav = [](std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, Bytes data,
                  Bytes before = {}) {
        Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        b.insert(b.end(), before.begin(), before.end());
        Bytes fmt = {'f', 'm', 't', ' ', 16, 0, 0, 0};
        auto put = [&](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                fmt.push_back(std::uint8_t(v >> (8 * i)));
        };
        put(tag, 2);
        put(channels, 2);
        put(rate, 4);
        put(rate * channels * bits / 8, 4);
        put(channels * bits / 8, 2);
        put(bits, 2);
        b.insert(b.end(), fmt.begin(), fmt.end());
        // Only the low byte of the size is written, so data must stay below 256 bytes.
        Bytes head = {'d', 'a', 't', 'a', std::uint8_t(data.size()), 0, 0, 0};
        b.insert(b.end(), head.begin(), head.end());
        b.insert(b.end(), data.begin(), data.end());
        return b;
    };
    const Bytes two = {0x01, 0x00, 0xFF, 0xFF};
    // An odd-sized chunk before the format, padded to even length.
    const Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    Bytes cutShort = wav(1, 1, 8000, 16, two);
    // Offset 40 is the low byte of the data size: 12 bytes RIFF header, 24 bytes format chunk, 4
    // bytes "data". Of the 5 bytes really there, the parser keeps two whole samples and drops the
    // odd one.
    cutShort[40] = 200;  // the data chunk claims more than the file holds
    cutShort.push_back(0x05);  // and ends on half a sample

    struct Case {
        const char* name;
        Bytes bytes;
        std::optional<Samples> samples;
    };
    // An empty Samples means a valid file without audio; nullopt means the file is not in
    // telephone form. Callers can tell the two apart.
    for (const Case& c : std::vector<Case>{
             {"telephone form", wav(1, 1, 8000, 16, two), Samples{1, -1}},
             {"chunk before the format", wav(1, 1, 8000, 16, two, list), Samples{1, -1}},
             {"data cut short", cutShort, Samples{1, -1}},
             {"no samples", wav(1, 1, 8000, 16, {}), Samples{}},
             {"stereo", wav(1, 2, 8000, 16, two), std::nullopt},
             {"16 kHz", wav(1, 1, 16000, 16, two), std::nullopt},
             {"8 bit", wav(1, 1, 8000, 8, two), std::nullopt},
             {"float", wav(3, 1, 8000, 32, two), std::nullopt},
             {"not RIFF", Bytes(60, 0), std::nullopt},
             {"header only", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, std::nullopt},
             {"empty", Bytes{}, std::nullopt},
         }) {
        EXPECT_EQ(TelephoneAudio::parseWAV(c.bytes), c.samples) << c.name;
    }
    // Samples before the format chunk cannot be read.
    Bytes dataFirst = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 2, 0, 0, 0, 1, 0};
    EXPECT_FALSE(TelephoneAudio::parseWAV(dataFirst));
}

TEST(TelephoneAudio, LoudnessRule)
{
    // The second sample has half the size and the opposite sign, so the first one alone sets the
    // peak.
    auto peakAfter = [](int peak) {
        return peakOf(TelephoneAudio::normalized(Samples{std::int16_t(peak), std::int16_t(-peak / 2), 0}));
    };
    EXPECT_EQ(peakAfter(250), 250);      // near silence stays
    // 23000 / 5000 would be 4.6, which is capped at 4; for 10000 the gain of 2.3 is applied in
    // full.
    EXPECT_EQ(peakAfter(5000), 20000);   // at most four times
    EXPECT_EQ(peakAfter(10000), 23000);
    EXPECT_EQ(peakAfter(22000), 22000);  // gain 1.045 is too small to bother
    // Audio louder than 23000 is not turned down.
    EXPECT_EQ(TelephoneAudio::normalized(Samples{-32768, 100}), (Samples{-32768, 100}));
    EXPECT_EQ(TelephoneAudio::normalized(Samples{1001, -1001, 3}), (Samples{4004, -4004, 12}));
    EXPECT_TRUE(TelephoneAudio::normalized(Samples{}).empty());
}

TEST(TelephoneAudio, TonesFadeInAndOut)
{
    Samples beep = TelephoneAudio::tone(1000, 0.45, 0.35);
    ASSERT_EQ(beep.size(), 3600u);
    EXPECT_EQ(beep[0], 0);
    // 0.35 × 32767 = 11468.45. At 1000 Hz a period has 8 samples, so every eighth one hits the
    // crest exactly and the peak misses this value by rounding at most.
    EXPECT_LE(peakOf(beep), int(0.35 * 32767));
    EXPECT_GE(peakOf(beep), int(0.35 * 32767) - 1);
    // Inside the 240-sample ramps the level stays under the ramp.
    for (std::size_t i = 0; i < 240; ++i) {
        double ramp = 0.35 * 32767 * double(i) / 240 + 1;
        EXPECT_LE(std::abs(beep[i]), ramp) << i;
        // The fade-out ends one step above zero: the last sample may still have 1/240 of the
        // level, whereas the first is exactly 0.
        EXPECT_LE(std::abs(beep[3599 - i]), 0.35 * 32767 * double(i + 1) / 240 + 1) << i;
    }
    EXPECT_NEAR(frequencyOf(beep), 1000, 2);

    Samples tiny = TelephoneAudio::tone(1000, 0.001, 1.0);
    ASSERT_EQ(tiny.size(), 8u);  // ramps of 8 / 4 = 2 samples
    EXPECT_EQ(tiny[0], 0);
    // With a ramp of 2 samples the factors are 0, 0.5, then 1 up to the last sample, which has 0.5
    // again. Samples 1 and 7 are therefore about 11585 and -11585, and sample 2 is the full 32767.
    EXPECT_EQ(tiny[1], std::lround(std::sin(2 * M_PI * 1000 / 8000) * 0.5 * 32767));
    EXPECT_EQ(tiny[2], std::lround(std::sin(2 * M_PI * 2000 / 8000) * 32767));
    EXPECT_EQ(tiny[7], std::lround(std::sin(2 * M_PI * 7000 / 8000) * 0.5 * 32767));
    // Zero and negative lengths give no samples instead of a huge unsigned size.
    EXPECT_TRUE(TelephoneAudio::tone(1000, 0, 1).empty());
    EXPECT_TRUE(TelephoneAudio::tone(1000, -1, 1).empty());
}

TEST(TelephoneAudio, HoldMelody)
{
    const Samples& melody = TelephoneAudio::builtInHoldMelody();
    // 88800 samples are 11.1 s, of which the last 4000, half a second, are silent.
    ASSERT_EQ(melody.size(), 88800u);
    EXPECT_EQ(peakOf(melody), 19660);
    EXPECT_TRUE(std::all_of(melody.end() - 4000, melody.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_NE(melody[4000], 0);
    // The first note, C4, begins with its attack.
    EXPECT_EQ(melody[0], 0);
    // Repeated calls return the same object, so the melody is not copied for each caller.
    EXPECT_EQ(&melody, &TelephoneAudio::builtInHoldMelody());
}

} // namespace telephone_audio_test
} // namespace rz
