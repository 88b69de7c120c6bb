import QtQuick
import QtQuick.Controls
import QtTest
import ReziziRiza.Main
import ReziziRiza.Shared
import ReziziRiza.Testing

// The main window's menus: as wide as their items, with the shortcuts, and no item that
// would do nothing (the contact item without a contact page in this build).
RzTestCase {
    id: testCase
    name: "MainMenus"
    when: windowShown

    Component {
        id: mainComponent
        Main {}
    }

    function init() {
        Harness.setPreference("setupCompleted", true)
    }

    function test_theHelpMenuFitsItsItemsWithShortcutsAndNoIdleItem() {
        const window = createTemporaryObject(mainComponent, testCase)
        verify(window !== null)
        const menu = findChild(window, "helpMenu")
        verify(menu !== null)
        menu.open()
        tryCompare(menu, "opened", true)
        compare(App.hasContactPage, false)
        let shortcuts = []
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i)
            if (!item || !item.visible)
                continue
            verify(item.objectName !== "contactItem", "a contact item that opens nothing")
            verify(item.width >= item.implicitWidth - 1, item.text + ": " + item.width + " < " + item.implicitWidth)
            const shortcut = findChild(item, "menuItemShortcut")
            if (shortcut && shortcut.visible)
                shortcuts.push(item.text + " " + shortcut.text)
        }
        compare(shortcuts, ["ReziziRiza-Hilfe Strg+?"])
        menu.close()
    }
}
