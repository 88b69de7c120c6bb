// The main window "main": its menus and, as its content, the navigation shell ContentView.
import QtQuick
import QtQuick.Controls
import ReziziRiza.Main
import ReziziRiza.Shared
import ReziziRiza.Call

ApplicationWindow {
    id: window
    objectName: "main"
    title: "ReziziRiza"
    width: 1000
    height: 680
    minimumWidth: 340
    minimumHeight: 480
    visible: true

    // Closing keeps the program in the tray while the tray shows it; without a tray it ends,
    // but never in the middle of a call: the call window stays and the program ends with the
    // call, and a call shown as a sheet keeps this window.
    property bool quitAfterCall: false
    onClosing: (close) => {
        if (App.trayShown) {
            close.accepted = false
            window.hide()
        } else if (Phone.state !== PhoneCallState.Kind.idle) {
            close.accepted = false
            if (CallWindowController.separateWindow) {
                window.quitAfterCall = true
                window.hide()
            }
        } else {
            App.quit()
        }
    }
    onVisibleChanged: if (visible) quitAfterCall = false
    Connections {
        target: Phone
        function onStateChanged() {
            if (window.quitAfterCall && Phone.state === PhoneCallState.Kind.idle)
                App.quit()
        }
    }

    menuBar: MenuBar {
        objectName: "menuBar"
        FittedMenu {
            title: "ReziziRiza"
            Action {
                text: "Beenden"
                shortcut: "Ctrl+Q"
                onTriggered: App.quit()
            }
        }
        FittedMenu {
            id: helpMenu
            objectName: "helpMenu"
            title: "Hilfe"
            Action {
                text: "ReziziRiza-Hilfe"
                shortcut: "Ctrl+?"
                onTriggered: App.openHelp()
            }
            // The contact item only when the build names a contact page to open.
            MenuSeparator {
                visible: App.hasContactPage
                height: visible ? implicitHeight : 0
            }
            MenuItem {
                objectName: "contactItem"
                text: App.contactLabel
                visible: App.hasContactPage
                height: visible ? implicitHeight : 0
                onTriggered: App.openContactPage()
            }
            MenuSeparator {
                visible: App.showcase
                height: visible ? implicitHeight : 0
            }
            MenuItem {
                text: "Vorführung: Eingehender Anruf"
                visible: App.showcase
                height: visible ? implicitHeight : 0
                onTriggered: App.presentIncomingCall()
            }
            MenuItem {
                text: "Vorführung: Beispiel-Gespräch"
                visible: App.showcase
                height: visible ? implicitHeight : 0
                onTriggered: App.presentSampleCall()
            }
        }
    }

    Shortcut {
        sequence: "F1"
        onActivated: App.openHelp()
    }

    ContentView {
        anchors.fill: parent
    }
}
