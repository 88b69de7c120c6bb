import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// "Deine Ansagen": every greeting of the store in its order with its play button, name,
// detail line ("Datei · 1:05 · aktiv: sofort") and menu (rename, show the file, delete); the
// text of an empty library; the import under way with its progress; and the three ways to
// add one. The sheets, the file dialog and the rename alert belong to the page: the section
// asks for them through its signals.
FormSection {
    id: section

    required property AnnouncementPage logic
    signal recordRequested()
    signal speechRequested()
    signal importRequested()
    signal renameRequested(string greetingId, string name)

    header: "Deine Ansagen"
    footerItem: InfoFooter {
        summary: "Aufnehmen, Datei wählen oder Text vom Computer vorlesen lassen – höchstens 2 Minuten."
        details: "Beispiel: „Hallo und willkommen, danke dass Sie angerufen haben. Wir sind gerade nicht "
                 + "erreichbar. Bitte hinterlassen Sie nach dem Piepton eine Nachricht.“ Dateien: WAV, MP3, "
                 + "M4A, AIFF – höchstens 2 Minuten."
    }
    Layout.fillWidth: true

    Label {
        objectName: "emptyLibrary"
        visible: Store.greetings.greetings.count === 0
        text: "Noch keine Ansage. Nimm eine auf, wähle eine Audiodatei oder lass einen Text vom Computer vorlesen."
        color: palette.placeholderText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    Repeater {
        model: Store.greetings.greetings
        // The rows reach the page and the menu through the section.
        onItemAdded: (index, item) => {
            const row = item as GreetingRow
            row.logic = section.logic
            row.menuRequested.connect((button) => {
                rowMenu.greetingId = row.greetingId
                rowMenu.name = row.title
                rowMenu.popup(button, 0, button.height)
            })
        }

        GreetingRow {
            id: greetingRow
            required property var model
            objectName: "greeting-" + greetingRow.model.name
            greetingId: greetingRow.model.id
            title: greetingRow.model.name
            file: greetingRow.model.fileUrl
            Layout.fillWidth: true
        }
    }

    RowLayout {
        objectName: "importProgress"
        visible: section.logic.importing
        spacing: 10
        Layout.fillWidth: true

        BusyIndicator {
            running: parent.visible
            implicitWidth: 22
            implicitHeight: 22
        }
        Label {
            text: "„" + section.logic.importName + "“ wird umgewandelt …"
            elide: Text.ElideMiddle
            Layout.fillWidth: true
        }
        Button {
            objectName: "cancelImport"
            text: "Abbrechen"
            onClicked: section.logic.cancelImport()
        }
    }

    Flow {
        spacing: 8
        Layout.fillWidth: true

        Button {
            objectName: "recordButton"
            Accessible.name: "Aufnehmen"
            contentItem: SymbolLabel { symbol: "mic.fill"; text: "Aufnehmen" }
            onClicked: section.recordRequested()
        }
        Button {
            objectName: "speechButton"
            Accessible.name: "Text vorlesen lassen"
            contentItem: SymbolLabel { symbol: "text.bubble.fill"; text: "Text vorlesen lassen" }
            onClicked: section.speechRequested()
        }
        Button {
            objectName: "importButton"
            Accessible.name: "Datei …"
            enabled: !section.logic.importing
            contentItem: SymbolLabel { symbol: "folder.fill"; text: "Datei …" }
            onClicked: section.importRequested()
        }
    }

    FittedMenu {
        id: rowMenu
        objectName: "greetingMenu"
        property string greetingId
        property string name

        MenuItem {
            objectName: "menuRename"
            text: "Umbenennen …"
            onTriggered: section.renameRequested(rowMenu.greetingId, rowMenu.name)
        }
        MenuItem {
            objectName: "menuShow"
            text: "Im Dateimanager zeigen"
            onTriggered: section.logic.showInFileManager(rowMenu.greetingId)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "menuDelete"
            text: "Löschen"
            palette.windowText: SystemColors.red
            onTriggered: section.logic.deleteGreeting(rowMenu.greetingId)
        }
    }
}
