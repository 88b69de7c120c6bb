import QtQuick
import QtQuick.Controls
import ReziziRiza.Messages
import ReziziRiza.Shared
import ReziziRiza.Testing

// The messages page with the presentation's sample messages at 1280 × 800: the page with both
// sections, a row playing, a row being transcribed, the alert of a refused forwarding address,
// a router message playing, the router's error line, the router's delete confirmation, and
// the empty page.
ScreenshotTestCase {
    id: testCase
    name: "MessagesScreenshots"

    // The page on the window's background, as the main window shows it.
    Component {
        id: viewComponent
        Page {
            property alias search: messages.search
            width: 1280
            height: 800
            background: Rectangle { color: palette.window }
            MessagesView {
                id: messages
                anchors.fill: parent
            }
        }
    }

    function make() {
        const view = createTemporaryObject(viewComponent, testCase)
        waitForRendering(view)
        return view
    }

    function test_page() {
        verify(Harness.playableMessages().length > 0, "no sample messages")
        const view = make()
        shoot(view, "nachrichten")
    }

    function test_playingRow() {
        const ids = Harness.playableMessages()
        const view = make()
        const page = findChild(view, "messagesPage")
        page.play(ids[0])
        tryVerify(() => page.player.playingUrl.toString() !== "")
        Harness.setPlayingPosition(3)
        tryVerify(() => page.player.progress > 0.3)
        shoot(view, "nachricht-spielt")
        page.player.stop()
    }

    function test_transcribingRow() {
        const ids = Harness.playableMessages()
        Harness.setTranscribing(ids[1], true)
        const view = make()
        shoot(view, "nachricht-texterkennung")
        Harness.setTranscribing(ids[1], false)
    }

    function test_refusedAddress() {
        const ids = Harness.playableMessages()
        Harness.setForwardEmail("-büro@example.org")
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            const view = make()
            findChild(view, "messagesPage").email(ids[0])
            tryCompare(findChild(view, "alert"), "opened", true)
            waitForItemPolished(findChild(view, "alert").contentItem)
            wait(30)
            verify(Harness.screenshot(view, "hinweis-adresse"))
            findChild(view, "alert").close()
            view.destroy()
            wait(0)
        }
        Harness.appearance = "light"
        Harness.setForwardEmail("")
    }

    function test_playingRouterRow() {
        const id = FritzBox.messages.get(0).id
        verify(Harness.cacheRecording(id))
        const view = make()
        const page = findChild(view, "messagesPage")
        page.playBox(id)
        tryCompare(page, "boxPlayingId", id)
        tryVerify(() => page.player.playingUrl.toString() !== "")
        Harness.setPlayingPosition(7)
        tryVerify(() => page.player.progress > 0.3)
        shoot(view, "fritzbox-spielt")
        page.player.stop()
    }

    // A search that keeps voice messages (by their text) and none of the router's, after a
    // failed sync.
    function test_routerErrorLine() {
        Harness.setRouterError("Anrufbeantworter: Die FRITZ!Box hat die Anfrage abgelehnt (Fehler 501).")
        const view = make()
        view.search = "Guten Tag"
        tryCompare(findChild(view, "boxEmptyLine"), "visible", true)
        shoot(view, "fritzbox-fehler")
        Harness.setRouterError("")
    }

    function test_deleteConfirmation() {
        const id = FritzBox.messages.get(1).id
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            const view = make()
            const confirmation = findChild(view, "deleteConfirmation")
            findChild(view, "messagesPage").askDeleteBox(id)
            tryCompare(confirmation, "opened", true)
            waitForItemPolished(confirmation.contentItem)
            wait(30)
            verify(Harness.screenshot(view, "fritzbox-loeschen"))
            confirmation.reject()
            tryCompare(confirmation, "opened", false)
            view.destroy()
            wait(0)
        }
        Harness.appearance = "light"
        compare(FritzBox.messages.count, 2)
    }

    // Nothing found is the same empty page as no messages at all; without the router's
    // section, as it only shows then.
    function test_empty() {
        FritzBox.useMessages = false
        const view = make()
        view.search = "nichts dergleichen"
        tryCompare(findChild(view, "emptyState"), "visible", true)
        shoot(view, "leer")
        FritzBox.useMessages = true
        Harness.showcaseRouterMessages()
    }
}
