// A plain page for a section whose own page is not built yet: its title and, where the
// section has them, its rows as simple lines, so the data behind it can be seen.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Main

Page {
    id: page
    required property string section
    title: ""

    header: Label {
        text: page.title
        font.pixelSize: 22
        font.bold: true
        padding: 16
    }

    // The dial field takes the keyboard whenever the dial page shows, also when a link opened it.
    onSectionChanged: if (section === "dial") dialField.forceActiveFocus()
    Component.onCompleted: if (section === "dial") dialField.forceActiveFocus()

    readonly property var rows: App.sectionRows(section)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        visible: page.section === "dial"

        TextField {
            id: dialField
            objectName: "dialNumber"
            Layout.fillWidth: true
            Layout.maximumWidth: 360
            placeholderText: "Nummer oder Name"
            text: App.dialNumber
            onTextEdited: App.dialNumber = text
        }
        Item { Layout.fillHeight: true }
    }

    ListView {
        anchors.fill: parent
        visible: page.rows !== null
        model: page.rows
        clip: true
        delegate: page.section === "history" ? callRow : page.section === "messages" ? messageRow : contactRow
    }

    Component {
        id: contactRow
        ItemDelegate {
            required property string displayName
            required property string phone
            width: ListView.view.width
            text: displayName + "   " + phone
        }
    }
    Component {
        id: callRow
        ItemDelegate {
            required property string title
            required property string durationText
            width: ListView.view.width
            text: title + " – " + durationText
        }
    }
    Component {
        id: messageRow
        ItemDelegate {
            required property string title
            required property string durationText
            width: ListView.view.width
            text: title + " (" + durationText + ")"
        }
    }
}
