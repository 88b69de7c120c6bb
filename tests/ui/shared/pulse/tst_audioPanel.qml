import QtQuick
import ReziziRiza.Shared
import ReziziRiza.Testing

// The audio panel lists the private PulseAudio's devices under the names the system gives
// them, the system's defaults first; the meter moves while a tone plays into the microphone
// the microphone test's engine records.
RzTestCase {
    name: "AudioPanelOnPulse"
    when: windowShown
    width: 900
    height: 800

    AudioControlsView {
        id: panel
        width: 880
        showTest: true
    }

    function titles(choices) {
        return choices.map(c => c.title)
    }

    function test_theDevicesAndTheSystemDefaults() {
        verify(Harness.serverRunning())
        panel.model.refreshDevices()
        tryVerify(() => panel.model.outputChoices.length >= 3, 5000)
        const outputs = titles(panel.model.outputChoices)
        compare(outputs[0], "Systemstandard (Testlautsprecher)")
        verify(outputs.some(t => t.startsWith("Testlautsprecher · ")), outputs)
        verify(outputs.some(t => t.startsWith("Testheadset · ")), outputs)
        const inputs = titles(panel.model.inputChoices)
        compare(inputs[0], "Systemstandard (Testmikrofon)")
        verify(inputs.some(t => t.startsWith("Testmikrofon · ")), inputs)
        verify(panel.model.outputDeviceLine !== "")
        // The pickers show their choice also when the choices arrive after the panel was made.
        tryCompare(findChild(panel, "inputPicker"), "displayText", "Systemstandard (Testmikrofon)")
        tryCompare(findChild(panel, "outputPicker"), "displayText", "Systemstandard (Testlautsprecher)")
        compare(titles(panel.model.channelChoices), ["Automatisch (gemischt)", "Eingang 1", "Eingang 2"])
        tryCompare(findChild(panel, "channelPicker"), "displayText", "Automatisch (gemischt)")
    }

    function test_theMeterMovesWhileAToneReachesTheTestEngine() {
        const meter = findChild(panel, "meterView").meter
        compare(meter.levelLine, "Anzeige während eines Gesprächs oder beim Mikrofontest")
        verify(Harness.playTone("micline"))
        panel.model.toggleTest(AudioTestMode.Value.meter)
        compare(Phone.audioTest, AudioTestMode.Value.meter)
        tryVerify(() => meter.hasStatistics && meter.bar > 0.5, 8000, "the tone shows on the meter")
        verify(meter.levelLine.startsWith("RMS "), meter.levelLine)
        panel.model.toggleTest(AudioTestMode.Value.meter)
        compare(Phone.audioTest, AudioTestMode.Value.none)
        Harness.stopTone()
    }
}
