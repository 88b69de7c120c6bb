import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The settings home on the test instances: its rows with their live summaries, the line's
// header and buttons, the wizard's row, and the pages its rows open.
RzTestCase {
    id: testCase
    name: "SettingsHome"
    when: windowShown
    width: 900
    height: 800

    Component {
        id: stackComponent
        StackView {
            width: 900
            height: 800
            initialItem: SettingsView {}
        }
    }

    function init() {
        Harness.phone.reset()
        Phone.account.username = ""
        Phone.account.password = ""
        Phone.account.registrar = "fritz.box"
        FritzBox.enabled = false
        Store.clearError()
    }

    function make() {
        const stack = createTemporaryObject(stackComponent, testCase)
        verify(stack !== null)
        waitForRendering(stack)
        return stack
    }

    function summaryOf(home, page) {
        return findChild(findChild(home, "row-" + page), "summary").text
    }

    function completeAccount() {
        Phone.account.username = "620"
        Phone.account.password = "geheim"
        Phone.account.registrar = "fritz.box"
    }

    function test_thirteenRowsInTheirGroupsWithTitles() {
        const home = make().currentItem
        compare(home.title, "Einstellungen")
        const pages = ["phone", "fritzData", "audio", "ringtone", "design", "announcements", "quickActions", "schedule",
                       "filter", "contacts", "notifications", "permissions", "troubleshooting"]
        for (const page of pages)
            verify(findChild(home, "row-" + page) !== null, page)
        compare(findChild(home, "row-schedule").Accessible.name, "Geschäftszeiten & Urlaub")
        compare(summaryOf(home, "permissions"), "Mikrofon, Kontakte, Netzwerk")
        compare(summaryOf(home, "troubleshooting"), "SIP-Protokoll, Anrufliste, Nachrichten")
    }

    function test_summariesFollowEveryChange() {
        const home = make().currentItem
        compare(summaryOf(home, "phone"), "Noch nicht eingerichtet")
        Phone.account.password = "geheim"
        compare(summaryOf(home, "phone"), "Noch nicht eingerichtet", "a password alone sets nothing up")
        Phone.account.username = "buero"
        compare(summaryOf(home, "phone"), "FRITZ!Box · buero")
        Harness.phone.setMode("demo")
        compare(summaryOf(home, "phone"), "Demo-Modus")
        Harness.phone.setMode("sip")

        compare(summaryOf(home, "fritzData"), "Aus – Telefonbuch, Anrufliste, Anrufbeantworter")
        Harness.setBoxContactCount(12)
        FritzBox.enabled = true
        compare(summaryOf(home, "fritzData"), "12 Kontakte · 0 Anrufe · 0 Nachrichten")
        FritzBox.usePhonebook = false
        compare(summaryOf(home, "fritzData"), "0 Anrufe · 0 Nachrichten")
        FritzBox.usePhonebook = true
        FritzBox.enabled = false

        Theme.buttonDesign = ButtonDesign.Value.large
        compare(summaryOf(home, "design"), "Knöpfe: Groß · Hell")
        Theme.buttonDesign = ButtonDesign.Value.classic
        compare(summaryOf(home, "design"), "Knöpfe: Standard · Hell")

        Harness.setGreetingCount(0)
        compare(summaryOf(home, "announcements"), "Noch keine Ansage")
        Harness.setGreetingCount(3)
        compare(summaryOf(home, "announcements"), "3 Ansage(n), nichts aktiv")
        Store.settings.announcements.immediate.enabled = true
        compare(summaryOf(home, "announcements"), "Aktiv: sofort")
        Store.settings.announcements.immediate.enabled = false

        compare(summaryOf(home, "quickActions"), "Aus – Knöpfe im Anruffenster")
        Store.settings.quickActions.enabled = true
        verify(summaryOf(home, "quickActions").startsWith("An · "))
        Store.settings.quickActions.enabled = false

        compare(summaryOf(home, "schedule"), "Aus – Anrufe kommen immer durch")
        Store.settings.businessHours.enabled = true
        verify(/ · jetzt (geöffnet|geschlossen)$/.test(summaryOf(home, "schedule")), summaryOf(home, "schedule"))
        Store.settings.businessHours.enabled = false

        Harness.setVIPCount(2)
        Store.settings.callFilter.blockAnonymous = true
        compare(summaryOf(home, "filter"), "2 VIP · 0 gesperrt · unterdrückte Nummern gesperrt")
        Store.settings.callFilter.blockAnonymous = false
        Harness.setVIPCount(0)
        compare(summaryOf(home, "filter"), "0 VIP · 0 gesperrt")

        Phone.notificationsEnabled = false
        compare(summaryOf(home, "notifications"), "Mitteilungen aus")
        Phone.notificationsEnabled = true
        compare(summaryOf(home, "notifications"), "Mitteilungen an")
        // The speaker a call would use, once the devices were read.
        Phone.refreshAudioDevices()
        compare(summaryOf(home, "audio"), "Gerät: Lautsprecher")
    }

    function test_connectNeedsACompleteAccountAndNoRegistrationUnderWay() {
        const home = make().currentItem
        const connect = findChild(home, "connectButton")
        const disconnect = findChild(home, "disconnectButton")
        verify(connect.visible)
        verify(!connect.enabled, "incomplete account")
        verify(!disconnect.visible)
        compare(findChild(home, "registrationBadge").text, "Nicht verbunden")

        Phone.account.username = "620"
        Phone.account.registrar = "fritz.box"
        verify(!connect.enabled, "no password")
        Phone.account.password = "geheim"
        verify(connect.enabled)
        Phone.account.username = "   "
        verify(!connect.enabled, "a user name of blanks is empty")
        Phone.account.username = "620"

        Harness.phone.setRegistration("registering")
        verify(connect.visible)
        verify(!connect.enabled, "registering")
        compare(findChild(home, "registrationBadge").text, "Verbinde mit der FRITZ!Box …")
        Harness.phone.setRegistration("registered")
        verify(!connect.visible)
        verify(disconnect.visible)
        verify(disconnect.enabled)
        Harness.phone.setRegistration("failed", "Benutzername oder Passwort falsch.")
        verify(connect.visible)
        verify(connect.enabled, "offered again after a failure")
        compare(findChild(home, "registrationBadge").text, "Benutzername oder Passwort falsch.")
    }

    function test_otherModesShowTheirLineAndNoButton() {
        const home = make().currentItem
        completeAccount()
        Harness.phone.setMode("demo")
        verify(!findChild(home, "connectButton").visible)
        verify(!findChild(home, "disconnectButton").visible)
        verify(!findChild(home, "registrationBadge").visible)
        compare(findChild(home, "modeLine").text, "Demo-Modus (nur Simulation)")
        Harness.phone.setMode("iPhone")
        compare(findChild(home, "modeLine").text, "Handy (über tel:-Programm)")
        verify(!findChild(home, "connectButton").visible)
        Harness.phone.setMode("sip")
        verify(findChild(home, "connectButton").visible)
        verify(!findChild(home, "modeLine").visible)
    }

    SignalSpy {
        id: setupSpy
        signalName: "setupRequested"
    }

    function test_theWizardRowAsksForTheWizardEachTime() {
        const home = make().currentItem
        setupSpy.target = home
        setupSpy.clear()
        const row = findChild(home, "setupWizardRow")
        mouseClick(row)
        mouseClick(row)
        compare(setupSpy.count, 2)
        compare(home.StackView.view.depth, 1, "the home stays")
    }

    function test_aRowOpensItsPageUnderItsTitle() {
        const stack = make()
        const home = stack.currentItem
        mouseClick(findChild(home, "row-phone"))
        tryCompare(stack, "busy", false)
        compare(stack.depth, 2)
        compare(stack.currentItem.title, "Telefon & FRITZ!Box")
        verify(findChild(stack.currentItem, "phoneSettings") !== null)
        stack.pop(StackView.Immediate)

        mouseClick(findChild(home, "row-schedule"))
        tryCompare(stack, "busy", false)
        compare(stack.currentItem.title, "Geschäftszeiten & Urlaub")
        verify(findChild(stack.currentItem, "businessHoursSettings") !== null)
        stack.pop(StackView.Immediate)

        mouseClick(findChild(home, "row-fritzData"))
        tryCompare(stack, "busy", false)
        compare(stack.currentItem.title, "FRITZ!Box-Daten")
        verify(findChild(stack.currentItem, "fritzDataSettings") !== null)
    }

    function test_leavingTheHomeEndsARingtonePreview() {
        const stack = make()
        Phone.previewRingtone(1)
        verify(Phone.hasPreviewingTone)
        mouseClick(findChild(stack.currentItem, "row-ringtone"))
        tryCompare(stack, "busy", false)
        verify(!Phone.hasPreviewingTone, "a page over the home")
        stack.pop(StackView.Immediate)
        Phone.previewRingtone(1)
        verify(Phone.hasPreviewingTone)
        stack.destroy()
        wait(0)
        verify(!Phone.hasPreviewingTone, "another section")
    }

    function test_aPageStartsAfreshEachTimeItIsShown() {
        const stack = make()
        const home = stack.currentItem
        mouseClick(findChild(home, "row-phone"))
        tryCompare(stack, "busy", false)
        const guide = findChild(stack.currentItem, "guide")
        verify(!guide.expanded)
        guide.expanded = true
        stack.pop(StackView.Immediate)
        mouseClick(findChild(home, "row-phone"))
        tryCompare(stack, "busy", false)
        verify(!findChild(stack.currentItem, "guide").expanded, "the guide is folded again")
    }

    Component {
        id: iconComponent
        SettingsIcon {}
    }

    function test_theIconIsARoundedSquareWithAHalfSizeSymbol() {
        const icon = createTemporaryObject(iconComponent, testCase, { page: SettingsPage.Value.phone, size: 28 })
        compare(icon.width, 28)
        compare(icon.height, 28)
        fuzzyCompare(icon.radius, 6.72, 0.001)
        compare(findChild(icon, "symbol").size, 14)
        compare(findChild(icon, "symbol").symbol, "phone.fill")
        compare(icon.tint, SettingsPages.color(SettingsPage.Value.phone))
        const router = createTemporaryObject(iconComponent, testCase, { page: SettingsPage.Value.fritzData, size: 28 })
        compare(findChild(router, "symbol").symbol, "externaldrive.connected.to.line.below.fill")
        compare(SettingsPages.pageOf("fritzData"), SettingsPage.Value.fritzData)
        compare(SettingsPages.pageOf("Phone"), -1)
    }
}
