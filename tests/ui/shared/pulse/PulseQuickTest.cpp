// The audio panel and the level meter on a private PulseAudio whose null sinks and sources
// stand in for the devices: the views' set-up, with the server started before the phone
// controller first reaches for the session's sound server.
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/ui/SharedObjectsSetup.h"

#include <QtQuickTest>

#include <cmath>
#include <fstream>

namespace rz::test {

// The views' set-up on a private PulseAudio: a speaker and a headset as null sinks, and a
// microphone that hears what is played into the line "micline" (a source remapped from that
// sink's monitor), the system's default microphone.
class PulseSetup : public SharedObjectsSetup {
    Q_OBJECT
public:
    PulseSetup()
    {
        PulseAudioServer::isolateThisProcess();
        server_ = std::make_unique<PulseAudioServer>(std::vector<std::string>{
            "module-null-sink sink_name=speaker sink_properties=device.description=Testlautsprecher",
            "module-null-sink sink_name=headset sink_properties=device.description=Testheadset",
            "module-null-sink sink_name=micline sink_properties=device.description=Mikrofonleitung",
            "module-remap-source source_name=mic master=micline.monitor source_properties=device.description=Testmikrofon"});
        ::setenv("PULSE_SERVER", server_->address().c_str(), 1);
        server_->pactl({"set-default-sink", "speaker"});
        server_->pactl({"set-default-source", "mic"});
        realSound_ = true;
    }
    ~PulseSetup() override { stopTone(); }

    // Plays a 1 kHz tone at half scale into the sink until stopTone().
    Q_INVOKABLE bool playTone(const QString& sink)
    {
        stopTone();
        const auto file = tone_.path() / "ton.f32";
        std::ofstream out(file, std::ios::binary);
        for (int n = 0; n < 48000 * 30; ++n) {
            const float sample = 0.5f * float(std::sin(2 * M_PI * 1000.0 * n / 48000.0));
            out.write(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
        out.close();
        player_ = PeerProcess::start(server_->playCommand(sink.toStdString(), file, 48000), tone_.path() / "pacat.log");
        return player_ != nullptr;
    }
    Q_INVOKABLE void stopTone()
    {
        if (player_)
            player_->stop();
        player_.reset();
    }
    Q_INVOKABLE bool serverRunning() const { return server_ && server_->running(); }

private:
    std::unique_ptr<PulseAudioServer> server_;
    TempDir tone_{"rz-quick-tone"};
    std::unique_ptr<PeerProcess> player_;
};

} // namespace rz::test

QUICK_TEST_MAIN_WITH_SETUP(ui_shared_pulse, rz::test::PulseSetup)

#include "PulseQuickTest.moc"
