// The small window the tray item opens: the tray panel (MenuBarView) of the overview module,
// 300 wide, whose "Beenden" is the shell's quit.
import QtQuick
import QtQuick.Controls
import ReziziRiza.Main
import ReziziRiza.Overview

Window {
    id: popup
    title: "ReziziRiza-Status"
    width: 300
    height: panel.implicitHeight
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    // Its palette follows the desktop's scheme, not the theme's (set by the shell).
    color: palette.window

    // Gone as soon as the user turns to something else, like a menu.
    onActiveChanged: if (!active && visible) hide()

    MenuBarView {
        id: panel
        objectName: "menuBarView"
        width: popup.width
        onQuitRequested: App.quit()
    }
}
