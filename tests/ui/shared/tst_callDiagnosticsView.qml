import QtQuick
import ReziziRiza.Shared
import ReziziRiza.Testing

// The diagnostics panel on the real controller: without a call's media only its placeholder;
// with a snapshot the lines, their marks and the last eight SIP messages.
RzTestCase {
    name: "CallDiagnosticsView"

    CallDiagnosticsView {
        id: view
        width: 600
    }

    function rowCount(name) {
        return findChild(view, name).count
    }

    function test_idleOrWithoutAStreamShowsNoData() {
        Harness.phone.setCall("idle", "")
        verify(findChild(view, "noData").visible)
        compare(rowCount("rows"), 0)
        Harness.phone.setCall("connected", "0301234567")
        view.model.refresh()
        verify(findChild(view, "noData").visible, "a call whose RTP stream does not exist yet")
    }

    function test_linesFollowTheSnapshotAndTheControllersState() {
        Harness.phone.setRegistration("registered")
        Harness.phone.setCall("connected", "0301234567")
        Harness.fillSipLog(20)
        Harness.showDiagnostics(view.model, { jitterMs: 30.0, packetsIgnored: 4 })
        verify(!findChild(view, "noData").visible)
        const rows = view.model.rows
        compare(rows[0].label, "Anmeldung")
        verify(rows[0].ok)
        compare(rows[1].value, "verbunden")
        const jitter = rows.find(r => r.label === "Jitter / Puffer")
        compare(jitter.value, "30.0 ms / 3 Pakete")
        verify(!jitter.ok)
        compare(rows.find(r => r.label === "Pakete ignoriert").value, "4 (Typ ?)")
        compare(rowCount("rows"), rows.length)
        compare(rowCount("logLines"), 8)
        compare(view.model.logLines[7].summary, "200 OK · REGISTER 19")

        // A change the controller publishes shows at once, without waiting for the tick.
        Harness.phone.setHold(true)
        compare(view.model.rows[1].value, "gehalten (von dir)")
        Harness.phone.setCall("idle", "")
    }
}
