/*
 * Stands in for the microphone and loudspeaker of a call with virtual PulseAudio devices. The
 * constructor writes the given samples to a file and has pacat play them into micline, whose
 * monitor feeds the source mic, while parec records what reaches speakers. speaker() reads that
 * recording back, which may still be growing until stopRecording() is called.
 */
#include "CallSoundLines.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace rz::test {

// Order matters: the remapped source takes micline.monitor as its master, so that sink has to
// exist first.
const std::vector<std::string> callSoundDevices{
    "module-null-sink sink_name=speakers sink_properties=device.description=Lautsprecher",
    "module-null-sink sink_name=micline sink_properties=device.description=Mikrofonleitung",
    "module-remap-source source_name=mic master=micline.monitor source_properties=device.description=Mikrofon",
};

CallSoundLines::CallSoundLines(const PulseAudioServer& pulse, const std::filesystem::path& folder,
                               std::span<const float> microphone)
    : recording_(folder / "speaker.raw")
{
    const auto played = folder / "microphone.raw";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // pacat opens it.
    std::ofstream(played, std::ios::binary)
        .write(reinterpret_cast<const char*>(microphone.data()), std::streamsize(microphone.size_bytes()));
    player_ = PeerProcess::start(pulse.withEnvironment({"pacat", "--server=" + pulse.address(), "-d", "micline", "--raw",
                                                        "--format=float32le", "--rate=16000", "--channels=1",
                                                        played.string()}),
                                 folder / "pacat.log");
    recorder_ = PeerProcess::start(pulse.withEnvironment({"parec", "--server=" + pulse.address(), "-d", "speakers.monitor",
                                                          "--raw", "--format=s16le", "--rate=16000", "--channels=1",
                                                          "--latency-msec=20", recording_.string()}),
                                   folder / "parec.log");
}

CallSoundLines::~CallSoundLines()
{
    stopRecording();
    if (player_)
        player_->stop();
}

void CallSoundLines::stopRecording()
{
    if (recorder_)
        recorder_->stop();
}

std::vector<std::int16_t> CallSoundLines::speaker() const
{
    std::ifstream in(recording_, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // An odd last byte, from a sample cut in half, is dropped: 641 bytes give 320 samples.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

} // namespace rz::test
