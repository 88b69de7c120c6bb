// The small window the tray item opens. Its content, the status panel, is built later; it
// shows the program's name, the count the icon carries and the ways to the main window and
// out.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Main

Window {
    id: popup
    title: "ReziziRiza-Status"
    width: 300
    height: content.implicitHeight + 24
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    // Its palette follows the desktop's scheme, not the theme's (set by the shell).
    color: palette.window

    // Gone as soon as the user turns to something else, like a menu.
    onActiveChanged: if (!active && visible) hide()

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Label {
            text: "ReziziRiza"
            font.bold: true
            font.pixelSize: 16
        }
        Label {
            text: App.trayCount === 1 ? "1 neues Ereignis" : App.trayCount + " neue Ereignisse"
            visible: App.trayCount > 0
        }
        Button {
            text: "ReziziRiza öffnen"
            Layout.fillWidth: true
            onClicked: {
                popup.hide()
                App.showMainWindow()
            }
        }
        Button {
            text: "Beenden"
            Layout.fillWidth: true
            onClicked: App.quit()
        }
    }
}
