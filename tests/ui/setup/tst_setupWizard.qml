import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Setup
import ReziziRiza.Shared
import ReziziRiza.Testing

// The wizard with real clicks: every path by router kind with its progress, the help and
// unsupported detours, "Später" with its confirmation, Return on the default button, the
// guide's ticks, the credentials step per router kind with the eye, the live result of the
// connection test and the hints of a failure, the credential box's copy button with the
// clipboard let go of, the permissions step, the router-data test against the TR-064 test
// server (nothing kept when refused, only empty fields filled when accepted) and the finish
// page's live summary.
RzTestCase {
    id: testCase
    name: "SetupWizard"
    when: windowShown
    width: 900
    height: 800

    Component {
        id: wizardComponent
        SetupWizardView {
            width: 900
            height: 800
        }
    }
    Component {
        id: boxComponent
        CredentialBox {
            width: 600
            title: "Deine Zugangsdaten für die FRITZ!Box"
            rows: [{ "label": "Benutzername", "value": "reziziriza" }, { "label": "Kennwort", "value": "ab3Cd4Ef5Ghj" }]
            note: "Diese Daten trägt ReziziRiza gleich automatisch bei dir ein."
        }
    }
    SignalSpy {
        id: finished
        signalName: "finished"
    }

    function init() {
        Harness.phone.reset()
        Harness.setPreference("setupRouter", null)
        Harness.setPreference("setupCompleted", null)
        Phone.account.username = ""
        Phone.account.password = ""
        Phone.account.registrar = "fritz.box"
        Phone.account.authName = ""
        Phone.account.port = 5060
        Harness.setClipboardText("")
        CredentialClipboard.clearAfter = 60000
        Harness.setMicrophoneStatus(3)
        FritzBox.enabled = false
        FritzBox.username = ""
        FritzBox.password = ""
        FritzBox.host = "127.0.0.1"
        Harness.acceptRouterLogin("niemand", "nichts")
    }

    // To the router-data step of the FRITZ!Box's path.
    function toRouterData(view) {
        view.wizard.go(SetupStep.Value.router)
        view.wizard.choose(RouterKind.Value.fritzbox)
        view.wizard.go(SetupStep.Value.fritzData)
        const button = named(view, "boxTestButton")
        waitForRendering(button)
        reveal(view, button)
        return button
    }

    // Scrolls the step so that the item shows.
    function reveal(view, item) {
        const flick = named(view, "wizardContent").contentItem
        const at = item.mapToItem(flick.contentItem, 0, 0)
        flick.contentY = Math.max(0, Math.min(at.y - 40, flick.contentHeight - flick.height))
        waitForRendering(view)
    }

    function credential(view, label) {
        return named(named(named(view, "boxCredentials"), "credentialRow-" + label), "credentialValue").text
    }

    function make() {
        const view = createTemporaryObject(wizardComponent, testCase)
        verify(view !== null)
        finished.clear()
        finished.target = view
        waitForRendering(view)
        return view
    }

    function named(view, name) {
        const item = findChild(view, name)
        verify(item !== null, name)
        return item
    }

    // A click on the item as the user makes it, once it is drawn.
    function click(view, name) {
        const item = named(view, name)
        tryVerify(() => item.visible && item.width > 0, 2000, name)
        waitForRendering(item)
        mouseClick(item)
    }

    function progress(view) {
        const label = named(view, "progressText")
        return label.visible ? label.text : ""
    }

    function footerLabels(view) {
        return view.wizard.footerButtons.map(button => button.label)
    }

    // From the welcome page to the router list: "Los geht’s", "Weiter".
    function toRouterList(view) {
        click(view, "footer-next")
        compare(view.wizard.step, SetupStep.Value.requirements)
        click(view, "footer-next")
        compare(view.wizard.step, SetupStep.Value.router)
        compare(footerLabels(view), [], "only a row of the list leads on")
    }

    function test_eachRouterKindWalksItsPathToTheEnd_data() {
        return [
            { tag: "fritzbox", row: 0, steps: 9, first: SetupStep.Value.login },
            { tag: "speedport", row: 1, steps: 8, first: SetupStep.Value.login },
            { tag: "otherPBX", row: 2, steps: 7, first: SetupStep.Value.createPhone },
        ]
    }
    function test_eachRouterKindWalksItsPathToTheEnd(data) {
        const view = make()
        compare(progress(view), "Schritt 1 von 9")
        compare(named(view, "welcomeTitle").text, "Hallo! 👋")
        compare(footerLabels(view), ["Los geht’s"])
        verify(!named(view, "backButton").visible)
        toRouterList(view)
        click(view, "router-" + data.row)
        compare(view.wizard.step, data.first)
        compare(Harness.preference("setupRouter"), data.tag)
        for (let at = 4; at < data.steps; ++at) {
            compare(progress(view), "Schritt " + at + " von " + data.steps)
            click(view, "footer-next")
        }
        compare(view.wizard.step, SetupStep.Value.done)
        compare(progress(view), "Schritt " + data.steps + " von " + data.steps)
        compare(footerLabels(view), ["Probeanruf machen", "Fertig"])
        click(view, "footer-done")
        compare(finished.count, 1)
        compare(finished.signalArguments[0][0], false)
        compare(Harness.preference("setupCompleted"), true)
    }

    function test_theTestCallEndsTheWizardWithTheWish() {
        const view = make()
        view.wizard.go(SetupStep.Value.done)
        click(view, "footer-testCall")
        compare(finished.count, 1)
        compare(finished.signalArguments[0][0], true)
        compare(Harness.preference("setupCompleted"), true)
    }

    function test_theHelpAndTheUnsupportedPagesLeadBackToTheListWhichMarksTheChoice() {
        const view = make()
        toRouterList(view)
        click(view, "router-5")  // "Ich weiß es nicht"
        compare(view.wizard.step, SetupStep.Value.routerHelp)
        compare(progress(view), "", "no progress off the path")
        compare(named(view, "stepTitle").text, "So findest du es heraus")
        click(view, "footer-router")  // "Zur Auswahl"
        compare(view.wizard.step, SetupStep.Value.router)
        verify(named(named(view, "router-5"), "chosenMark").visible)
        verify(!named(named(view, "router-0"), "chosenMark").visible)

        click(view, "router-3")  // Vodafone Station
        compare(view.wizard.step, SetupStep.Value.unsupported)
        verify(named(view, "unsupportedText").text.indexOf("Die <b>Vodafone Station</b> kann") === 0,
               named(view, "unsupportedText").text)
        compare(footerLabels(view), ["Anderen Router wählen"])
        click(view, "backButton")
        compare(view.wizard.step, SetupStep.Value.router)
        verify(named(named(view, "router-3"), "chosenMark").visible)
    }

    function test_aFreshWizardMarksNoRowEvenWithAnEarlierChoice() {
        Harness.setPreference("setupRouter", "speedport")
        const view = make()
        toRouterList(view)
        for (let row = 0; row < 6; ++row)
            verify(!named(named(view, "router-" + row), "chosenMark").visible, "row " + row)
    }

    function test_laterAsksFirstAndOnlyEndingLeavesTheSetupOpen() {
        const view = make()
        click(view, "footer-next")
        click(view, "laterButton")
        const dialog = named(view, "closeConfirmation")
        tryVerify(() => dialog.opened)
        const goOn = findChild(dialog.contentItem, "continueButton")
        compare(goOn.text, "Weitermachen")
        waitForRendering(goOn)
        mouseClick(goOn)
        tryVerify(() => !dialog.visible)
        compare(finished.count, 0)
        compare(view.wizard.step, SetupStep.Value.requirements)

        click(view, "laterButton")
        tryVerify(() => dialog.opened)
        const quit = findChild(dialog.contentItem, "quitButton")
        compare(quit.text, "Beenden")
        waitForRendering(quit)
        mouseClick(quit)
        compare(finished.count, 1)
        compare(finished.signalArguments[0][0], false)
        compare(Harness.preference("setupCompleted"), undefined)
    }

    function test_returnRunsTheDefaultButtonOnly() {
        const view = make()
        keyClick(Qt.Key_Return)
        compare(view.wizard.step, SetupStep.Value.requirements)
        keyClick(Qt.Key_Enter)
        compare(view.wizard.step, SetupStep.Value.router)
        view.wizard.choose(RouterKind.Value.unknown)
        keyClick(Qt.Key_Return)
        compare(view.wizard.step, SetupStep.Value.routerHelp, "no default on the help page")
        view.wizard.go(SetupStep.Value.fritzData)
        keyClick(Qt.Key_Return)
        compare(view.wizard.step, SetupStep.Value.fritzData, "no default on the router-data page")
        view.wizard.go(SetupStep.Value.done)
        keyClick(Qt.Key_Return)
        compare(finished.count, 1, "Return is \"Fertig\"")
        compare(finished.signalArguments[0][0], false)
    }

    function test_aGuideStepTicksAndUnticksByItsKey() {
        const view = make()
        view.wizard.go(SetupStep.Value.router)
        view.wizard.choose(RouterKind.Value.unknown)
        const second = named(view, "help-1")
        waitForRendering(second)
        compare(named(second, "tickText").text.indexOf("Schau auf die <b>Vorderseite</b>"), 0)
        mouseClick(second, second.width - 4, second.height / 2)  // the empty end of the row
        compare(view.wizard.checked, ["help-1"])
        verify(second.ticked)
        verify(!named(view, "help-0").ticked)
        mouseClick(second)
        compare(view.wizard.checked, [])
    }

    function test_theCredentialsStepAsksEachRouterKindInItsWords_data() {
        return [
            { tag: "fritzbox", kind: RouterKind.Value.fritzbox, address: "Adresse der FRITZ!Box", user: "Benutzername",
              prompt: "fritz.box", auth: false, port: false },
            { tag: "speedport", kind: RouterKind.Value.speedport, address: "Registrar", user: "Nutzerkennung",
              prompt: "speedport.ip", auth: true, port: false },
            { tag: "otherPBX", kind: RouterKind.Value.otherPBX, address: "Server-Adresse (Registrar)", user: "Benutzername",
              prompt: "z. B. 192.168.1.10", auth: true, port: true },
        ]
    }
    function test_theCredentialsStepAsksEachRouterKindInItsWords(data) {
        const view = make()
        view.wizard.go(SetupStep.Value.router)
        view.wizard.choose(data.kind)
        view.wizard.go(SetupStep.Value.credentials)
        const registrar = named(view, "registrarInput")
        waitForRendering(registrar)
        compare(registrar.Accessible.name, data.address)
        compare(registrar.placeholderText, data.prompt)
        compare(named(view, "usernameInput").Accessible.name, data.user)
        compare(named(view, "authNameInput").visible, data.auth)
        compare(named(view, "portInput").visible, data.port)
        if (data.kind === RouterKind.Value.speedport)
            compare(named(view, "usernameInput").placeholderText, "z. B. **71")
    }

    function test_theEyeShowsThePasswordAndKeepsItsChoiceAcrossSteps() {
        Phone.account.password = "geheim"
        const view = make()
        view.wizard.go(SetupStep.Value.credentials)
        let field = named(view, "password")
        let eye = named(field, "revealButton")
        waitForRendering(eye)
        compare(field.echoMode, TextInput.Password)
        compare(eye.Accessible.name, "Kennwort zeigen")
        mouseClick(eye)
        compare(field.echoMode, TextInput.Normal)
        compare(eye.Accessible.name, "Kennwort verstecken")
        verify(view.wizard.showPassword)
        click(view, "backButton")
        view.wizard.go(SetupStep.Value.credentials)
        field = named(view, "password")
        compare(field.echoMode, TextInput.Normal, "the choice lives as long as the wizard")
        mouseClick(named(field, "revealButton"))
        compare(field.echoMode, TextInput.Password)
    }

    function test_theConnectionTestShowsTheLiveResultAndTheHintsOfAFailure() {
        const view = make()
        view.wizard.go(SetupStep.Value.router)
        view.wizard.choose(RouterKind.Value.speedport)
        view.wizard.go(SetupStep.Value.credentials)
        const button = named(view, "testButton")
        waitForRendering(button)
        verify(!button.enabled)
        verify(named(view, "incompleteHint").visible)
        compare(footerLabels(view), ["Überspringen"])
        verify(!named(view, "connectionResult").visible)

        // Blanks only are no user name.
        const user = named(view, "usernameInput")
        mouseClick(user)
        keyClick(Qt.Key_Space)
        const password = named(view, "password")
        mouseClick(password)
        for (const c of "geheim")
            keyClick(c)
        verify(!button.enabled, "a user name of blanks counts as empty")
        mouseClick(user)
        user.selectAll()
        for (const c of "620")
            keyClick(c)
        compare(Phone.account.username, "620", "typed into the account at once")
        verify(button.enabled)
        verify(!named(view, "incompleteHint").visible)

        Phone.account.registrar = "127.0.0.1"
        mouseClick(button)
        compare(Phone.account.password, "geheim", "the password is handed over before the test")
        verify(Phone.account.autoConnect)
        compare(Phone.mode, CallMode.Value.sip)
        verify(view.wizard.testStarted)
        compare(Phone.registration, RegistrationState.Value.registering)
        verify(named(view, "resultRegistering").visible)
        verify(!button.enabled, "no second test while connecting")

        Harness.phone.setRegistration("registered")
        tryVerify(() => named(view, "resultRegistered").visible)
        verify(!named(view, "resultRegistering").visible)
        compare(footerLabels(view), ["Weiter"], "the skip turns into Weiter at once")

        Harness.phone.setRegistration("failed", "Zugang verweigert (403). Benutzername und Passwort prüfen.")
        tryVerify(() => named(view, "resultFailed").visible)
        compare(named(view, "failureMessage").text, "Meldung: Zugang verweigert (403). Benutzername und Passwort prüfen.")
        compare(named(view, "connectionResult").hints.length, 3)
        compare(named(named(view, "resultFailed"), "hint").text, "Prüfe <b>Benutzername</b> und <b>Kennwort</b>. Groß- und Kleinschreibung ist wichtig!")
        compare(footerLabels(view), ["Überspringen"])
        verify(button.enabled)

        Harness.phone.setRegistration("off")
        tryVerify(() => named(view, "resultOff").visible)
    }

    function test_aLineRegisteredBeforeTheWizardShowsTheSuccessAtOnce() {
        Harness.phone.setRegistration("registered")
        const view = make()
        view.wizard.go(SetupStep.Value.credentials)
        tryVerify(() => named(view, "resultRegistered").visible)
        compare(footerLabels(view), ["Weiter"])
    }

    function test_theLoginPageOpensTheRoutersOwnPageAndKeepsItsTicksOnlyUntilTheNextChoice() {
        const before = Harness.openedUrls().length
        const view = make()
        view.wizard.go(SetupStep.Value.router)
        view.wizard.choose(RouterKind.Value.fritzbox)
        const open = named(view, "openRouterButton")
        waitForRendering(open)
        compare(open.text, "FRITZ!Box öffnen")
        verify(named(view, "login-5").visible, "six FRITZ!Box steps")
        mouseClick(named(view, "login-1"))
        mouseClick(open)
        compare(Harness.openedUrls().slice(before), ["http://fritz.box"])

        // A tick survives going on and coming back.
        click(view, "footer-next")
        click(view, "backButton")
        verify(named(view, "login-1").ticked)
        click(view, "backButton")
        click(view, "router-1")  // Telekom Speedport: the choice clears the ticks
        compare(named(view, "openRouterButton").text, "Speedport öffnen")
        verify(!named(view, "login-1").ticked)
        compare(findChild(view, "login-4"), null, "four Speedport steps")
        mouseClick(named(view, "openRouterButton"))
        compare(Harness.openedUrls().slice(before), ["http://fritz.box", "http://speedport.ip"])
    }

    function test_theFritzBoxGuideOffersTheProposalToCopyAndANewPassword() {
        Phone.account.password = "schon-da"
        const view = make()
        view.wizard.go(SetupStep.Value.router)
        view.wizard.choose(RouterKind.Value.fritzbox)
        view.wizard.next()
        const box = named(view, "credentialBox")
        waitForRendering(box)
        const user = named(named(box, "credentialRow-Benutzername"), "credentialValue")
        const secret = named(named(box, "credentialRow-Kennwort"), "credentialValue")
        compare(user.text, "reziziriza")
        const first = secret.text
        compare(first, view.wizard.suggestedPassword)
        compare(first.length, 12)
        const content = named(view, "wizardContent")
        content.ScrollBar.vertical.position = 1 - content.ScrollBar.vertical.size
        click(view, "newPasswordButton")
        const renewed = view.wizard.suggestedPassword
        verify(renewed !== first)
        compare(renewed.length, 12)
        compare(box.rows[1].value, renewed, "the box shows the new proposal")
        compare(box.rows[0].value, "reziziriza")
        compare(Phone.account.password, "schon-da", "only the proposal changes")
        click(view, "footer-next")
        compare(Phone.account.password, "schon-da", "a stored password stays")
        compare(Phone.account.username, "reziziriza", "an empty user name takes the proposal")
    }

    function test_theSpeedportAndOtherSystemsGuidesHaveNoCredentialBox() {
        const view = make()
        view.wizard.go(SetupStep.Value.router)
        view.wizard.choose(RouterKind.Value.otherPBX)
        waitForRendering(view)
        verify(named(view, "pbx-5").visible)
        verify(!named(view, "credentialBox").visible)
        view.wizard.go(SetupStep.Value.router)
        view.wizard.choose(RouterKind.Value.speedport)
        view.wizard.next()
        const fifth = named(view, "sp-4")
        waitForRendering(fifth)
        verify(named(fifth, "tickText").text.indexOf("(z. B. **71)") > 0, named(fifth, "tickText").text)
        verify(named(view, "sp-7").visible)
    }

    function test_copyingMovesTheMarkAndTheClipboardLetsGoOfItsOwnValueOnly() {
        const box = createTemporaryObject(boxComponent, testCase)
        waitForRendering(box)
        const user = named(named(box, "credentialRow-Benutzername"), "copyButton")
        const secret = named(named(box, "credentialRow-Kennwort"), "copyButton")
        compare(user.text, "Kopieren")
        mouseClick(user)
        compare(user.text, "Kopiert ✓")
        compare(Harness.clipboardText(), "reziziriza")
        CredentialClipboard.clearAfter = 150
        mouseClick(secret)
        compare(secret.text, "Kopiert ✓")
        compare(user.text, "Kopieren")
        compare(Harness.clipboardText(), "ab3Cd4Ef5Ghj")
        tryVerify(() => Harness.clipboardText() === "", 3000)
        compare(secret.text, "Kopiert ✓", "the mark has no time limit")

        // What the user copied since stays.
        mouseClick(secret)
        Harness.setClipboardText("eigener Text")
        wait(400)
        compare(Harness.clipboardText(), "eigener Text")
    }

    function test_thePermissionsStepExplainsAndShowsTheSharedSection() {
        const view = make()
        view.wizard.go(SetupStep.Value.permissions)
        const section = named(view, "permissions")
        waitForRendering(section)
        compare(named(view, "stepTitle").text, "Erlaubnisse geben")
        compare(named(view, "permissionLine").text, "<b>Mikrofon</b> – damit man dich am Telefon hört. Ganz wichtig!")
        verify(named(section, "row-microphone").visible)
        verify(named(section, "row-keychain").visible)
        compare(footerLabels(view), ["Weiter"])
    }

    function test_aRefusedRouterLoginKeepsNothingAndAnAcceptedOneFillsTheEmptyFields() {
        const view = make()
        const button = toRouterData(view)
        compare(credential(view, "Benutzername"), "tamberdaten")
        compare(credential(view, "Kennwort"), view.wizard.suggestedBoxPassword, "the proposal, in the clear")
        verify(!named(named(view, "credentialRow-Kennwort"), "revealButton").visible)
        verify(!named(view, "boxTestResult").visible)
        const writes = Harness.routerPasswordWrites()

        mouseClick(button)
        verify(!button.enabled, "no second test while one runs")
        verify(named(view, "boxTestSpinner").visible)
        tryVerify(() => named(view, "boxTestResult").visible, 8000)
        verify(button.enabled)
        compare(named(view, "boxTestHeadline").text, "Das hat noch nicht geklappt")
        compare(named(view, "boxTestText").text, "Die FRITZ!Box hat Benutzername oder Kennwort abgelehnt.")
        verify(named(view, "boxTestHints").visible)
        compare(FritzBox.username, "", "a refused login keeps nothing")
        compare(FritzBox.password, "")
        compare(Harness.routerPasswordWrites(), writes)
        verify(!FritzBox.enabled)
        compare(footerLabels(view), ["Überspringen"])

        // A tick survives going on and coming back, and so does the result.
        reveal(view, named(view, "fd-2"))
        mouseClick(named(view, "fd-2"))
        compare(view.wizard.checked, ["fd-2"])
        click(view, "footer-next")
        click(view, "backButton")
        verify(named(view, "fd-2").ticked)
        verify(named(view, "boxTestResult").visible)

        Harness.acceptRouterLogin("tamberdaten", view.wizard.suggestedBoxPassword)
        reveal(view, named(view, "boxTestButton"))
        mouseClick(named(view, "boxTestButton"))
        tryVerify(() => view.wizard.boxTest.succeeded, 8000)
        compare(named(view, "boxTestHeadline").text, "Super, es klappt! 🎉")
        verify(!named(view, "boxTestHints").visible)
        compare(FritzBox.username, "tamberdaten")
        compare(Harness.routerKeyring(), view.wizard.suggestedBoxPassword)
        compare(Harness.routerPasswordWrites(), writes + 1)
        verify(FritzBox.enabled)
        compare(footerLabels(view), ["Weiter"])
        tryCompare(Store.contacts.box, "count", 1, 8000, "the router's phone book arrives")

        // What is kept now shows, the password behind the eye.
        const secret = named(view, "credentialRow-Kennwort")
        compare(named(secret, "credentialValue").text, "•".repeat(12))
        const eye = named(secret, "revealButton")
        waitForRendering(eye)
        reveal(view, eye)
        mouseClick(eye)
        compare(named(secret, "credentialValue").text, view.wizard.suggestedBoxPassword)
    }

    function test_theRouterDataTestTakesWhatTheUserEnteredAndKeepsIt() {
        FritzBox.username = "admin"
        FritzBox.password = "geheim"
        const writes = Harness.routerPasswordWrites()
        Harness.acceptRouterLogin("admin", "geheim")
        const view = make()
        const button = toRouterData(view)
        compare(credential(view, "Benutzername"), "admin")
        compare(credential(view, "Kennwort"), "••••••", "a kept password is masked")
        mouseClick(button)
        tryVerify(() => view.wizard.boxTest.hasResult, 8000)
        verify(view.wizard.boxTest.succeeded, view.wizard.boxTest.result)
        compare(FritzBox.username, "admin")
        compare(FritzBox.password, "geheim")
        compare(Harness.routerPasswordWrites(), writes, "the password is not stored again")
        compare(FritzBox.host, "127.0.0.1")
        verify(FritzBox.enabled)
    }

    function test_theFinishPageSummarisesLive_data() {
        return [
            { tag: "fritzbox", kind: RouterKind.Value.fritzbox, routerRow: true },
            { tag: "speedport", kind: RouterKind.Value.speedport, routerRow: false },
        ]
    }
    function test_theFinishPageSummarisesLive(data) {
        Harness.setMicrophoneStatus(0)
        Harness.phone.setRegistration("registering")
        const view = make()
        view.wizard.go(SetupStep.Value.router)
        view.wizard.choose(data.kind)
        view.wizard.go(SetupStep.Value.done)
        const title = named(view, "doneTitle")
        waitForRendering(title)
        compare(title.text, "Geschafft! 🎉")
        const line = named(view, "summaryLine")
        const microphone = named(view, "summaryMicrophone")
        const routerData = named(view, "summaryRouterData")
        compare(named(line, "summaryMark").symbol, "xmark.circle.fill")
        compare(named(microphone, "summaryMark").symbol, "xmark.circle.fill", "never asked is no permission")
        compare(routerData.visible, data.routerRow)
        compare(named(routerData, "summaryMark").symbol, "minus.circle")
        compare(named(routerData, "summarySkipped").visible, data.routerRow)
        verify(named(view, "notConnected").visible)

        Harness.phone.setRegistration("registered")
        tryVerify(() => !named(view, "notConnected").visible)
        compare(named(line, "summaryMark").symbol, "checkmark.circle.fill")
        FritzBox.enabled = true
        compare(named(routerData, "summaryMark").symbol, "checkmark.circle.fill")
        verify(!named(routerData, "summarySkipped").visible)
        FritzBox.enabled = false
    }

    function test_theFinishPageShowsAnAllowedMicrophone() {
        Harness.setMicrophoneStatus(3)
        const view = make()
        view.wizard.go(SetupStep.Value.done)
        const microphone = named(view, "summaryMicrophone")
        waitForRendering(microphone)
        compare(named(microphone, "summaryMark").symbol, "checkmark.circle.fill")
        click(view, "footer-testCall")
        compare(finished.signalArguments[0][0], true)
    }

    // In a window as narrow as a phone's, every step of the FRITZ!Box path, with its buttons
    // in the header and footer, stays inside the window.
    function test_everyStepHoldsItsShapeInANarrowWindow() {
        const view = createTemporaryObject(wizardComponent, testCase, { width: 360, height: 700 })
        verify(view !== null)
        view.wizard.go(SetupStep.Value.router)
        view.wizard.choose(RouterKind.Value.fritzbox)
        const steps = [SetupStep.Value.welcome, SetupStep.Value.requirements, SetupStep.Value.router,
                       SetupStep.Value.login, SetupStep.Value.createPhone, SetupStep.Value.credentials,
                       SetupStep.Value.permissions, SetupStep.Value.fritzData, SetupStep.Value.done]
        for (const step of steps) {
            view.wizard.go(step)
            waitForRendering(view)
            const outside = WindowShape.outside(view)
            compare(outside, [], "step " + step + ": " + outside.join(", "))
        }
    }
}
