import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A menu as wide as its widest item (the style's menu is 200 wide and elides longer items),
// each item with its action's shortcut at the trailing side ("Strg+Q"). An item that would do
// nothing is not put in at all: its `visible` false and its height 0 leave no gap.
Menu {
    id: menu

    readonly property real widestItem: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item && item.visible)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest
    }
    width: Math.max(implicitWidth, Math.ceil(widestItem) + leftPadding + rightPadding)

    delegate: MenuItem {
        id: item
        readonly property string shortcutText: action ? String(action.shortcut).replace("Ctrl", "Strg") : ""
        contentItem: RowLayout {
            spacing: 24
            Label {
                objectName: "menuItemText"
                text: item.text
                color: item.enabled ? item.palette.windowText : item.palette.placeholderText
                Layout.fillWidth: true
            }
            Label {
                objectName: "menuItemShortcut"
                visible: item.shortcutText !== ""
                text: item.shortcutText
                color: item.palette.placeholderText
            }
        }
    }
}
