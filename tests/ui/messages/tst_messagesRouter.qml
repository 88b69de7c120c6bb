import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Messages
import ReziziRiza.Shared
import ReziziRiza.Testing

// The router's section of the messages page, clicked, against the real router sync and a
// router of our own: a download shows its spinner, then plays and is marked heard; a second
// press stops without asking the router; a failed download only raises "Hinweis"; deleting
// the playing message through the confirmation stops it first; voice and router playback stop
// each other; the line in place of an empty list; only the rows in sight are made.
RzTestCase {
    id: testCase
    name: "MessagesRouter"
    width: 900
    height: 600
    when: windowShown

    Component {
        id: viewComponent
        MessagesView {}
    }

    function init() {
        Harness.phone.reset()
        Harness.clearVoiceMessages()
        Harness.clearRouterCache()
        Harness.setDownloads("ok")
        Harness.setRouterFails(false)
        FritzBox.useMessages = true
        Harness.serveBoxMessages([
            { index: 2, number: "030 1111", name: "Anna Berger", isNew: true },
            { index: 1, number: "0171 2222", name: "Bernd Kaiser", isNew: true },
        ])
        verify(Harness.syncRouter(), "the router was not read")
        compare(FritzBox.messages.count, 2)
        Harness.forgetRouterRequests()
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
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            if (row)
                shown.push(row)
        }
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
    function playButton(row) {
        return findChild(row, "playButton")
    }

    function test_aDownloadShowsItsSpinnerThenPlaysAndTheMessageIsHeard() {
        Harness.setDownloads("slow")
        const view = make()
        const row = rowTitled(view, "Anna Berger")
        compare(row.objectName, "boxRow")
        verify(findChild(row, "newMark").visible)

        click(playButton(row))
        tryCompare(row, "loading", true)
        verify(!playButton(row).enabled)
        tryCompare(row, "playing", true, 8000)
        verify(playButton(row).enabled)
        compare(findChild(playButton(row), "playTip").text, "Stoppen")
        verify(Harness.playingFile().endsWith(".wav"), Harness.playingFile())
        verify(findChild(row, "progress").visible)
        tryVerify(() => Harness.heardMarks() === 1, 5000, "no heard mark")
        compare(Harness.downloads(), 1)

        // A second press stops it; the router is asked nothing more.
        click(playButton(row))
        tryCompare(row, "playing", false)
        compare(Harness.playingFile(), "")
        wait(100)
        compare(Harness.downloads(), 1)
        compare(Harness.heardMarks(), 1)

        // Cached now: it plays again without a download or a spinner.
        click(playButton(row))
        verify(!row.loading)
        tryCompare(row, "playing", true)
        compare(Harness.downloads(), 1)
    }

    function test_aFailedDownloadRaisesTheAlertAndNothingElseChanges() {
        Harness.addVoiceMessage("030 9999", "Carla Voss", "", false)
        const view = make()
        const voice = rowTitled(view, "Carla Voss")
        click(playButton(voice))
        tryCompare(voice, "playing", true)

        Harness.setDownloads("fail")
        const box = rowTitled(view, "Bernd Kaiser")
        click(playButton(box))
        const alert = findChild(view, "alert")
        tryCompare(alert, "opened", true, 8000)
        compare(alert.title, "Hinweis")
        verify(alert.message !== "")
        verify(voice.playing, "the voice message stopped")
        verify(!box.playing && !box.loading)
        verify(findChild(box, "newMark").visible)
        compare(Harness.heardMarks(), 0)

        waitForItemPolished(alert.contentItem)
        click(findChild(alert.footer, "alertOK"))
        tryCompare(alert, "opened", false)
        compare(findChild(view, "messagesPage").boxError, "")
        verify(voice.playing)
    }

    function test_deletingThePlayingMessageThroughTheConfirmationStopsItFirst() {
        const view = make()
        const row = rowTitled(view, "Bernd Kaiser")
        click(playButton(row))
        tryCompare(row, "playing", true, 8000)

        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        const menu = findChild(view, "boxMenu")
        tryCompare(menu, "opened", true)
        waitForItemPolished(menu.contentItem)
        click(findChild(view, "boxMenuDelete"))
        const confirmation = findChild(view, "deleteConfirmation")
        tryCompare(confirmation, "opened", true)
        compare(confirmation.title, "Nachricht in der FRITZ!Box löschen?")
        waitForItemPolished(confirmation.contentItem)
        click(findChild(confirmation.footer, "confirmationConfirm"))

        tryVerify(() => Harness.deletions() === 1, 5000, "no delete")
        verify(!Harness.playedWhenDeleted(), "still playing when the router was asked")
        compare(Harness.playingFile(), "")
        tryCompare(confirmation, "opened", false)
        // The sync after the delete takes the message off the list.
        tryVerify(() => FritzBox.messages.count === 1, 8000)
        compare(rows(view).map(r => r.title), ["Anna Berger"])
    }

    function test_voiceAndRouterPlaybackStopEachOther() {
        Harness.addVoiceMessage("030 9999", "Carla Voss", "", false)
        const view = make()
        const voice = rowTitled(view, "Carla Voss")
        const box = rowTitled(view, "Anna Berger")
        click(playButton(box))
        tryCompare(box, "playing", true, 8000)
        click(playButton(voice))
        tryCompare(voice, "playing", true)
        compare(box.playing, false)
        compare(findChild(view, "messagesPage").boxPlayingId, "")
        click(playButton(box))
        tryCompare(box, "playing", true)
        compare(voice.playing, false)
    }

    function test_theLineInPlaceOfAnEmptyRouterList_data() {
        return [
            { tag: "no messages", messages: false, fails: false, text: "Keine Nachrichten auf dem FRITZ!Box-Anrufbeantworter." },
            { tag: "the router failed", messages: true, fails: true, text: "" },
        ]
    }
    function test_theLineInPlaceOfAnEmptyRouterList(data) {
        if (!data.messages)
            Harness.serveBoxMessages([])
        Harness.setRouterFails(data.fails)
        verify(Harness.syncRouter())
        Harness.addVoiceMessage("030 9999", "Carla Voss", "", false)
        // A search that keeps the voice message and none of the router's.
        const view = make("Carla")
        const line = findChild(view, "boxEmptyLine")
        tryCompare(line, "visible", true)
        if (data.fails) {
            verify(FritzBox.hasLastError)
            compare(line.text, FritzBox.lastError)
        } else {
            compare(line.text, data.text)
        }
        compare(rows(view).map(r => r.title), ["Carla Voss"])
        verify(!findChild(view, "emptyState").visible)
        // Found again, the rows carry the header and the line goes.
        if (data.messages) {
            view.search = ""
            tryCompare(line, "visible", false)
            verify(rows(view).some(r => r.objectName === "boxRow"))
        }
    }

    function test_onlyTheRowsInSightAreMade() {
        Harness.serveManyBoxMessages(1000)
        verify(Harness.syncRouter())
        compare(FritzBox.messages.count, 1000)
        const view = make()
        const list = findChild(view, "messageList")
        compare(list.count, 1000)
        let made = 0
        for (let i = 0; i < list.contentItem.children.length; ++i)
            made += list.contentItem.children[i].objectName === "boxRow" ? 1 : 0
        verify(made > 0 && made < 60, made + " rows made")
        list.positionViewAtEnd()
        waitForRendering(view)
        const last = list.itemAtIndex(999)
        verify(last !== null)
        compare(last.title, "Anrufer 1000")
    }
}
