import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Messages
import ReziziRiza.Shared
import ReziziRiza.Testing

// The messages page on the test instances: a voice message played and marked heard by a
// click on its play button, stopped again, ended by itself; the menu's entries by message;
// the e-mail and file manager hand-offs; the search; the empty state; leaving stops.
RzTestCase {
    id: testCase
    name: "MessagesView"
    width: 900
    height: 600
    when: windowShown

    Component {
        id: viewComponent
        MessagesView {}
    }

    function init() {
        Harness.phone.reset()
        FritzBox.useMessages = false
        Harness.clearVoiceMessages()
        Harness.setForwardEmail("")
        Harness.setMailResult("opened")
    }

    function make(search) {
        const view = createTemporaryObject(viewComponent, testCase, { width: 900, height: 600, search: search || "" })
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function rows(view) {
        const list = findChild(view, "messageList")
        list.forceLayout()
        const shown = []
        for (let i = 0; i < list.count; ++i)
            shown.push(list.itemAtIndex(i))
        return shown
    }
    function rowTitled(view, title) {
        const row = rows(view).find(r => r.title === title)
        verify(row !== undefined, "no row " + title)
        return row
    }
    function click(item) {
        verify(item.visible && item.enabled, item.objectName + " cannot be clicked")
        mouseClick(item, item.width / 2, item.height / 2)
    }
    function menuEntries(view, row) {
        const menu = findChild(view, "voiceMenu")
        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        tryCompare(menu, "opened", true)
        waitForItemPolished(menu.contentItem)
        const entries = {}
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i)
            if (item && item.text && item.visible)
                entries[item.text] = item.enabled
        }
        menu.close()
        tryCompare(menu, "opened", false)
        return entries
    }

    function test_aClickPlaysTheMessageAndMarksItHeardAndASecondClickStops() {
        const id = Harness.addVoiceMessage("030 1234", "Anna Müller", "", true)
        const view = make()
        const row = rowTitled(view, "Anna Müller")
        const play = findChild(row, "playButton")
        verify(findChild(row, "newMark").visible)
        compare(tipOf(play).text, "Abspielen")

        click(play)
        tryCompare(row, "playing", true)
        verify(Harness.playingFile().endsWith(".wav"))
        compare(Harness.isNew(id), false)
        tryCompare(findChild(row, "newMark"), "visible", false)
        compare(tipOf(play).text, "Stoppen")
        verify(findChild(row, "progress").visible)
        Harness.setPlayingPosition(4)
        tryCompare(findChild(row, "progress"), "value", 0.5)

        click(play)
        tryCompare(row, "playing", false)
        compare(Harness.playingFile(), "")
        verify(!findChild(row, "progress").visible)
    }

    // The tip over the play button: its own, or the shared one of the attached property.
    function tipOf(button) {
        return findChild(button, "playTip") || button.ToolTip.toolTip
    }

    // Clicked before its tip has shown, the button's tip then names what a click does now.
    function test_theTipShownAfterAQuickClickNamesTheStop() {
        Harness.addVoiceMessage("030 1234", "Anna Müller", "", false)
        const view = make()
        const row = rowTitled(view, "Anna Müller")
        const play = findChild(row, "playButton")
        mouseMove(play, play.width / 2, play.height / 2)
        tryVerify(() => play.hovered)
        mouseClick(play)
        tryCompare(row, "playing", true)
        const tip = tipOf(play)
        tryVerify(() => tip.visible, 3000, "the tip shows while the pointer stays")
        compare(tip.text, "Stoppen")
        mouseClick(play)
        tryCompare(row, "playing", false)
        tryCompare(tip, "text", "Abspielen")
        mouseMove(view, 1, 1)
    }

    function test_theEndOfTheRecordingReturnsTheRowToItsPlayButton() {
        Harness.addVoiceMessage("030 1234", "Anna Müller", "", false)
        const view = make()
        const row = rowTitled(view, "Anna Müller")
        click(findChild(row, "playButton"))
        tryCompare(row, "playing", true)
        Harness.finishPlaying()
        tryCompare(row, "playing", false)
        compare(findChild(view, "messagesPage").player.progress, 0)
    }

    function test_playingAnotherMessageStopsTheFirst() {
        Harness.addVoiceMessage("030 1", "Erste", "", true)
        Harness.addVoiceMessage("030 2", "Zweite", "", true)
        const view = make()
        const first = rowTitled(view, "Erste")
        const second = rowTitled(view, "Zweite")
        click(findChild(first, "playButton"))
        tryCompare(first, "playing", true)
        click(findChild(second, "playButton"))
        tryCompare(second, "playing", true)
        compare(first.playing, false)
    }

    function test_leavingThePageStopsPlayback() {
        Harness.addVoiceMessage("030 1234", "Anna Müller", "", true)
        const view = make()
        click(findChild(rowTitled(view, "Anna Müller"), "playButton"))
        tryVerify(() => Harness.playingFile() !== "")
        view.destroy()
        tryVerify(() => Harness.playingFile() === "", 2000, "still playing after the page went")
    }

    function test_menuEntriesFollowTheMessage_data() {
        return [
            { tag: "Unbekannt", number: "Unbekannt", name: "", transcript: "",
              expected: { "Zurückrufen": false, "Nummer kopieren": false, "In Text umschreiben": true } },
            { tag: "anonymous", number: "anonymous", name: "", transcript: "",
              expected: { "Zurückrufen": true, "Nummer kopieren": false, "In Text umschreiben": true } },
            { tag: "with transcript", number: "030 1234", name: "Anna", transcript: "Bitte zurückrufen",
              expected: { "Zurückrufen": true, "Nummer kopieren": true, "Text neu erkennen": true, "Text kopieren": true } },
        ]
    }
    function test_menuEntriesFollowTheMessage(data) {
        Harness.addVoiceMessage(data.number, data.name, data.transcript, true)
        const view = make()
        const row = rows(view)[0]
        const entries = menuEntries(view, row)
        for (const text in data.expected)
            compare(entries[text], data.expected[text], text)
        compare("Text kopieren" in entries, data.transcript !== "")
        compare(entries["Im Dateimanager zeigen"], true)
        compare(entries["Löschen"], true)
        compare(findChild(row, "callBackButton").enabled, data.number !== "Unbekannt")
    }

    function test_aMessageBeingTranscribedShowsTheSpinnerAndDisablesItsEntry() {
        const id = Harness.addVoiceMessage("030 1234", "Anna", "Alter Text", true)
        Harness.setTranscribing(id, true)
        const view = make()
        const row = rowTitled(view, "Anna")
        verify(findChild(row, "transcribing").visible)
        verify(!findChild(row, "transcript").visible)
        compare(menuEntries(view, row)["Text neu erkennen"], false)
        Harness.setTranscribing(id, false)
        tryCompare(findChild(row, "transcript"), "visible", true)
        compare(findChild(row, "transcript").text, "„Alter Text“")
    }

    function test_theMailGetsTheRecordingAndARefusedAddressIsNamedInTheAlert() {
        Harness.addVoiceMessage("030 1234", "A&B?", "", true)
        Harness.setForwardEmail("a@b.de?bcc=x@y.de")
        const view = make()
        click(findChild(rowTitled(view, "A&B?"), "emailButton"))
        const mails = Harness.mails()
        const mail = mails[mails.length - 1]
        compare(mail.recipient, "")
        verify(mail.subject.startsWith("Nachricht von A&B? – "))
        verify(mail.attachment.endsWith(".wav"))
        const alert = findChild(view, "alert")
        tryCompare(alert, "opened", true)
        compare(alert.message, "Die Weiterleitungsadresse „a@b.de?bcc=x@y.de“ enthält unzulässige Zeichen und wurde weggelassen.")
        alert.close()
        tryCompare(findChild(view, "messagesPage"), "boxError", "")
    }

    function test_withoutAMailProgramNothingIsShown() {
        Harness.addVoiceMessage("030 1234", "Anna", "", true)
        Harness.setMailResult("unavailable")
        const view = make()
        click(findChild(rowTitled(view, "Anna"), "emailButton"))
        compare(findChild(view, "messagesPage").boxError, "")
    }

    function test_deletingThePlayingMessageStopsItFirst() {
        Harness.addVoiceMessage("030 1234", "Anna", "", true)
        const view = make()
        const row = rowTitled(view, "Anna")
        click(findChild(row, "playButton"))
        tryVerify(() => Harness.playingFile() !== "")
        findChild(view, "messagesPage").deleteVoiceMessage(rows(view)[0].messageId)
        compare(Harness.playingFile(), "")
        compare(Harness.voiceMessageCount(), 0)
    }

    function test_theSearchFiltersAndAnEmptyListShowsTheEmptyState() {
        Harness.addVoiceMessage("030 1234", "Anna Müller", "", true)
        Harness.addVoiceMessage("0171 99", "Bernd", "Termin morgen", true)
        const view = make("termin")
        compare(rows(view).map(r => r.title), ["Bernd"])
        verify(!findChild(view, "emptyState").visible)
        view.search = "xyz"
        tryCompare(findChild(view, "emptyState"), "visible", true)
        view.search = ""
        compare(rows(view).length, 2)
    }
}
