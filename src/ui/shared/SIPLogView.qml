import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// The SIP message log as a sheet of 760 × 560: newest first, each message opens to its full
// text; "Kopieren" puts the whole log (oldest first, as the controller writes it out) on the
// clipboard, "Leeren" empties it at once, "Schließen" and Escape close the sheet. While it is
// open the list is read from the SIP client once a second.
Sheet {
    id: sheet

    property alias log: logModel

    width: 760
    height: 560

    SIPLogModel {
        id: logModel
        phone: Phone
        running: sheet.opened
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Layout.margins: 16

            Label {
                text: "SIP-Protokoll"
                font.pixelSize: TextStyles.title2
                font.bold: true
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "copyButton"
                contentItem: SymbolLabel {
                    symbol: "doc.on.doc"
                    text: "Kopieren"
                }
                onClicked: logModel.copy()
            }
            Button {
                objectName: "clearButton"
                contentItem: SymbolLabel {
                    symbol: "trash"
                    text: "Leeren"
                }
                onClicked: logModel.clear()
            }
            Button {
                objectName: "closeButton"
                text: "Schließen"
                onClicked: sheet.close()
            }
        }
        MenuSeparator {
            padding: 0
            Layout.fillWidth: true
        }
        Item {
            visible: logModel.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyStateView {
                objectName: "placeholder"
                anchors.centerIn: parent
                symbol: "list.bullet.rectangle"
                title: "Noch keine Nachrichten"
                description: "Sobald die App mit der FRITZ!Box spricht, erscheint hier jede Nachricht."
            }
        }
        ListView {
            objectName: "entries"
            visible: logModel.count > 0
            model: logModel
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical: ScrollBar {}

            delegate: SIPLogRow {
                width: ListView.view.width
            }
        }
    }
}
