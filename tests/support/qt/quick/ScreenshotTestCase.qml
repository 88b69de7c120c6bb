import QtQuick
import ReziziRiza.Testing

// The base of the tst_screenshots*.qml files: a window of 1280 × 800; shoot(item, name) takes
// the item in the light and in the dark appearance (see Harness.screenshot). Controls in a
// popup keep the palette they were made with in Qt 6.4, so shootMade(component, name,
// prepare) makes the view afresh for each appearance: prepare(object) sets it up and returns
// the item to take (the object itself when it returns nothing).
RzTestCase {
    id: screenshotCase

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

    function shootMade(component, name, prepare) {
        for (const appearance of ["light", "dark"]) {
            Harness.appearance = appearance
            const object = component.createObject(screenshotCase)
            verify(object !== null, name)
            const item = (prepare ? prepare(object) : null) || object
            waitForItemPolished(item)
            wait(30)
            verify(Harness.screenshot(item, name), name + " (" + appearance + ")")
            object.destroy()
            wait(0)
        }
        Harness.appearance = "light"
    }
}
