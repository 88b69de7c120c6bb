import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Overview
import QtTest
import ReziziRiza.Testing

// The tray panel on the real controller: each control per state and what it set off, in
// order (Harness.log: "Fenster" when the main window came forward, the call's state, the
// section asked for); rows disabled while a call exists or for "Unbekannt"; the notices.
RzTestCase {
    name: "MenuBarView"
    when: windowShown
    width: 400
    height: 900

    MenuBarView {
        id: panel
    }

    SignalSpy {
        id: quit
        target: panel
        signalName: "quitRequested"
    }

    // Clicks an item once every layout above it has placed it.
    function click(target) {
        for (let p = target; p; p = p.parent)
            waitForItemPolished(p)
        mouseClick(target)
    }

    function item(name) {
        return findChild(panel, name)
    }

    function init() {
        Harness.phone.reset()
        Harness.phone.setMode("demo")
        Harness.setCalls([])
        Harness.setContacts([])
        Harness.setNewMessages(0, 0)
        Harness.markHistorySeen(0)
        Harness.clearLog()
        item("quickField").text = ""
        quit.clear()
    }

    function test_controlsPerState_data() {
        return [
            { tag: "Annehmen", call: "ringing", control: "answer", log: ["Fenster", "Zustand connected"] },
            { tag: "Ablehnen", call: "ringing", control: "reject", log: ["Zustand idle"] },
            { tag: "Auflegen", call: "connected", control: "hangUp", log: ["Zustand idle"] },
            { tag: "Anzeigen", call: "connected", control: "showCall", log: ["Fenster"] },
            { tag: "Wechseln", call: "connected", held: true, control: "swapCalls", log: [] },
            { tag: "Anklopfen annehmen", call: "connected", waiting: true, control: "acceptWaiting", log: ["Fenster"] },
        ]
    }
    function test_controlsPerState(data) {
        Harness.phone.setMode("sip")
        Harness.phone.setCall(data.call, "030 123", "Anna Berg")
        if (data.held)
            Harness.phone.setHeldCall("030 555", "Bernd")
        if (data.waiting)
            Harness.phone.setWaitingCaller("030 666", "")
        verify(item("activeCall").visible)
        compare(item("caller").text, "Anna Berg")
        // The caller's name can be selected and copied like any text.
        verify(item("caller").selectByMouse && item("caller").readOnly)
        Harness.clearLog()
        const control = item(data.control)
        verify(control.visible, data.control)
        click(control)
        compare(Harness.log(), data.log)
        Harness.phone.reset()
    }

    function test_partiesAndTheAnswerTitle() {
        Harness.phone.setCall("connected", "030 123")
        Harness.phone.setWaitingCaller("030 666", "")
        Harness.phone.setHeldCall("030 555", "Bernd")
        compare(findChild(item("waitingRow"), "").parent !== null, true)
        verify(item("waitingRow").visible)
        verify(item("heldRow").visible)
        compare(panel.model.waitingTitle, "Anklopfen: 030 666")
        compare(panel.model.heldTitle, "Gehalten: Bernd")
        Harness.phone.reset()
        Harness.phone.setCall("ringing", "030 123")
        compare(item("answer").contentItem.text, "Annehmen")
        Harness.phone.setAnnouncement("record", "Ansage läuft")
        compare(item("answer").contentItem.text, "Übernehmen")
    }

    function test_rowsAndTheQuickDial() {
        Harness.setContacts([{ first: "Neue", last: "Firma", phone: "030 200", favorite: true }])
        Harness.setCalls([
            { number: "030 200", direction: "outgoing", minutesAgo: 1, name: "Alter Name" },
            { number: "Unbekannt", direction: "missed", minutesAgo: 2 },
        ])
        const recent = item("recentRows")
        compare(recent.count, 2)
        compare(recent.itemAt(0).title, "Neue Firma", "the contact's current name")
        verify(recent.itemAt(1).missed)
        verify(!recent.itemAt(1).enabled, "Unbekannt is never dialled")
        verify(recent.itemAt(0).enabled)
        click(recent.itemAt(0))
        compare(Harness.log(), ["Fenster", "Zustand calling"])
        verify(!recent.itemAt(0).enabled, "no row while a call exists")
        verify(!item("favoriteRows").itemAt(0).enabled)
        verify(!item("quickDialButton").enabled)
        Phone.hangUp()

        Harness.clearLog()
        const field = item("quickField")
        field.text = " \t "
        verify(!item("quickDialButton").enabled)
        field.text = "  030 300  "
        click(item("quickDialButton"))
        compare(Harness.log(), ["Fenster", "Zustand calling"])
        compare(Phone.stateNumber, "030 300")
        compare(field.text, "")
        Phone.hangUp()
    }

    function test_noticesAndFooter() {
        Harness.setCalls([
            { number: "030 1", direction: "missed", minutesAgo: 2 },
            { number: "030 2", direction: "missed", minutesAgo: 3 },
        ])
        Harness.markHistorySeen(60)
        Harness.setNewMessages(0, 1)
        compare(item("missedNotice").contentItem.text, "2 verpasste Anrufe")
        verify(!item("messagesNotice").visible, "the router's messages are no notice")
        Harness.setNewMessages(1, 1)
        compare(item("messagesNotice").contentItem.text, "1 neue Nachricht")
        Harness.clearLog()
        click(item("missedNotice"))
        click(item("messagesNotice"))
        click(item("openSettings"))
        click(item("openWindow"))
        compare(Harness.log(), ["Fenster", "Bereich history", "Fenster", "Bereich messages", "Fenster", "Bereich settings", "Fenster"])
        click(item("quit"))
        compare(quit.count, 1)
    }

    function test_theHeaderByMode() {
        Harness.phone.setMode("sip")
        verify(item("registration").visible)
        verify(!item("modeTitle").visible)
        Harness.phone.setMode("iPhone")
        verify(!item("registration").visible)
        compare(item("modeTitle").text, "Handy (über tel:-Programm)")
        Harness.phone.setMode("demo")
        compare(item("modeTitle").text, "Demo-Modus (nur Simulation)")
    }
}
