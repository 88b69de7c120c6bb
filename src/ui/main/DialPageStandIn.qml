import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Main

// The dial page until the dial pad is built: the number field on the shell's dial number
// (App.dialNumber), which links and requests fill and which keeps its text while other pages
// show. It takes the keyboard whenever it shows.
Page {
    id: page

    title: "Wählen"
    background: null
    Component.onCompleted: field.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16

        TextField {
            id: field
            objectName: "dialNumber"
            Layout.fillWidth: true
            Layout.maximumWidth: 360
            placeholderText: "Nummer oder Name"
            text: App.dialNumber
            onTextEdited: App.dialNumber = text
        }
        Item { Layout.fillHeight: true }
    }
}
