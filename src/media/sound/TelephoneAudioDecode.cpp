// Any audio file to telephone samples through FFmpeg, at once or piece by piece
// (AudioFileDecoder, which shares the reading and converting here). The file is read only through our
// own file descriptor: FFmpeg gets no protocol, may not open any further resource (a
// playlist entry, a reference inside a container), and only demuxers of audio files are
// allowed, so a user's file can never make it touch the network or another file.
#include "media/MediaTexts.h"
#include "media/base/SIPError.h"
#include "media/resample/SampleRateConverter.h"
#include "media/sound/AudioFileDecoder.h"
#include "media/sound/LocalFile.h"
#include "media/sound/TelephoneAudio.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

namespace rz::TelephoneAudio {

namespace {

// Audio containers and raw audio streams. No playlist formats (hls, concat), no image,
// text or network-description formats.
constexpr const char* audioDemuxers = "wav,w64,mp3,aac,ac3,eac3,dts,mov,flac,ogg,aiff,caf,matroska,au,amr,amrnb,amrwb,"
                                      "ape,wv,tta,asf,voc,gsm,mpc,mpc8,dsf";
constexpr int ioBufferSize = 64 * 1024;

// The error value of each way a conversion can fail.
[[noreturn]] void fail(std::string_view text)
{
    throw SIPError(std::string(text));
}

void silenceLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int readFile(void* opaque, std::uint8_t* buffer, int size)
{
    auto* file = static_cast<LocalFile*>(opaque);
    for (;;) {
        ssize_t got = ::read(file->fd, buffer, static_cast<std::size_t>(size));
        if (got > 0)
            return static_cast<int>(got);
        if (got == 0)
            return AVERROR_EOF;
        if (errno == EINTR)
            continue;
        file->readError = errno;
        return AVERROR(errno);
    }
}

std::int64_t seekFile(void* opaque, std::int64_t offset, int whence)
{
    auto* file = static_cast<LocalFile*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(file->fd, &info) == 0 ? std::int64_t(info.st_size) : AVERROR(errno);
    }
    off_t position = ::lseek(file->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : std::int64_t(position);
}

int refuseFurtherResources(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// The opened file, its demuxer and the decoder of its best audio stream.
class AudioFile {
public:
    explicit AudioFile(const std::filesystem::path& path)
    {
        try {
            open(path);
        } catch (...) {
            close();
            throw;
        }
    }

    ~AudioFile() { close(); }

    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    AVFormatContext* format() const { return format_; }
    AVCodecContext* codec() const { return codec_; }
    AVStream* stream() const { return format_->streams[stream_]; }
    int streamIndex() const { return stream_; }
    bool hadReadError() const { return file_.readError != 0; }

private:
    void open(const std::filesystem::path& path)
    {
        silenceLibraryLog();
        file_.open(path);
        if (file_.size == 0)
            fail(MediaTexts::fileEmpty);
        // Non-blocking was only for the open; reads wait as usual.
        int flags = ::fcntl(file_.fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(file_.fd, F_SETFL, flags & ~O_NONBLOCK);

        format_ = avformat_alloc_context();
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(ioBufferSize));
        if (!format_ || !buffer) {
            av_free(buffer);
            fail(MediaTexts::outOfMemory);
        }
        io_ = avio_alloc_context(buffer, ioBufferSize, 0, &file_, readFile, nullptr, seekFile);
        if (!io_) {
            av_free(buffer);
            fail(MediaTexts::outOfMemory);
        }
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        format_->io_open = refuseFurtherResources;
        format_->format_whitelist = av_strdup(audioDemuxers);
        format_->protocol_whitelist = av_strdup("file");
        if (!format_->format_whitelist || !format_->protocol_whitelist)
            fail(MediaTexts::outOfMemory);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "enable_drefs", "0", 0);
        // The path only helps probing by its extension; the file is never opened by name.
        int result = avformat_open_input(&format_, path.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (result < 0) {
            // avformat_open_input frees the context on failure.
            format_ = nullptr;
            throwOpenFailure(result, path);
        }
        result = avformat_find_stream_info(format_, nullptr);
        if (result < 0)
            throwOpenFailure(result, path);

        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream_ < 0 || !decoder)
            fail(MediaTexts::formatNotConvertible);
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            if (int(i) != stream_)
                format_->streams[i]->discard = AVDISCARD_ALL;
        }
        codec_ = avcodec_alloc_context3(decoder);
        if (!codec_)
            fail(MediaTexts::outOfMemory);
        if (avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0
            || avcodec_open2(codec_, decoder, nullptr) < 0)
            fail(MediaTexts::formatNotConvertible);
    }

    void close()
    {
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
        if (io_) {
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
    }

    [[noreturn]] void throwOpenFailure(int result, const std::filesystem::path& path) const
    {
        if (result == AVERROR(ENOMEM))
            fail(MediaTexts::outOfMemory);
        if (file_.readError != 0)
            throw SIPError(notOpened(path));
        fail(MediaTexts::formatNotConvertible);
    }

    LocalFile file_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    int stream_ = -1;
};

struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// Decoded frames of any sample format and channel layout to mono 16 bit at the output rate,
// mixing all channels down. Follows a change of the input format by finishing the old
// conversion first.
class MonoConverter {
public:
    MonoConverter(Samples& out, int outputRate) : out_(out), outputRate_(outputRate)
    {
        av_channel_layout_default(&mono_, 1);
    }
    ~MonoConverter()
    {
        swr_free(&swr_);
        av_channel_layout_uninit(&inLayout_);
        av_channel_layout_uninit(&mono_);
    }
    MonoConverter(const MonoConverter&) = delete;
    MonoConverter& operator=(const MonoConverter&) = delete;

    int inputRate() const { return inRate_; }

    // Converts the first `count` samples of the frame.
    void convert(const AVFrame* frame, int count)
    {
        if (!swr_ || frame->sample_rate != inRate_ || frame->format != inFormat_
            || av_channel_layout_compare(&frame->ch_layout, &inLayout_) != 0)
            configure(frame);
        run(const_cast<const std::uint8_t**>(frame->extended_data), count);
    }

    void finish()
    {
        if (swr_)
            run(nullptr, 0);
    }

private:
    void configure(const AVFrame* frame)
    {
        finish();
        swr_free(&swr_);
        av_channel_layout_uninit(&inLayout_);
        if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0)
            fail(MediaTexts::formatNotConvertible);
        // A layout that names no channels (e.g. a WAV without channel mask) mixes down as the
        // usual layout of that many channels.
        int copied = frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC
                         ? (av_channel_layout_default(&inLayout_, frame->ch_layout.nb_channels), 0)
                         : av_channel_layout_copy(&inLayout_, &frame->ch_layout);
        if (copied < 0)
            fail(MediaTexts::outOfMemory);
        int result = swr_alloc_set_opts2(&swr_, &mono_, AV_SAMPLE_FMT_S16, outputRate_, &inLayout_,
                                         static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        if (result >= 0)
            SampleRateConverter::chooseFilter(swr_);
        if (result < 0 || swr_init(swr_) < 0) {
            swr_free(&swr_);
            fail(MediaTexts::formatNotConvertible);
        }
        // The frame's own layout is what later frames are compared with.
        av_channel_layout_uninit(&inLayout_);
        if (av_channel_layout_copy(&inLayout_, &frame->ch_layout) < 0)
            fail(MediaTexts::outOfMemory);
        inRate_ = frame->sample_rate;
        inFormat_ = frame->format;
    }

    void run(const std::uint8_t** input, int count)
    {
        for (;;) {
            int room = swr_get_out_samples(swr_, count);
            if (room < 0)
                fail(MediaTexts::conversionFailed);
            room += 16;
            std::size_t start = out_.size();
            try {
                out_.resize(start + static_cast<std::size_t>(room));
            } catch (const std::bad_alloc&) {
                fail(MediaTexts::outOfMemory);
            }
            auto* target = reinterpret_cast<std::uint8_t*>(out_.data() + start);
            int produced = swr_convert(swr_, &target, room, input, count);
            if (produced < 0) {
                out_.resize(start);
                fail(MediaTexts::conversionFailed);
            }
            out_.resize(start + static_cast<std::size_t>(produced));
            // Input is taken whole in one call; only the final drain may need several rounds.
            if (input != nullptr || produced == 0)
                return;
        }
    }

    Samples& out_;
    int outputRate_;
    SwrContext* swr_ = nullptr;
    AVChannelLayout mono_{};
    AVChannelLayout inLayout_{};
    int inRate_ = 0;
    int inFormat_ = -1;
};

// Decodes a file's best audio stream; `maxSeconds` 0 decodes it all.
class Decoding {
public:
    Decoding(AudioFile& file, Samples& out, int outputRate, int maxSeconds)
        : file_(file), converter_(out, outputRate), maxSeconds_(maxSeconds)
    {
        packet_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!packet_ || !frame_)
            fail(MediaTexts::outOfMemory);
    }

    // Decodes up to the longest length; the number of input frames used.
    std::int64_t run()
    {
        while (step()) {
        }
        return used_;
    }

    // Decodes one packet; false once the end (or the longest length) is reached and the
    // last samples are out.
    bool step()
    {
        if (done_)
            return false;
        if (!full()) {
            int result = av_read_frame(file_.format(), packet_.get());
            if (result >= 0) {
                if (packet_->stream_index == file_.streamIndex())
                    send(packet_.get());
                av_packet_unref(packet_.get());
                if (!full())
                    return true;
            } else if (file_.hadReadError()) {
                fail(MediaTexts::conversionFailed);
            }
            // Otherwise the end, or a damaged tail: what was decoded so far is the audio.
        }
        if (!full())
            send(nullptr);
        converter_.finish();
        done_ = true;
        return false;
    }

    std::int64_t used() const { return used_; }

private:
    bool full() const { return limit_ >= 0 && used_ >= limit_; }

    void send(const AVPacket* packet)
    {
        AVCodecContext* codec = file_.codec();
        for (;;) {
            int result = avcodec_send_packet(codec, packet);
            if (result == AVERROR(EAGAIN)) {
                receive();
                continue;
            }
            if (result == AVERROR(ENOMEM))
                fail(MediaTexts::outOfMemory);
            // A packet the decoder refuses is skipped, like a damaged frame in any player.
            break;
        }
        receive();
    }

    void receive()
    {
        AVCodecContext* codec = file_.codec();
        for (;;) {
            int result = avcodec_receive_frame(codec, frame_.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            if (result == AVERROR(ENOMEM))
                fail(MediaTexts::outOfMemory);
            if (result < 0)
                return;
            take(frame_.get());
            av_frame_unref(frame_.get());
        }
    }

    void take(const AVFrame* frame)
    {
        if (full() || frame->nb_samples <= 0)
            return;
        if (frame->sample_rate <= 0)
            fail(MediaTexts::fileEmpty);
        if (maxSeconds_ > 0 && limit_ < 0) {
            limit_ = std::int64_t(frame->sample_rate) * maxSeconds_;
        } else if (limit_ >= 0 && frame->sample_rate != converter_.inputRate() && converter_.inputRate() > 0) {
            // The stream changed its rate: what is left of the longest length, in the new rate.
            std::int64_t left = (limit_ - used_) * frame->sample_rate / converter_.inputRate();
            limit_ = used_ + left;
        }
        std::int64_t count = limit_ < 0 ? frame->nb_samples : std::min<std::int64_t>(frame->nb_samples, limit_ - used_);
        converter_.convert(frame, static_cast<int>(count));
        used_ += count;
    }

    AudioFile& file_;
    MonoConverter converter_;
    int maxSeconds_;
    std::unique_ptr<AVPacket, PacketDeleter> packet_;
    std::unique_ptr<AVFrame, FrameDeleter> frame_;
    std::int64_t limit_ = -1;
    std::int64_t used_ = 0;
    bool done_ = false;
};

// The length the stream or else the container states; 0 when neither states one.
double statedDuration(const AudioFile& file)
{
    AVStream* stream = file.stream();
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return double(stream->duration) * av_q2d(stream->time_base);
    if (file.format()->duration != AV_NOPTS_VALUE && file.format()->duration > 0)
        return double(file.format()->duration) / AV_TIME_BASE;
    return 0;
}

} // namespace

Samples monoSamples(const std::filesystem::path& path, int rate, int longestSeconds)
{
    if (rate <= 0 || longestSeconds <= 0)
        fail(MediaTexts::formatNotConvertible);
    try {
        AudioFile file(path);
        if (file.codec()->sample_rate <= 0)
            fail(MediaTexts::fileEmpty);
        Samples out;
        out.reserve(std::min<std::size_t>(std::size_t(longestSeconds) * std::size_t(rate), std::size_t(maxSeconds) * 48000)
                    + 4096);
        Decoding decoding(file, out, rate, longestSeconds);
        std::int64_t used = decoding.run();
        if (used == 0)
            fail(MediaTexts::fileEmpty);
        if (out.empty())
            fail(MediaTexts::fileSilent);
        return out;
    } catch (const std::bad_alloc&) {
        fail(MediaTexts::outOfMemory);
    }
}

Samples telephoneSamples(const std::filesystem::path& path)
{
    return normalized(monoSamples(path, sampleRate, maxSeconds));
}

int nativeSampleRate(const std::filesystem::path& path)
{
    try {
        AudioFile file(path);
        return std::max(0, file.codec()->sample_rate);
    } catch (const SIPError&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

double duration(const std::filesystem::path& path)
{
    try {
        AudioFile file(path);
        if (file.codec()->sample_rate <= 0)
            return 0;
        if (double stated = statedDuration(file); stated > 0)
            return stated;
        // Neither the stream nor the container states a length: count the decoded frames.
        std::int64_t frames = 0;
        int rate = 0;
        std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
        if (!packet || !frame)
            return 0;
        auto drain = [&] {
            while (avcodec_receive_frame(file.codec(), frame.get()) >= 0) {
                frames += frame->nb_samples;
                if (rate == 0)
                    rate = frame->sample_rate;
                av_frame_unref(frame.get());
            }
        };
        while (av_read_frame(file.format(), packet.get()) >= 0) {
            if (packet->stream_index == file.streamIndex() && avcodec_send_packet(file.codec(), packet.get()) >= 0)
                drain();
            av_packet_unref(packet.get());
        }
        avcodec_send_packet(file.codec(), nullptr);
        drain();
        return rate > 0 ? double(frames) / rate : 0;
    } catch (const SIPError&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace rz::TelephoneAudio

namespace rz {

using namespace TelephoneAudio;

struct AudioFileDecoder::State {
    State(const std::filesystem::path& path, int lowest, int highest)
        : file(path), rate(chosenRate(file, lowest, highest)), decoding(file, pending, rate, 0)
    {
    }

    static int chosenRate(AudioFile& file, int lowest, int highest)
    {
        if (file.codec()->sample_rate <= 0 || lowest <= 0 || highest < lowest)
            fail(MediaTexts::fileEmpty);
        return std::clamp(file.codec()->sample_rate, lowest, highest);
    }

    AudioFile file;
    int rate;
    // What the converter gave beyond the last piece handed out.
    Samples pending;
    Decoding decoding;
    bool ended = false;
};

AudioFileDecoder::AudioFileDecoder(const std::filesystem::path& file, int lowestRate, int highestRate)
{
    try {
        state_ = std::make_unique<State>(file, lowestRate, highestRate);
    } catch (const std::bad_alloc&) {
        fail(MediaTexts::outOfMemory);
    }
}

AudioFileDecoder::~AudioFileDecoder() = default;

int AudioFileDecoder::rate() const
{
    return state_->rate;
}

double AudioFileDecoder::statedDuration() const
{
    return TelephoneAudio::statedDuration(state_->file);
}

bool AudioFileDecoder::read(Samples& out, std::size_t count)
{
    State& s = *state_;
    try {
        while (!s.ended && s.pending.size() < count)
            s.ended = !s.decoding.step();
        out.insert(out.end(), s.pending.begin(), s.pending.end());
    } catch (const std::bad_alloc&) {
        fail(MediaTexts::outOfMemory);
    }
    s.pending.clear();
    return !s.ended;
}

} // namespace rz
