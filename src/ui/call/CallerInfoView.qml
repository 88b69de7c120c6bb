import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Call

// What is known of the current call's caller: the notes of the contact the call found and the
// last three calls with the number, each with its direction, time, open callback and memo.
// Nothing at all without either.
Pane {
    id: box

    visible: !info.empty
    padding: 10
    background: Rectangle {
        radius: 8
        color: Qt.alpha(SystemColors.grey, 0.1)
    }

    CallerInfoModel {
        id: info
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 5

        RowLayout {
            visible: info.notes !== ""
            spacing: 4
            Layout.fillWidth: true
            SymbolIcon {
                symbol: "person.text.rectangle"
                size: TextStyles.caption + 2
                Layout.alignment: Qt.AlignTop
            }
            Label {
                objectName: "callerNotes"
                text: info.notes
                textFormat: Text.PlainText
                font.pixelSize: TextStyles.caption
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Repeater {
            objectName: "previousCalls"
            model: info.calls

            ColumnLayout {
                id: entry
                required property var modelData
                spacing: 1
                Layout.fillWidth: true

                RowLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    SymbolIcon {
                        symbol: entry.modelData.symbol
                        size: TextStyles.caption + 2
                        color: entry.modelData.missed ? SystemColors.red : palette.placeholderText
                    }
                    Label {
                        objectName: "callLine"
                        text: entry.modelData.text
                        font.pixelSize: TextStyles.caption
                    }
                    Label {
                        objectName: "callbackMark"
                        visible: entry.modelData.callbackOpen
                        text: "· Rückruf offen"
                        font.pixelSize: TextStyles.caption
                        color: SystemColors.orange
                    }
                    Item { Layout.fillWidth: true }
                }
                Label {
                    objectName: "callMemo"
                    visible: entry.modelData.memo !== ""
                    text: entry.modelData.memo
                    textFormat: Text.PlainText
                    font.pixelSize: TextStyles.caption
                    color: palette.placeholderText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Layout.leftMargin: 18
                    Layout.fillWidth: true
                }
            }
        }
    }
}
