import QtQuick
import ReziziRiza.Shared
import ReziziRiza.Testing

// The harness hands QML its own test instances: a store on a temporary data folder and a
// theme whose preferences live in a temporary config folder.
RzTestCase {
    name: "Harness"

    function test_theSingletonsAreTheTestInstances() {
        verify(Harness.dataFolder.indexOf("rz-xdg") >= 0, Harness.dataFolder)
        Theme.accentHex = "#112233"
        compare(Theme.accentColor, Qt.color("#112233"))
        verify(Harness.preferencesText().indexOf("#112233") >= 0, Harness.preferencesText())
        Theme.resetColors()
        compare(Theme.accentHex, "#3A5FCD")
    }

    function test_appearanceSetsTheThemeAndThePalette() {
        Harness.appearance = "dark"
        compare(Theme.appearance, AppearanceMode.Value.dark)
        Harness.appearance = "light"
        compare(Theme.appearance, AppearanceMode.Value.light)
    }

    function test_theClipboardIsReadable() {
        Harness.setClipboardText("0301234")
        compare(Harness.clipboardText(), "0301234")
    }
}
