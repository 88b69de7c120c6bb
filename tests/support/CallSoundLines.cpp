/*
 * Plays a given microphone signal into one PulseAudio line and records the speaker's monitor,
 * using two child processes. The constructor starts both; stopRecording() ends the recorder, and
 * speaker() reads the samples from its file.
 */
#include "support/CallSoundLines.h"

#include <fstream>

namespace rz::test {

// The order matters: the remapped source names micline.monitor as its master, so that sink must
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
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // player opens it.
    std::ofstream(played, std::ios::binary)
        .write(reinterpret_cast<const char*>(microphone.data()), std::streamsize(microphone.size_bytes()));
    player_ = PeerProcess::start(pulse.playCommand("micline", played, 16000), folder / "pacat.log");
    recorder_ = PeerProcess::start(pulse.recordCommand("speakers.monitor", recording_), folder / "parec.log");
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
    return PulseAudioServer::recorded(recording_);
}

} // namespace rz::test
