#pragma once

#include "media/audio/AudioIOListener.h"
#include "media/audio/PlainCapture.h"
#include "media/audio/AudioIO.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/engine/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rz::test {

// An engine on the in-memory sound server, in virtual time: a microphone "fake_mic"
// ("Mikrofon") and speakers "fake_speaker" ("Lautsprecher"), both the defaults. Notices and
// microphone frames are collected.
class AudioEngineTest : public testing::Test {
protected:
    explicit AudioEngineTest(FakeAudioBackend::Options options = {})
        : sound(FakeAudioBackend::withDevices(options))
    {
    }

    void SetUp() override { makeEngine(); }
    void TearDown() override
    {
        // The stop step holds the engine until it has run.
        audio->stop();
        time->runDue();
    }

    void makeEngine()
    {
        audio = AudioIO::create(AudioIO::Environment{time, sound});
        listener.listenTo(*audio);
    }

    void startWith(const AudioSettings& settings)
    {
        audio->setSettings(settings);
        audio->start();
        time->runDue();
    }

    void settle(Duration span = Duration::zero())
    {
        time->runDue();
        time->advance(span);
    }

    std::vector<std::string> takeNotices() { return listener.takeNotices(); }
    std::vector<AudioIO::Frame> takeFrames() { return listener.takeFrames(); }

    std::shared_ptr<VirtualTime> time = VirtualTime::create();
    std::shared_ptr<FakeAudioBackend> sound;
    AudioIOListener listener; // before the engine, whose handlers touch it
    std::shared_ptr<AudioIO> audio;
};

} // namespace rz::test
