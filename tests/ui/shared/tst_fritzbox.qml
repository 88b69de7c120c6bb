import QtQuick
import QtTest
import ReziziRiza.Shared
import ReziziRiza.Testing

// The router sync as views reach it: settings written from QML, the lists as models, and the
// operations answering through signals keyed by the message id.
RzTestCase {
    name: "FritzBox"

    SignalSpy {
        id: tested
        target: FritzBox
        signalName: "connectionTested"
    }

    SignalSpy {
        id: failed
        target: FritzBox
        signalName: "audioFileFailed"
    }

    Repeater {
        id: callRows
        model: FritzBox.calls
        delegate: Item {
            required property string title
            required property string direction
        }
    }

    function test_settingsAreWrittenFromQml() {
        compare(FritzBox.enabled, false)
        FritzBox.host = " 192.168.178.1 "
        compare(FritzBox.effectiveHost, "192.168.178.1")
        FritzBox.intervalMinutes = 5
        compare(JSON.parse(Harness.preferencesText()).fritzInterval, 5)
        FritzBox.useCallList = false
        compare(FritzBox.calls.count, 0)
        compare(callRows.count, 0)
        FritzBox.useCallList = true
        FritzBox.host = ""
        compare(FritzBox.effectiveHost, "fritz.box")
    }

    function test_stateThatIsNotSetIsVisible() {
        compare(FritzBox.hasLastSync, false)
        compare(FritzBox.hasLastError, false)
        compare(FritzBox.lastError, "")
        compare(FritzBox.isSyncing, false)
        compare(FritzBox.loadingMessageIDs.length, 0)
        compare(FritzBox.messages.count, 0)
        compare(FritzBox.messages.indexOfId("0-1"), -1)
    }

    function test_operationsAnswerThroughSignals() {
        FritzBox.password = ""
        FritzBox.testConnection()
        tryCompare(tested, "count", 1)
        compare(tested.signalArguments[0][0], "Bitte das Kennwort des FRITZ!Box-Benutzers eintragen.")
        FritzBox.audioFile("3-7")
        tryCompare(failed, "count", 1)
        compare(failed.signalArguments[0][0], "3-7")
    }
}
