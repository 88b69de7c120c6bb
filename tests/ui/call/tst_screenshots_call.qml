import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Call
import ReziziRiza.Testing

// The call window's states with the presentation's sample data at 1280 × 800: ringing with
// and without an announcement, connected with HD and VIP, held and muted, a knocking caller,
// a held call, the keypad, the sound popup, the quick-action panel on each side, the sheet.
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
}
