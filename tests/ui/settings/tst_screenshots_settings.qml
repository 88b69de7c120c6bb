import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The settings in the main window as a user sees them, light and dark, with the presentation's
// sample data: the home, the telephone page in each mode, the router page with a test result
// and with an error, and the pages of sound, ringtone, design, contacts, notifications (with
// the telephone-link row in both states), permissions and troubleshooting, the announcement
// page top to bottom with its rename alert and an import error, the business hours with a span
// over midnight and the vacation, the VIP and block list with entries, and the two greeting
// sheets in each state (the speaking one also without a German voice and with a failed render).
ScreenshotTestCase {
    id: testCase
    name: "SettingsScreenshots"

    Component {
        id: contentComponent
        ContentView {}
    }
    Component {
        id: recordSheetComponent
        RecordGreetingSheet {}
    }
    Component {
        id: speechSheetComponent
        SpeechGreetingSheet {}
    }

    function initTestCase() {
        Harness.setPreference("setupCompleted", true)
    }

    function make() {
        App.section = "settings"
        const view = createTemporaryObject(contentComponent, testCase, { width: 1280, height: 800 })
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function stackOf(view) {
        return findChild(view, "detailStack")
    }

    function open(view, page) {
        const stack = stackOf(view)
        mouseClick(findChild(stack.currentItem, "row-" + page))
        tryCompare(stack, "busy", false)
        waitForRendering(view)
        return stack.currentItem
    }

    function setUpLine() {
        Harness.phone.reset()
        Phone.account.username = "reziziriza"
        Phone.account.password = "Sommer-Wiese-42"
        Phone.account.registrar = "fritz.box"
    }

    // The window's start-up connects a complete account; the line then seems registered.
    function makeRegistered() {
        const view = make()
        Harness.phone.setRegistration("registered")
        waitForRendering(view)
        return view
    }

    function typeInto(item, text) {
        item.forceActiveFocus()
        item.selectAll()
        for (const c of text)
            keyClick(c)
    }

    function test_home() {
        setUpLine()
        const view = makeRegistered()
        shoot(view, "start")
    }

    function test_telephonePageInEachMode() {
        setUpLine()
        const view = makeRegistered()
        const page = open(view, "phone")
        shoot(view, "telefon-fritzbox")
        findChild(page, "guide").expanded = true
        waitForRendering(view)
        const form = findChild(page, "phoneSettings")
        form.ScrollBar.vertical.position = 1 - form.ScrollBar.vertical.size
        shoot(view, "telefon-fritzbox-anleitung")
        Harness.phone.setMode("iPhone")
        shoot(view, "telefon-handy")
        Harness.phone.setMode("demo")
        shoot(view, "telefon-demo")
        Harness.phone.setMode("sip")
    }

    function test_routerPageWithATestResultAndWithAnError() {
        setUpLine()
        Harness.serveRouter(2)
        const view = makeRegistered()
        const page = open(view, "fritzData")
        mouseClick(findChild(page, "enabledSwitch"))
        typeInto(findChild(page, "hostInput"), Harness.routerAddress())
        typeInto(findChild(page, "usernameInput"), "telefon-app")
        typeInto(findChild(page, "password"), "geheim")
        mouseClick(findChild(page, "testButton"))
        tryVerify(() => findChild(page, "testResult").visible, 8000)
        tryVerify(() => FritzBox.hasLastSync && !FritzBox.isSyncing, 8000)
        findChild(page, "testButton").forceActiveFocus()
        waitForRendering(view)
        shoot(view, "fritzbox-daten-test")

        Harness.serveRouter(1, true)
        typeInto(findChild(page, "password"), "falsch")
        mouseClick(findChild(page, "testButton"))
        tryVerify(() => findChild(page, "testResult").visible, 8000)
        FritzBox.refresh()
        tryVerify(() => FritzBox.hasLastError && !FritzBox.isSyncing, 8000)
        findChild(page, "testButton").forceActiveFocus()
        waitForRendering(view)
        shoot(view, "fritzbox-daten-fehler")

        const back = findChild(view, "backButton")
        mouseClick(back)
        tryCompare(stackOf(view), "busy", false)
        waitForRendering(view)
        shoot(view, "start-mit-fehler")
        FritzBox.enabled = false
    }

    function scrollTo(page, formName, fraction) {
        const form = findChild(page, formName)
        form.ScrollBar.vertical.position = fraction * (1 - form.ScrollBar.vertical.size)
    }

    function test_audioAndRingtonePages() {
        setUpLine()
        const view = makeRegistered()
        open(view, "audio")
        shoot(view, "mikrofon-lautsprecher")
        findChild(view, "backButton").clicked()
        tryCompare(stackOf(view), "busy", false)
        const page = open(view, "ringtone")
        Phone.previewRingtone(Ringtone.Value.harp)
        waitForRendering(view)
        shoot(view, "klingelton")
        scrollTo(page, "ringtoneSettings", 1)
        waitForRendering(view)
        shoot(view, "klingelton-lautstaerke")
        Phone.stopPreview()
    }

    function test_designPageWithTheDefaultsAndACustomAccent() {
        setUpLine()
        const view = makeRegistered()
        const page = open(view, "design")
        shoot(view, "design")
        Theme.accentHex = "#B0479A"
        Theme.buttonDesign = ButtonDesign.Value.capsules
        scrollTo(page, "designSettings", 0.6)
        waitForRendering(view)
        shoot(view, "design-eigene-akzentfarbe")
        Theme.resetColors()
        Theme.buttonDesign = ButtonDesign.Value.classic
    }

    function test_contactsAndNotificationPagesWithTheTelLinkRowInBothStates() {
        setUpLine()
        Harness.writeCard("anna.vcf", "Anna", ["030 1111111", "0171 2222222"])
        Harness.writeCard("bernd.vcf", "Bernd", ["089 3333333"])
        Store.contacts.showAppleContacts = true
        Store.contacts.saveToAppleContacts = true
        const view = makeRegistered()
        open(view, "contacts")
        tryVerify(() => !Store.contacts.appleContactsLoading, 5000)
        waitForRendering(view)
        shoot(view, "kontakte")
        Store.contacts.showAppleContacts = false
        Store.contacts.saveToAppleContacts = false
        Harness.clearCards()
        findChild(view, "backButton").clicked()
        tryCompare(stackOf(view), "busy", false)

        Harness.setTelHandler("other")
        let page = open(view, "notifications")
        scrollTo(page, "notificationSettings", 1)
        waitForRendering(view)
        shoot(view, "mitteilungen-tel-nicht-eingestellt")
        Harness.setTelHandler("ours")
        Harness.reportApplicationActive()
        waitForRendering(view)
        shoot(view, "mitteilungen-tel-eingestellt")
        scrollTo(page, "notificationSettings", 0)
        waitForRendering(view)
        shoot(view, "mitteilungen")
        Harness.setTelHandler("none")
    }

    function test_permissionsAndTroubleshootingPages() {
        setUpLine()
        const view = makeRegistered()
        open(view, "permissions")
        shoot(view, "zugriffe")
        findChild(view, "backButton").clicked()
        tryCompare(stackOf(view), "busy", false)
        open(view, "troubleshooting")
        shoot(view, "fehlersuche")
    }

    function test_announcementPageTopToBottomWithItsAlerts() {
        setUpLine()
        Harness.resetAnnouncements()
        const praxis = Harness.addGreeting("Praxis Dr. Sommer – Mittagspause", 23)
        Harness.addGreeting("Urlaub bis 6. Januar", 41)
        const view = makeRegistered()
        const page = open(view, "announcements")
        const logic = findChild(page, "announcementSettings").logic
        logic.useWelcome("tamber-willkommen-frau-1")
        tryVerify(() => Store.greetings.greetings.count === 3, 10000)
        logic.useWait("tamber-geduld-mann-1")
        tryVerify(() => Store.greetings.greetings.count === 4, 10000)
        const rules = Store.settings.announcements
        rules.noAnswer.greetingID = praxis
        rules.noAnswer.enabled = true
        rules.busy.enabled = true
        Harness.makePlayable(Store.greetings.greetingUrl(praxis), 23)
        logic.player.play(Store.greetings.greetingUrl(praxis))
        tryVerify(() => logic.playingUrl.toString() !== "")
        waitForRendering(view)
        shoot(view, "ansagen-1")
        for (const [fraction, name] of [[0.45, "ansagen-2"], [0.8, "ansagen-3"], [1, "ansagen-4"]]) {
            scrollTo(page, "announcementSettings", fraction)
            waitForRendering(view)
            shoot(view, name)
        }
        logic.player.stop()

        // A popup keeps the palette it was opened with: each appearance opens its own.
        scrollTo(page, "announcementSettings", 0)
        const dialog = findChild(page, "renameDialog")
        const alert = findChild(page, "alert")
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            findChild(page, "announcementSettings").openRename(praxis, "Praxis Dr. Sommer – Mittagspause")
            tryCompare(dialog, "opened", true)
            waitForRendering(view)
            verify(Harness.screenshot(view, "ansagen-umbenennen"))
            dialog.close()
            tryCompare(dialog, "visible", false)

            logic.importFile(Harness.writeUserFile("Einkaufsliste.mp3", Harness.bytes("Milch, Brot, Käse\n")))
            tryCompare(alert, "opened", true, 10000)
            waitForRendering(view)
            verify(Harness.screenshot(view, "ansagen-importfehler"))
            alert.close()
            tryCompare(alert, "visible", false)
        }
        Harness.appearance = "light"
        Harness.resetAnnouncements()
    }

    function test_businessHoursWithASpanOverMidnightAndTheVacation() {
        setUpLine()
        Harness.setGreetingCount(2)
        Harness.setNow(new Date(2026, 11, 14, 23, 30))
        const hours = Store.settings.businessHours
        const vacation = Store.settings.vacation
        hours.enabled = true
        hours.days[0].from = 1320
        hours.days[0].to = 360
        hours.days[5].open = true
        hours.days[5].from = 540
        hours.days[5].to = 780
        vacation.enabled = true
        vacation.useDates = true
        vacation.from = new Date(2026, 11, 22)
        vacation.to = new Date(2027, 0, 2)
        const view = makeRegistered()
        const page = open(view, "schedule")
        shoot(view, "geschaeftszeiten")
        scrollTo(page, "businessHoursSettings", 1)
        waitForRendering(view)
        shoot(view, "geschaeftszeiten-urlaub")
        hours.enabled = false
        hours.days[0].from = 480
        hours.days[0].to = 1020
        hours.days[5].open = false
        vacation.enabled = false
        vacation.useDates = false
        Harness.setGreetingCount(0)
    }

    function test_filterPageWithEntries() {
        setUpLine()
        Harness.setVIPCount(2)
        Harness.setGreetingCount(2)
        Store.blocking.addBlocked("0900 1234567", "Werbung")
        Store.blocking.addBlocked("0171 9876543", "")
        Store.settings.callFilter.action = "announcement"
        const view = makeRegistered()
        open(view, "filter")
        shoot(view, "vip-sperrliste")
        Store.settings.callFilter.action = "silentReject"
        Store.blocking.unblock("0900 1234567")
        Store.blocking.unblock("0171 9876543")
        Harness.setVIPCount(0)
        Harness.setGreetingCount(0)
    }

    function openSheet(sheet) {
        sheet.open()
        tryVerify(() => sheet.opened)
        waitForItemPolished(sheet.contentItem)
        return sheet.contentItem
    }

    function test_theGreetingSheetsInEachState() {
        Harness.setMicrophoneStatus(3)
        Harness.setMicrophonePresent(true)
        shootMade(recordSheetComponent, "ansage-aufnehmen-bereit", sheet => openSheet(sheet))
        shootMade(recordSheetComponent, "ansage-aufnehmen-laeuft", sheet => {
            const content = openSheet(sheet)
            mouseClick(findChild(content, "recordButton"))
            Harness.speakIntoMicrophone(7.4)
            return content
        })
        shootMade(recordSheetComponent, "ansage-aufnehmen-fertig", sheet => {
            const content = openSheet(sheet)
            mouseClick(findChild(content, "recordButton"))
            Harness.speakIntoMicrophone(12.2)
            mouseClick(findChild(content, "recordButton"))
            return content
        })
        shootMade(recordSheetComponent, "ansage-aufnehmen-zu-kurz", sheet => {
            const content = openSheet(sheet)
            mouseClick(findChild(content, "recordButton"))
            Harness.speakIntoMicrophone(0.2)
            mouseClick(findChild(content, "recordButton"))
            return content
        })
        shootMade(recordSheetComponent, "ansage-aufnehmen-kein-mikrofon", sheet => {
            const content = openSheet(sheet)
            Harness.setMicrophonePresent(false)
            mouseClick(findChild(content, "recordButton"))
            Harness.setMicrophonePresent(true)
            return content
        })
        shootMade(speechSheetComponent, "text-vorlesen", sheet => openSheet(sheet))
        Harness.holdSpeech(true)
        shootMade(speechSheetComponent, "text-vorlesen-speichert", sheet => {
            const content = openSheet(sheet)
            mouseClick(findChild(content, "saveButton"))
            return content
        })
        Harness.holdSpeech(false)
        // Without a German voice the picker gives way to the orange caption.
        Harness.setSpeechVoicesMissing(true)
        shootMade(speechSheetComponent, "text-vorlesen-keine-stimme", sheet => {
            const content = openSheet(sheet)
            verify(findChild(content, "noVoice").visible)
            return content
        })
        Harness.setSpeechVoicesMissing(false)
        // A render that fails shows its message in red above the buttons.
        Harness.setSpeechFailing(true)
        shootMade(speechSheetComponent, "text-vorlesen-fehler", sheet => {
            const content = openSheet(sheet)
            mouseClick(findChild(content, "saveButton"))
            tryVerify(() => findChild(content, "errorText").visible)
            return content
        })
        Harness.setSpeechFailing(false)
    }
}
