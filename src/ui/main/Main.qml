// The main window "main". Its content is the navigation shell of the main window; until
// that is built, a sidebar of the sections and a plain page per section stand in for it.
import QtQuick
import QtQuick.Controls
import ReziziRiza.Main

ApplicationWindow {
    id: window
    objectName: "main"
    title: "ReziziRiza"
    width: 1000
    height: 680
    minimumWidth: 340
    minimumHeight: 480
    visible: true

    // Closing keeps the program in the tray while the tray shows it; without a tray it ends.
    onClosing: (close) => {
        if (App.trayShown) {
            close.accepted = false
            window.hide()
        } else {
            App.quit()
        }
    }

    menuBar: MenuBar {
        Menu {
            title: "ReziziRiza"
            Action {
                text: "Beenden"
                shortcut: "Ctrl+Q"
                onTriggered: App.quit()
            }
        }
        Menu {
            id: helpMenu
            title: "Hilfe"
            Action {
                text: "ReziziRiza-Hilfe"
                shortcut: "Ctrl+?"
                onTriggered: App.openHelp()
            }
            MenuSeparator {}
            Action {
                text: App.contactLabel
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

    readonly property var sections: [
        { key: "overview", title: "Übersicht" },
        { key: "favorites", title: "Favoriten" },
        { key: "contacts", title: "Kontakte" },
        { key: "history", title: "Anrufliste" },
        { key: "messages", title: "Nachrichten" },
        { key: "dial", title: "Wählen" },
        { key: "settings", title: "Einstellungen" }
    ]
    readonly property string currentSection: App.section === "" ? "overview" : App.section

    SplitView {
        anchors.fill: parent

        ListView {
            id: sidebar
            SplitView.preferredWidth: 220
            SplitView.minimumWidth: 160
            model: window.sections
            currentIndex: window.sections.findIndex(s => s.key === window.currentSection)
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                width: ListView.view.width
                text: modelData.title
                highlighted: ListView.isCurrentItem
                onClicked: App.section = modelData.key
            }
        }

        SectionPlaceholder {
            SplitView.fillWidth: true
            section: window.currentSection
            title: window.sections[Math.max(0, sidebar.currentIndex)].title
        }
    }
}
