import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// The sheet "Ansage aufnehmen": record a greeting with the microphone, listen to the take,
// name it and add it to the greetings. Each opening starts afresh; "Abbrechen" and Escape
// delete the take, a successful "Speichern" closes the sheet with the greeting in the library.
Sheet {
    id: sheet

    objectName: "recordGreetingSheet"

    width: Math.min(440, parent ? parent.width - 24 : 440)
    implicitHeight: content.implicitHeight
    closesOnEscape: false
    onOpened: {
        nameField.text = "Meine Ansage"
        recordButton.forceActiveFocus()
    }

    function cancel() {
        if (sheet.recording)
            sheet.recording.cancel()
        close()
    }

    // The recording lives as long as the sheet is open: closing it gives up what was not
    // saved.
    Loader {
        id: loader
        active: sheet.visible
        sourceComponent: GreetingRecording {
            store: Store
        }
    }
    Connections {
        target: sheet.recording
        function onSaved() {
            sheet.close()
        }
    }
    readonly property GreetingRecording recording: loader.item as GreetingRecording

    FocusScope {
        id: content
        anchors.fill: parent
        implicitHeight: column.implicitHeight + 48

        Keys.onEscapePressed: sheet.cancel()
        Keys.onReturnPressed: if (saveButton.enabled) saveButton.clicked()
        Keys.onEnterPressed: if (saveButton.enabled) saveButton.clicked()

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            Label {
                text: "Ansage aufnehmen"
                font.pixelSize: TextStyles.title2
                font.bold: true
            }
            Label {
                text: "Sprich deine Ansage ins Mikrofon, z. B. „Hallo und willkommen, danke dass Sie angerufen haben …“. "
                    + "Am Telefon klingt sie wie ein normales Gespräch."
                color: palette.placeholderText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true

                ToolButton {
                    id: recordButton
                    readonly property bool recording: sheet.recording !== null && sheet.recording.state === "recording"
                    objectName: "recordButton"
                    flat: true
                    contentItem: SymbolIcon {
                        symbol: recordButton.recording ? "stop.circle.fill" : "record.circle"
                        size: 44
                        color: SystemColors.red
                    }
                    readonly property string tip: recording ? "Aufnahme beenden" : "Aufnahme starten"
                    Accessible.name: tip
                    ToolTip.visible: hovered
                    ToolTip.text: tip
                    ToolTip.delay: 600
                    onClicked: sheet.recording.toggleRecording()
                }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true

                    Label {
                        objectName: "status"
                        text: sheet.recording ? sheet.recording.statusText : ""
                        font.pixelSize: TextStyles.body
                        font.bold: true
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "time"
                        text: sheet.recording ? sheet.recording.timeText : ""
                        color: palette.placeholderText
                    }
                }
                Button {
                    id: playButton
                    objectName: "playButton"
                    visible: sheet.recording !== null && sheet.recording.state === "recorded"
                    text: sheet.recording && sheet.recording.playing ? "Stoppen" : "Anhören"
                    contentItem: SymbolLabel {
                        symbol: sheet.recording && sheet.recording.playing ? "stop.fill" : "play.fill"
                        text: playButton.text
                    }
                    onClicked: sheet.recording.togglePlayback()
                }
            }
            TextField {
                id: nameField
                objectName: "nameField"
                placeholderText: "Name der Ansage"
                Accessible.name: "Name der Ansage"
                Layout.fillWidth: true
            }
            Label {
                objectName: "errorText"
                visible: text !== ""
                text: sheet.recording ? sheet.recording.errorText : ""
                color: SystemColors.red
                font.pixelSize: TextStyles.caption
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true

                Item {
                    Layout.fillWidth: true
                }
                BusyIndicator {
                    visible: sheet.recording !== null && sheet.recording.saving
                    running: visible
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                }
                Button {
                    objectName: "cancelButton"
                    text: "Abbrechen"
                    onClicked: sheet.cancel()
                }
                Button {
                    id: saveButton
                    objectName: "saveButton"
                    text: "Speichern"
                    highlighted: true
                    enabled: sheet.recording !== null && sheet.recording.canSave
                    onClicked: sheet.recording.save(nameField.text)
                }
            }
        }
    }
}
