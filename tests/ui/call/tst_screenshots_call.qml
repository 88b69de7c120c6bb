import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Call
import ReziziRiza.Testing

// The call window's states with the presentation's sample data at 1280 × 800: ringing with
// and without an announcement, connected with HD and VIP, held and muted, a knocking caller,
// a held call, the keypad, the sound popup, the quick-action panel on each side, the sheet;
// and the real call window, as the window manager shows it, in each state at 1280 × 800 and
// at 360 × 700 (or its minimum size where that is larger).
ScreenshotTestCase {
    id: testCase
    name: "CallScreenshots"

    Component {
        id: viewComponent
        ActiveCallView {
            width: 1280
            height: 800
        }
    }
    Component {
        id: windowComponent
        CallWindow {}
    }
    Component {
        id: sheetComponent
        Rectangle {
            width: 1280
            height: 800
            color: palette.window
            CallHost {}
        }
    }

    readonly property var sections: [
        { name: "Kunden", actions: [
            { alias: "Mailbox", kind: "record", greeting: true },
            { alias: "Später", kind: "hangUp", greeting: true },
            { alias: "Durchstellen", kind: "ringThrough", greeting: true } ] },
        { name: "Büro", actions: [
            { alias: "An Zentrale", kind: "forward", forward: "030 1234567" },
            { alias: "Besetzt", kind: "reject" },
            { alias: "", kind: "record" } ] },
        { name: "Privat", collapsed: true, actions: [ { alias: "Familie", kind: "reject" } ] },
    ]

    function init() {
        Harness.phone.reset()
        Harness.phone.setRegistration("registered")
        Harness.setQuickActions({ enabled: false, sections: [] })
        Harness.setNow(new Date(2026, 11, 16, 10, 0, 0))
        CallWindowController.separateWindow = true
    }
    function cleanup() {
        Harness.phone.reset()
    }

    function shootView(name, prepare) {
        shootMade(viewComponent, name, (view) => {
            if (prepare)
                prepare(view)
            waitForItemPolished(findChild(view, "callContent"))
            waitForItemPolished(findChild(view, "callLayout"))
            return view
        })
    }

    function test_ringing() {
        Harness.phone.setCall("ringing", "+49 30 23125499", "Erika Mustermann")
        shootView("klingelt")
        Harness.phone.setAnnouncement("record", "Ansage läuft – danach Anrufbeantworter", "Außerhalb der Geschäftszeiten")
        shootView("klingelt-ansage")
    }

    function test_connected() {
        Harness.phone.setCall("connected", "+49 30 23125499", "Erika Mustermann")
        Harness.phone.setHDCall(true)
        Harness.phone.setVIP(true)
        Harness.setNow(new Date(2026, 11, 16, 10, 2, 17))
        shootView("verbunden-hd-vip")
        Harness.phone.setHold(true)
        Harness.phone.setMuted(true)
        shootView("gehalten-stumm")
    }

    function test_cards() {
        Harness.phone.setCall("connected", "+49 30 23125499", "Erika Mustermann")
        Harness.phone.setWaitingCaller("0171 5550101", "Max Beispiel", true)
        shootView("anklopfen")
        Harness.phone.clearWaitingCaller()
        Harness.phone.setHeldCall("0171 5550101", "Max Beispiel", false, 95)
        shootView("gehaltenes-gespraech")
    }

    function test_keypadAndSound() {
        Harness.phone.setCall("connected", "+49 30 23125499", "Erika Mustermann")
        Harness.phone.setDtmfTyped("1234#")
        shootView("tastenfeld", (view) => { view.showKeypad = true })
        shootView("ton", (view) => {
            view.showAudioControls = true
            const popup = findChild(view, "audioPopup")
            tryCompare(popup, "opened", true)
            waitForItemPolished(popup.contentItem)
        })
    }

    function test_panelSides() {
        for (const side of ["left", "right", "bottom"]) {
            Harness.setQuickActions({ enabled: true, side: side, sections: testCase.sections })
            Harness.phone.setCall("ringing", "+49 30 23125499", "Erika Mustermann")
            shootView("aktionen-" + side)
        }
    }

    function test_sheet() {
        CallWindowController.separateWindow = false
        Harness.phone.setCall("connected", "+49 30 23125499", "Erika Mustermann")
        shootMade(sheetComponent, "sheet", (frame) => {
            const sheet = findChild(frame, "callSheet")
            tryCompare(sheet, "opened", true)
            waitForItemPolished(sheet.contentItem)
            return frame
        })
        CallWindowController.separateWindow = true
    }

    function test_theCallWindowInEachState_data() {
        return [
            { tag: "klingelt-mit-aktionen", kind: "ringing", panel: true },
            { tag: "verbunden-mit-aktionen", kind: "connected", panel: true },
            { tag: "mit-hinweis", kind: "connected",
              notice: "Echounterdrückung eingeschränkt: WebRTC-Sprachverarbeitung ist mit dieser Kombination "
                      + "nicht verfügbar." },
            { tag: "mit-tastenfeld", kind: "connected", keypad: true },
            { tag: "mit-ton", kind: "connected", audio: true },
        ]
    }
    function test_theCallWindowInEachState(data) {
        Harness.setQuickActions({ enabled: !!data.panel, startVisible: true, side: "right", sections: testCase.sections })
        Harness.phone.setCall(data.kind, "+49 30 23125499", "Erika Mustermann")
        Harness.setNow(new Date(2026, 11, 16, 10, 2, 17))
        if (data.notice)
            Harness.phone.setAudioNotice(data.notice)
        for (const size of [{ width: 1280, height: 800 }, { width: 360, height: 700 }]) {
            for (const appearance of ["light", "dark"]) {
                Harness.appearance = appearance
                const window = createTemporaryObject(windowComponent, testCase, { visible: true })
                verify(window !== null)
                // The window's palette, as the program gives it to every window it makes.
                Harness.appearance = appearance
                if (data.keypad)
                    window.view.showKeypad = true
                waitForRendering(window.contentItem)
                window.width = Math.max(size.width, window.minimumWidth)
                window.height = Math.max(size.height, window.minimumHeight)
                if (data.audio) {
                    waitForRendering(window.contentItem)
                    mouseClick(findChild(window.view, "audioButton"))
                    tryCompare(findChild(window.view, "audioPopup"), "opened", true)
                }
                waitForRendering(window.contentItem)
                wait(50)
                const name = "fenster-" + size.width + "x" + size.height + "-" + data.tag
                verify(Harness.screenshotWindow(window, name), name + " (" + appearance + ")")
                window.destroy()
                wait(0)
            }
        }
        Harness.appearance = "light"
    }
}
