// Instructions per 20 ms frame of our G.711 and G.722 coders beside spandsp's and FFmpeg's,
// on the same frames of a voice-like signal, counted by callgrind in one run. Instruction
// counts do not change with the load of a shared machine, as times do.
//
// Run: build/bench/media/bench_media_codec_instructions (it starts itself again under
// valgrind, with libhwy's timer probe stubbed out, and prints the table).
#include "media/codec/G711.h"
#include "media/codec/G722Decoder.h"
#include "media/codec/G722Encoder.h"

#include <valgrind/callgrind.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <spandsp.h>
}

#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

// POSIX leaves the declaration of this variable to the program. run() reads it to hand the current
// environment on to the child.
extern char** environ;

namespace {

using Samples = std::vector<std::int16_t>;
using Bytes = std::vector<std::uint8_t>;

// Serves as a sample count for G.711 and as a byte count for both codecs, because 320 wideband
// samples encode to 160 G.722 bytes.
constexpr std::size_t narrowFrame = 160;
constexpr std::size_t wideFrame = 320;
constexpr std::size_t framesPerSecond = 50;
// Counted frames per coder: five seconds of audio.
constexpr std::size_t countedFrames = 250;

// One second of a voice-like signal (harmonics on a gliding pitch, with a syllable envelope).
Samples voice(int rate)
{
    Samples out(static_cast<std::size_t>(rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double pitch = 120 + 40 * std::sin(2 * std::numbers::pi * 0.8 * t);
        double v = 0;
        for (int h = 1; h <= 12; ++h)
            v += std::sin(2 * std::numbers::pi * pitch * h * t) / h;
        v *= std::abs(std::sin(2 * std::numbers::pi * 2.5 * t));
        // Peaks stay under 4000 * 3.1, about 12,400, because the weights 1/h for twelve harmonics
        // sum to roughly 3.1. The conversion to 16 bits therefore cannot overflow.
        out[i] = static_cast<std::int16_t>(4000 * v);
    }
    return out;
}

// Being volatile, each read and write of it counts as an observable effect that the compiler must
// keep.
volatile std::uint64_t sink = 0;

// Uses a coder's output, so that no call can be left out.
void keep(std::uint64_t value)
{
    // Spelled out because compound assignment to a volatile is deprecated in C++20. The sum is
    // unsigned, so wrapping round is well defined.
    sink = sink + value;
}

// Runs `frame(i)` for warm-up frames uncounted, then for the counted frames between a reset
// and a dump of callgrind's counters named `name`.
template <typename Frame>
void count(const char* name, Frame&& frame)
{
    // First calls can carry one-time work, such as binding library symbols, that would distort a
    // per-frame figure. Coders with state also keep what they adapted to here when counting starts
    // again at frame 0.
    for (std::size_t i = 0; i < 10; ++i)
        frame(i);
    // The child is started with --instr-atstart=no, so callgrind records nothing until this
    // request.
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    // 250 frames are five passes over the 50 prepared ones. readDumps() divides by the same
    // constant, so the two must agree.
    for (std::size_t i = 0; i < countedFrames; ++i)
        frame(i % framesPerSecond);
    // The name is written into the dump as its trigger text, and readDumps() uses that text as the
    // key. It has to match the strings main() builds for its rows.
    CALLGRIND_DUMP_STATS_AT(name);
    // Keeps the setup between two coders out of the counts and lets it run without the cost of
    // instrumentation.
    CALLGRIND_STOP_INSTRUMENTATION;
}

void countG711()
{
    const Samples narrow = voice(8000);
    for (std::uint8_t payloadType : {std::uint8_t{8}, std::uint8_t{0}}) {
        const std::string law = payloadType == 8 ? "A-law" : "u-law";
        const Bytes codes = rz::G711::encode(narrow, payloadType);
        // The temporary string behind c_str() lives until the end of the whole statement, so the
        // name stays valid throughout count().
        count(("ours G.711 " + law + " encode").c_str(), [&](std::size_t f) {
            keep(rz::G711::encode(std::span(narrow).subspan(f * narrowFrame, narrowFrame), payloadType)[0]);
        });
        count(("ours G.711 " + law + " decode").c_str(), [&](std::size_t f) {
            keep(std::uint16_t(rz::G711::decode(std::span(codes).subspan(f * narrowFrame, narrowFrame), payloadType)[0]));
        });

        // One state serves both directions, since G.711 codes each sample on its own and the state
        // holds only the choice of law.
        g711_state_t* g711 = g711_init(nullptr, payloadType == 0 ? G711_ULAW : G711_ALAW);
        std::uint8_t encoded[narrowFrame];
        std::int16_t decoded[narrowFrame];
        count(("spandsp G.711 " + law + " encode").c_str(), [&](std::size_t f) {
            g711_encode(g711, encoded, narrow.data() + f * narrowFrame, narrowFrame);
            keep(encoded[0]);
        });
        count(("spandsp G.711 " + law + " decode").c_str(), [&](std::size_t f) {
            g711_decode(g711, decoded, codes.data() + f * narrowFrame, narrowFrame);
            keep(std::uint16_t(decoded[0]));
        });
        g711_free(g711);
    }
}

// FFmpeg's G.722 through its public interface, as a program would call it: a frame of 320
// samples in, a packet out, and back.
struct FFmpegG722 {
    AVCodecContext* encoder = nullptr;
    AVCodecContext* decoder = nullptr;
    // Inputs for all 50 frames are built in the constructor, so allocating them and copying
    // samples is not counted.
    std::vector<AVFrame*> frames;
    std::vector<AVPacket*> packets;
    // This packet and the frame below receive the coders' output and are reused. Each call drops
    // its reference to the data afterwards, so buffers do not pile up.
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();

    // Expects a full second: at least 16000 samples and 8000 code bytes. The copies below do not
    // check the lengths.
    FFmpegG722(const Samples& wide, const Bytes& codes)
    {
        encoder = open(avcodec_find_encoder(AV_CODEC_ID_ADPCM_G722));
        decoder = open(avcodec_find_decoder(AV_CODEC_ID_ADPCM_G722));
        for (std::size_t f = 0; f < framesPerSecond; ++f) {
            AVFrame* in = av_frame_alloc();
            in->nb_samples = int(wideFrame);
            in->format = AV_SAMPLE_FMT_S16;
            in->sample_rate = 16000;
            av_channel_layout_default(&in->ch_layout, 1);
            // The sample count, format and channel layout must be set before this call, because
            // FFmpeg derives the buffer size from them. An alignment of 0 lets it choose one.
            if (av_frame_get_buffer(in, 0) < 0)
                std::abort();
            std::copy_n(wide.data() + f * wideFrame, wideFrame, reinterpret_cast<std::int16_t*>(in->data[0]));
            frames.push_back(in);
            AVPacket* coded = av_packet_alloc();
            if (av_new_packet(coded, int(narrowFrame)) < 0)
                std::abort();
            std::copy_n(codes.data() + f * narrowFrame, narrowFrame, coded->data);
            packets.push_back(coded);
        }
    }

    static AVCodecContext* open(const AVCodec* codec)
    {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->sample_rate = 16000;
        context->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&context->ch_layout, 1);
        // The test for a missing codec can wait until here because avcodec_alloc_context3 accepts
        // null. Rate, format and layout must be set before opening. Aborting ends the counted
        // child, which the parent reports as a failed run.
        if (!codec || avcodec_open2(context, codec, nullptr) < 0)
            std::abort();
        return context;
    }

    void encode(std::size_t f)
    {
        // Relies on one frame in giving one packet out at once. A coder that held frames back
        // would return a negative code here and end the run.
        if (avcodec_send_frame(encoder, frames[f]) < 0 || avcodec_receive_packet(encoder, packet) < 0)
            std::abort();
        keep(packet->data[0]);
        av_packet_unref(packet);
    }

    void decode(std::size_t f)
    {
        if (avcodec_send_packet(decoder, packets[f]) < 0 || avcodec_receive_frame(decoder, frame) < 0)
            std::abort();
        keep(frame->data[0][0]);
        av_frame_unref(frame);
    }
};

void countG722()
{
    const Samples wide = voice(16000);
    // Encoded in one go by a separate encoder, so all three decoders get identical bytes and the
    // counted encoder below starts fresh.
    const Bytes codes = rz::G722Encoder().encode(wide);

    rz::G722Encoder encoder;
    count("ours G.722 encode", [&](std::size_t f) { keep(encoder.encode(std::span(wide).subspan(f * wideFrame, wideFrame))[0]); });
    rz::G722Decoder decoder;
    count("ours G.722 decode",
          [&](std::size_t f) { keep(std::uint16_t(decoder.decode(std::span(codes).subspan(f * narrowFrame, narrowFrame))[0])); });

    FFmpegG722 ffmpeg(wide, codes);
    count("FFmpeg G.722 encode", [&](std::size_t f) { ffmpeg.encode(f); });
    count("FFmpeg G.722 decode", [&](std::size_t f) { ffmpeg.decode(f); });

    g722_encode_state_t* spandspEncoder = g722_encode_init(nullptr, 64000, 0);
    g722_decode_state_t* spandspDecoder = g722_decode_init(nullptr, 64000, 0);
    std::uint8_t encoded[narrowFrame];
    std::int16_t decoded[wideFrame];
    count("spandsp G.722 encode", [&](std::size_t f) {
        g722_encode(spandspEncoder, encoded, wide.data() + f * wideFrame, int(wideFrame));
        keep(encoded[0]);
    });
    count("spandsp G.722 decode", [&](std::size_t f) {
        g722_decode(spandspDecoder, decoded, codes.data() + f * narrowFrame, int(narrowFrame));
        keep(std::uint16_t(decoded[0]));
    });
    g722_encode_free(spandspEncoder);
    g722_decode_free(spandspDecoder);
}

// The counters of every dump in `folder`, by the name given to it.
std::map<std::string, double> readDumps(const std::filesystem::path& folder)
{
    std::map<std::string, double> counts;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        std::string line, name;
        std::optional<double> total;
        // A dump requested by count() has a line such as "desc: Trigger: Client Request: ours
        // G.722 encode", and what follows the prefix is the name.
        const std::string trigger = "desc: Trigger: Client Request: ";
        // Reads the number after the first space of a summary or totals line, the later line
        // winning. For example, "summary: 500000" over 250 frames gives 2000 instructions per
        // frame.
        while (std::getline(in, line)) {
            if (line.starts_with(trigger))
                name = line.substr(trigger.size());
            else if (line.starts_with("summary: ") || line.starts_with("totals: "))
                total = std::stod(line.substr(line.find(' ') + 1));
        }
        // Dumps without a client request, such as one written when the program ends, have no name
        // and are skipped.
        if (!name.empty() && total)
            counts[name] = *total / double(countedFrames);
    }
    return counts;
}

// Runs a program found through PATH with extra environment entries and waits for it. Returns its
// exit status, or -1 if it could not be started or was ended by a signal.
int run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    std::vector<char*> argv;
    // Only pointers are stored, so the strings must outlive the spawn call, which they do as the
    // caller's arguments. Both arrays need a closing null pointer.
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    // Waits again when a signal interrupts the call.
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void printRow(const std::map<std::string, double>& c, const std::string& label, const std::string& ours,
              const std::string& reference, const std::string& referenceName)
{
    const auto sum = [&](const std::string& base) {
        // 13 is the length of "encode+decode". "ours G.711 A-law encode+decode" is cut to "ours
        // G.711 A-law " and the counts of its encode and decode dumps are added. A name with no
        // dump makes at() throw, which main() catches.
        return base.ends_with("encode+decode") ? c.at(base.substr(0, base.size() - 13) + "encode") + c.at(base.substr(0, base.size() - 13) + "decode")
                                               : c.at(base);
    };
    const double a = sum(ours);
    const double b = sum(reference);
    // The last column is our count divided by the reference's, so a value below 1 means ours needs
    // fewer instructions.
    std::printf("%-28s %10.0f %10.0f  %-8s %6.3f\n", label.c_str(), a, b, referenceName.c_str(), a / b);
}

} // namespace

// Plays two parts: started plainly it launches itself under callgrind and prints the table, and
// with --counted it is that child and only runs the coders.
int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--counted") {
        countG711();
        countG722();
        return 0;
    }
    if (!RUNNING_ON_VALGRIND && argc > 1) {
        std::fprintf(stderr, "usage: %s (no arguments)\n", argv[0]);
        return 2;
    }

    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folderTemplate[] = "/tmp/rz-codec-instructions-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = folderTemplate;
    // The link to the executable is resolved here, in the parent, because in the child it would
    // refer to valgrind. Callgrind replaces %p with the process number.
    const int status = run({"valgrind", "--tool=callgrind", "--instr-atstart=no", "--dump-instr=no",
                            "--callgrind-out-file=" + (folder / "callgrind.%p").string(), "-q",
                            std::filesystem::canonical("/proc/self/exe").string(), "--counted"},
                           {"LD_PRELOAD=" RZ_HWY_TIMER_STUB});
    if (status != 0) {
        std::fprintf(stderr, "valgrind ended with %d (is it installed?)\n", status);
        std::filesystem::remove_all(folder);
        return 1;
    }
    const auto c = readDumps(folder);
    // The counts are already in memory, so the dumps can go before printing, whether or not a row
    // turns out to be missing.
    std::filesystem::remove_all(folder);

    std::printf("Instructions per 20 ms frame (callgrind, %zu frames of a voice-like signal each)\n", countedFrames);
    std::printf("%-28s %10s %10s  %-8s %6s\n", "", "ours", "reference", "", "ratio");
    try {
        for (const char* law : {"A-law", "u-law"}) {
            // Together with "ours " or "spandsp " and the part, this must spell the names given in
            // countG711(), including the plain "u-law".
            const std::string g711 = std::string("G.711 ") + law + " ";
            for (const char* part : {"encode", "decode", "encode+decode"})
                printRow(c, g711 + part, "ours " + g711 + part, "spandsp " + g711 + part, "spandsp");
        }
        for (const char* part : {"encode", "decode"}) {
            // Our G.722 counts appear in two rows, once against each library, from the same single
            // measurement.
            printRow(c, std::string("G.722 ") + part, std::string("ours G.722 ") + part, std::string("FFmpeg G.722 ") + part, "FFmpeg");
            printRow(c, std::string("G.722 ") + part, std::string("ours G.722 ") + part, std::string("spandsp G.722 ") + part,
                     "spandsp");
        }
    } catch (const std::out_of_range&) {
        std::fprintf(stderr, "a count is missing\n");
        return 1;
    }
    return 0;
}
