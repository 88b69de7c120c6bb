import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The sheets "Ansage aufnehmen" and "Text vorlesen lassen" with real clicks and typing: a
// second of tone recorded from a microphone in memory on a clock of its own, saved and found
// in the library at its level; a take too short; the 120 s limit keeping the take; a new take
// replacing the old; cancelling leaving no file; the microphone check; a spoken greeting
// previewed and saved with espeak-ng; and cancelling while a render runs adding nothing.
RzTestCase {
    id: testCase
    name: "GreetingSheets"
    when: windowShown
    width: 900
    height: 800

    Component {
        id: recordComponent
        RecordGreetingSheet {}
    }
    Component {
        id: speechComponent
        SpeechGreetingSheet {}
    }

    function init() {
        Harness.setGreetingCount(0)
        Harness.setMicrophoneStatus(3)  // authorized
        Harness.setMicrophonePresent(true)
        Harness.holdSpeech(false)
    }

    function cleanup() {
        Harness.holdSpeech(false)
    }

    function open(component) {
        const sheet = createTemporaryObject(component, testCase)
        verify(sheet !== null)
        sheet.open()
        tryVerify(() => sheet.opened)
        waitForItemPolished(sheet.contentItem)
        return sheet
    }

    function child(sheet, name) {
        const found = findChild(sheet.contentItem, name)
        verify(found !== null, name)
        return found
    }

    function typeInto(field, text) {
        mouseClick(field)
        field.selectAll()
        for (const c of text)
            keyClick(c)
    }

    function greetingAt(index) {
        return Store.greetings.greetings.get(index)
    }

    // --- "Ansage aufnehmen"

    function test_aSecondOfToneSavedIsInTheLibraryAtItsLevel() {
        const sheet = open(recordComponent)
        compare(child(sheet, "status").text, "Bereit")
        compare(child(sheet, "time").text, "0:00")
        compare(child(sheet, "nameField").text, "Meine Ansage")
        verify(!child(sheet, "saveButton").enabled)
        verify(!child(sheet, "playButton").visible)

        mouseClick(child(sheet, "recordButton"))
        compare(child(sheet, "status").text, "Aufnahme läuft …")
        compare(child(sheet, "recordButton").tip, "Aufnahme beenden")
        Harness.speakIntoMicrophone(1.0)
        compare(child(sheet, "time").text, "0:01")
        verify(!child(sheet, "saveButton").enabled, "not while recording")
        mouseClick(child(sheet, "recordButton"))
        compare(child(sheet, "status").text, "Aufgenommen")
        compare(child(sheet, "time").text, "0:01")
        verify(child(sheet, "saveButton").enabled)
        compare(Harness.takeFiles().length, 1)

        // Listening to the take, and stopping it.
        const play = child(sheet, "playButton")
        verify(play.visible)
        Harness.makePlayable(sheet.recording.takeUrl, 1.0)
        mouseClick(play)
        tryCompare(play, "text", "Stoppen")
        mouseClick(play)
        tryCompare(play, "text", "Anhören")

        typeInto(child(sheet, "nameField"), "  Praxis  ")
        mouseClick(child(sheet, "saveButton"))
        tryCompare(Store.greetings.greetings, "count", 1, 10000)
        tryVerify(() => !sheet.visible)
        const greeting = greetingAt(0)
        compare(greeting.name, "Praxis")
        compare(greeting.source, "recorded")
        const audio = Harness.greetingAudio(greeting.id)
        verify(Math.abs(audio.seconds - 1.0) < 0.05, "length " + audio.seconds)
        // The tone, brought to the telephone's level: clearly more than silence, below full scale.
        verify(audio.rms > 5000 && audio.rms < 30000, "level " + audio.rms)
        compare(Harness.takeFiles(), [], "the take moved into the library")
    }

    function test_aTakeOfAQuarterSecondIsTooShort() {
        const sheet = open(recordComponent)
        mouseClick(child(sheet, "recordButton"))
        Harness.speakIntoMicrophone(0.25)
        mouseClick(child(sheet, "recordButton"))
        compare(child(sheet, "errorText").text, "Die Aufnahme war zu kurz.")
        verify(child(sheet, "errorText").visible)
        compare(child(sheet, "status").text, "Bereit")
        verify(!child(sheet, "saveButton").enabled)
        // The next press clears the message.
        mouseClick(child(sheet, "recordButton"))
        verify(!child(sheet, "errorText").visible)
        mouseClick(child(sheet, "cancelButton"))
        tryVerify(() => !sheet.visible)
        compare(Harness.takeFiles(), [])
    }

    function test_theLimitOf120SecondsKeepsTheTake() {
        const sheet = open(recordComponent)
        mouseClick(child(sheet, "recordButton"))
        Harness.speakIntoMicrophone(121)
        compare(child(sheet, "status").text, "Aufgenommen", "the recorder stopped by itself and the take stayed")
        compare(child(sheet, "time").text, "2:00")
        verify(child(sheet, "saveButton").enabled)
        verify(child(sheet, "playButton").visible)
        mouseClick(child(sheet, "saveButton"))
        tryCompare(Store.greetings.greetings, "count", 1, 20000)
        const audio = Harness.greetingAudio(greetingAt(0).id)
        verify(Math.abs(audio.seconds - 120) < 0.1, "length " + audio.seconds)
        compare(Harness.takeFiles(), [])
    }

    function test_aNewTakeReplacesTheOldAndCancellingLeavesNoFile() {
        let sheet = open(recordComponent)
        mouseClick(child(sheet, "recordButton"))
        Harness.speakIntoMicrophone(1.0)
        mouseClick(child(sheet, "recordButton"))
        const first = Harness.takeFiles()
        compare(first.length, 1)
        mouseClick(child(sheet, "recordButton"))
        const second = Harness.takeFiles()
        compare(second.length, 1, "the first take was deleted before the new one started")
        verify(second[0] !== first[0])
        // Cancelling while recording.
        mouseClick(child(sheet, "cancelButton"))
        tryVerify(() => !sheet.visible)
        compare(Harness.takeFiles(), [])
        compare(Store.greetings.greetings.count, 0)

        // A finished take given up with Escape.
        sheet = open(recordComponent)
        mouseClick(child(sheet, "recordButton"))
        Harness.speakIntoMicrophone(1.0)
        mouseClick(child(sheet, "recordButton"))
        compare(Harness.takeFiles().length, 1)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !sheet.visible)
        compare(Harness.takeFiles(), [])
        compare(Store.greetings.greetings.count, 0)
    }

    function test_theMicrophoneCheck() {
        const denied = "Mikrofon-Zugriff ist nicht erlaubt (Einstellungen → Datenschutz → Mikrofon)."
        const sheet = open(recordComponent)
        Harness.setMicrophoneStatus(2)  // denied
        mouseClick(child(sheet, "recordButton"))
        compare(child(sheet, "errorText").text, denied)
        compare(child(sheet, "status").text, "Bereit")

        Harness.setMicrophoneStatus(0)  // not asked yet
        const asked = Harness.microphoneRequests()
        mouseClick(child(sheet, "recordButton"))
        compare(Harness.microphoneRequests(), asked + 1)
        compare(child(sheet, "status").text, "Bereit", "nothing records before the answer")
        Harness.answerMicrophone(false)
        compare(child(sheet, "errorText").text, denied)
        compare(child(sheet, "status").text, "Bereit")

        Harness.setMicrophoneStatus(3)
        Harness.setMicrophonePresent(false)
        mouseClick(child(sheet, "recordButton"))
        compare(child(sheet, "errorText").text, denied, "no microphone at all")
        compare(child(sheet, "status").text, "Bereit")
        compare(Harness.takeFiles(), [])
    }

    // --- "Text vorlesen lassen"

    function test_aSpokenGreetingPreviewedAndSaved() {
        const sheet = open(speechComponent)
        const text = child(sheet, "textArea")
        compare(text.text, "Hallo und willkommen, danke dass Sie angerufen haben. Wir sind gerade nicht erreichbar. "
                + "Bitte hinterlassen Sie nach dem Piepton Ihren Namen und Ihre Nummer, wir rufen Sie zurück.")
        compare(child(sheet, "nameField").text, "Begrüßung")
        const voices = child(sheet, "voicePicker")
        verify(voices.count > 0, "espeak-ng's German voices")
        compare(voices.currentIndex, 0)
        verify(!voices.currentText.includes("("), "no quality labels: " + voices.currentText)
        verify(!child(sheet, "noVoice").visible)

        // The preview speaks the text; a second press stops it and leaves no file.
        Harness.holdSpeech(true)
        const preview = child(sheet, "previewButton")
        mouseClick(preview)
        compare(preview.text, "Stoppen")
        mouseClick(preview)
        compare(preview.text, "Probehören")
        compare(Harness.speechFiles(), [])
        Harness.holdSpeech(false)

        // Blank lines around the text are not spoken into the greeting.
        mouseClick(text)
        text.cursorPosition = 0
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Return)
        mouseClick(child(sheet, "saveButton"))
        verify(!child(sheet, "saveButton").enabled, "no second save while one runs")
        tryCompare(Store.greetings.greetings, "count", 1, 30000)
        tryVerify(() => !sheet.visible)
        const greeting = greetingAt(0)
        compare(greeting.name, "Begrüßung")
        compare(greeting.source, "speech")
        compare(greeting.text, text.text.trim())
        const audio = Harness.greetingAudio(greeting.id)
        verify(audio.seconds > 3 && audio.seconds < 60, "length " + audio.seconds)
        verify(audio.rms > 500, "level " + audio.rms)
        compare(Harness.speechFiles(), [])
    }

    function test_aBlankTextDisablesPreviewAndSave() {
        const sheet = open(speechComponent)
        const text = child(sheet, "textArea")
        mouseClick(text)
        text.selectAll()
        keyClick(Qt.Key_Delete)
        for (const c of "  ")
            keyClick(c)
        keyClick(Qt.Key_Return)
        verify(!child(sheet, "previewButton").enabled)
        verify(!child(sheet, "saveButton").enabled)
        keyClick("a")
        verify(child(sheet, "previewButton").enabled)
        verify(child(sheet, "saveButton").enabled)
    }

    function test_cancellingDuringARenderAddsNothing() {
        const sheet = open(speechComponent)
        Harness.holdSpeech(true)
        const ended = Harness.speechesEnded()
        mouseClick(child(sheet, "saveButton"))
        compare(Harness.speechesWaiting(), 1)
        verify(child(sheet, "working").visible)
        mouseClick(child(sheet, "cancelButton"))
        tryVerify(() => !sheet.visible)
        compare(Harness.speechFiles(), [], "the render's file is gone")
        // The speech the render asked for now runs and ends; nothing follows from it.
        Harness.holdSpeech(false)
        tryVerify(() => Harness.speechesEnded() > ended, 30000)
        Harness.flushEvents()
        compare(Store.greetings.importsRunning, 0)
        compare(Store.greetings.greetings.count, 0)
        compare(Harness.speechFiles(), [])
    }
}
