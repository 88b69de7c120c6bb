import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Shared
import ReziziRiza.Call
import ReziziRiza.Testing

// The quick-action panel on the real controller and store: its title and buttons by the
// call's situation, the shortcut numbers and Strg+1 … Strg+9, folding a section (stored), a
// section without buttons, incomplete buttons and the controller's refusal.
RzTestCase {
    id: testCase
    name: "QuickActionPanel"
    when: windowShown
    width: 1000
    height: 700

    Component {
        id: panelComponent
        QuickActionPanel {
            width: 900
            height: 600
        }
    }

    function initTestCase() {
        Harness.addGreeting("Bin gleich zurück")
    }
    function init() {
        Harness.phone.reset()
    }

    function make() {
        const panel = createTemporaryObject(panelComponent, testCase)
        verify(panel !== null)
        waitForRendering(panel)
        return panel
    }

    function find(item, name) {
        const found = findChild(item, name)
        verify(found !== null, name)
        return found
    }

    function tenButtons() {
        const many = []
        for (let i = 1; i <= 4; ++i)
            many.push({ alias: "A" + i, kind: "reject" })
        const more = []
        for (let i = 1; i <= 6; ++i)
            more.push({ alias: "B" + i, kind: "reject" })
        return [ { name: "Erste", actions: many }, { name: "Zweite", actions: more } ]
    }

    function test_aCompleteButtonRunsByItsShortcut() {
        Harness.setQuickActions({ enabled: true, sections: [ { name: "S", actions: [ { alias: "Besetzt", kind: "reject" } ] } ] })
        Harness.phone.setCall("ringing", "0301112222")
        make()
        keyClick(Qt.Key_1, Qt.ControlModifier)
        compare(Phone.state, PhoneCallState.Kind.idle)
    }

    function test_tenVisibleButtonsNineNumbersAndFoldingPassesThemOn() {
        Harness.setQuickActions({ enabled: true, sections: tenButtons() })
        Harness.phone.setCall("ringing", "0301112222")
        const panel = make()
        compare(find(panel, "quickPanelTitle").text, "Aktionstasten")
        compare(find(find(panel, "action-A1"), "shortcut").text, "Strg+1")
        compare(find(find(panel, "action-B5"), "shortcut").text, "Strg+9")
        compare(find(find(panel, "action-B6"), "shortcut").visible, false)

        mouseClick(find(find(panel, "section-Erste"), "sectionHeader"))
        verify(Harness.sectionCollapsed(0))
        compare(findChild(panel, "action-A1"), null)
        tryCompare(find(find(panel, "action-B1"), "shortcut"), "text", "Strg+1")
        compare(find(find(panel, "action-B6"), "shortcut").text, "Strg+6")
        // The columns are made anew: click once they are laid out.
        waitForRendering(panel)
        mouseClick(find(find(panel, "section-Erste"), "sectionHeader"))
        verify(!Harness.sectionCollapsed(0))
    }

    function test_aKnockingCallerChangesTitleButtonsAndLooks() {
        Harness.setQuickActions({ enabled: true, sections: [ { name: "S", actions: [
            { alias: "Durch", kind: "ringThrough", greeting: true },
            { alias: "Nur im Gespräch", kind: "reject", waiting: false },
            { alias: "Weg", kind: "reject" } ] } ] })
        Harness.phone.setCall("connected", "0301112222")
        const panel = make()
        compare(find(panel, "quickPanelTitle").text, "Aktionen im Gespräch")
        compare(find(find(panel, "action-Weg"), "caption").text, "Auflegen")
        compare(find(panel, "sectionCount").text, "3")
        Harness.phone.setWaitingCaller("0171 5550101")
        compare(find(panel, "quickPanelTitle").text, "Aktionen für den Anklopfer")
        compare(findChild(panel, "action-Nur im Gespräch"), null)
        compare(find(panel, "sectionCount").text, "2")
        const through = find(panel, "action-Durch")
        compare(find(through, "caption").text, "Ansage + Anrufbeantworter")
        compare(through.ToolTip.text, "Ansage abspielen, dann Anrufbeantworter")
        compare(find(find(panel, "action-Weg"), "caption").text, "Ablehnen")
    }

    function test_aSectionWithoutButtonsHereSaysSo() {
        Harness.setQuickActions({ enabled: true, sections: [ { name: "Leer", actions: [
            { alias: "Nur klingelnd", kind: "reject", inCall: false, waiting: false } ] } ] })
        Harness.phone.setCall("connected", "0301112222")
        const panel = make()
        compare(find(panel, "sectionCount").text, "0")
        compare(find(panel, "noButtons").visible, true)
    }

    function test_incompleteButtonsAreDisabledWithTheirReason() {
        Harness.setQuickActions({ enabled: true, sections: [ { name: "S", actions: [
            { alias: "   ", kind: "reject" }, { alias: "Zentrale", kind: "forward", forward: "1" } ] } ] })
        Harness.phone.setCall("ringing", "0301112222")
        const panel = make()
        const blank = find(panel, "action-   ")
        compare(blank.enabled, false)
        verify(find(blank, "caption").text !== "Ablehnen")
        compare(blank.ToolTip.text, find(blank, "caption").text)
        compare(find(panel, "action-Zentrale").enabled, false)
        // A shortcut never presses a disabled button.
        keyClick(Qt.Key_1, Qt.ControlModifier)
        compare(Phone.state, PhoneCallState.Kind.ringing)
        compare(find(panel, "quickPanelMessage").visible, false)
    }

    function test_theControllersRefusalShowsUnderTheSections() {
        Harness.setQuickActions({ enabled: true, sections: [ { name: "S", actions: [
            { alias: "Mailbox", kind: "record", greeting: true } ] } ] })
        Harness.phone.setMode("demo")
        Harness.phone.setCall("ringing", "0301112222")
        const panel = make()
        verify(find(panel, "action-Mailbox").enabled)
        keyClick(Qt.Key_1, Qt.ControlModifier)
        const message = find(panel, "quickPanelMessage")
        tryCompare(message, "visible", true)
        verify(message.text.length > 0)
        compare(Phone.state, PhoneCallState.Kind.ringing)
    }

    function test_aRejectButtonEndsTheRingingCall() {
        Harness.setQuickActions({ enabled: true, sections: [ { name: "S", actions: [ { alias: "Besetzt", kind: "reject" } ] } ] })
        Harness.phone.setCall("ringing", "0301112222")
        const panel = make()
        mouseClick(find(panel, "action-Besetzt"))
        compare(Phone.state, PhoneCallState.Kind.idle)
        compare(find(panel, "quickPanelMessage").visible, false)
    }
}
