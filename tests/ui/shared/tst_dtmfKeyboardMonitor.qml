import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Testing

// Digits typed on the keyboard during a connected call go to the real controller as DTMF,
// before any focused control sees them; a text field keeps its digits, Ctrl never counts.
RzTestCase {
    name: "DTMFKeyboardMonitor"
    when: windowShown
    width: 400
    height: 300

    DTMFKeyboardMonitor {
        id: monitor
        connected: Phone.state === PhoneCallState.Kind.connected
        onDigitTyped: (digit) => Phone.sendDTMF(digit)
    }
    Button {
        id: button
        text: "Halten"
        focusPolicy: Qt.StrongFocus
    }
    TextField {
        id: field
        y: 60
        width: 200
    }

    function init() {
        Harness.phone.reset()
        field.text = ""
        button.forceActiveFocus()
    }

    function test_aDigitInAConnectedCallIsSentAsDTMF() {
        Harness.phone.setCall("connected", "0301234567")
        keyClick(Qt.Key_5, Qt.NoModifier)
        compare(Phone.dtmfTyped, "5")
        keyClick(Qt.Key_NumberSign)
        keyClick(Qt.Key_Asterisk, Qt.ShiftModifier)
        compare(Phone.dtmfTyped, "5#*")
    }

    function test_aFocusedTextFieldKeepsItsDigits() {
        Harness.phone.setCall("connected", "0301234567")
        field.forceActiveFocus()
        keyClick(Qt.Key_5)
        compare(field.text, "5")
        compare(Phone.dtmfTyped, "")
    }

    function test_ctrl5IsNeverCaptured() {
        Harness.phone.setCall("connected", "0301234567")
        keyClick(Qt.Key_5, Qt.ControlModifier)
        keyClick(Qt.Key_5, Qt.AltModifier)
        compare(Phone.dtmfTyped, "")
    }

    function test_withoutAConnectedCallTheKeyPassesOn() {
        for (const kind of ["ringing", "calling", "idle"]) {
            Harness.phone.setCall(kind, kind === "idle" ? "" : "0301234567")
            field.forceActiveFocus()
            field.text = ""
            keyClick(Qt.Key_5)
            compare(field.text, "5", kind)
            button.forceActiveFocus()
            keyClick(Qt.Key_5)
            compare(Phone.dtmfTyped, "", kind)
        }
    }

    function test_theMonitorIsInstalledOnlyWhileEnabled() {
        verify(monitor.installed)
        monitor.enabled = false
        verify(!monitor.installed)
        Harness.phone.setCall("connected", "0301234567")
        keyClick(Qt.Key_5)
        compare(Phone.dtmfTyped, "")
        monitor.enabled = true
        keyClick(Qt.Key_5)
        compare(Phone.dtmfTyped, "5")
    }
}
