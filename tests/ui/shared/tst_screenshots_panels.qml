import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Testing

// The registration badge in every state, the SIP log sheet empty and full, the call
// diagnostics without and with data, and the permissions section.
ScreenshotTestCase {
    name: "PanelScreenshots"

    Pane {
        id: badges
        width: 520
        padding: 16

        ColumnLayout {
            width: parent.width
            spacing: 10
            RegistrationBadge { state: RegistrationState.Value.off; Layout.fillWidth: true }
            RegistrationBadge { state: RegistrationState.Value.registering; Layout.fillWidth: true }
            RegistrationBadge { state: RegistrationState.Value.registered; Layout.fillWidth: true }
            RegistrationBadge {
                state: RegistrationState.Value.failed
                message: "Die FRITZ!Box antwortet nicht. Ist der Computer im FRITZ!Box-Netz und die Adresse der FRITZ!Box richtig?"
                Layout.fillWidth: true
            }
        }
    }

    Pane {
        id: diagnosticsPane
        x: 540
        width: 620
        padding: 16
        visible: false

        CallDiagnosticsView {
            id: diagnostics
            width: parent.width
        }
    }

    Pane {
        id: permissionsPane
        x: 540
        width: 700
        padding: 16
        visible: false

        PermissionsSection {
            id: permissions
            width: parent.width
        }
    }

    Pane {
        id: audioPane
        x: 540
        width: 720
        padding: 16
        visible: false

        AudioControlsView {
            id: audioPanel
            width: parent.width
        }
    }

    Component {
        id: sheetComponent
        SIPLogView {}
    }

    function test_registrationBadges() {
        shoot(badges, "anmeldung")
    }

    function test_sipLogEmptyAndFull() {
        Harness.fillSipLog(0)
        shootMade(sheetComponent, "sip-protokoll-leer", sheet => {
            sheet.open()
            tryVerify(() => sheet.opened)
            return sheet.contentItem
        })
        Harness.fillSipLog(12)
        shootMade(sheetComponent, "sip-protokoll", sheet => {
            sheet.open()
            tryVerify(() => sheet.opened)
            tryCompare(sheet.log, "count", 12, 1500)
            const list = findChild(sheet.contentItem, "entries")
            waitForItemPolished(sheet.contentItem)
            list.itemAtIndex(1).expanded = true
            waitForItemPolished(list)
            return sheet.contentItem
        })
    }

    function test_callDiagnostics() {
        diagnosticsPane.visible = true
        Harness.phone.setCall("idle", "")
        diagnostics.model.refresh()
        waitForItemPolished(diagnostics)
        shoot(diagnosticsPane, "diagnose-ohne-daten")
        Harness.phone.setRegistration("registered")
        Harness.phone.setCall("connected", "0301234567")
        Harness.fillSipLog(12)
        Harness.showDiagnostics(diagnostics.model, { jitterMs: 31.5, packetsConcealed: 24, packetsIgnored: 2 })
        waitForItemPolished(diagnostics)
        shoot(diagnosticsPane, "diagnose")
        Harness.phone.setCall("idle", "")
        diagnosticsPane.visible = false
    }

    function test_permissions() {
        permissionsPane.visible = true
        Harness.setMicrophoneStatus(0)
        permissions.model.refreshMicrophone()
        Harness.phone.setRegistration("failed", "Zeitüberschreitung")
        waitForItemPolished(permissions)
        shoot(permissionsPane, "berechtigungen")
        permissionsPane.visible = false
    }

    function test_audioPanel() {
        audioPane.visible = true
        audioPanel.model.refreshDevices()
        Phone.audioSettings.processingMode = "automatic"
        waitForItemPolished(audioPanel)
        shoot(audioPane, "audio")
        Phone.audioSettings.processingMode = "manual"
        waitForItemPolished(audioPanel)
        shoot(audioPane, "audio-manuell")
        Phone.audioSettings.processingMode = "automatic"
        audioPane.visible = false
    }
}
