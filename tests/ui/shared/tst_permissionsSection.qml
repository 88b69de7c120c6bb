import QtQuick
import ReziziRiza.Shared
import ReziziRiza.Testing

// The permissions section over the microphone's state, the contact switches, the
// registration and whether the keychain holds the password; its buttons start the desktop's
// settings programs with their argument lists.
RzTestCase {
    name: "PermissionsSection"
    when: windowShown
    width: 700
    height: 600

    PermissionsSection {
        id: section
        width: 680
    }

    function row(key) {
        return section.model.rows.find(r => r.key === key)
    }

    function click(key) {
        const item = findChild(section, "row-" + key)
        mouseClick(findChild(item, "button"))
    }

    function test_microphoneRows_data() {
        return [
            { tag: "never asked", status: 0, text: "noch nicht gefragt", ok: false, button: "Erlauben …" },
            { tag: "restricted", status: 1, text: "gesperrt", ok: false, button: "Einstellungen öffnen" },
            { tag: "denied", status: 2, text: "VERWEIGERT", ok: false, button: "Einstellungen öffnen" },
            { tag: "allowed", status: 3, text: "erlaubt", ok: true, button: "Einstellungen öffnen" }
        ]
    }

    function test_microphoneRows(data) {
        Harness.setMicrophoneStatus(data.status)
        section.model.refreshMicrophone()
        compare(row("microphone").status, data.text)
        compare(row("microphone").ok, data.ok)
        compare(row("microphone").buttonTitle, data.button)
        compare(findChild(findChild(section, "row-microphone"), "mark").symbol,
                data.ok ? "checkmark.circle.fill" : "exclamationmark.triangle.fill")
    }

    function test_askingForTheMicrophone() {
        Harness.setMicrophoneStatus(0)
        section.model.refreshMicrophone()
        const before = Harness.microphoneRequests()
        click("microphone")
        compare(Harness.microphoneRequests(), before + 1)
        compare(row("microphone").status, "noch nicht gefragt", "the answer is still to come")
        Harness.answerMicrophone(false)
        compare(row("microphone").status, "VERWEIGERT")
        compare(row("microphone").buttonTitle, "Einstellungen öffnen")
    }

    function test_allowedElsewhereOnlyUpdatesTheText() {
        Harness.setMicrophoneStatus(0)
        section.model.refreshMicrophone()
        Harness.setMicrophoneStatus(3)
        compare(row("microphone").status, "noch nicht gefragt", "no polling")
        const before = Harness.microphoneRequests()
        click("microphone")
        compare(Harness.microphoneRequests(), before)
        compare(row("microphone").status, "erlaubt")
    }

    function test_networkFollowsTheRegistration_data() {
        return [
            { tag: "off", raw: "off", text: "wird beim Verbinden geprüft", ok: false },
            { tag: "registering", raw: "registering", text: "wird geprüft …", ok: false },
            { tag: "registered", raw: "registered", text: "funktioniert (FRITZ!Box erreichbar)", ok: true },
            { tag: "failed", raw: "failed", text: "FRITZ!Box nicht erreichbar – Zugriff prüfen", ok: false }
        ]
    }

    function test_networkFollowsTheRegistration(data) {
        Harness.phone.setRegistration(data.raw, "Zeitüberschreitung")
        compare(row("network").status, data.text)
        compare(row("network").ok, data.ok)
    }

    function test_systemContacts() {
        Store.contacts.showAppleContacts = false
        Store.contacts.saveToAppleContacts = false
        compare(row("contacts").title, "Kontakte (System)")
        compare(row("contacts").status, "nicht verwendet (unter „Kontakte“ einschalten)")
        verify(row("contacts").ok)
        compare(Store.contacts.appleContactsStatus, "noch nicht gefragt")
        compare(row("contacts").buttonTitle, "Erlauben …")
        click("contacts")
        verify(Store.contacts.showAppleContacts, "the button switches the system contacts on")
        tryCompare(Store.contacts, "appleContactsStatus", "erlaubt")
        compare(row("contacts").status, "erlaubt")
        verify(row("contacts").ok)
        compare(row("contacts").buttonTitle, "Einstellungen öffnen")
    }

    function test_theKeychainRowCountsOnlyAStoredPassword() {
        verify(Harness.registerAtTestRouter("geheim", false))
        compare(Store.settings.account.password, "geheim", "the password is in memory")
        compare(row("keychain").status, "Noch kein Passwort gespeichert")
        verify(!row("keychain").ok)
        compare(row("keychain").buttonTitle, "")
        verify(Harness.registerAtTestRouter("geheim", true))
        compare(row("keychain").status, "SIP-Passwort sicher gespeichert")
        verify(row("keychain").ok)
    }

    function test_firewallAndSoundAreAlwaysGreen() {
        compare(row("firewall").status, "Eingehende Verbindungen für ReziziRiza erlauben, sonst klingelt der Computer nicht")
        verify(row("firewall").ok)
        verify(row("sound").title.startsWith("Ton ("))
        verify(row("sound").ok)
        compare(section.footer, "Hier siehst du den Stand und kommst direkt zur passenden Systemeinstellung.")
    }

    function test_buttonsStartTheSettingsProgramsWithTheirArguments() {
        Harness.stubSettingsPrograms(["gnome-control-center"])
        Harness.setMicrophoneStatus(3)
        section.model.refreshMicrophone()
        click("sound")
        tryVerify(() => Harness.stubProgramCalls().length === 1, 5000)
        click("microphone")
        tryVerify(() => Harness.stubProgramCalls().length === 2, 5000)
        click("firewall")  // no firewall program: the network settings the button names
        tryVerify(() => Harness.stubProgramCalls().length === 3, 5000)
        compare(Harness.stubProgramCalls(), ["gnome-control-center sound", "gnome-control-center microphone",
                                             "gnome-control-center network"])
    }

    function test_aMissingProgramDoesNothing() {
        Harness.stubSettingsPrograms([])
        click("sound")
        click("network")
        wait(100)
        compare(Harness.stubProgramCalls(), [])
    }
}
