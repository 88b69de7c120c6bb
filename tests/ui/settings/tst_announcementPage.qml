import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The announcement page with real clicks: the rules on and off with their rows, a greeting
// that is gone, the action a rule's editor corrects, the ringing-time and pause steppers at
// both ends, the hold preview toggled and replaced by a library preview, the answering
// machine, an import of a real MP3 and of a text file named .mp3, renaming, deleting with
// the hold music falling back to the melody, the templates, the mode notice, and leaving the
// page during an import. Greeting files play on the fake player of the set-up.
RzTestCase {
    id: testCase
    name: "AnnouncementPage"
    when: windowShown
    width: 900
    height: 1000

    Component {
        id: pageComponent
        SettingsPageView {
            width: 900
            height: 1000
            page: SettingsPage.Value.announcements
        }
    }

    function init() {
        Harness.phone.reset()
        Harness.resetAnnouncements()
        Store.messages.transcribeMessages = true
        Store.messages.forwardEmail = ""
        Store.clearError()
    }

    function make() {
        const view = createTemporaryObject(pageComponent, testCase)
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function form(view) {
        return findChild(view, "announcementSettings")
    }

    // Scrolls the page so that the item stands in view.
    function reveal(view, item) {
        const flick = form(view).contentItem
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        flick.contentY = Math.max(0, Math.min(top - 40, flick.contentHeight - flick.height))
        waitForRendering(view)
    }

    function click(view, item) {
        verify(item !== null, "no item")
        verify(item.visible && item.enabled, item.objectName + " cannot be clicked")
        reveal(view, item)
        mouseClick(item, item.width / 2, item.height / 2)
    }

    // Opens the picker and clicks its entry.
    function choose(view, picker, index) {
        click(view, picker)
        tryCompare(picker.popup, "opened", true)
        const list = picker.popup.contentItem
        waitForItemPolished(list)
        list.positionViewAtIndex(index, ListView.Contain)
        const entry = list.itemAtIndex(index)
        verify(entry !== null, "no entry " + index)
        mouseClick(entry, entry.width / 2, entry.height / 2)
        tryCompare(picker.popup, "visible", false)
    }

    // The file dialog's choice: the dialog drawn offscreen has no file to click, so the test
    // gives the choice and reports "Öffnen" as the dialog does.
    function answerDialog(dialog, file) {
        dialog.close()
        tryCompare(dialog, "visible", false)
        dialog.selectedFile = file
        dialog.accepted()
    }

    function rule(view, name) {
        return findChild(view, name + "Rule")
    }

    function greetingRow(view, name) {
        return findChild(findChild(view, "library"), "greeting-" + name)
    }

    function menuAction(view, row, action) {
        click(view, findChild(row, "menuButton"))
        const menu = findChild(view, "greetingMenu")
        tryCompare(menu, "opened", true)
        waitForItemPolished(menu.contentItem)
        const item = findChild(view, action)
        mouseClick(item, item.width / 2, item.height / 2)
        tryCompare(menu, "visible", false)
    }

    function test_aRuleShowsItsRowsOnlyWhileOnAndKeepsThemWhenOff() {
        const id = Harness.addGreeting("Büro", 4)
        const view = make()
        const editor = rule(view, "immediate")
        const details = findChild(editor, "details")
        verify(!details.visible)

        click(view, findChild(editor, "enabledSwitch"))
        compare(Store.settings.announcements.immediate.enabled, true)
        verify(details.visible)
        const picker = findChild(editor, "greetingPicker")
        compare(picker.currentText, "Bitte wählen …")
        verify(findChild(editor, "missingGreeting").visible, "no greeting: the warning")

        choose(view, picker, 1)
        compare(Store.settings.announcements.immediate.greetingID, id)
        compare(picker.currentText, "Büro")
        verify(!findChild(editor, "missingGreeting").visible)
        const action = findChild(editor, "actionPicker")
        compare(action.count, 3)
        compare(action.currentText, "Ansage, dann zu mir durchstellen")
        choose(view, action, 1)
        compare(Store.settings.announcements.immediate.action, "hangUp")
        compare(findChild(greetingRow(view, "Büro"), "detail").text, "Aufgenommen · 0:04 · aktiv: sofort")

        click(view, findChild(editor, "enabledSwitch"))
        verify(!details.visible)
        compare(Store.settings.announcements.immediate.greetingID, id, "kept while off")
        compare(findChild(greetingRow(view, "Büro"), "detail").text, "Aufgenommen · 0:04")
        click(view, findChild(editor, "enabledSwitch"))
        compare(picker.currentText, "Büro")
        compare(action.currentText, "Nur Ansage, dann auflegen")

        choose(view, picker, 0)
        compare(Store.settings.announcements.immediate.greetingID, "")
        verify(findChild(editor, "missingGreeting").visible)
    }

    function test_aGreetingThatIsGoneShowsNoSelectionAndTheWarning() {
        Harness.addGreeting("Büro", 2)
        Harness.setRawRule("busy", true, "record")
        Harness.setStaleGreeting("busy")
        const view = make()
        const editor = rule(view, "busy")
        compare(findChild(editor, "greetingPicker").currentIndex, -1)
        verify(findChild(editor, "missingGreeting").visible)
        compare(findChild(greetingRow(view, "Büro"), "detail").text, "Aufgenommen · 0:02")
    }

    function test_aRuleTakesAnOfferedActionWhenItsEditorAppears() {
        Harness.setRawRule("busy", true, "ringThrough")
        Harness.setRawRule("noAnswer", false, "ringThrough")
        Harness.setRawRule("immediate", true, "ringThrough")
        const view = make()
        compare(Store.settings.announcements.busy.action, "record")
        compare(Store.settings.announcements.noAnswer.action, "record", "also while the rule is off")
        compare(Store.settings.announcements.immediate.action, "ringThrough")
        compare(findChild(rule(view, "busy"), "actionPicker").currentText, "Ansage, dann Nachricht aufnehmen")
        compare(findChild(rule(view, "busy"), "actionPicker").count, 2)
    }

    function test_theRingingTimeStepsByFiveWithinItsBoundsOnlyWhileItsRuleIsOn() {
        Store.settings.announcements.noAnswerSeconds = 10
        const view = make()
        const editor = rule(view, "noAnswer")
        const stepper = findChild(editor, "noAnswerSeconds")
        verify(!stepper.visible)
        click(view, findChild(editor, "enabledSwitch"))
        verify(stepper.visible)
        // Between the action picker and the warning.
        const picker = findChild(editor, "actionPicker")
        const warning = findChild(editor, "missingGreeting")
        verify(stepper.mapToItem(editor, 0, 0).y > picker.mapToItem(editor, 0, 0).y)
        verify(warning.mapToItem(editor, 0, 0).y > stepper.mapToItem(editor, 0, 0).y)

        const down = findChild(stepper, "decrement")
        const up = findChild(stepper, "increment")
        click(view, down)
        compare(Store.settings.announcements.noAnswerSeconds, 5)
        compare(findChild(stepper, "value").text, "5 Sekunden")
        verify(!down.enabled, "nothing below 5")
        for (let i = 0; i < 17; ++i)
            click(view, up)
        compare(Store.settings.announcements.noAnswerSeconds, 90)
        compare(findChild(stepper, "value").text, "90 Sekunden")
        verify(!up.enabled, "nothing above 90")
        click(view, down)
        compare(Store.settings.announcements.noAnswerSeconds, 85)

        // A value of an older settings file stands until the user steps.
        Harness.setRawNoAnswerSeconds(3)
        compare(findChild(stepper, "value").text, "3 Sekunden")
        click(view, up)
        compare(Store.settings.announcements.noAnswerSeconds, 8)
    }

    function test_holdMusicPreviewTogglesAndALibraryPreviewReplacesIt() {
        const id = Harness.addGreeting("Warteschleife", 6)
        Harness.makePlayable(Store.greetings.holdMelodyUrl(), 30)
        const view = make()
        const choice = findChild(view, "holdChoice")
        const pause = findChild(view, "holdPause")
        verify(!choice.visible)
        verify(!pause.visible)
        click(view, findChild(view, "holdMusicEnabledSwitch"))
        compare(Store.settings.announcements.holdMusicEnabled, true)
        verify(choice.visible)
        compare(findChild(view, "holdPicker").currentText, "Eingebaute Wartemelodie")
        verify(!pause.visible, "no pause for the melody")

        const preview = findChild(view, "holdPreview")
        compare(preview.symbol, "play.circle.fill")
        compare(preview.tooltip, "Probehören")
        click(view, preview)
        tryCompare(preview, "symbol", "stop.circle.fill")
        compare(Harness.playingFile(), Store.greetings.holdMelodyUrl().toString().replace("file://", ""))
        click(view, preview)
        tryCompare(preview, "symbol", "play.circle.fill")
        compare(Harness.playingFile(), "")

        click(view, preview)
        tryCompare(preview, "symbol", "stop.circle.fill")
        const play = findChild(greetingRow(view, "Warteschleife"), "playButton")
        click(view, play)
        tryCompare(play, "symbol", "stop.circle.fill")
        compare(play.tooltip, "Stoppen")
        compare(preview.symbol, "play.circle.fill")
        verify(Harness.playingFile().endsWith(Store.greetings.greetingUrl(id).toString().split("/").pop()))

        // The greeting as hold music: now its preview; the pause row with its ends.
        choose(view, findChild(view, "holdPicker"), 1)
        compare(Store.settings.announcements.holdGreetingID, id)
        compare(preview.symbol, "stop.circle.fill", "the playing greeting is the chosen music")
        verify(pause.visible)
        compare(findChild(pause, "value").text, "7 Sekunden")
        for (let i = 0; i < 7; ++i)
            click(view, findChild(pause, "decrement"))
        compare(Store.settings.announcements.holdPauseSeconds, 0)
        compare(findChild(pause, "value").text, "keine")
        verify(!findChild(pause, "decrement").enabled)
        Store.settings.announcements.holdPauseSeconds = 59
        click(view, findChild(pause, "increment"))
        compare(findChild(pause, "value").text, "60 Sekunden")
        verify(!findChild(pause, "increment").enabled)

        // Hidden rows keep their values.
        click(view, findChild(view, "holdMusicEnabledSwitch"))
        verify(!choice.visible && !pause.visible)
        click(view, findChild(view, "holdMusicEnabledSwitch"))
        compare(findChild(view, "holdPicker").currentText, "Warteschleife")
        compare(findChild(pause, "value").text, "60 Sekunden")
        compare(findChild(greetingRow(view, "Warteschleife"), "detail").text, "Aufgenommen · 0:06 · aktiv: Wartemusik")

        Harness.finishPlaying()
        tryCompare(play, "symbol", "play.circle.fill")
    }

    function test_theAnsweringMachineKeepsALengthItDoesNotOffer() {
        Store.settings.announcements.maxRecordingSeconds = 90
        const view = make()
        const length = findChild(view, "maxRecording")
        compare(length.currentIndex, -1)
        compare(Store.settings.announcements.maxRecordingSeconds, 90)
        choose(view, length, 4)
        compare(Store.settings.announcements.maxRecordingSeconds, 300)
        compare(length.currentText, "5 Minuten")

        click(view, findChild(view, "beepSwitch"))
        compare(Store.settings.announcements.beepBeforeRecording, false)
        click(view, findChild(view, "transcribeSwitch"))
        compare(Store.messages.transcribeMessages, false)

        const mail = findChild(view, "forwardEmail")
        click(view, mail)
        for (const c of "chef@example.org")
            keyClick(c)
        compare(Store.messages.forwardEmail, "chef@example.org")
        mail.selectAll()
        keyClick(Qt.Key_Backspace)
        compare(Store.messages.forwardEmail, "")
    }

    function test_anImportedMP3BecomesARowATextNamedMP3IsRefused() {
        const view = make()
        verify(findChild(view, "emptyLibrary").visible)
        const dialog = findChild(view, "importDialog")
        click(view, findChild(view, "importButton"))
        tryCompare(dialog, "visible", true)
        answerDialog(dialog, Harness.userMP3("Begrüßung.mp3"))
        tryVerify(() => greetingRow(view, "Begrüßung") !== null, 10000, "the row appears")
        verify(!findChild(view, "importProgress").visible)
        verify(!findChild(view, "emptyLibrary").visible)
        verify(/^Datei · 0:\d\d$/.test(findChild(greetingRow(view, "Begrüßung"), "detail").text),
               findChild(greetingRow(view, "Begrüßung"), "detail").text)
        compare(Harness.greetingFiles().length, 1)
        verify(Harness.greetingFiles()[0].endsWith(".mp3"))

        click(view, findChild(view, "importButton"))
        tryCompare(dialog, "visible", true)
        answerDialog(dialog, Harness.writeUserFile("Liste.mp3", Harness.bytes("Einkaufsliste: Milch, Brot\n")))
        const alert = findChild(view, "alert")
        tryCompare(alert, "opened", true, 10000)
        compare(alert.title, "Hinweis")
        verify(alert.message.startsWith("Die Datei konnte nicht als Ansage verwendet werden: "), alert.message)
        compare(Store.greetings.greetings.count, 1)
        compare(Harness.greetingFiles().length, 1, "nothing left of the refused file")
        waitForItemPolished(alert.contentItem)
        mouseClick(findChild(alert.footer, "alertOK"))
        tryCompare(alert, "visible", false)
        compare(findChild(view, "announcementSettings").logic.errorText, "")
    }

    function test_leavingThePageDuringAnImportLeavesNothing() {
        let view = make()
        let logic = form(view).logic
        logic.importFile(Harness.userMP3("Lang.mp3"))
        verify(logic.importing)
        verify(findChild(view, "importProgress").visible)
        verify(!findChild(view, "importButton").enabled, "one import at a time")
        compare(findChild(findChild(view, "importProgress"), "cancelImport").text, "Abbrechen")
        view.destroy()
        tryVerify(() => Store.greetings.importsRunning === 0, 10000)
        tryVerify(() => Harness.greetingFiles().length === 0, 10000)
        compare(Store.greetings.greetings.count, 0)

        // An import after it finds the folder as it was: only its own file.
        view = make()
        logic = form(view).logic
        logic.importFile(Harness.userMP3("Kurz.mp3"))
        tryVerify(() => greetingRow(view, "Kurz") !== null, 10000)
        compare(Store.greetings.greetings.count, 1)
        tryVerify(() => Harness.greetingFiles().length === 1, 10000, String(Harness.greetingFiles()))
    }

    function test_renameTakesATrimmedNameAndKeepsTheOldForABlankOne() {
        Harness.addGreeting("Büro", 2)
        const view = make()
        const dialog = findChild(view, "renameDialog")
        const field = findChild(view, "renameField")

        menuAction(view, greetingRow(view, "Büro"), "menuRename")
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Ansage umbenennen")
        compare(field.text, "Büro")
        compare(field.placeholderText, "Name")
        field.selectAll()
        for (const c of "  Praxis ")
            keyClick(c)
        mouseClick(findChild(dialog.footer, "renameConfirm"))
        tryCompare(dialog, "visible", false)
        tryVerify(() => greetingRow(view, "Praxis") !== null)
        compare(Store.greetings.greetings.get(0).name, "Praxis")

        for (const ending of ["blank", "cancel"]) {
            menuAction(view, greetingRow(view, "Praxis"), "menuRename")
            tryCompare(dialog, "opened", true)
            field.selectAll()
            keyClick(Qt.Key_Backspace)
            keyClick(" ")
            mouseClick(findChild(dialog.footer, ending === "blank" ? "renameConfirm" : "renameCancel"))
            tryCompare(dialog, "visible", false)
            compare(Store.greetings.greetings.get(0).name, "Praxis", ending)
        }
    }

    function test_showingAGreetingAsksTheFileManager() {
        const id = Harness.addGreeting("Büro", 2)
        const view = make()
        Harness.takeShownFiles()
        menuAction(view, greetingRow(view, "Büro"), "menuShow")
        compare(Harness.takeShownFiles(), [Store.greetings.greetingUrl(id).toString().replace("file://", "")])
    }

    function test_deletingTheHoldGreetingFallsBackToTheMelody() {
        const id = Harness.addGreeting("Warteschleife", 6)
        Harness.addGreeting("Büro", 2)
        Store.settings.announcements.holdMusicEnabled = true
        Store.settings.announcements.holdGreetingID = id
        Store.settings.announcements.busy.greetingID = id
        Store.settings.announcements.busy.enabled = true
        const view = make()
        const play = findChild(greetingRow(view, "Warteschleife"), "playButton")
        click(view, play)
        tryCompare(play, "symbol", "stop.circle.fill")
        verify(findChild(view, "holdPause").visible)

        menuAction(view, greetingRow(view, "Warteschleife"), "menuDelete")
        compare(Harness.playingFile(), "", "stopped before it went")
        tryVerify(() => greetingRow(view, "Warteschleife") === null)
        compare(Store.settings.announcements.holdGreetingID, "")
        compare(findChild(view, "holdPicker").currentText, "Eingebaute Wartemelodie")
        verify(!findChild(view, "holdPause").visible)
        // The rule that played it is off and names no greeting; switched on, it warns.
        compare(Store.settings.announcements.busy.enabled, false)
        compare(Store.settings.announcements.busy.greetingID, "")
        click(view, findChild(rule(view, "busy"), "enabledSwitch"))
        verify(findChild(rule(view, "busy"), "missingGreeting").visible)
        compare(findChild(rule(view, "busy"), "greetingPicker").currentText, "Bitte wählen …")
        compare(Harness.greetingFiles().length, 1)
    }

    function test_templatesAreTakenOnceAndUsedWithOneClick() {
        const view = make()
        const welcome = findChild(view, "template-tamber-willkommen-frau-1")
        const hold = findChild(view, "template-tamber-geduld-mann-2")
        verify(findChild(welcome, "playButton").enabled, "the recordings are built with the program")
        compare(findChild(welcome, "detail").text, "Begrüßung – sofort, wenn jemand anruft")
        compare(findChild(welcome, "useButton").text, "Bei jedem Anruf")
        compare(findChild(hold, "useButton").text, "Als Wartemusik")

        click(view, findChild(welcome, "addButton"))
        tryVerify(() => findChild(welcome, "addedMark").visible, 10000)
        verify(!findChild(welcome, "addButton").visible)
        click(view, findChild(welcome, "useButton"))
        compare(Store.greetings.greetings.count, 1, "one copy")
        compare(Store.settings.announcements.immediate.enabled, true)
        compare(Store.settings.announcements.immediate.action, "ringThrough")
        compare(findChild(welcome, "detail").text, "Begrüßung – sofort, wenn jemand anruft · aktiv: sofort")
        compare(findChild(rule(view, "immediate"), "greetingPicker").currentText, "Willkommen – Frau 1")

        Store.settings.announcements.holdPauseSeconds = 0
        click(view, findChild(hold, "useButton"))
        tryVerify(() => findChild(hold, "addedMark").visible, 10000)
        compare(Store.greetings.greetings.count, 2)
        compare(Store.settings.announcements.holdMusicEnabled, true)
        compare(Store.settings.announcements.holdPauseSeconds, 7, "a pause for a spoken loop")
        compare(findChild(hold, "detail").text, "Bitte warten – beim Halten und Verbinden · aktiv: Wartemusik")
        compare(findChild(greetingRow(view, "Bitte warten – Mann 2"), "detail").text.split(" · ")[0], "Datei")

        // Playing a template stops a library preview.
        Harness.makePlayable(findChild(hold, "playButton").parent.file, 5)
        const libraryPlay = findChild(greetingRow(view, "Willkommen – Frau 1"), "playButton")
        Harness.makePlayable(Store.greetings.greetingUrl(Store.settings.announcements.immediate.greetingID), 5)
        click(view, libraryPlay)
        tryCompare(libraryPlay, "symbol", "stop.circle.fill")
        click(view, findChild(hold, "playButton"))
        tryCompare(findChild(hold, "playButton"), "symbol", "stop.circle.fill")
        compare(libraryPlay.symbol, "play.circle.fill")
    }

    function test_theModeNoticeFollowsTheCallMode() {
        const view = make()
        const notice = findChild(view, "modeNotice")
        verify(!notice.visible)
        for (const mode of ["iPhone", "demo"]) {
            Harness.phone.setMode(mode)
            verify(notice.visible, mode)
            verify(findChild(rule(view, "immediate"), "enabledSwitch").enabled)
        }
        Harness.phone.setMode("sip")
        verify(!notice.visible)
    }

    function test_theAddButtonsOpenTheirSheets() {
        const view = make()
        for (const [button, sheetName] of [["recordButton", "recordSheet"], ["speechButton", "speechSheet"]]) {
            click(view, findChild(view, button))
            const sheet = findChild(view, sheetName)
            tryCompare(sheet, "opened", true)
            waitForItemPolished(sheet.contentItem)
            mouseClick(findChild(sheet.contentItem, "cancelButton"))
            tryCompare(sheet, "visible", false)
        }
    }
}
