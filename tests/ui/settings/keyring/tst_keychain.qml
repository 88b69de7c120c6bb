import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Settings
import ReziziRiza.Shared
import ReziziRiza.Testing

// The SIP password typed into the telephone page lands in a real keychain (gnome-keyring on
// a session bus of its own) when its field is left, and a store and controller made anew
// find it there.
RzTestCase {
    id: testCase
    name: "PasswordInTheKeychain"
    when: windowShown
    width: 900
    height: 1600

    Component {
        id: pageComponent
        SettingsPageView {
            width: 900
            height: 1600
            page: SettingsPage.Value.phone
        }
    }

    function test_thePasswordIsInTheKeychainAfterARestart() {
        verify(Harness.usesRealKeychain(), "runs with RZ_SETTINGS_KEYCHAIN=1 inside with-keyring.sh")
        compare(Harness.vaultPassword(), "", "a fresh keyring")
        const view = createTemporaryObject(pageComponent, testCase)
        waitForRendering(view)
        const password = findChild(view, "password")
        password.forceActiveFocus()
        for (const c of "Gruen&Blau-2024")
            keyClick(c)
        compare(Harness.vaultPassword(), "", "not while typing")
        keyClick(Qt.Key_Tab)
        verify(!password.activeFocus)
        compare(Harness.vaultPassword(), "Gruen&Blau-2024")
        verify(Phone.passwordStored)
        compare(Store.error, "")
        compare(Harness.passwordAfterRestart(), "Gruen&Blau-2024")
        verify(!Harness.preferencesText().includes("Blau"), "never in the preferences")
    }
}
