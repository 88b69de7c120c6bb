import QtQuick
import ReziziRiza.Testing

// The base of the tst_screenshots*.qml files: a window of 1280 × 800; shoot(item, name) takes
// the item in the light and in the dark appearance (see Harness.screenshot).
RzTestCase {
    when: windowShown
    width: 1280
    height: 800

    function shoot(item, name) {
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            wait(30)
            verify(Harness.screenshot(item, name), name + " (" + appearance + ")")
        }
        Harness.appearance = "light"
    }
}
