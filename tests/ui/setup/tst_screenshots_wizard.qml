import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Setup
import ReziziRiza.Shared
import ReziziRiza.Testing

// The wizard as a newcomer sees it, light and dark, in a wide window (1280 × 800) and a
// narrow one (360 × 700): welcome, prerequisites, the router list, the login and IP-phone
// guides for each router kind, the credentials step for each router kind, the connection test
// connecting, connected and failed with its hints, the permissions, the router-data test
// refused and accepted by the TR-064 test server, and the finish page not connected and
// connected.
ScreenshotTestCase {
    id: testCase
    name: "WizardScreenshots"

    Component {
        id: wizardComponent
        SetupWizardView {}
    }

    readonly property var sizes: [{ "name": "1280", "width": 1280, "height": 800 }, { "name": "360", "width": 360, "height": 700 }]

    function init() {
        Harness.phone.reset()
        Harness.setPreference("setupRouter", null)
        Phone.account.username = ""
        Phone.account.password = ""
        Phone.account.registrar = ""
        Phone.account.authName = ""
    }

    function make(size) {
        const view = createTemporaryObject(wizardComponent, testCase, { width: size.width, height: size.height })
        verify(view !== null)
        waitForRendering(view)
        return view
    }

    function show(view, step) {
        view.wizard.go(step)
        waitForRendering(view)
        wait(250)  // the step's fade
    }

    function test_firstSteps() {
        for (const size of sizes) {
            const view = make(size)
            wait(250)
            shoot(view, size.name + "-1-willkommen")
            show(view, SetupStep.Value.requirements)
            shoot(view, size.name + "-2-voraussetzungen")
            show(view, SetupStep.Value.router)
            shoot(view, size.name + "-3-router")
        }
    }

    function test_credentialsForEachRouterKind() {
        const kinds = [[RouterKind.Value.fritzbox, "fritzbox"], [RouterKind.Value.speedport, "speedport"],
                       [RouterKind.Value.otherPBX, "anlage"]]
        for (const size of sizes) {
            for (const kind of kinds) {
                init()
                const view = make(size)
                view.wizard.go(SetupStep.Value.router)
                view.wizard.choose(kind[0])
                view.wizard.go(SetupStep.Value.createPhone)
                view.wizard.next()  // fills in the account for the kind
                waitForRendering(view)
                wait(250)
                shoot(view, size.name + "-4-zugangsdaten-" + kind[1])
            }
        }
    }

    function test_theConnectionTest() {
        for (const size of sizes) {
            init()
            Phone.account.username = "reziziriza"
            Phone.account.password = "Wg7kPz3mQa9x"
            Phone.account.registrar = "fritz.box"
            const view = make(size)
            view.wizard.go(SetupStep.Value.credentials)
            view.wizard.noteTestStarted()
            Harness.phone.setRegistration("registering")
            waitForRendering(view)
            wait(250)
            shoot(view, size.name + "-5-verbinde")
            Harness.phone.setRegistration("registered")
            waitForRendering(view)
            shoot(view, size.name + "-6-verbunden")
            Harness.phone.setRegistration("failed", "Benutzername oder Passwort falsch.")
            waitForRendering(view)
            const content = findChild(view, "wizardContent")
            content.ScrollBar.vertical.position = 1 - content.ScrollBar.vertical.size
            waitForRendering(view)
            shoot(view, size.name + "-7-fehlgeschlagen")
        }
    }

    function test_guidesForEachRouterKind() {
        const kinds = [[RouterKind.Value.fritzbox, "fritzbox"], [RouterKind.Value.speedport, "speedport"],
                       [RouterKind.Value.otherPBX, "anlage"]]
        for (const size of sizes) {
            for (const kind of kinds) {
                init()
                const view = make(size)
                view.wizard.go(SetupStep.Value.router)
                view.wizard.choose(kind[0])
                if (kind[0] !== RouterKind.Value.otherPBX) {
                    waitForRendering(view)
                    wait(250)
                    shoot(view, size.name + "-3a-anmelden-" + kind[1])
                    view.wizard.next()
                }
                waitForRendering(view)
                wait(250)
                shoot(view, size.name + "-3b-telefon-" + kind[1])
            }
        }
    }

    function toBottom(view) {
        const content = findChild(view, "wizardContent")
        content.ScrollBar.vertical.position = 1 - content.ScrollBar.vertical.size
        waitForRendering(view)
    }

    function test_permissionsRouterDataAndTheEnd() {
        for (const size of sizes) {
            init()
            FritzBox.enabled = false
            FritzBox.username = ""
            FritzBox.password = ""
            FritzBox.host = "127.0.0.1"
            Harness.acceptRouterLogin("niemand", "nichts")
            Harness.setMicrophoneStatus(3)
            const view = make(size)
            view.wizard.go(SetupStep.Value.router)
            view.wizard.choose(RouterKind.Value.fritzbox)
            show(view, SetupStep.Value.permissions)
            shoot(view, size.name + "-8-erlaubnisse")
            show(view, SetupStep.Value.fritzData)
            shoot(view, size.name + "-9-routerdaten")
            const test = view.wizard.boxTest
            test.start(view.wizard.suggestedBoxUser, view.wizard.suggestedBoxPassword)
            tryVerify(() => !test.testing, 8000)
            toBottom(view)
            shoot(view, size.name + "-9-routerdaten-fehlgeschlagen")
            Harness.acceptRouterLogin(view.wizard.suggestedBoxUser, view.wizard.suggestedBoxPassword)
            test.start(view.wizard.suggestedBoxUser, view.wizard.suggestedBoxPassword)
            tryVerify(() => test.succeeded && !FritzBox.isSyncing, 8000)
            toBottom(view)
            shoot(view, size.name + "-9-routerdaten-geklappt")
            Harness.phone.setRegistration("failed", "Benutzername oder Passwort falsch.")
            show(view, SetupStep.Value.done)
            shoot(view, size.name + "-10-fertig-nicht-verbunden")
            Harness.phone.setRegistration("registered")
            waitForRendering(view)
            shoot(view, size.name + "-10-fertig-verbunden")
            FritzBox.enabled = false
        }
    }
}
