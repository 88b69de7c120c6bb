import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Testing

// The audio panel during the microphone test, with a tone playing into the private
// PulseAudio's microphone: the level meter as it moves, light and dark.
ScreenshotTestCase {
    name: "MeterScreenshots"

    Pane {
        id: audioPane
        width: 720
        padding: 16

        AudioControlsView {
            id: panel
            width: parent.width
            showTest: true
        }
    }

    function test_theMeterDuringTheMicrophoneTest() {
        const meter = findChild(panel, "meterView").meter
        panel.model.refreshDevices()
        verify(Harness.playTone("micline"))
        panel.model.toggleTest(AudioTestMode.Value.meter)
        tryVerify(() => meter.hasStatistics && meter.bar > 0.5, 8000, "the tone shows on the meter")
        waitForItemPolished(panel)
        shoot(audioPane, "audio-mikrofontest")
        panel.model.toggleTest(AudioTestMode.Value.meter)
        Harness.stopTone()
    }
}
