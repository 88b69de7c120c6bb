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

    // Each list is made afresh for its section, so a row never meets another section's model.
    Loader {
        anchors.fill: parent
        sourceComponent: page.section === "contacts" ? contactList
            : page.section === "favorites" ? favoriteList
            : page.section === "history" ? callList
            : page.section === "messages" ? messageList
            : null
    }

    component ContactRow: ItemDelegate {
        required property string displayName
        required property string phone
        width: ListView.view.width
        text: displayName + "   " + phone
    }
    component TitleRow: ItemDelegate {
        required property string title
        required property string durationText
        width: ListView.view.width
        text: title + " – " + durationText
    }

    Component {
        id: contactList
        ListView {
            model: App.sectionRows("contacts")
            clip: true
            delegate: ContactRow {}
        }
    }
    Component {
        id: favoriteList
        ListView {
            model: App.sectionRows("favorites")
            clip: true
            delegate: ContactRow {}
        }
    }
    Component {
        id: callList
        ListView {
            model: App.sectionRows("history")
            clip: true
            delegate: TitleRow {}
        }
    }
    Component {
        id: messageList
        ListView {
            model: App.sectionRows("messages")
            clip: true
            delegate: TitleRow {}
        }
    }
}
