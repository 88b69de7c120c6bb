import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The contacts page over the system contacts' vCard folder, and the notifications page: its
// switches, the desktop's settings it opens, and the telephone-link row in both states,
// checked again when the program becomes active.
RzTestCase {
    id: testCase
    name: "ContactsAndNotifications"
    when: windowShown
    width: 900
    height: 1400

    Component {
        id: pageComponent
        SettingsPageView {
            width: 900
            height: 1400
        }
    }

    function init() {
        Store.contacts.showAppleContacts = false
        Store.contacts.saveToAppleContacts = false
        Harness.clearCards()
        Harness.setTelHandler("none")
    }

    function make(page) {
        const view = createTemporaryObject(pageComponent, testCase, { page: page })
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function shown(view, name) {
        const item = findChild(view, name)
        return item !== null && item.visible
    }

    function test_theSystemContactsRowsAppearWithTheSwitch() {
        Harness.writeCard("anna.vcf", "Anna", ["030 1111111", "0171 2222222"])
        Harness.writeCard("bernd.vcf", "Bernd", ["089 3333333"])
        const view = make(SettingsPage.Value.contacts)
        for (const name of ["access", "found", "reload", "saveAccess", "syncMessage"])
            verify(!shown(view, name), name)

        mouseClick(findChild(view, "useSystemContactsSwitch"))
        compare(Store.contacts.showAppleContacts, true)
        verify(shown(view, "access") && shown(view, "found") && shown(view, "reload"))
        compare(findChild(findChild(view, "access"), "value").text, "erlaubt")
        tryCompare(findChild(findChild(view, "found"), "value"), "text", "3", 5000)

        Harness.writeCard("clara.vcf", "Clara", ["040 4444444"])
        mouseClick(findChild(view, "reload"))
        tryCompare(findChild(findChild(view, "found"), "value"), "text", "4", 5000)

        mouseClick(findChild(view, "useSystemContactsSwitch"))
        verify(!shown(view, "found"))
        compare(Store.contacts.apple.count, 0, "switched off, the loaded contacts are gone")
    }

    function test_theAccessShowsOnceAndTheMessageOnlyWhileSaving() {
        Harness.clearCards()
        const view = make(SettingsPage.Value.contacts)
        mouseClick(findChild(view, "saveToSystemContactsSwitch"))
        verify(shown(view, "saveAccess"), "saving on, showing off: in „Sichern“")
        mouseClick(findChild(view, "useSystemContactsSwitch"))
        verify(shown(view, "access"))
        verify(!shown(view, "saveAccess"), "both on: only in „Anzeigen“")
        tryCompare(findChild(findChild(view, "found"), "value"), "text", "0", 5000)
        mouseClick(findChild(view, "saveToSystemContactsSwitch"))
        verify(!shown(view, "syncMessage"))
        compare(JSON.parse(Harness.preferencesText()).saveToAppleContacts, false)
    }

    function test_theNotificationSwitchesWriteTheirOwners() {
        const view = make(SettingsPage.Value.notifications)
        const cases = [
            ["notificationsSwitch", () => Phone.notificationsEnabled],
            ["launcherBadgeSwitch", () => Store.settings.showDockBadge],
            ["separateCallWindowSwitch", () => Store.settings.separateCallWindow],
            ["dialLinksImmediatelySwitch", () => Phone.dialLinksImmediately],
            ["trayIconSwitch", () => SettingsShell.showMenuBarIcon],
        ]
        for (const [name, value] of cases) {
            const before = value()
            mouseClick(findChild(view, name))
            compare(value(), !before, name)
            mouseClick(findChild(view, name))
            compare(value(), before, name)
        }
        mouseClick(findChild(view, "trayIconSwitch"))
        compare(SettingsShell.showMenuBarIcon, false)
        compare(JSON.parse(Harness.preferencesText()).showMenuBarIcon, false, "the standard preferences")
        mouseClick(findChild(view, "trayIconSwitch"))
    }

    function test_theButtonsOpenTheDesktopsSettingsOrNothing() {
        const view = make(SettingsPage.Value.notifications)
        Harness.stubSettingsPrograms(["gnome-control-center"])
        mouseClick(findChild(view, "openNotificationSettings"))
        mouseClick(findChild(view, "openDefaultApplications"))
        tryVerify(() => Harness.stubProgramCalls().length === 2, 5000)
        compare(Harness.stubProgramCalls().sort(), ["gnome-control-center default-apps", "gnome-control-center notifications"])

        Harness.stubSettingsPrograms([])
        mouseClick(findChild(view, "openNotificationSettings"))
        mouseClick(findChild(view, "openDefaultApplications"))
        wait(100)
        compare(Harness.stubProgramCalls(), [], "none there: nothing happens")
    }

    function test_theTelLinkRowInBothStates() {
        Harness.setTelHandler("other")
        const view = make(SettingsPage.Value.notifications)
        const row = findChild(view, "telLinkRow")
        compare(row.isDefault, false)
        verify(findChild(row, "steps").visible)
        verify(findChild(row, "stateText").text.startsWith("Noch nicht eingestellt"))

        Harness.setTelHandler("ours")
        compare(row.isDefault, false, "not asked again while the program stays active")
        Harness.reportApplicationActive()
        compare(row.isDefault, true)
        verify(!findChild(row, "steps").visible)
        verify(!findChild(row, "stepsHeading").visible)
        verify(findChild(row, "stateText").text.startsWith("ReziziRiza ist als „Standard für Anrufe“ eingestellt."))

        Harness.setTelHandler("none")
        Harness.reportApplicationActive()
        compare(row.isDefault, false, "no program at all")
    }
}
