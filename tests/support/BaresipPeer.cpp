/*
 * Runs baresip as a child process that plays the far end of a call. The constructor writes the
 * tone, then start() picks ports, writes the configuration and account into the peer's own folder,
 * launches the program and waits until its log and control port show that it is ready. From then
 * on command() steers it, each time over a new TCP connection, while log() and receivedRecording()
 * look at what the process has written. readWav() stands apart and needs no running peer.
 */
#include "support/BaresipPeer.h"

#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <numbers>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace rz::test {

namespace {

// WAV numbers are stored low byte first: 16000 is 0x3E80 and is written in four bytes as 80 3E 00
// 00.
void writeLE(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16 kHz mono 16-bit WAV file of a sine tone at half scale.
void writeTone(const std::filesystem::path& file, double frequency, double seconds)
{
    const std::uint32_t rate = 16000;
    const auto count = static_cast<std::uint32_t>(rate * seconds);
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus two bytes per sample.
    writeLE(out, 36 + count * 2, 4);
    out.write("WAVEfmt ", 8);
    writeLE(out, 16, 4);
    writeLE(out, 1, 2); // PCM
    writeLE(out, 1, 2); // mono
    writeLE(out, rate, 4);
    // Bytes per second (32000), bytes per frame (2) and bits per sample (16) must agree with the
    // rate and channel count above.
    writeLE(out, rate * 2, 4);
    writeLE(out, 2, 2);
    writeLE(out, 16, 2);
    out.write("data", 4);
    writeLE(out, count * 2, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const double value = 0.5 * std::sin(2 * std::numbers::pi * frequency * i / rate);
        // Goes through the signed type first, because converting a negative floating-point value
        // straight to an unsigned one is undefined. A sample of -1 becomes 0xFFFF.
        writeLE(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767)), 2);
    }
}

// On success the caller owns fd and must close it. On failure it is closed here already, and the
// number left in fd must not be used.
bool tcpConnect(std::uint16_t port, int& fd)
{
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return true;
    if (fd >= 0)
        ::close(fd);
    return false;
}

} // namespace

BaresipPeer::BaresipPeer(Options options) : options_(std::move(options))
{
    // The tone outlasts baresip by five seconds, 35 against the default lifetime of 30, so it does
    // not run out during a call.
    writeTone(dir_ / "tone.wav", options_.toneFrequency, static_cast<double>(options_.lifetime.count()) + 5);
    std::filesystem::create_directories(dir_ / "recordings");
    // A port taken by someone else between looking and binding makes baresip fail to start;
    // another pair of ports is tried then.
    for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
        // The last attempt's process has to end before start() rewrites its files and replaces
        // process_.
        if (process_)
            process_->stop();
        ready_ = start();
    }
}

BaresipPeer::~BaresipPeer()
{
    if (process_)
        process_->stop();
}

bool BaresipPeer::start()
{
    sipPort_ = freeUdpPort();
    controlPort_ = freeTcpPort();
    // RTP ports near the SIP port; baresip retries another one in the range when one is busy.
    const int rtpBase = sipPort_ + 2;
    const auto config = dir_ / "config";
    {
        // The inner block closes the stream, so the whole configuration is on disk before baresip
        // starts.
        std::ofstream out(config);
        out << "sip_listen 127.0.0.1:" << sipPort_ << "\n"
            << "net_interface 127.0.0.1\n"
               "dns_server 127.0.0.1:53\n";
        // This choice must match the modules loaded below: alsa for a device, aufile for the tone.
        // The sndfile module, which dumps the audio as WAV, is loaded only without a device.
        if (options_.alsaDevice)
            out << "audio_player alsa," << *options_.alsaDevice << "\naudio_source alsa," << *options_.alsaDevice
                << "\n";
        else
            out << "audio_player aubridge,nil\naudio_source aufile," << (dir_ / "tone.wav").string() << "\n";
        // Rate and channel count match tone.wav. With SIP port 40000 the RTP range is 40002-40202.
        out << "audio_alert aubridge,nil\n"
               "ausrc_srate 16000\n"
               "auplay_srate 16000\n"
               "ausrc_channels 1\n"
               "auplay_channels 1\n"
               "rtcp_mux no\n"
               "rtp_ports "
            << rtpBase << "-" << rtpBase + 200 << "\n"
            << "module_path /usr/lib/baresip/modules\n"
               "module g722.so\n"
               "module g711.so\n"
               "module aubridge.so\n"
            << (options_.alsaDevice ? "module alsa.so\n" : "module sndfile.so\nmodule aufile.so\n")
            << "module_tmp account.so\n"
               "module_app menu.so\n"
               "module_app ctrl_tcp.so\n"
               "ctrl_tcp_listen 127.0.0.1:"
            << controlPort_ << "\n"
            << "snd_path " << (dir_ / "recordings").string() << "\n";
    }
    {
        std::ofstream out(dir_ / "accounts");
        // With a registrar the account lives at the registrar's address and renews its
        // registration every 60 seconds. Without one, regint=0 turns registration off and the peer
        // is called directly at uri().
        if (options_.registrarPort) {
            out << "<sip:" << options_.user << "@127.0.0.1:" << *options_.registrarPort << ">;auth_pass=" << options_.password
                << ";regint=60;answermode=auto;audio_codecs=" << options_.codecs;
            if (options_.viaRegistrar)
                out << ";outbound=\"sip:127.0.0.1:" << *options_.registrarPort << "\"";
            out << "\n";
        } else {
            out << "<sip:" << options_.user << "@127.0.0.1:" << sipPort_ << ">;regint=0;answermode=auto;audio_codecs=" << options_.codecs
                << "\n";
        }
    }
    std::ofstream(dir_ / "contacts").flush();

    // env sets the variables and then turns into baresip within the same process, so pid() is
    // baresip's own.
    std::vector<std::string> argv{"env"};
    argv.insert(argv.end(), options_.environment.begin(), options_.environment.end());
    for (const char* word : {"baresip", "-4", "-f"})
        argv.emplace_back(word);
    argv.push_back(dir_.path().string());
    argv.push_back("-t");
    argv.push_back(std::to_string(options_.lifetime.count()));
    process_ = PeerProcess::start(argv, dir_ / "baresip.log");
    if (!process_)
        return false;
    // The ready line alone is not enough: the process must still run and its control port must
    // accept a connection. With a registrar, the log must also show a 200 OK.
    return waitUntil(
        [&] {
            const std::string text = log();
            if (text.find("baresip is ready.") == std::string::npos || !process_->running())
                return false;
            int fd = -1;
            if (!tcpConnect(controlPort_, fd))
                return false;
            ::close(fd);
            return !options_.registrarPort || text.find("200 OK") != std::string::npos;
        },
        8000ms);
}

int BaresipPeer::pid() const
{
    return process_ ? int(process_->pid()) : 0;
}

std::string BaresipPeer::uri() const
{
    return "sip:" + options_.user + "@127.0.0.1:" + std::to_string(sipPort_);
}

bool BaresipPeer::command(const std::string& name, const std::string& params)
{
    int fd = -1;
    if (!tcpConnect(controlPort_, fd))
        return false;
    // JSON netstrings; the values here never need escaping.
    const std::string json = "{\"command\":\"" + name + "\",\"params\":\"" + params + "\",\"token\":\"t\"}";
    // A netstring is the length, a colon, the text and a comma. A hangup without parameters is 44
    // characters of JSON, so it goes out as 44:{...}, with the comma last.
    const std::string netstring = std::to_string(json.size()) + ":" + json + ",";
    // MSG_NOSIGNAL turns a connection closed by baresip into a failed send instead of a SIGPIPE
    // that would end the test program.
    const bool sent = ::send(fd, netstring.data(), netstring.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(netstring.size());
    // The answer tells nothing the test needs, but waiting for it orders the commands.
    char answer[512];
    // Waits two seconds at most. The answer is not looked at, so true means that the command was
    // sent, not that baresip carried it out.
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    (void)::recv(fd, answer, sizeof answer, 0);
    ::close(fd);
    return sent;
}

std::string BaresipPeer::log() const
{
    return process_ ? process_->log() : std::string();
}

std::optional<std::filesystem::path> BaresipPeer::receivedRecording() const
{
    std::optional<std::filesystem::path> newest;
    std::filesystem::file_time_type newestTime{};
    std::error_code error;
    // With the error code, a folder that cannot be read yields no entries instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "recordings", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find("-dec.wav") == std::string::npos)
            continue;
        // Recordings of earlier calls stay in the folder, so the latest write time decides.
        if (!newest || entry.last_write_time() > newestTime) {
            newest = entry.path();
            newestTime = entry.last_write_time();
        }
    }
    return newest;
}

BaresipPeer::Audio BaresipPeer::readWav(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    Audio audio;
    // A missing file gives no bytes and ends here too, with no samples and rate 0.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return audio;
    // The bytes are made unsigned first, or 0x80 and above would spread their sign into the high
    // byte. Neither reader checks bounds; the conditions in the loop do.
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8); };
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | std::uint32_t(u16(at + 2)) << 16); };
    int channels = 1;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.data() + at, 4);
        std::size_t size = u32(at + 4);
        const std::size_t body = at + 8;
        // A writer that never learnt the final length leaves it open: the rest is the data.
        if (id == "data" && (size == 0 || size == 0xFFFFFFFF || body + size > bytes.size()))
            size = bytes.size() - body;
        // Any other chunk that runs past the end stops the walk, and what was read so far is kept.
        if (body + size > bytes.size())
            break;
        if (id == "fmt " && size >= 16) {
            channels = u16(body + 2);
            audio.rate = static_cast<int>(u32(body + 4));
        } else if (id == "data" && channels > 0) {
            // Keeps the first channel of each frame and drops an incomplete last one: 10 bytes of
            // stereo give two samples.
            for (std::size_t i = body; i + 2 * channels <= body + size; i += 2 * channels)
                audio.samples.push_back(static_cast<std::int16_t>(u16(i)));
        }
        // Chunks start at even offsets, so an odd size is followed by a padding byte: 5 bytes take
        // up 6.
        at = body + size + (size & 1);
    }
    return audio;
}

} // namespace rz::test
