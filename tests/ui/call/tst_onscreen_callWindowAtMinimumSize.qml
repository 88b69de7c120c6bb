import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Shared
import ReziziRiza.Call
import ReziziRiza.Testing

// The call window at its minimum size in each state, with texts longer than usual: nothing
// may lie outside the window, and nothing but the view's own scrolling up and down may hide it.
RzTestCase {
    id: testCase
    name: "CallWindowAtMinimumSize"
    when: windowShown
    width: 200
    height: 200

    Component {
        id: callComponent
        CallWindow {}
    }

    function init() {
        Harness.phone.reset()
        Harness.clearStore()
    }
    function cleanup() {
        Harness.phone.reset()
    }

    function test_theCallWindowInEachState_data() {
        return [
            { tag: "ringing with the panel", kind: "ringing", panel: true },
            { tag: "outgoing, connected with the panel", kind: "connected", panel: true },
            { tag: "connected with a notice and the keypad", kind: "connected", panel: false, notice: true, keypad: true },
            { tag: "connected with Ton open", kind: "connected", panel: false, audio: true },
            { tag: "knocking and held", kind: "connected", panel: true, waiting: true },
        ]
    }
    function test_theCallWindowInEachState(data) {
        Harness.setQuickActions({ enabled: data.panel, startVisible: true, side: "right", sections: [
            { name: "Kunden und Lieferanten", actions: [ { alias: "Besetzt", kind: "reject" },
                                                        { alias: "Urlaub", kind: "hangUp" } ] },
            ] })
        Harness.phone.setCall(data.kind, "+49 30 1234 5678 9012", "Maximiliane-Theresa Schwarzenberg-Hohenlohe")
        if (data.notice)
            Harness.phone.setAudioNotice("Echounterdrückung eingeschränkt: WebRTC-Sprachverarbeitung ist mit dieser "
                                         + "Kombination nicht verfügbar.")
        if (data.waiting) {
            Harness.phone.setWaitingCaller("0171 5550101", "Erika Mustermann-Langenscheidt", true)
            Harness.phone.setHeldCall("0401234567", "Otto Normalverbraucher-Großmann", false, 75)
        }
        const window = createTemporaryObject(callComponent, testCase, { visible: true })
        verify(window !== null)
        if (data.keypad)
            window.view.showKeypad = true
        window.width = window.minimumWidth
        window.height = window.minimumHeight
        if (data.audio) {
            waitForRendering(window.contentItem)
            mouseClick(findChild(window.view, "audioButton"))
            tryCompare(findChild(window.view, "audioPopup"), "opened", true)
        }
        waitForRendering(window.contentItem)
        // Layouts settle over a few frames; what still lies outside after that is reported.
        for (let i = 0; i < 40 && WindowShape.outsideWindow(window).length > 0; ++i)
            wait(25)
        const outside = WindowShape.outsideWindow(window)
        verify(outside.length === 0, "at " + window.width + " × " + window.height + ":\n" + outside.join("\n"))
    }

}
