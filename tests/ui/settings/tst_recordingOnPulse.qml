import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The sheet "Ansage aufnehmen" recording from a real sound server: a private PulseAudio whose
// default microphone hears a 700 Hz tone. The greeting saved holds that tone, not silence, for
// as long as the sheet recorded.
RzTestCase {
    id: testCase
    name: "RecordingOnPulse"
    when: windowShown
    width: 900
    height: 800

    Component {
        id: recordComponent
        RecordGreetingSheet {}
    }

    function child(sheet, name) {
        const found = findChild(sheet.contentItem, name)
        verify(found !== null, name)
        return found
    }

    function test_aTakeFromTheSoundServerHoldsItsToneForItsLength() {
        Harness.setGreetingCount(0)
        Harness.setMicrophoneStatus(3)  // authorized
        verify(Harness.recordFromPulse(700), "the private PulseAudio and its tone")
        tryVerify(() => Harness.tonePlaying(), 10000, "the tone reaches the server")

        const sheet = createTemporaryObject(recordComponent, testCase)
        sheet.open()
        tryVerify(() => sheet.opened)
        waitForItemPolished(sheet.contentItem)
        mouseClick(child(sheet, "recordButton"))
        const started = Date.now()
        compare(child(sheet, "errorText").text, "")
        compare(child(sheet, "status").text, "Aufnahme läuft …")
        // The time counts what the microphone delivered: "0:02" from 1.5 s on.
        tryCompare(child(sheet, "time"), "text", "0:02", 10000)
        mouseClick(child(sheet, "recordButton"))
        const held = (Date.now() - started) / 1000
        compare(child(sheet, "status").text, "Aufgenommen")
        compare(Harness.takeFiles().length, 1)

        mouseClick(child(sheet, "saveButton"))
        tryCompare(Store.greetings.greetings, "count", 1, 10000)
        tryVerify(() => !sheet.visible)
        const greeting = Store.greetings.greetings.get(0)
        compare(greeting.source, "recorded")
        const audio = Harness.greetingAudio(greeting.id)
        verify(audio.seconds >= 1.45 && audio.seconds <= held + 0.1, "length " + audio.seconds + " s after " + held + " s")
        verify(Math.abs(audio.hz - 700) < 15, "frequency " + audio.hz)
        verify(audio.loudShare > 0.85, "silent stretches: " + (1 - audio.loudShare))
        verify(audio.rms > 3000 && audio.rms < 30000, "level " + audio.rms)
        compare(Harness.takeFiles(), [], "the take moved into the library")
    }
}
