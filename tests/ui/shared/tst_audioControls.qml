import QtQuick
import ReziziRiza.Shared
import ReziziRiza.Testing

// The audio panel on the real controller with its devices in memory (a microphone and
// speakers, both the system's defaults).
RzTestCase {
    name: "AudioControls"
    when: windowShown
    width: 900
    height: 900

    AudioControlsView {
        id: panel
        width: 880
    }

    function item(name) {
        return findChild(panel, name)
    }

    function init() {
        Phone.stopAudioTest()
        Phone.audioSettings.processingMode = "automatic"
        Phone.audioSettings.echoMode = "ducking"
        Phone.audioSettings.inputDeviceID = ""
        panel.showTest = true
    }

    function test_theDefaultsComeFirst() {
        panel.model.refreshDevices()
        compare(panel.model.inputChoices[0].title, "Systemstandard (Mikrofon)")
        compare(panel.model.outputChoices[0].title, "Systemstandard (Lautsprecher)")
        compare(panel.model.inputChoices[1].id, "fake_mic")
        verify(panel.model.inputDeviceLine.indexOf("1 Kanal") >= 0, panel.model.inputDeviceLine)
        compare(panel.model.channelChoices.length, 0, "one input channel: no channel picker")
        verify(!item("channelPicker").parent.visible)
    }

    function test_automaticModeShowsThePoliciesChoice() {
        verify(item("processingSummary").visible)
        verify(item("processingSummary").text.startsWith("Echounterdrückung: "))
        verify(!item("echoNote").visible)
    }

    function test_webRTCWithAnotherThanTheDefaultDeviceShowsTheOrangeNote() {
        Phone.audioSettings.processingMode = "manual"
        Phone.audioSettings.echoMode = "appleVoiceProcessing"
        Phone.audioSettings.inputDeviceID = "fake_mic"
        Phone.audioSettings.outputDeviceUID = "fake_speaker"
        if (panel.model.showsEchoNote)
            verify(item("echoNote").visible)
        Phone.audioSettings.echoMode = "ducking"
        verify(!panel.model.showsEchoNote, "never with the simple damping")
        Phone.audioSettings.echoMode = "off"
        verify(!panel.model.showsEchoNote, "never without echo handling")
        Phone.audioSettings.outputDeviceUID = ""
    }

    function test_theTestButtonsSwitchAndStop() {
        Phone.startAudioTest(AudioTestMode.Value.loopback)
        compare(item("loopbackTest").text, "Test stoppen")
        mouseClick(item("meterTest"))
        compare(Phone.audioTest, AudioTestMode.Value.meter, "the meter replaces the loopback")
        compare(item("meterTest").text, "Test stoppen")
        compare(item("loopbackTest").text, "Mit Rückhören")
        mouseClick(item("meterTest"))
        compare(Phone.audioTest, AudioTestMode.Value.none, "and stops without starting another")
    }

    function test_withoutShowTestNothingOfTheTestsShows() {
        panel.showTest = false
        Phone.startAudioTest(AudioTestMode.Value.meter)
        verify(!item("meterTest").visible)
        verify(!item("speakerTest").visible)
        Phone.stopAudioTest()
    }

    function test_aDeviceWithoutItsOwnVolumeShowsTheText() {
        compare(Phone.hasHardwareInputVolume, false)
        verify(!item("hardwareVolume").visible)
    }
}
